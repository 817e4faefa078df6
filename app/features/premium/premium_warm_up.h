#pragma once
// What the Premium screen's first frames lay out: the faces of its sales face and plans at their
// sizes and weights, the characters of prices in every currency it shows, and the method cards'
// flags (a colour emoji face found by fallback). Drawn once in the loop's idle turns as the
// dialog opens, so the frame that first lays the face out pays for layout, not for matching,
// loading and shaping fonts.
//
//   auto warming = warmUpPremiumText(media.textScaleFactor, media.devicePixelRatio);
//   co_await warming;

#include <vector>

#include "base/async/task.h"
#include "ui/text.h"

namespace bl {

// Once per text scale and pixel ratio; later calls end at once.
base::Task<void> warmUpPremiumText(double textScale, double pixelRatio);
// The spans it draws, in the order the face needs them.
std::vector<ui::TextSpan> premiumWarmUpSpans();

}  // namespace bl
