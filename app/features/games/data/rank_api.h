/*
 * Declares awaitable calls to the service and the records their JSON answers are read into.
 * Overview, round and pair calls yield an optional, matching a fromJson that may find no record;
 * the result, top, picks and choices calls yield plain records. Item ids from one answer are what
 * the pick, skip and picks calls send back.
 */
#pragma once
// The taste-ranking game's protocol: one call per endpoint and the records
// read from the answers. The service runs the game; the client relays.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

// The reason text "need_watched" reads as watched.
enum class RankNeed { none, titles, watched };

struct RankItem {
  std::int64_t contentId = 0;
  std::string title;
  std::string poster;

  static std::optional<RankItem> fromJson(const base::Json& j);
};
using RankedItem = RankItem;

struct RankTheme {
  std::string key;
};

struct RankOverview {
  bool ready = false;
  RankNeed reason = RankNeed::none;
  std::int64_t watched = 0;
  std::int64_t watchedNeeded = 0;
  std::int64_t played = 0;
  std::vector<RankTheme> themes;
  std::vector<RankedItem> top;
  std::int64_t ranked = 0;

  // Favourites still missing, at least 1.
  std::int64_t missing() const;
  // Gives none unless "ready" is a JSON boolean; the text "true" is not enough.
  static std::optional<RankOverview> fromJson(const base::Json& j);
};

struct RankRound {
  bool eligible = false;
  bool complete = false;
  std::int64_t asked = 0;
  std::optional<std::string> theme;
  std::vector<RankItem> items;

  static std::optional<RankRound> fromJson(const base::Json& j);
};

struct RankPair {
  // Present only for exactly two items with ids above 0; three entries, or an id of 0, leave it
  // empty.
  std::optional<std::pair<RankItem, RankItem>> pair;
  std::int64_t asked = 0;
  bool complete = false;

  static std::optional<RankPair> fromJson(const base::Json& j);
};

struct RankTop {
  std::vector<RankedItem> items;
  std::int64_t total = 0;
  static RankTop fromJson(const base::Json& j);
};

struct RankGenre {
  std::string key;
  // True for a weight above 0, so 0 and -2 are not liked.
  bool liked = false;
};

struct RankResult {
  std::vector<RankedItem> items;
  std::vector<RankGenre> genres;
  static RankResult fromJson(const base::Json& j);
};

struct RankPicks {
  std::optional<std::string> winnerTitle;
  std::vector<ApiContent> fromWinner;
  std::vector<std::string> topTitles;
  std::vector<ApiContent> fromTop;
  static RankPicks fromJson(const base::Json& j);
};

struct FavouriteChoices {
  std::vector<RankItem> items;
  // The request offset plus every entry received, counting entries that were dropped from items.
  std::optional<std::int64_t> nextOffset;
  static FavouriteChoices fromJson(const base::Json& j, std::int64_t offset);
};

base::Task<std::optional<RankOverview>> fetchRankOverview();
base::Task<std::optional<RankRound>> fetchRankRound();
base::Task<std::optional<RankRound>> startRankRound(std::optional<std::string> theme);
base::Task<std::optional<RankPair>> fetchRankPair();
// The loser comes first here. Both arguments are plain integers, so a swapped call still compiles
// and records the opposite choice.
base::Task<std::optional<RankPair>> sendRankPick(std::int64_t loser, std::int64_t winner);
base::Task<std::optional<RankPair>> skipRankPair(std::int64_t left, std::int64_t right);
base::Task<void> finishRankRound();
base::Task<RankResult> fetchRankResult();
base::Task<RankTop> fetchRankTop(std::int64_t limit, std::optional<std::string> type);
base::Task<RankPicks> fetchRankPicks(std::int64_t winner);
base::Task<FavouriteChoices> fetchFavouriteChoices(std::int64_t offset);

// The catalogue items of a recommendation list: objects whose content id is above 0.
std::vector<ApiContent> gameContentList(const base::Json* list);

}  // namespace bl
