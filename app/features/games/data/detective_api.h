/*
 * Describes a detective case, daily or free, together with the calls that fetch or advance it and
 * the record kept on the device. A case holds its guesses and each guess holds six judged tiles.
 * The calls return a whole new case, or nullopt on failure, so callers replace the one they hold.
 * DetectiveLocal saves just enough of a case to send its guesses again later.
 */
#pragma once
// The detective game's case as the service answers it, its calls, the
// device's record and the share text.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "features/games/data/game_mix.h"
#include "features/games/data/guessing_game.h"

namespace platform {
// Declared only, since a shared_ptr member does not need the full type here.
class Prefs;
}

namespace bl {

enum class DetectiveMark { hit, near, miss };
enum class DetectiveArrow { up, down };

struct DetectiveTiles {
  // Starts as a miss without an arrow, so a tile absent from the answer counts against the guess.
  struct Tile {
    DetectiveMark mark = DetectiveMark::miss;
    std::optional<DetectiveArrow> arrow;
  };
  Tile kind, year, genres, country, rating, people;
  std::string kindValue;
  std::optional<std::int64_t> yearValue;
  std::vector<std::string> sharedGenres;
  std::vector<std::string> countryNames;
  std::optional<double> ratingValue;
  std::vector<std::string> sharedPeople;

  std::array<DetectiveMark, 6> marks() const;
  static DetectiveTiles fromJson(const base::Json& j);
};

struct DetectiveGuess {
  std::int64_t id = 0;
  std::optional<std::string> title;
  // Empty when the answer has no poster, whereas a missing title stays nullopt.
  std::string poster;
  DetectiveTiles tiles;

  bool right() const;
};

struct DetectiveCase {
  // Zero for a free case, which is then identified by run; fromJson refuses a case that has
  // neither.
  std::int64_t day = 0;
  std::optional<std::string> date;
  std::int64_t nextAtMs = 0;
  std::int64_t max = 0;
  std::optional<std::string> run;
  std::vector<DetectiveGuess> guesses;
  bool solved = false;
  bool finished = false;
  std::optional<GuessTitle> answer;

  std::vector<std::int64_t> guessIds() const;
  static std::optional<DetectiveCase> fromJson(const base::Json& j);
};

base::Task<std::optional<DetectiveCase>> fetchDetectiveToday();
base::Task<std::optional<DetectiveCase>> sendDetectiveGuesses(std::int64_t day, std::vector<std::int64_t> ids);
base::Task<std::optional<DetectiveCase>> openDetectiveCase(GameMix mix, std::vector<std::int64_t> seen);
base::Task<std::optional<DetectiveCase>> sendDetectiveFreeGuesses(std::string run, std::vector<std::int64_t> ids);
base::Task<std::optional<GuessStats>> fetchDetectiveStats();

// A stored free game. When it comes from DetectiveLocal::free, run is not empty.
struct DetectiveFree {
  std::vector<std::int64_t> guesses;
  GameMix mix;
  std::string run;
};

class DetectiveLocal {
 public:
  // These names address data already on devices, so renaming one loses sight of what was saved
  // under it.
  static constexpr const char* kToday = "games.detective.today";
  static constexpr const char* kFree = "games.detective.free";
  static constexpr const char* kSeen = "games.detective.seen";

  // A null prefs is allowed: reads then come back empty and writes do nothing.
  explicit DetectiveLocal(std::shared_ptr<platform::Prefs> prefs) : _prefs(std::move(prefs)) {}

  std::vector<std::int64_t> today(std::int64_t day) const;
  std::optional<DetectiveFree> free() const;
  std::vector<std::int64_t> seen() const;

  void saveToday(const DetectiveCase& c);
  void saveFree(const DetectiveCase& c, const GameMix& mix);
  void clearFree();
  void noteSeen(std::int64_t contentId);

 private:
  std::optional<base::Json> _read(const char* key) const;
  std::shared_ptr<platform::Prefs> _prefs;
};

// Today's case; a signed-out viewer's guesses kept on the device are judged again.
base::Task<std::optional<DetectiveCase>> loadDetectiveToday(bool signedIn);

// The mix is used only for a free case, where its label stands in place of the day number.
std::string detectiveShareText(const DetectiveCase& c, const GameMix& mix);

}  // namespace bl
