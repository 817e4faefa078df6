#pragma once
// The lobby's poster wall and the "Watch next" picks after a round.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

struct LobbyTitle {
  std::int64_t contentId = 0;
  std::string title;
  std::string poster;
  std::optional<double> rating;
};

std::vector<LobbyTitle> parseGamesLobby(const base::Json& j);
base::Task<std::vector<LobbyTitle>> fetchGamesLobby();

// The seeds kept: above 0, no repeats, the first 12.
std::vector<std::int64_t> pickSeeds(const std::vector<std::int64_t>& seeds);
base::Task<std::vector<ApiContent>> fetchGamePicks(std::vector<std::int64_t> seeds);

}  // namespace bl

#include "features/games/data/detective_api.h"
#include "features/games/data/guessing_game.h"

namespace bl {

// The time left until a moment and its countdown text ("3h 12m", "4m 09s").
std::int64_t guessUntil(std::int64_t atMs);
std::string guessCountdown(std::int64_t leftMs);

// The lobby's view of one daily guessing game today.
struct GuessToday {
  bool loaded = false;
  GuessingGame kind = GuessingGame::film;
  std::optional<GuessGame> game;
  bool notReady = false;
  // The answer could not be read (a field of the wrong kind): the card offers a retry.
  bool failed = false;
  bool signedIn = false;
  std::optional<GuessLocalPlay> localPlay;

  static GuessToday placeholder(GuessingGame kind) { return {.kind = kind}; }
  static base::Task<GuessToday> load(bool signedIn, GuessingGame kind = GuessingGame::film);

  std::int64_t tries() const;
  bool solved() const;
  bool finished() const;
  std::string status() const;
  std::string action() const;
};

struct DetectiveToday {
  bool loaded = false;
  std::optional<DetectiveCase> kase;
  bool notReady = false;
  bool failed = false;

  static base::Task<DetectiveToday> load(bool signedIn);

  std::string status() const;
  std::string action() const;
};

// The open seconds of the scene after that many tries: 1, 2, 4, 7, 11, 16.
std::int64_t sceneSecondsAfter(std::int64_t tries);

}  // namespace bl
