#pragma once
// The driver of one guessing screen: loads the puzzle (judging a signed-out
// viewer's kept guesses again), the statistics and the archive.

#include <memory>
#include <optional>
#include <vector>

#include "base/async/task.h"
#include "features/games/data/game_mix.h"
#include "features/games/data/guessing_game.h"

namespace bl {

struct GuessSide {
  std::optional<GuessStats> stats;
  std::vector<GuessDay> archive;
};

class GuessPlayer {
 public:
  explicit GuessPlayer(GuessingGame game) : _game(game) {}

  GuessingGame game() const { return _game; }
  GuessLocalPlays& plays();

  base::Task<std::optional<GuessGame>> load(std::optional<std::int64_t> day, bool signedIn, GameMix mix, bool practice);
  base::Task<std::optional<GuessStats>> stats(bool signedIn);
  base::Task<GuessSide> side(bool signedIn, std::vector<GuessDay> current);

 private:
  GuessingGame _game;
  std::unique_ptr<GuessLocalPlays> _plays;
};

}  // namespace bl
