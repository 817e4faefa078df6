/*
 * Plays the payment service: offers, orders, payment and the membership that results, plus fixed
 * answers for referrals, family prices and paused titles. The order, payment and membership
 * handlers share one Payments object. An order is created awaiting payment, a proof or a visit to
 * the pay page marks it paid, and the next read of that order credits it and activates the
 * membership, which the payment config then shows. Nothing is credited until the order is read, so
 * a client has to ask for it again after paying.
 */
#include "testing/fake_service/premium_routes.h"

#include <map>
#include <memory>
#include <string>

namespace bl::fake {

namespace {

using nlohmann::json;

struct Payments {
  json offer;
  json membership = json::object();
  std::map<std::string, json> orders;
  // Kept apart from the order's own status: payment is noted here, and readOrder turns it into
  // "credited".
  std::map<std::string, bool> paid;
  int issued = 0;
};

Answer answer(json body, int status = 200) {
  Answer a;
  a.status = status;
  a.headers.emplace_back("content-type", "application/json");
  a.body = body.dump();
  return a;
}

// An unreadable or non-object body becomes an empty object, so the callers' defaults apply.
json bodyOf(const RecordedRequest& r) {
  const json j = json::parse(r.body, nullptr, false);
  return j.is_object() ? j : json::object();
}

// The order id in ".../orders/<id>" or ".../orders/<id>/<rest>".
std::string orderIdIn(const std::string& path) {
  // ".../orders/demo-order-3/proof" gives "demo-order-3". A path without the marker gives an empty
  // id.
  const std::string marker = "/orders/";
  const auto at = path.find(marker);
  if (at == std::string::npos) return {};
  const std::string rest = path.substr(at + marker.size());
  return rest.substr(0, rest.find('/'));
}

// A rail other than "india" or "world" takes the etbMinor price. A code missing from the chosen
// list costs 0.
std::int64_t priceOf(const json& offer, const std::string& code, const std::string& rail, bool family) {
  for (const auto& p : offer.value(family ? "familyPlans" : "plans", json::array()))
    if (p.value("code", "") == code)
      return p.value(rail == "india" ? "inrMinor" : rail == "world" ? "usdMinor" : "etbMinor", std::int64_t(0));
  return 0;
}

// The order as it reads now; credited tells whether this read credited it.
json readOrder(Payments& s, const std::string& id, bool& credited) {
  // at throws for an unknown id, so callers check that the order exists first.
  json order = s.orders.at(id);
  credited = false;
  // The new status is saved back, so a further read finds the order credited and leaves the
  // membership alone.
  if (s.paid[id] && order["status"] != "credited") {
    credited = true;
    order["status"] = "credited";
    s.orders[id] = order;
    s.membership["active"] = true;
    s.membership["extendable"] = true;
    s.membership["source"] = "native";
    s.membership["expiresAt"] = "2028-06-30T00:00:00Z";
  }
  return order;
}

}  // namespace

void installPremiumRoutes(FakeService& svc, const json& premium, std::function<void(const RecordedRequest&)> credited) {
  auto s = std::make_shared<Payments>();
  s->offer = premium.value("offer", json::object());
  s->membership = premium.value("membership", json::object());
  svc.on("GET", "/svc/api/payments/config").handle([s](const RecordedRequest&) {
    json offer = s->offer;
    // The offer stays as loaded and the current membership is laid over a copy, so this answer
    // changes once an order is credited.
    offer["membership"] = s->membership;
    return answer(offer);
  });
  svc.on("GET", "/svc/api/payments/plans").handle([s](const RecordedRequest&) { return answer(s->offer); });
  svc.on("POST", "/svc/api/payments/orders").handle([s](const RecordedRequest& r) {
    const json body = bodyOf(r);
    const std::string code = body.value("planCode", ""), rail = body.value("rail", "ethiopia");
    // rfind with position 0 tests whether the code starts with "family"; if so, the price comes
    // from familyPlans.
    const bool family = code.rfind("family", 0) == 0;
    // Counted up before use, so the first order is "demo-order-1".
    const std::string id = "demo-order-" + std::to_string(++s->issued);
    json order = {{"id", id},
                  {"status", "awaiting_payment"},
                  {"planCode", code},
                  {"amountMinor", priceOf(s->offer, code, rail, family)},
                  {"currency", rail == "india"   ? "INR"
                               : rail == "world" ? "USD"
                                                 : "ETB"}};
    // An order on the ethiopia rail, the default, carries no redirect address.
    if (rail != "ethiopia") order["redirectUrl"] = "https://pay.brisalune.test/" + id;
    if (body.contains("giftEmail")) order["gift"] = {{"email", body["giftEmail"]}};
    if (family) order["priceSnapshot"] = {{"family", true}};
    if (body.contains("intent")) order["intent"] = body["intent"];
    s->orders[id] = order;
    return answer({{"order", order}});
  });
  svc.on("GET", "/svc/api/payments/orders/*").handle([s, credited](const RecordedRequest& r) {
    const std::string id = orderIdIn(r.path);
    if (!s->orders.count(id)) return answer({{"message", "order_missing"}}, 404);
    bool now = false;
    json order = readOrder(*s, id, now);
    // Runs only on the read that changed the status, after the membership was updated. The
    // callback may be empty, so it is tested first.
    if (now && credited) credited(r);
    return answer({{"order", order}});
  });
  svc.on("POST", "/svc/api/payments/orders/*/proof").handle([s](const RecordedRequest& r) {
    const std::string id = orderIdIn(r.path);
    if (!s->orders.count(id)) return answer({{"message", "order_missing"}}, 404);
    // Any proof is accepted without reading its body. The order shows "verifying" in store, but
    // the next read already returns it as credited.
    s->paid[id] = true;
    s->orders[id]["status"] = "verifying";
    return answer({{"state", "checking"}});
  });
  // The return from a hosted payment page pays its order.
  svc.on("GET", "/pay/*").handle([s](const RecordedRequest& r) {
    const std::string id = r.path.substr(r.path.rfind('/') + 1);
    // Checked first, so an unknown id adds no payment; the page is the same either way.
    if (s->orders.count(id)) s->paid[id] = true;
    Answer a;
    a.headers.emplace_back("content-type", "text/html; charset=utf-8");
    a.body = "<p>Paid. You can go back to Brisalune.</p>";
    return a;
  });
  svc.on("POST", "/svc/api/payments/gift/recipient").handle([](const RecordedRequest& r) {
    const std::string email = bodyOf(r).value("email", "");
    if (email.find('@') == std::string::npos) return answer({{"message", "gift_invalid_email"}}, 400);
    // The part of the address before the "@" serves as the recipient's name.
    return answer({{"recipient", {{"email", email}, {"name", email.substr(0, email.find('@'))}}}});
  });
  svc.on("GET", "/svc/api/payments/patreon/status").handle([s](const RecordedRequest&) {
    return answer(s->offer.value("patreon", json::object()));
  });
  // Copied into its handler, as are the referrals and family data below, so purchases do not
  // change these answers.
  const json planOffers = premium.value("planOffers", json::object());
  svc.on("GET", "/svc/api/me/plan-offers").handle([planOffers](const RecordedRequest&) { return answer(planOffers); });
  const json referrals = premium.value("referrals", json::object());
  svc.on("GET", "/svc/api/referrals/me").handle([referrals](const RecordedRequest&) { return answer(referrals); });
  // The viewer's family, when this section names one (else the family plan's routes answer it).
  if (premium.contains("family"))
    svc.on("GET", "/svc/api/family").handle([family = premium["family"]](const RecordedRequest&) {
      return answer(family);
    });
  const json prices = premium.value("familyPrices", json::object());
  svc.on("GET", "/svc/api/family/prices").handle([prices](const RecordedRequest& r) {
    // A missing or unknown currency gives an empty list of plans, not an error.
    return answer({{"plans", prices.value(r.param("currency").value_or(""), json::array())}});
  });
  // Each listed id gets a route of its own that refuses its stream with a 403.
  for (const auto& id : premium.value("paused", json::array())) {
    const std::string path = "/svc/api/premium/stream/" + std::to_string(id.get<long long>());
    svc.on("GET", path).handle([](const RecordedRequest&) {
      return answer({{"restricted", true}, {"reason", "This account is streaming on too many devices at once."}}, 403);
    });
  }
}

}  // namespace bl::fake
