#pragma once
// The service's watch parties on the fake service, kept while it runs, from
// the "parties" section of a fixtures folder's state.json:
//
//   {"available": {"available": true, "canHost": true, "premium": true},
//    "titles": {"105": {"title": "...", "poster": "..."}},
//    "refuse": {"301": {"status": 403, "code": "hls_only", "message": "..."}},
//    "shareTargets": {"friends": [...], "items": [...]},
//    "parties": {"LIVE1": {"preview": {...}, "state": {...}}}}
//
// Each account is told apart by its session or token (the asker): a preview
// says whether the asker is in the party; a start makes a live party hosted by
// the asker (or answers the title's refusal); a join makes the asker a present
// member, a leave takes them out (a host who leaves hands the party to the first
// member here with Premium, or ends it); "away" and a heartbeat mark them gone
// and back. Actions change the state as the service would (steering, the title,
// who controls and picks, the host, removing a member, ending the party), only
// for those allowed. Every change raises the state's version and goes to every
// open event stream of the party ("state", or "presence" for comings and goings
// of members already listed), as do reactions ("reaction") and chat lines
// ("chat"). A party's event stream opens with "hello" and the state.

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

// The user who asks (a JSON object with "id" and "name"), or none when signed out.
using PartyAsker = std::function<std::optional<nlohmann::json>(const RecordedRequest&)>;

void installPartyScreenRoutes(FakeService& svc, const nlohmann::json& parties, PartyAsker asker);

}  // namespace bl::fake
