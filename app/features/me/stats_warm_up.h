#pragma once
// The Stats tab's type, laid out and drawn once in the loop's idle turns while
// the Me screen shows another tab, so opening Stats finds its faces matched
// and its glyphs drawn.
//
//   base::spawn(warmUpStatsText(media.textScaleFactor, media.devicePixelRatio));

#include "base/async/task.h"

namespace bl {

base::Task<void> warmUpStatsText(double textScale, double pixelRatio);

}  // namespace bl
