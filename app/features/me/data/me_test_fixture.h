/*
 * Supplies tests with a filter over the fake service's recorded requests and with ready JSON
 * answers for statistics and milestones. The answers are built by fixed rules, so a test can work
 * out the figures it expects, and each call returns a fresh value that a test may change.
 */
#pragma once
// The requests of a method whose path starts with a prefix, in order (the fake
// service matches exact paths only), and a statistics answer that fills every card.

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "testing/fake_service/fake_service.h"

namespace bl {

// Copies the matches, so the result stays valid when further requests are recorded. The prefix is
// compared as plain text, without wildcards.
inline std::vector<fake::RecordedRequest> requestsUnder(const fake::FakeService& svc, std::string_view method,
                                                        std::string_view prefix) {
  std::vector<fake::RecordedRequest> out;
  for (const auto& r : svc.requests())
    if (r.method == method && r.path.starts_with(prefix)) out.push_back(r);
  return out;
}

inline base::Json fullStatsAnswer() {
  using base::Json;
  Json pairs = Json::array(), weekdays = Json::array(), months = Json::array();
  for (const char* d : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) weekdays.push_back({{"day", d}, {"count", 3}});
  // Index 5 is Saturday; its 7 against 3 elsewhere gives the week a single peak.
  weekdays[5]["count"] = 7;
  // One list serves two series: overTime reads browsed and watchlistGrowth reads count. Month 7
  // has browsed 2 and count 1, so mixing them up shows.
  for (int m = 1; m <= 12; ++m) months.push_back({{"month", "2025-" + std::to_string(m)}, {"browsed", m % 5}, {"count", m % 3}});
  Json actors = Json::array();
  // Eleven actors with falling counts, from 11 for the first down to 1 for the last.
  for (int i = 0; i < 11; ++i) actors.push_back({{"id", i + 1}, {"name", "Actor " + std::to_string(i + 1)}, {"count", 11 - i}});
  return {{"totals", {{"watched", 42}, {"watchedThisYear", 15}, {"watchlist", 9}, {"liked", 14}, {"lists", 3},
                      {"savedLists", 2}, {"savedFranchises", 0}, {"ratingsAndReviews", 9}}},
          {"memberSince", "2024-05-01T09:00:00Z"},
          {"topGenres", {{{"genre", "Drama"}, {"count", 21}}, {{"genre", "Mystery"}, {"count", 12}}}},
          {"byType", {{{"type", "MOVIE"}, {"count", 30}}, {{"type", "SERIES"}, {"count", 9}}}},
          {"ratings", {{"avgStars", 3.8}, {"count", 9},
                       {"distribution", {{{"score", 7}, {"count", 2}}, {{"score", 8}, {"count", 3}}}}}},
          {"overTime", months}, {"watchlistGrowth", months}, {"byWeekday", weekdays}, {"topActors", actors},
          {"topTags", {{{"tag", "Slow burn"}, {"count", 9}}, {{"tag", "Coastal"}, {"count", 4}}}},
          {"byDecade", {{{"decade", "2010s"}, {"count", 14}}, {{"decade", "2020s"}, {"count", 13}}}}};
}

// n milestones of ten titles each, the i-th with i watched and i × pctStep per cent.
inline base::Json milestonesAnswer(int n, int pctStep) {
  // With n = 3 and pctStep = 10 the last entry is k2, with 2 watched and 20 per cent. The total is
  // fixed at 10, so n above 11 would give more watched than titles.
  base::Json ms = base::Json::array();
  for (int i = 0; i < n; ++i)
    ms.push_back({{"key", "k" + std::to_string(i)}, {"title", "Canon " + std::to_string(i)}, {"total", 10},
                  {"watched", i}, {"pct", i * pctStep}, {"subtitle", "Ten to see"}});
  return {{"milestones", ms}};
}

}  // namespace bl
