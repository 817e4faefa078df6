#pragma once
// Search and browse on the fake service, over the titles and franchises of
// the "collection" part of state.json, installed from its "browse" part:
//
//   {"genres": [{"id": 1, "title": "Drama"}],
//    "popular": ["lantern", "cedar"],
//    "countries": [{"title": "Ethiopia", "count": 3}], "languages": [...], "audio": [...],
//    "titleFacts": {"101": {"countries": ["Ethiopia"], "languages": ["Amharic"], "audio": ["Amharic"],
//                           "total_number_of_votes": 52000, "tags": ["heist"]}},
//    "tagGroups": [{"id": "plot", "label": "Plot", "sections": [...]}],
//    "tags": [{"slug": "heist", "label": "Heist", "group": "plot", "section": "", "words": ["robbery"]}]}
//
// A search finds titles and franchises by name and honours the content type;
// a browse filters and sorts the titles by the query; tag browse pages the
// titles that carry every asked tag, with each tag's count among them.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installBrowseRoutes(FakeService& svc, const nlohmann::json& browse, const nlohmann::json& collection);

}  // namespace bl::fake
