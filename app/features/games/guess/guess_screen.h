#pragma once
// The two daily guessing games' screen: today's puzzle, earlier days from the
// archive and free play, with the stage, the guess box, the tries, the answer,
// the countdown and the statistics.

#include "features/games/data/guessing_game.h"
#include "ui/view.h"

namespace bl {

ui::Ref GuessScreen(GuessingGame game);

}  // namespace bl
