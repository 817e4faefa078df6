#pragma once
// The settings cards' type, laid out and drawn once in the loop's idle turns
// while the first pane shows, so the first switch to another category finds
// its faces matched and its glyphs drawn.
//
//   base::spawn(warmUpSettingsText(media.textScaleFactor, media.devicePixelRatio));

#include "base/async/task.h"

namespace bl {

base::Task<void> warmUpSettingsText(double textScale, double pixelRatio);

}  // namespace bl
