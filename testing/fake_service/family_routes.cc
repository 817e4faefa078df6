#include "testing/fake_service/family_routes.h"

#include <ctime>
#include <memory>
#include <string>

#include "base/async/clock.h"

namespace bl::fake {

namespace {

using nlohmann::json;
constexpr std::int64_t kDay = 86'400'000;

std::string iso(std::int64_t wallMs) {
  const std::time_t s = std::time_t(wallMs / 1000);
  std::tm u{};
  gmtime_r(&s, &u);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &u);
  return text;
}

struct FamilyState {
  json plan;
  bool joined = false, claimed = false, dismissed = false;
  json invites = json::array();
  int issued = 0;
  std::int64_t endsAt = 0;

  json owner() const { return {{"name", plan.value("owner", "Abebe Kebede")}}; }
  json members() const {
    json list = json::array();
    for (int i = 1; i < plan.value("members", 1); ++i)
      list.push_back({{"userId", "fm" + std::to_string(i)}, {"name", "Member " + std::to_string(i)}});
    if (joined) list.push_back({{"userId", "me"}, {"name", "You"}, {"you", true}, {"joinedAt", iso(endsAt - 40 * kDay)}});
    return list;
  }
  json view() const {
    if (!joined) return json::object();
    return {{"role", "member"},
            {"family",
             {{"active", true}, {"expiresAt", iso(endsAt)}, {"seats", plan.value("seats", 5)}, {"owner", owner()},
              {"members", members()}}}};
  }
};

}  // namespace

void installFamilyRoutes(FakeService& svc, const json& plan) {
  auto s = std::make_shared<FamilyState>();
  s->plan = plan;
  s->endsAt = base::clock().wallMs() + plan.value("daysLeft", 40) * kDay;
  svc.on("GET", "/svc/api/family").handle([s](const RecordedRequest&) { return jsonAnswer(s->view()); });
  svc.on("POST", "/svc/api/family/invites/lookup").handle([s](const RecordedRequest& r) {
    const json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || body.value("code", "").size() != 16) return jsonAnswer({{"message", "not_found"}}, 404);
    json viewer = {{"canJoin", !s->joined}, {"alreadyMember", s->joined}};
    return jsonAnswer({{"invite",
                    {{"status", "open"},
                     {"owner", s->owner()},
                     {"familyActive", true},
                     {"familyExpiresAt", iso(s->endsAt)},
                     {"members", s->plan.value("members", 1) - 1 + (s->joined ? 1 : 0)},
                     {"seats", s->plan.value("seats", 5)},
                     {"viewer", viewer}}}});
  });
  svc.on("POST", "/svc/api/family/join").handle([s](const RecordedRequest&) {
    if (s->joined) return jsonAnswer({{"message", "in_other_family"}}, 409);
    s->joined = true;
    return jsonAnswer({{"until", iso(s->endsAt)}, {"renews", false}});
  });
  svc.on("POST", "/svc/api/family/leave").handle([s](const RecordedRequest&) {
    s->joined = false;
    return jsonAnswer({{"ok", true}});
  });
  if (plan.contains("geo"))
    svc.on("GET", "/svc/api/geo").handle([geo = plan["geo"]](const RecordedRequest&) {
      return jsonAnswer({{"country", geo}});
    });
  const json markets = plan.value("markets", json{{"markets", json::array()}});
  svc.on("GET", "/svc/api/payments/agent/markets").handle([markets](const RecordedRequest&) { return jsonAnswer(markets); });
  if (plan.value("welcomeBack", false)) {
    svc.on("GET", "/svc/api/me/welcome-back").handle([s](const RecordedRequest&) {
      if (s->dismissed) return jsonAnswer({{"show", false}});
      if (s->claimed) return jsonAnswer({{"show", true}, {"state", "on"}, {"until", iso(base::clock().wallMs() + kDay)}});
      return jsonAnswer({{"show", true}, {"state", "offer"}});
    });
    svc.on("POST", "/svc/api/me/welcome-back").handle([s](const RecordedRequest& r) {
      const json body = json::parse(r.body, nullptr, false);
      const std::string action = body.is_object() ? body.value("action", "") : "";
      if (action == "dismiss") s->dismissed = true;
      if (action == "claim") s->claimed = true;
      return jsonAnswer({{"until", iso(base::clock().wallMs() + kDay)}});
    });
  }
}

}  // namespace bl::fake
