#pragma once
// The viewer's Me data and other viewers' profiles on the fake service, kept
// while it runs, from the "me" section of a fixtures folder's state.json:
//
//   {"marks": {"watched": [101], "watchlist": [...], "liked": [...]},
//    "stats": {...the statistics answer; its totals count beyond the marks...},
//    "taste": {"tags": [...], "items": [{"id": 101, "why": [...]}]},
//    "milestones": [{"key": "...", ..., "items": [101, 102]}],
//    "profiles": {"hana_reads": {"user": {...}, "stats": {...}, "recentlyWatched": [101],
//                                "reviews": [...], "lists": [...], "following": false}}}
//
// Titles are the "titles" of the state's "collection" section. Marks posted and
// deleted change the mark pages and the statistics' totals; a follow is kept.

#include <functional>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installMeRoutes(FakeService& svc, const nlohmann::json& me, const nlohmann::json& titles,
                     std::function<bool(const RecordedRequest&)> signedIn);

}  // namespace bl::fake
