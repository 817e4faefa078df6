#pragma once
// The taste-ranking game: two of the viewer's favourites at a time, one pick. The service runs
// the rounds; the screen relays the picks and shows the ranking a round made.
#include "ui/view.h"

namespace bl {

ui::Ref RankScreen();

}  // namespace bl
