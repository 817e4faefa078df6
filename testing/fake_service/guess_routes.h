#pragma once
// The two daily guessing games on the fake service, from the "guessGames" section of a fixtures
// folder's state.json: {"titles": {"101": {"title": ..., "year": ..., "kind": ..., "genres": [...]}},
// "guess": {...}, "scene": {...}}, each game {"first": "2026-12-07", "max": 6, "answer": 101,
// "frames": [{"s": ..., "l": ...}], "clip": ..., "still": ..., "hints": {...}, "practice": [ids]}.
//
// Today's day number follows the real clock (midnight in UTC+3). Every guess is judged against the
// day's answer: a hit solves it, the last try ends it, a frame or more seconds open with each try.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

// The daily games' days: day 1 starts at midnight in UTC+3 of "first" (YYYY-MM-DD), by the real clock.
struct GameDays {
  std::int64_t firstAtMs = 0;

  static GameDays from(const std::string& first);
  std::int64_t today() const;
  std::int64_t nextAt() const;
  std::string dateOf(std::int64_t day) const;  // "28 December 2026"
};

// One day's play of a daily game, for its statistics.
struct PlayedDay {
  std::int64_t day = 0;
  bool finished = false, solved = false;
  std::size_t tries = 0;
};

// Played, solved, the streak still alive today, the best one and the solved games by tries.
nlohmann::json playStats(const std::vector<PlayedDay>& days, std::int64_t today, std::size_t tries);

// The ids of a play's "guesses".
std::vector<std::int64_t> guessIdsIn(const nlohmann::json& body);

void installGuessRoutes(FakeService& svc, const nlohmann::json& section);

}  // namespace bl::fake
