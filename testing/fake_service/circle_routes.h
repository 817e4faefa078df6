#pragma once
// The service's circles on the fake service, kept while it runs, from the
// "circles" section of a fixtures folder's state.json:
//
//   {"inbox": [{"id": 7, "name": "...", "unread": 2, ...}],
//    "details": {"7": {...}}, "messages": {"7": [{...}, ...]},
//    "activity": [...], "people": [{"id": "u1", "name": "...", "followsMe": true}], "pageSize": 20,
//    "otherAccounts": [{"token": "demo-bruno", "user": {"id": "bruno", "name": "Bruno"}}]}
//
// Message pages go back by "before"; posts, edits, deletions, reactions, votes
// and read marks change what later reads answer, and read marks lower the
// unread total. The management calls keep their effect: new circles and
// one-to-one chats, names, members (only people who follow back join), covers,
// photos (served back from the fake service) and invite codes; the search
// finds "people" by name or username. Without a live session of the account the routes answer 401.
// Another account signs in with its token ("authorization: Bearer demo-bruno"): its posts,
// reactions and votes reach the viewer's chats as theirs, each one's reactions and vote kept apart,
// and what it posts counts as unread in the viewer's inbox.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installCircleRoutes(FakeService& svc, const nlohmann::json& circles, nlohmann::json viewer,
                         std::function<bool(const RecordedRequest&)> signedIn);

}  // namespace bl::fake
