#pragma once
// The edition's home draws its titles, rows and tags in the Ethiopic face, which the start-up
// warm-up (Latin letters) leaves cold: its faces are matched and its letters shaped and drawn in
// the loop's idle turns while the feed loads, so the frame that shows the rows finds them ready.
//
//   base::spawn(warmUpAmHomeText(media.textScaleFactor, media.devicePixelRatio));

#include <string>
#include <vector>

#include "base/async/task.h"

namespace bl {

base::Task<void> warmUpAmHomeText(double textScale, double pixelRatio);

// The letters, digits and marks of Amharic text, in pieces small enough for one idle turn each.
std::vector<std::string> ethiopicSamples();

}  // namespace bl
