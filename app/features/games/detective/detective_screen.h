#pragma once
// The detective game: today's case and free play, the board of the case with
// its guess box and rows of tiles, the answer, the countdown and the statistics.

#include "ui/view.h"

namespace bl {

ui::Ref DetectiveScreen(bool freePlay = false);

}  // namespace bl
