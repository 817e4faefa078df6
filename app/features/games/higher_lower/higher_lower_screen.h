#pragma once
// Higher or Lower: is the next title rated higher or lower than this one?
// A right answer extends the streak, the first wrong one ends the run.

#include "ui/view.h"

namespace bl {

ui::Ref HigherLowerScreen();

// The rating in its display form: one decimal (7 shows as 7.0).
std::string higherLowerRating(double rating);

}  // namespace bl
