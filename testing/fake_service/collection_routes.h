#pragma once
// The public lists, franchises and saved marks on the fake service, installed
// from the "collection" part of a fixtures folder's state.json:
//
//   {"owner": "demo", "titles": {"101": {...ApiContent...}},
//    "lists": [{"id": 1, "name": "...", "owner": "mira", "type": "MOVIE", "visibility": "public",
//               "score": 4, "saves": 2, "updatedAt": "...", "items": [101, 102]}],
//    "franchises": [{"id": 7, "slug": "...", "name": "...", "items": [101, 105]}],
//    "savedLists": [3], "savedFranchises": [7], "watched": [101, 105]}
//
// Lists are paged, searched and ordered as the service does; creating,
// editing and deleting lists, their items, votes and saves are kept while the
// service runs (lists made here belong to "owner"). Watched counts come from
// "watched"; a search finds titles by name. Nothing is written back to the folder.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installCollectionRoutes(FakeService& svc, const nlohmann::json& collection);

}  // namespace bl::fake
