#pragma once
// The favourites the taste ranking pairs: a paged grid of titles the service suggests. Picking
// one marks it watched and liked; unpicking clears both.
#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

// True when the viewer marked enough to play (more than five) and chose to go on; false when
// skipped or dismissed. Answering true waits for every mark still being written.
base::Task<bool> showFavouritesSheet(ui::Context& cx);

}  // namespace bl
