/*
 * Reads the payment service's JSON into typed values and makes the requests that fetch them. Each
 * request awaits api(), passes the decoded answer to a fromJson reader and returns its result. The
 * readers forgive much: a missing or odd part mostly becomes a default or an empty optional, while
 * a list of the wrong type throws. PremiumOffer gathers the other readers' results and then
 * answers questions on price and choice of plan without further requests. Proof and phone calls
 * work on the id of an order that createOrder or a fetch has returned.
 */
#include "features/premium/data/payments_api.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"
#include "core/i18n/tr.h"
#include "core/utils/path_segment.h"
#include "core/utils/pattern.h"
#include "features/premium/data/payment_rules.h"

namespace bl {

namespace {
// For answers that change on the server while the viewer waits: the latest order and the phone
// check.
const GetOptions kFresh{.fresh = true};
}  // namespace

namespace {

// A missing date and one that can't be parsed look the same to the caller: no value.
std::optional<std::int64_t> dateAt(const base::Json& j, std::string_view key) {
  auto text = textAt(j, key);
  return text ? parseIsoMs(*text) : std::nullopt;
}

const base::Json& objectOr(const base::Json* j) {
  static const base::Json empty = base::Json::object();
  return j && j->is_object() ? *j : empty;
}

// A missing list is empty and entries that aren't objects are skipped, but a value that is no list
// throws.
std::vector<PremiumPlan> plansAt(const base::Json& j, std::string_view key) {
  std::vector<PremiumPlan> out;
  const base::Json* list = presentMember(j, key);
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError(std::string(key) + " should be a list");
  for (const auto& item : *list)
    if (item.is_object()) out.push_back(PremiumPlan::fromJson(item));
  return out;
}

// The pointer leads into the given vector and holds as long as that vector lives unchanged.
const PremiumPlan* findPlan(const std::vector<PremiumPlan>& plans, const std::string& code) {
  for (const auto& p : plans)
    if (p.code == code) return &p;
  return nullptr;
}

}  // namespace

// sellableOn compares these words with the rail names in a plan's JSON, so changing one here would
// make the plans on that rail unsellable.
const char* railKey(PayRail rail) {
  switch (rail) {
    case PayRail::ethiopia:
      return "ethiopia";
    case PayRail::india:
      return "india";
    case PayRail::world:
      return "world";
    case PayRail::patreon:
      return "patreon";
  }
  return "";
}

// World and Patreon share the dollar, as they share usdMinor in minorOn.
const char* railCurrency(PayRail rail) {
  return rail == PayRail::ethiopia ? "ETB" : rail == PayRail::india ? "INR" : "USD";
}

PremiumPlan PremiumPlan::fromJson(const base::Json& j) {
  PremiumPlan p;
  p.code = textAt(j, "code").value_or("");
  p.name = textAt(j, "name").value_or("");
  p.durationDays = numericAt(j, "durationDays").value_or(0);
  // The birr price falls back to 0, while the other prices stay empty when missing. _bestValue
  // therefore has to skip zero as well as absent prices.
  p.etbMinor = numericAt(j, "etbMinor").value_or(0);
  p.listEtbMinor = numericAt(j, "listEtbMinor");
  p.usdMinor = numericAt(j, "usdMinor");
  p.inrMinor = numericAt(j, "inrMinor");
  if (const auto* rails = presentMember(j, "rails")) {
    if (!rails->is_array()) throw base::JsonTypeError("rails should be a list");
    // An entry that isn't a string is kept as its JSON text, which matches no rail key, so it
    // doesn't spoil the rest of the list.
    for (const auto& r : *rails) p.rails.push_back(r.is_string() ? r.get<std::string>() : base::dumpJson(r));
  }
  return p;
}

bool PremiumPlan::sellableOn(PayRail rail) const {
  // Patreon is refused before the list is read, even if the plan names it there.
  if (rail == PayRail::patreon) return false;
  for (const auto& r : rails)
    if (r == railKey(rail)) return true;
  return false;
}

std::optional<std::int64_t> PremiumPlan::minorOn(PayRail rail, bool atListPrice) const {
  switch (rail) {
    case PayRail::ethiopia:
      // A separate list price exists for birr alone and falls back to the normal price; on the
      // other rails the flag changes nothing.
      return atListPrice ? listEtbMinor.value_or(etbMinor) : etbMinor;
    case PayRail::india:
      return inrMinor;
    case PayRail::world:
    case PayRail::patreon:
      return usdMinor;
  }
  return std::nullopt;
}

std::optional<std::string> PremiumPlan::priceOn(PayRail rail, bool atListPrice) const {
  // A rail without a price gives an empty string and not nullopt, because money turns a missing
  // amount into "".
  return money(minorOn(rail, atListPrice), railCurrency(rail));
}

std::optional<std::string> PremiumPlan::perWeekOn(PayRail rail, bool atListPrice) const {
  // Past this line the rail is ethiopia, for which minorOn always has a value, so it can be
  // dereferenced below. Plans of a week or less get no weekly price.
  if (rail != PayRail::ethiopia || durationDays <= 7) return std::nullopt;
  const double major = double(*minorOn(rail, atListPrice)) / 100.0;
  const double weeks = double(durationDays) / 7.0;
  // 150000 minor units over 30 days are 1500 birr over about 4.29 weeks, which gives 350 a week.
  const auto perWeek = static_cast<std::int64_t>(std::llround(major / weeks));
  return trf("≈ {0} ETB/week", {perWeek});
}

PremiumMembership PremiumMembership::fromJson(const base::Json* in) {
  const base::Json& j = objectOr(in);
  PremiumMembership m;
  m.active = flagAt(j, "active").value_or(false);
  m.lifetime = flagAt(j, "lifetime").value_or(false);
  m.expiresAt = dateAt(j, "expiresAt");
  m.source = textAt(j, "source");
  m.extendable = flagAt(j, "extendable").value_or(false);
  m.trial = flagAt(j, "trial").value_or(false);
  m.trialDays = numericAt(j, "trialDays");
  m.familyRenews = flagAt(j, "familyRenews").value_or(false);
  return m;
}

std::optional<TrialOffer> TrialOffer::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  textAt(*j, "code");
  auto ends = dateAt(*j, "endsAt");
  // An offer is nothing but its end, so without a readable date there is none.
  if (!ends) return std::nullopt;
  return TrialOffer{*ends};
}

std::optional<TelebirrPayee> TelebirrPayee::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  auto name = textAt(*j, "name");
  auto number = textAt(*j, "number");
  // A payee needs both name and number; half of one can't be paid.
  if (!name || !number) return std::nullopt;
  return TelebirrPayee{*name, *number};
}

std::optional<PatreonTierOffer> PatreonTierOffer::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  const auto price = numericAt(*j, "monthlyUsdMinor");
  // A price that is missing, zero or negative means the tier is not on offer.
  if (!price || *price <= 0) return std::nullopt;
  PatreonTierOffer t{textAt(*j, "title").value_or(""), *price, textAt(*j, "url")};
  // An empty address is made the same as none, which the family check in PatreonInfo relies on.
  if (t.url && t.url->empty()) t.url.reset();
  return t;
}

PatreonInfo PatreonInfo::fromJson(const base::Json* in) {
  const base::Json& j = objectOr(in);
  PatreonInfo p;
  p.available = flagAt(j, "available").value_or(false);
  p.creatorUrl = textAt(j, "creatorUrl");
  // A missing price reads as 199 cents, shown as $1.99.
  p.monthlyPriceUsdMinor = numericAt(j, "monthlyPriceUsdMinor").value_or(199);
  p.linked = flagAt(j, "linked").value_or(false);
  p.active = flagAt(j, "active").value_or(false);
  if (const auto* tiers = base::member(j, "tiers"); tiers && tiers->is_object()) {
    p.premium = PatreonTierOffer::fromJson(base::member(*tiers, "premium"));
    p.family = PatreonTierOffer::fromJson(base::member(*tiers, "family"));
    // The family tier is dropped when it has no page to open, while the premium tier may stay
    // without one.
    if (p.family && !p.family->url) p.family.reset();
  }
  p.yearlySavingPercent = numericAt(j, "yearlySavingPercent").value_or(0);
  p.tier = textAt(j, "tier");
  // Unknown words are dropped here and for the cadence below, so later code meets one of the two
  // known values or none.
  if (p.tier != "premium" && p.tier != "family") p.tier.reset();
  p.cadence = textAt(j, "cadence");
  if (p.cadence != "monthly" && p.cadence != "yearly") p.cadence.reset();
  p.gifted = flagAt(j, "gifted").value_or(false);
  p.freeTrial = flagAt(j, "freeTrial").value_or(false);
  p.nextChargeAt = dateAt(j, "nextChargeAt");
  return p;
}

std::optional<GiftRecipient> GiftRecipient::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  auto email = textAt(*j, "email");
  // A light check, not a full validation: some text with an '@' in it.
  if (!email || email->find('@') == std::string::npos) return std::nullopt;
  GiftRecipient r{*email, std::nullopt};
  if (auto name = textAt(*j, "name")) {
    std::string trimmed = trimText(*name);
    // A name of blanks alone counts as no name.
    if (!trimmed.empty()) r.name = std::move(trimmed);
  }
  return r;
}

std::optional<PaymentOrder> PaymentOrder::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto id = textAt(j, "id");
  // The id is the one field an order can't do without, since every later request is addressed by
  // it.
  if (!id || id->empty()) return std::nullopt;
  PaymentOrder o;
  o.id = *id;
  o.status = textAt(j, "status").value_or("unknown");
  o.planCode = textAt(j, "planCode").value_or("");
  o.amountMinor = numericAt(j, "amountMinor").value_or(0);
  o.currency = textAt(j, "currency").value_or("ETB");
  o.redirectUrl = textAt(j, "redirectUrl");
  const base::Json* gift = presentMember(j, "gift");
  // "giftTo" is read when "gift" is absent. A "gift" that is there but malformed leaves the order
  // without a recipient and doesn't fall back.
  o.gift = GiftRecipient::fromJson(gift ? gift : presentMember(j, "giftTo"));
  // Presence is enough here, as for "family" below; the content is not looked at.
  o.giftLinks = presentMember(j, "giftLinks") != nullptr;
  o.createdAt = dateAt(j, "createdAt");
  if (const auto* snap = base::member(j, "priceSnapshot"); snap && snap->is_object()) {
    o.payee = TelebirrPayee::fromJson(base::member(*snap, "payee"));
    o.family = presentMember(*snap, "family") != nullptr;
  }
  if (const auto* intent = base::member(j, "intent"); intent && intent->is_object())
    o.extend = base::readString(*intent, "kind") == "extend";
  return o;
}

bool PaymentOrder::isDead() const {
  // Accepts both spellings of cancelled. A status not listed, including the default "unknown",
  // leaves the order alive.
  return status == "expired" || status == "cancelled" || status == "canceled" || status == "failed";
}

std::string PaymentOrder::amountLabel() const {
  const std::int64_t whole = amountMinor / 100, cents = std::abs(amountMinor % 100);
  // Division cuts toward zero, so -50 has a whole part of 0 and would lose its sign; it is put
  // back to give "-0.50". For -150 the whole part is -1 and carries the sign itself. Cents below
  // ten get a leading zero: 1505 reads "15.05".
  const std::string sign = amountMinor < 0 && whole == 0 ? "-" : "";
  return sign + std::to_string(whole) + "." + (cents < 10 ? "0" : "") + std::to_string(cents) + " " + currency;
}

GiftMonths giftMonthsFromJson(const base::Json* j) {
  GiftMonths out;
  if (!j || !j->is_object()) return out;
  const auto* plans = base::member(*j, "plans");
  const auto* links = base::member(*j, "links");
  if (!plans || !plans->is_array()) return out;
  for (const auto& code : *plans) {
    if (!code.is_string()) continue;
    const auto* n = links ? base::member(*links, code.get<std::string>()) : nullptr;
    // "plans" decides which codes appear and in what order; "links" merely supplies the number. A
    // code with no usable number there counts as 1.
    out.emplace_back(code.get<std::string>(), n && n->is_number() ? apiInt(*n).value_or(1) : 1);
  }
  return out;
}

PremiumOffer PremiumOffer::fromJson(const base::Json& j) {
  PremiumOffer o;
  o.plans = plansAt(j, "plans");
  o.familyPlans = plansAt(j, "familyPlans");
  const base::Json& rails = objectOr(base::member(j, "rails"));
  // Each level is replaced by an empty object when missing, so a config without rails reads as a
  // service where neither rail is available.
  const base::Json& world = objectOr(base::member(rails, "world"));
  const base::Json& india = objectOr(base::member(rails, "india"));
  o.worldAvailable = flagAt(world, "available").value_or(false);
  o.indiaAvailable = flagAt(india, "available").value_or(false);
  // The reason counts only while the rail is unavailable, so paused and available are never both
  // true.
  o.indiaPaused = !o.indiaAvailable && textAt(india, "reason") == "paused";
  o.payee = TelebirrPayee::fromJson(base::member(objectOr(base::member(rails, "ethiopia")), "payee"));
  o.patreon = PatreonInfo::fromJson(base::member(j, "patreon"));
  o.membership = PremiumMembership::fromJson(base::member(j, "membership"));
  o.supportUrl = textAt(j, "supportUrl");
  // An open order without an id reads as no open order.
  if (const auto* open = presentMember(j, "openOrder")) o.openOrder = PaymentOrder::fromJson(*open);
  o.offer = TrialOffer::fromJson(base::member(j, "offer"));
  o.campaigns = campaignsFromJson(base::member(j, "campaigns"));
  o.renewal = RenewalFace::fromJson(base::member(j, "renewal"));
  o.suggestedPlan = textAt(j, "suggestedPlan");
  o.giftMonths = giftMonthsFromJson(base::member(j, "giftMonth"));
  return o;
}

// Tries the suggested plan, then the best value, then the first one sellable on this rail. It
// gives none when nothing can be sold there, and none for Patreon.
std::optional<std::string> PremiumOffer::defaultPlanFor(PayRail rail, bool family) const {
  const auto& list = family ? familyPlans : plans;
  if (rail == PayRail::patreon || list.empty()) return std::nullopt;
  std::vector<std::optional<std::string>> candidates;
  // The suggestion is about the ordinary plans, so family lists start from the best value.
  if (!family) candidates.push_back(suggestedPlan);
  candidates.push_back(_bestValue(list, rail));
  for (const auto& code : candidates) {
    if (!code) continue;
    // _bestValue looks at prices and not at rails, so its choice still has to be checked here, as
    // does a suggested code that may not be in the list.
    if (const PremiumPlan* p = findPlan(list, *code); p && p->sellableOn(rail)) return p->code;
  }
  for (const auto& p : list)
    if (p.sellableOn(rail)) return p.code;
  return std::nullopt;
}

std::optional<std::string> PremiumOffer::_bestValue(const std::vector<PremiumPlan>& list, PayRail rail) {
  std::optional<std::string> best;
  double bestValue = 0;
  for (const auto& p : list) {
    // A plan without a price on this rail is never the best value there.
    const auto minor = rail == PayRail::patreon ? std::nullopt : p.minorOn(rail);
    if (!minor || *minor <= 0) continue;
    // Price per day. 15000 over 30 days is 500 and 149950 over 365 days is about 411, so the
    // longer plan wins. A duration of 0, the default for a missing one, counts as one day and
    // avoids a division by zero.
    const double value = double(*minor) / double(std::max<std::int64_t>(1, p.durationDays));
    // The strict comparison keeps the earlier plan on a tie.
    if (!best || value < bestValue) best = p.code, bestValue = value;
  }
  return best;
}

std::optional<std::string> PremiumOffer::bestValueCode(PayRail rail) const { return _bestValue(plans, rail); }
std::optional<std::string> PremiumOffer::bestFamilyCode(PayRail rail) const { return _bestValue(familyPlans, rail); }

// The price of a year bought as two half years, for comparison with the year plan. Every other
// plan gets none, as does a rail where the half year isn't sold.
std::optional<std::int64_t> PremiumOffer::twoHalvesMinor(const PremiumPlan& plan, PayRail rail) const {
  if (plan.code != "year") return std::nullopt;
  const PremiumPlan* half = findPlan(plans, "half_year");
  if (!half || !half->sellableOn(rail)) return std::nullopt;
  // Uses the list price, so a discount on the half year doesn't make the comparison smaller.
  const auto price = half->minorOn(rail, true);
  if (!price) return std::nullopt;
  return *price * 2;
}

std::optional<std::string> PremiumOffer::twoHalvesOn(const PremiumPlan& plan, PayRail rail) const {
  const auto minor = twoHalvesMinor(plan, rail);
  if (!minor) return std::nullopt;
  // The early return above matters: money would turn a missing amount into an empty label.
  return money(minor, railCurrency(rail));
}

std::int64_t PremiumOffer::giftMonthsFor(const std::string& code) const {
  for (const auto& [c, n] : giftMonths)
    if (c == code) return n;
  // 0 means the plan brings no gift month; a listed plan without a number got 1 when it was read.
  return 0;
}

ProofAnswer ProofAnswer::fromJson(const base::Json& in) {
  const base::Json& j = objectOr(&in);
  ProofAnswer a;
  // Only a literal true credits the payment; a string "true" or a 1 does not.
  a.credited = base::member(j, "credited") && *base::member(j, "credited") == true;
  a.state = base::readString(j, "state");
  a.reason = base::readString(j, "reason");
  if (auto t = base::readString(j, "expiresAt")) a.expiresAt = parseIsoMs(*t);
  return a;
}

bool ProofAnswer::refused() const {
  // Credit outranks whatever state or reason comes with it. Below, a reason outside the list
  // doesn't count as a refusal, so the proof may still be pending.
  if (credited) return false;
  if (state == "rejected") return true;
  return reason == "verifyet_says_not_paid" || reason == "rejected_by_provider" || reason == "admin_rejected" ||
         reason == "receipt_reused";
}

PhoneCheck PhoneCheck::fromJson(const base::Json& in) {
  const base::Json& j = objectOr(&in);
  PhoneCheck c;
  c.asksPhone = base::readString(j, "ask") == "phone";
  // Without a state the check reads as "reference"; an empty or null answer ends here too, through
  // objectOr.
  c.state = base::readString(j, "state").value_or("reference");
  c.planCode = base::readString(j, "planCode");
  c.amountMinor = apiIntAt(j, "amountMinor");
  c.missingMinor = apiIntAt(j, "missingMinor");
  if (auto t = base::readString(j, "expiresAt")) c.expiresAt = parseIsoMs(*t);
  return c;
}

base::Json orderBody(const OrderAsk& ask) {
  base::Json body = {{"planCode", ask.planCode}, {"rail", ask.rail}};
  // A gift outranks extending, so an ask with both sends no intent. A message travels only with a
  // gift, and one of blanks alone is left out.
  if (ask.giftEmail) {
    body["giftEmail"] = *ask.giftEmail;
    const std::string message = ask.giftMessage ? trimText(*ask.giftMessage) : "";
    if (!message.empty()) body["giftMessage"] = message;
  } else if (ask.extend) {
    body["intent"] = {{"kind", "extend"}};
  }
  return body;
}

base::Task<PremiumOffer> fetchPremiumOffer() {
  Decoded answer;
  // A handler can't contain co_await, so the catch only sets this flag and the second request is
  // made after it.
  bool fallBack = false;
  try {
    answer = co_await api().getJson("/api/payments/config");
    fallBack = !answer || !answer->is_object();
  } catch (const ApiException& e) {
    // Just a 401, or an answer that isn't an object, leads to the plans request; any other failure
    // goes to the caller.
    if (e.status() != 401) throw;
    fallBack = true;
  }
  if (fallBack) {
    answer = co_await api().getJson("/api/payments/plans");
    if (!answer || !answer->is_object()) throw ApiException(tr("Malformed plans response"));
  }
  co_return PremiumOffer::fromJson(*answer);
}

namespace {

// The order of an answer ("order", or the answer itself when it has none).
PaymentOrder orderOf(const Decoded& answer, bool bareAllowed) {
  if (!answer || !answer->is_object()) throw base::JsonTypeError("an order answer should be an object");
  const base::Json* wrapped = presentMember(*answer, "order");
  if (wrapped && !wrapped->is_object()) throw base::JsonTypeError("order should be an object");
  // With bareAllowed the answer itself may be the order. Otherwise it must sit under "order", and
  // one that is missing there, or has no id, ends in order_missing.
  const base::Json* source = wrapped ? wrapped : bareAllowed ? &*answer : nullptr;
  auto order = source ? PaymentOrder::fromJson(*source) : std::nullopt;
  if (!order) throw ApiException("order_missing");
  return *order;
}

// The id goes through pathSegment before it becomes part of the path.
std::string orderPath(const std::string& id) { return "/api/payments/orders/" + pathSegment(id); }

}  // namespace

// The ask is taken by value, like the ids and texts below, because the coroutine may suspend and
// outlive the caller's own copy.
base::Task<PaymentOrder> createOrder(OrderAsk ask) {
  const base::Json body = orderBody(ask);
  const Decoded answer = co_await api().postJson("/api/payments/orders", body, false);
  co_return orderOf(answer, false);
}

base::Task<PaymentOrder> fetchOrder(std::string id) {
  // Cleared first so the status isn't one remembered from an earlier look. This empties the shared
  // client's cache, not just this order's entry.
  api().clearCache();
  const Decoded answer = co_await api().getJson(orderPath(id));
  co_return orderOf(answer, true);
}

base::Task<std::optional<PaymentOrder>> fetchLatestOrder() {
  const Decoded answer = co_await api().getJson("/api/payments/orders", kFresh);
  if (!answer) co_return std::nullopt;
  // The list may be the answer itself or sit under "orders".
  const base::Json* list = answer->is_array() ? &*answer : base::member(*answer, "orders");
  if (!list || !list->is_array() || list->empty()) co_return std::nullopt;
  // Takes the first entry without comparing dates, so it counts on the server putting the latest
  // first.
  co_return PaymentOrder::fromJson(list->front());
}

base::Task<ProofAnswer> submitOrderProof(std::string id, std::string reference) {
  const base::Json body = {{"reference", reference}};
  const Decoded answer = co_await api().postJson(orderPath(id) + "/proof", body, false);
  // No answer becomes a null value, which reads as neither credited nor refused.
  co_return ProofAnswer::fromJson(answer.value_or(base::Json()));
}

base::Task<PhoneCheck> fetchPhoneCheck(std::string id) {
  const Decoded answer = co_await api().getJson(orderPath(id) + "/phone", kFresh);
  co_return PhoneCheck::fromJson(answer.value_or(base::Json()));
}

base::Task<PhoneCheck> checkByPhone(std::string id, std::string phone) {
  const base::Json body = {{"phone", phone}};
  const Decoded answer = co_await api().postJson(orderPath(id) + "/phone", body, false);
  co_return PhoneCheck::fromJson(answer.value_or(base::Json()));
}

base::Task<GiftRecipient> confirmGiftRecipient(std::string email) {
  const base::Json body = {{"email", trimText(email)}};
  const Decoded answer = co_await api().postJson("/api/payments/gift/recipient", body, false);
  auto recipient = answer ? GiftRecipient::fromJson(base::member(*answer, "recipient")) : std::nullopt;
  // Uses a code that giftRefusalLine knows, so a missing or unreadable recipient gets the same
  // line as an unknown account.
  if (!recipient) throw ApiException("gift_recipient_not_found");
  co_return *recipient;
}

base::Task<PatreonInfo> fetchPatreonStatus() {
  // Linking happens outside the app, so a remembered status could still say not linked.
  api().clearCache();
  const Decoded answer = co_await api().getJson("/api/payments/patreon/status");
  // Without an answer the reader gives its defaults: not available, not linked, not active.
  co_return PatreonInfo::fromJson(answer ? &*answer : nullptr);
}

base::Task<std::string> startPatreonLink() {
  const base::Json body = {{"returnPath", "/premium"}};
  const Decoded answer = co_await api().postJson("/api/payments/patreon/start", body, false);
  auto url = answer ? base::readString(*answer, "url") : std::nullopt;
  // An empty address is as useless as none, so the caller gets either one to open or an exception.
  if (!url || url->empty()) throw ApiException("patreon_start_missing_url");
  co_return *url;
}

}  // namespace bl
