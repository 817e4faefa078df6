#pragma once
// The two daily guessing games: their kinds and day numbers, the puzzle as
// the service answers it, and the device's record of a signed-out viewer's
// plays.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace platform {
class Prefs;
}

namespace bl {

enum class GuessingGame { film, scene };

const char* slug(GuessingGame g);
std::string title(GuessingGame g);
// The first puzzle's opening: the first day at midnight in UTC+3, in epoch milliseconds.
std::int64_t firstAt(GuessingGame g);

// The day number of the puzzle open at that moment (epoch ms); the first day is 1.
std::int64_t guessPuzzleToday(std::int64_t atMs, GuessingGame g);
std::int64_t guessToday(GuessingGame g);

struct GuessFrame {
  std::string s, l;
};

struct GuessHints {
  std::optional<std::int64_t> year;
  std::vector<std::string> genres;
  std::optional<std::string> star;
};

enum class GuessMark { hit, skip, miss };
enum class GuessYear { same, earlier, later };

struct GuessClue {
  std::optional<std::string> notKind;
  std::optional<GuessYear> year;
  bool close = false;
  std::vector<std::string> genres;
  std::vector<std::string> people;

  static std::optional<GuessClue> fromJson(const base::Json& j);
};

struct GuessTry {
  std::int64_t id = 0;
  GuessMark mark = GuessMark::miss;
  std::optional<std::string> title;
  std::optional<GuessClue> clue;
};

struct GuessTitle {
  std::int64_t contentId = 0;
  std::string title;
  std::string poster;
  std::string contentType = "MOVIE";
  std::optional<std::int64_t> year;

  // Throws base::JsonTypeError when a text field holds another type.
  static std::optional<GuessTitle> fromJson(const base::Json& j);
};

struct GuessGame {
  GuessingGame game = GuessingGame::film;
  std::int64_t day = 0;
  std::optional<std::string> date;
  std::int64_t nextAtMs = 0;
  std::int64_t max = 0;
  std::vector<GuessFrame> frames;
  GuessHints hints;
  std::vector<GuessTry> tries;
  bool solved = false;
  bool finished = false;
  std::optional<GuessTitle> answer;
  std::optional<std::string> token;
  std::optional<std::string> clip;
  std::int64_t seconds = 0;
  std::optional<std::string> still;

  std::vector<std::int64_t> guessIds() const;

  // None for an answer that is not a usable puzzle; a text field of another type
  // throws base::JsonTypeError (a malformed answer).
  static std::optional<GuessGame> fromJson(const base::Json& j, GuessingGame game);
};

struct GuessDay {
  std::int64_t day = 0;
  std::string date;
  bool finished = false;
  bool solved = false;
  std::int64_t attempts = 0;
};

std::vector<GuessDay> parseGuessArchive(const base::Json& j);

struct GuessStats {
  std::int64_t played = 0;
  std::int64_t solved = 0;
  std::int64_t streak = 0;
  std::int64_t best = 0;
  std::vector<std::int64_t> spread;

  static std::optional<GuessStats> fromJson(const base::Json& j);
};

struct GuessLocalPlay {
  std::vector<std::int64_t> guesses;
  bool finished = false;
  bool solved = false;
  bool onItsDay = false;
};

// A signed-out viewer's plays of one game, over the preferences store.
class GuessLocalPlays {
 public:
  static constexpr std::size_t kKeptDays = 400;
  static constexpr std::size_t kKeptSeen = 50;

  GuessLocalPlays(std::shared_ptr<platform::Prefs> prefs, GuessingGame game);

  std::map<std::int64_t, GuessLocalPlay> read() const;
  std::vector<std::int64_t> practiceSeen() const;

  // Replaces that day's play after an answered guess; keeps the highest day numbers.
  void save(std::int64_t day, const GuessGame& puzzle);
  // Moves a finished free-play answer to the end of the seen list.
  void notePractice(std::int64_t contentId);

 private:
  std::shared_ptr<platform::Prefs> _prefs;
  GuessingGame _game;
};

GuessStats guessLocalStats(const std::map<std::int64_t, GuessLocalPlay>& plays, std::int64_t today);

// The stored list of decimal id texts, the ones that parse.
std::vector<std::int64_t> parseIdTexts(const std::vector<std::string>& texts);
// Moves id to the end of list, keeping the last `keep`.
std::vector<std::string> notedLast(std::vector<std::string> list, std::int64_t id, std::size_t keep);

}  // namespace bl
