#pragma once
// The settings cards' type, laid out and drawn once in the loop's idle turns
// while the first pane shows, so the first switch to another category finds
// its faces matched and its glyphs drawn.
//
//   base::spawn(warmUpSettingsText(media.textScaleFactor, media.devicePixelRatio));

#include <vector>

#include "base/async/task.h"
#include "ui/text.h"

namespace bl {

base::Task<void> warmUpSettingsText(double textScale, double pixelRatio);

// Each style laid out and drawn once over the characters of labels, addresses, counts and dates.
base::Task<void> warmUpTextLooks(std::vector<ui::TextStyle> styles, double textScale, double pixelRatio);

}  // namespace bl
