/*
 * Declares the asynchronous calls for the daily puzzle, practice rounds, archive and statistics,
 * with the game passed to each. Reading a puzzle and sending guesses both answer with a GuessGame,
 * or nullopt when there is none.
 */
#pragma once
// The service calls of the daily guessing games. Reads always reach the
// service; guesses are sent once.

#include <optional>
#include <vector>

#include "base/async/task.h"
#include "features/games/data/game_mix.h"
#include "features/games/data/guessing_game.h"

namespace bl {

base::Task<std::optional<GuessGame>> fetchGuessToday(GuessingGame game);
base::Task<std::optional<GuessGame>> fetchGuessDay(std::int64_t day, GuessingGame game);
base::Task<std::optional<GuessGame>> sendGuesses(std::int64_t day, std::vector<std::int64_t> guesses,
                                                 GuessingGame game);
base::Task<std::optional<GuessGame>> startPractice(std::vector<std::int64_t> seen, GameMix mix, GuessingGame game);
// Practice rounds are identified by a token, where daily guesses name their day.
base::Task<std::optional<GuessGame>> sendPracticeGuesses(std::string token, std::vector<std::int64_t> guesses,
                                                         GuessingGame game);
// An empty list can also mean that no answer came.
base::Task<std::vector<GuessDay>> fetchGuessArchive(GuessingGame game);
base::Task<std::optional<GuessStats>> fetchGuessStats(GuessingGame game);

}  // namespace bl
