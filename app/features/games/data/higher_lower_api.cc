/*
 * Fetches a deck of rated cards for a mix, keeps the best streak as one number in Prefs and builds
 * the text to share. dealHigherLower sends the mix as the query together with the ids to avoid and
 * passes the answer to parseDeck, which drops unusable entries. An answer without data gives an
 * empty deck.
 */
#include "features/games/data/higher_lower_api.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/service_host.h"
#include "platform/prefs/prefs.h"

namespace bl {

std::vector<DeckCard> parseDeck(const base::Json& j) {
  std::vector<DeckCard> deck;
  const auto* list = base::member(j, "items");
  if (!list || !list->is_array()) return deck;
  for (const auto& e : *list) {
    const auto* card = base::member(e, "card");
    const auto* rating = base::member(e, "rating");
    if (!e.is_object() || !card || !card->is_object() || !rating || !rating->is_number()) continue;
    if (apiIntAt(*card, "content_id").value_or(0) < 1) continue;
    deck.push_back({ApiContent::fromJson(*card), rating->get<double>()});
  }
  return deck;
}

base::Task<std::vector<DeckCard>> dealHigherLower(GameMix mix, std::vector<std::int64_t> avoid) {
  GetOptions options{.fresh = true, .query = mix.query()};
  // Cuts from the front, so of 310 ids the first 10 go and the 300 at the end are sent.
  if (avoid.size() > kHigherLowerAvoid) avoid.erase(avoid.begin(), avoid.end() - std::ptrdiff_t(kHigherLowerAvoid));
  if (!avoid.empty()) {
    std::string joined;
    for (std::int64_t id : avoid) joined += (joined.empty() ? "" : ",") + std::to_string(id);
    options.query->emplace_back("avoid", joined);
  }
  const Decoded d = co_await api().getJson("/api/games/higher-lower/deck", options);
  co_return d ? parseDeck(*d) : std::vector<DeckCard>{};
}

std::int64_t readHigherLowerBest(const platform::Prefs& prefs) {
  const auto v = prefs.getInt(kHigherLowerBestKey);
  return v && *v > 0 ? *v : 0;
}

// Overwrites without comparing, so the caller has to know that streak beats the stored one.
void saveHigherLowerBest(platform::Prefs& prefs, std::int64_t streak) { prefs.setInt(kHigherLowerBestKey, streak); }

std::string higherLowerShareText(const GameMix& mix, std::int64_t streak) {
  return "Brisalune Higher or Lower · " + mix.label() + " · streak " + std::to_string(streak) + "\n" + siteRoot() +
         "/games/higher-lower";
}

}  // namespace bl
