#pragma once
// The free-play filter every dealing game shares: kind, source, decade and
// genre. Stored per game, sent as a query or inside a JSON body, shown as one
// line.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/catalogue_cache.h"

namespace platform {
class Prefs;
}

namespace bl {

enum class MixKind { movie, series, anime, asian };
enum class MixSource { popular, top, recent, watched };

inline constexpr std::array<MixKind, 4> kMixKinds{MixKind::movie, MixKind::series, MixKind::anime, MixKind::asian};
inline constexpr std::array<MixSource, 4> kMixSources{MixSource::popular, MixSource::top, MixSource::recent,
                                                      MixSource::watched};

const char* wireValue(MixKind k);
const char* wireValue(MixSource s);
std::string label(MixKind k);
std::string label(MixSource s);

class GameMix {
 public:
  GameMix() = default;

  const std::optional<MixKind>& kind() const { return _kind; }
  MixSource source() const { return _source; }
  const std::optional<int>& decade() const { return _decade; }
  const std::optional<std::string>& genre() const { return _genre; }

  GameMix withKind(std::optional<MixKind> k) const;
  GameMix withFrom(MixSource s) const;
  GameMix withDecade(std::optional<int> d) const;
  GameMix withGenre(std::optional<std::string> g) const;

  base::Json toJson() const;
  QueryMap query() const;
  std::string label() const;
  static GameMix fromJson(const base::Json& j);

  bool operator==(const GameMix&) const = default;

 private:
  std::optional<MixKind> _kind;
  MixSource _source = MixSource::popular;
  std::optional<int> _decade;
  std::optional<std::string> _genre;
};

// The game slugs of the mix keys and service paths.
inline constexpr const char* kGuessSlug = "guess";
inline constexpr const char* kSceneSlug = "scene";
inline constexpr const char* kDetectiveSlug = "detective";
inline constexpr const char* kHigherLowerSlug = "higher-lower";

GameMix readGameMix(const platform::Prefs& prefs, const std::string& slug);
// The store writes it soon after; a write that fails is logged there and tried again at the next change.
void saveGameMix(platform::Prefs& prefs, const std::string& slug, const GameMix& mix);

struct MixFacets {
  std::int64_t count = 0;
  std::array<std::int64_t, 4> kinds{};    // in kMixKinds order
  std::array<std::int64_t, 4> sources{};  // in kMixSources order
  std::vector<std::pair<int, std::int64_t>> decades;
  std::vector<std::pair<std::string, std::int64_t>> genres;
  bool signedIn = false;

  static std::optional<MixFacets> fromJson(const base::Json& j);
};

// The service's counts for that mix of that game (never from an answer cache).
base::Task<std::optional<MixFacets>> fetchMixFacets(std::string slug, GameMix mix);

}  // namespace bl
