/*
 * Reads the viewer's plan offers from the service and reports back what the viewer did with them.
 * Each part is read on its own and left out when a field it needs is absent, so one incomplete
 * offer does not cost the others. Loading offers and noting an event swallow an ApiException,
 * while answering why an order stayed unpaid passes it on to the caller.
 */
#include "features/premium/data/plan_offers_api.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"

namespace bl {

namespace {
const GetOptions kFresh{.fresh = true};
}  // namespace

std::optional<UnpaidAsk> UnpaidAsk::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  auto id = base::readString(*j, "orderId");
  if (!id) return std::nullopt;
  UnpaidAsk ask{*id, base::readString(*j, "planName").value_or(""), {}};
  if (const auto* reasons = base::member(*j, "reasons"); reasons && reasons->is_array())
    for (const auto& r : *reasons) {
      auto label = base::readString(r, "label");
      auto reason = base::readString(r, "reason");
      // An item needs both texts. One without is skipped and the ask is still returned, even with
      // no reasons left.
      if (label && reason) ask.reasons.push_back({*label, *reason});
    }
  return ask;
}

std::optional<YearNudge> YearNudge::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  const auto* saves = base::member(*j, "saves");
  auto label = saves ? base::readString(*saves, "label") : std::nullopt;
  // The nudge has nothing to show without its label, so no label means no nudge, whatever
  // monthsInARow says.
  if (!label || label->empty()) return std::nullopt;
  return YearNudge{*label, apiIntAt(*j, "monthsInARow").value_or(2)};
}

std::optional<GiftMonth> GiftMonth::fromJson(const base::Json& j) {
  auto code = base::readString(j, "code");
  auto url = base::readString(j, "url");
  if (!code || !url) return std::nullopt;
  GiftMonth g{*code, *url};
  g.days = apiIntAt(j, "days").value_or(31);
  g.status = base::readString(j, "status").value_or("active");
  g.redeemedByName = base::readString(j, "redeemedByName");
  if (auto at = base::readString(j, "redeemedAt")) g.redeemedAt = parseIsoMs(*at);
  return g;
}

PlanOffers PlanOffers::fromJson(const base::Json& j) {
  PlanOffers o;
  if (!j.is_object()) return o;
  o.unpaid = UnpaidAsk::fromJson(base::member(j, "unpaid"));
  o.year = YearNudge::fromJson(base::member(j, "year"));
  if (const auto* list = base::member(j, "giftMonths"); list && list->is_array())
    for (const auto& item : *list)
      if (auto g = GiftMonth::fromJson(item)) o.giftMonths.push_back(std::move(*g));
  const auto* family = base::member(j, "family");
  // Only an object switches this on: {} counts, while null, true or a missing key does not.
  o.family = family && family->is_object();
  return o;
}

PlanOffers PlanOffers::copyWith() const {
  PlanOffers o = *this;
  o.family = false;
  return o;
}

base::Task<PlanOffers> fetchPlanOffers() {
  try {
    const Decoded answer = co_await api().getJson("/api/me/plan-offers", kFresh);
    // An answer without a decoded body gives the same empty offers as a refused call.
    co_return answer ? PlanOffers::fromJson(*answer) : PlanOffers{};
  } catch (const ApiException&) {
    co_return PlanOffers{};
  }
}

base::Task<> notePlanOffer(std::string offer, std::string action) {
  try {
    const base::Json body = {{"offer", offer}, {"action", action}};
    co_await api().postJsonQuiet("/api/me/plan-offers/event", body);
  } catch (const ApiException&) {
  }
}

base::Task<> answerUnpaidWhy(std::string orderId, std::string reason) {
  const base::Json body = {{"orderId", orderId}, {"reason", reason}};
  co_await api().postJsonQuiet("/api/premium/unpaid-why", body);
}

}  // namespace bl
