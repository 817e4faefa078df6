#pragma once
// Higher or Lower's deck call, its best streak on the device and its share text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/games/data/game_mix.h"

namespace platform {
class Prefs;
}

namespace bl {

struct DeckCard {
  ApiContent card;
  double rating = 0;
};

inline constexpr std::size_t kHigherLowerAvoid = 300;
inline constexpr const char* kHigherLowerBestKey = "games.higher-lower.best";

std::vector<DeckCard> parseDeck(const base::Json& j);
base::Task<std::vector<DeckCard>> dealHigherLower(GameMix mix, std::vector<std::int64_t> avoid);
std::int64_t readHigherLowerBest(const platform::Prefs& prefs);
void saveHigherLowerBest(platform::Prefs& prefs, std::int64_t streak);
std::string higherLowerShareText(const GameMix& mix, std::int64_t streak);

}  // namespace bl
