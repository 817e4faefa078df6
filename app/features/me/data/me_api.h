#pragma once
// The viewer's own data behind the Me screen: the mark sets as title pages,
// the statistics, taste picks and milestones. The list calls live with MyList
// (features/content/data/my_lists). Failures are the client's ApiException; a
// value of the wrong kind fails the read with base::JsonTypeError.
//
//   MeStats stats = co_await fetchMeStats();
//   ApiPage watched = co_await fetchMyInteractionPage("watched", 18);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

struct StatPair {
  std::string label;
  std::int64_t count = 0;
  bool operator==(const StatPair&) const = default;
};

struct StatPerson {
  std::int64_t id = 0;
  std::string name;
  std::int64_t count = 0;
  std::optional<std::string> photo;
  bool operator==(const StatPerson&) const = default;
};

struct MeStats {
  std::int64_t watched = 0;
  std::int64_t watchedThisYear = 0;
  std::int64_t watchlist = 0;
  std::int64_t liked = 0;
  std::int64_t lists = 0;
  std::int64_t savedLists = 0;
  std::int64_t savedFranchises = 0;
  std::int64_t ratingsAndReviews = 0;
  std::optional<std::string> memberSince;
  std::vector<StatPair> topGenres, byType;
  std::optional<double> avgStars;
  std::int64_t ratingCount = 0;
  // Counts of the scores 1..10; empty in the empty value.
  std::vector<std::int64_t> distribution;
  std::vector<StatPair> overTime, topCountries, topLanguages;
  std::vector<StatPerson> topActors, topDirectors;
  std::vector<StatPair> topTags, tasteTags, byDecade, byWeekday, watchlistGrowth;

  // "Mar 2021"; none when the join date does not parse.
  std::optional<std::string> memberSinceLabel() const;
  static const MeStats& empty();
  static MeStats fromJson(const base::Json& answer);
};

struct TasteTag {
  std::string slug;
  std::string label;
};

struct TastePick {
  ApiContent content;
  std::vector<std::string> why;
};

struct TastePicks {
  std::vector<TasteTag> tags;
  std::vector<TastePick> items;
  static TastePicks fromJson(const base::Json& answer);
};

struct Milestone {
  std::string key;
  std::string title;
  std::optional<std::string> subtitle;
  std::int64_t total = 0;
  std::int64_t watched = 0;
  std::int64_t pct = 0;
  static Milestone fromJson(const base::Json& j);
};

// The titles of an answer's "items" (or the answer itself), those with a title.
ApiPage titlesPage(const std::optional<base::Json>& answer);

// GET "/api/interactions/<kind>", the "limit" query only when given.
base::Task<ApiPage> fetchMyInteractionPage(std::string kind, std::optional<int> limit = std::nullopt);
base::Task<MeStats> fetchMeStats();
base::Task<TastePicks> fetchTastePicks();
base::Task<std::vector<Milestone>> fetchMilestones();
// The key goes in as one path segment.
base::Task<ApiPage> fetchMilestoneItems(std::string key);

}  // namespace bl
