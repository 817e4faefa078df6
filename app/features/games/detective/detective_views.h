#pragma once
// The detective screen's parts that read only their inputs: the mode tabs, the
// rows of guesses with their tiles, the loading placeholder and the statistics.

#include <functional>
#include <vector>

#include "features/games/data/detective_api.h"
#include "features/games/data/guessing_game.h"
#include "ui/view.h"

namespace bl::detective {

// "Today's case" and "Free play"; the action gets true for free play.
ui::Ref ModeTabs(bool free, std::function<void(bool free)> onChoose);
ui::Ref DetectiveRows(std::vector<DetectiveGuess> guesses);
ui::Ref LoadingSkeleton();
ui::Ref GuessStatsPanel(GuessStats stats);

}  // namespace bl::detective
