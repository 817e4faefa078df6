#pragma once
// Support reports, title requests and the titles of people and studios on the
// fake service, kept while it runs, from the "support" section of a fixtures
// folder's state.json:
//
//   {"people": {"6010": [101, 105]}, "studios": {"700": [102, 105]},
//    "imdb": {"tt0111161": 101}, "requests": [{"id": 1, "title": "...", "status": "pending"}],
//    "requestsNeedPremium": false}
//
// Titles are the "titles" of the state's "collection" section. A support
// report is answered with its number. A request for a title the catalogue has
// (its IMDb id in "imdb", or its name) answers that title; one asked before
// answers "duplicate"; a new one joins the viewer's requests. Without a live
// session the request routes answer 401; with "requestsNeedPremium" and a
// viewer without Premium, 403 "premium_required".

#include <functional>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installSupportRoutes(FakeService& svc, const nlohmann::json& support, const nlohmann::json& titles,
                          std::function<bool(const RecordedRequest&)> signedIn,
                          std::function<bool()> viewerIsPremium);

}  // namespace bl::fake
