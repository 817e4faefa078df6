/*
 * Answers the family plan's endpoints with JSON built from one FamilyState. installFamilyRoutes
 * fills that state from the plan, and the handlers share it through a shared_ptr, so a change made
 * by one request shows in the next and the state lives as long as the handlers do. The role
 * decides which side is played: an owner gets people, invites and the routes that change them,
 * while another viewer starts outside the family and can join and leave. Nothing is written back
 * to the plan, so a new install starts afresh.
 */
#include "testing/fake_service/family_routes.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "base/async/clock.h"

namespace bl::fake {

namespace {

using nlohmann::json;
constexpr std::int64_t kDay = 86'400'000;

// Formats milliseconds since 1970 as UTC and drops the fraction of a second: 1500 gives
// "1970-01-01T00:00:01Z".
std::string iso(std::int64_t wallMs) {
  const std::time_t s = std::time_t(wallMs / 1000);
  std::tm u{};
  gmtime_r(&s, &u);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &u);
  return text;
}

// What the handlers share. The plan stays as it was given and supplies settings with defaults; the
// flags and arrays hold what requests have changed.
struct FamilyState {
  json plan;
  bool owner = false;  // the viewer owns the family ("role": "owner")
  bool joined = false, claimed = false, dismissed = false;
  json people = json::array();  // the owner's members, who can be removed
  json invites = json::array();
  // Counts the invites ever made and is not lowered when one is cancelled, so ids and codes are
  // not used twice.
  int issued = 0;
  std::int64_t endsAt = 0;

  json ownerPerson() const { return {{"name", plan.value("owner", "Abebe Kebede")}}; }
  // For a viewer who is not the owner the list is made up. The plan's "members" counts the owner,
  // who is left out here, so 3 gives fm1 and fm2, and joining adds the viewer at the end.
  json members() const {
    if (owner) return people;
    json list = json::array();
    for (int i = 1; i < plan.value("members", 1); ++i)
      list.push_back({{"userId", "fm" + std::to_string(i)}, {"name", "Member " + std::to_string(i)}});
    // With the default 40 days left, this works out to the moment the routes were installed.
    if (joined) list.push_back({{"userId", "me"}, {"name", "You"}, {"you", true}, {"joinedAt", iso(endsAt - 40 * kDay)}});
    return list;
  }
  // One seat is the owner's, and an open invite holds a seat until it is cancelled: 5 seats, 2
  // people and 1 invite leave 5 - 1 - 2 - 1 = 1. A plan with more people than seats gives a
  // negative number, so callers compare with "less than 1".
  int freeSeats() const { return plan.value("seats", 5) - 1 - int(people.size()) - int(invites.size()); }
  // A viewer outside a family gets an empty object, not an error.
  json view() const {
    if (!joined && !owner) return json::object();
    json family = {{"active", true}, {"expiresAt", iso(endsAt)}, {"seats", plan.value("seats", 5)},
                   {"owner", ownerPerson()}, {"members", members()}};
    if (owner) family["invites"] = invites;
    return {{"role", owner ? "owner" : "member"}, {"family", family}};
  }
  json newInvite() {
    // Sixteen characters of the invite alphabet, different for each invite.
    std::string code = "FAMDEMA";
    // Counting up from 100000000 keeps the number at nine digits, which with the seven letters
    // makes the 16 characters the lookup asks for. The counter has to rise here, before the id
    // below uses it.
    code += std::to_string(100000000 + ++issued);
    return {{"id", "inv" + std::to_string(issued)},
            {"url", "https://brisalune.app/family/join/" + code},
            {"expiresAt", iso(base::clock().wallMs() + 7 * kDay)}};
  }
};

// The last path segment before suffix ("/svc/api/family/members/m1/remove" → "m1" for "/remove").
std::string segmentBefore(const std::string& path, const std::string& suffix) {
  // The path must end with suffix, because its length is cut off without a check; the route's
  // pattern ensures that.
  std::string rest = path.substr(0, path.size() - suffix.size());
  return rest.substr(rest.rfind('/') + 1);
}

// The owner's writes: invites made and cancelled, members removed.
void installOwnerRoutes(FakeService& svc, std::shared_ptr<FamilyState> s) {
  svc.on("POST", "/svc/api/family/invites").handle([s](const RecordedRequest&) {
    // Checked before the invite is made, so a refusal uses up no id.
    if (s->freeSeats() < 1) return jsonAnswer({{"message", "no_free_seat"}}, 409);
    json invite = s->newInvite();
    s->invites.push_back(invite);
    return jsonAnswer({{"invite", invite}});
  });
  svc.on("DELETE", "/svc/api/family/invites/*").handle([s](const RecordedRequest& r) {
    const std::string id = r.path.substr(r.path.rfind('/') + 1);
    // Comparing sizes before and after the erase shows whether the id matched anything, which
    // decides between 404 and ok.
    const auto before = s->invites.size();
    s->invites.erase(std::remove_if(s->invites.begin(), s->invites.end(), [&](const json& i) { return i["id"] == id; }),
                     s->invites.end());
    if (s->invites.size() == before) return jsonAnswer({{"message", "not_found"}}, 404);
    return jsonAnswer({{"ok", true}});
  });
  svc.on("POST", "/svc/api/family/members/*/remove").handle([s](const RecordedRequest& r) {
    const std::string id = segmentBefore(r.path, "/remove");
    const auto before = s->people.size();
    // Each entry of the plan's "people" needs a "userId", because operator[] on a const json
    // object requires the key to exist. Removing someone also frees a seat for a new invite.
    s->people.erase(
        std::remove_if(s->people.begin(), s->people.end(), [&](const json& m) { return m["userId"] == id; }),
        s->people.end());
    if (s->people.size() == before) return jsonAnswer({{"message", "not_found"}}, 404);
    return jsonAnswer({{"ok", true}});
  });
}

}  // namespace

void installFamilyRoutes(FakeService& svc, const json& plan) {
  auto s = std::make_shared<FamilyState>();
  s->plan = plan;
  // Fixed once at install, so the end date stays the same from one answer to the next.
  s->endsAt = base::clock().wallMs() + plan.value("daysLeft", 40) * kDay;
  s->owner = plan.value("role", "") == "owner";
  if (s->owner) {
    s->people = plan.value("people", json::array());
    // Invites from the plan go through newInvite() too, so those made later carry on the
    // numbering: after two of them the next is inv3.
    for (int i = 0; i < plan.value("invites", 0); ++i) s->invites.push_back(s->newInvite());
    installOwnerRoutes(svc, s);
  }
  svc.on("GET", "/svc/api/family").handle([s](const RecordedRequest&) { return jsonAnswer(s->view()); });
  svc.on("POST", "/svc/api/family/invites/lookup").handle([s](const RecordedRequest& r) {
    // With exceptions turned off, a malformed body parses to a discarded value, which is not an
    // object and so ends in the 404 below.
    const json body = json::parse(r.body, nullptr, false);
    // Only the code's length is checked; it is not compared with the invites that were issued.
    if (!body.is_object() || body.value("code", "").size() != 16) return jsonAnswer({{"message", "not_found"}}, 404);
    json viewer = {{"canJoin", !s->joined && !s->owner}, {"alreadyMember", s->joined}};
    if (s->owner) viewer["refusal"] = "owns_family";
    // For a viewer who is not the owner, the member count agrees with members(): a plan with 2
    // gives 1 before joining and 2 after.
    return jsonAnswer({{"invite",
                    {{"status", "open"},
                     {"owner", s->ownerPerson()},
                     {"familyActive", true},
                     {"familyExpiresAt", iso(s->endsAt)},
                     {"members", s->plan.value("members", 1) - 1 + (s->joined ? 1 : 0)},
                     {"seats", s->plan.value("seats", 5)},
                     {"viewer", viewer}}}});
  });
  svc.on("POST", "/svc/api/family/join").handle([s](const RecordedRequest&) {
    if (s->joined) return jsonAnswer({{"message", "in_other_family"}}, 409);
    s->joined = true;
    return jsonAnswer({{"expiresAt", iso(s->endsAt)}, {"renews", false}});
  });
  // Succeeds even when the viewer has not joined, and makes joining possible again.
  svc.on("POST", "/svc/api/family/leave").handle([s](const RecordedRequest&) {
    s->joined = false;
    return jsonAnswer({{"ok", true}});
  });
  // Without "geo" this route is not registered at all. The handler keeps its own copy, since plan
  // is only a reference and may be gone when a request comes.
  if (plan.contains("geo"))
    svc.on("GET", "/svc/api/geo").handle([geo = plan["geo"]](const RecordedRequest&) {
      return jsonAnswer({{"country", geo}});
    });
  const json markets = plan.value("markets", json{{"markets", json::array()}});
  svc.on("GET", "/svc/api/payments/agent/markets").handle([markets](const RecordedRequest&) { return jsonAnswer(markets); });
  if (plan.value("welcomeBack", false)) {
    svc.on("GET", "/svc/api/me/welcome-back").handle([s](const RecordedRequest&) {
      // Tested before claimed, so a dismissal hides the card even after a claim.
      if (s->dismissed) return jsonAnswer({{"show", false}});
      // Worked out for each request, so the end stays a day ahead and the free day does not run
      // out.
      if (s->claimed) return jsonAnswer({{"show", true}, {"state", "on"}, {"until", iso(base::clock().wallMs() + kDay)}});
      return jsonAnswer({{"show", true}, {"state", "offer"}});
    });
    svc.on("POST", "/svc/api/me/welcome-back").handle([s](const RecordedRequest& r) {
      const json body = json::parse(r.body, nullptr, false);
      const std::string action = body.is_object() ? body.value("action", "") : "";
      // An unknown action or a body that is not an object changes neither flag, but still gets the
      // answer below.
      if (action == "dismiss") s->dismissed = true;
      if (action == "claim") s->claimed = true;
      return jsonAnswer({{"until", iso(base::clock().wallMs() + kDay)}});
    });
  }
}

}  // namespace bl::fake
