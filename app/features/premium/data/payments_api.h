#pragma once
// The payment offer (plans, rails, membership, Patreon, an open order, the
// extras), the plan rules, and the order calls. Prices are whole minor units:
// ETB on Ethiopia, INR on India, USD on the world rail and Patreon. Every call
// that writes is sent once (no retries).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "features/premium/data/campaign.h"
#include "features/premium/data/renewal.h"

namespace bl {

enum class PayRail { ethiopia, india, world, patreon };

inline constexpr PayRail kAllRails[] = {PayRail::ethiopia, PayRail::india, PayRail::world, PayRail::patreon};
const char* railKey(PayRail rail);
// "ETB", "INR", "USD" (Patreon pays in USD).
const char* railCurrency(PayRail rail);

struct PremiumPlan {
  std::string code, name;
  std::int64_t durationDays = 0;
  std::int64_t etbMinor = 0;
  std::optional<std::int64_t> listEtbMinor, usdMinor, inrMinor;
  std::vector<std::string> rails;

  static PremiumPlan fromJson(const base::Json& j);
  bool sellableOn(PayRail rail) const;
  // The minor price on the rail (list price on Ethiopia when asked), none when absent.
  std::optional<std::int64_t> minorOn(PayRail rail, bool atListPrice = false) const;
  // "" for a missing price on a direct rail or Patreon.
  std::optional<std::string> priceOn(PayRail rail, bool atListPrice = false) const;
  // "≈ 35 ETB/week": Ethiopia and plans of 8 days or more only.
  std::optional<std::string> perWeekOn(PayRail rail, bool atListPrice = false) const;
};

struct PremiumMembership {
  bool active = false, lifetime = false;
  std::optional<std::int64_t> expiresAt;  // wall ms
  std::optional<std::string> source;      // "native", "patreon", "both", "family"
  bool extendable = false, trial = false;
  std::optional<std::int64_t> trialDays;
  bool familyRenews = false;

  static PremiumMembership fromJson(const base::Json* j);
};

struct TrialOffer {
  std::int64_t endsAt = 0;
  static std::optional<TrialOffer> fromJson(const base::Json* j);
};

struct TelebirrPayee {
  std::string name, number;
  static std::optional<TelebirrPayee> fromJson(const base::Json* j);
};

struct PatreonTierOffer {
  std::string title;
  std::int64_t monthlyUsdMinor = 0;
  std::optional<std::string> url;
  static std::optional<PatreonTierOffer> fromJson(const base::Json* j);
};

struct PatreonInfo {
  bool available = false;
  std::optional<std::string> creatorUrl;
  std::int64_t monthlyPriceUsdMinor = 199;
  bool linked = false, active = false;
  std::optional<PatreonTierOffer> premium, family;
  std::int64_t yearlySavingPercent = 0;
  std::optional<std::string> tier, cadence;
  bool gifted = false, freeTrial = false;
  std::optional<std::int64_t> nextChargeAt;

  static PatreonInfo fromJson(const base::Json* j);
};

struct GiftRecipient {
  std::string email;
  std::optional<std::string> name;
  static std::optional<GiftRecipient> fromJson(const base::Json* j);
  bool operator==(const GiftRecipient&) const = default;
};

struct PaymentOrder {
  std::string id;
  std::string status = "unknown";
  std::string planCode;
  std::int64_t amountMinor = 0;
  std::string currency = "ETB";
  std::optional<std::string> redirectUrl;
  std::optional<GiftRecipient> gift;
  bool giftLinks = false;
  std::optional<std::int64_t> createdAt;
  std::optional<TelebirrPayee> payee;
  bool family = false;
  // The order asks to extend the membership ("intent" › "kind" is "extend").
  bool extend = false;

  static std::optional<PaymentOrder> fromJson(const base::Json& j);
  bool isPaid() const { return status == "credited"; }
  bool isDead() const;
  bool awaitsReview() const { return status == "needs_review" || status == "paid"; }
  // "150.00 ETB".
  std::string amountLabel() const;
};

// Free gift months by plan code, in the service's order.
using GiftMonths = std::vector<std::pair<std::string, std::int64_t>>;
GiftMonths giftMonthsFromJson(const base::Json* j);

struct PremiumOffer {
  std::vector<PremiumPlan> plans, familyPlans;
  bool worldAvailable = false, indiaAvailable = false, indiaPaused = false;
  PatreonInfo patreon;
  PremiumMembership membership;
  std::optional<std::string> supportUrl;
  std::optional<TelebirrPayee> payee;
  std::optional<PaymentOrder> openOrder;
  std::optional<TrialOffer> offer;
  Campaigns campaigns;
  std::optional<RenewalFace> renewal;
  std::optional<std::string> suggestedPlan;
  GiftMonths giftMonths;

  static PremiumOffer fromJson(const base::Json& j);
  std::optional<std::string> defaultPlanFor(PayRail rail, bool family = false) const;
  // The plan with the lowest price a day on the rail, among the plans it has a price for.
  std::optional<std::string> bestValueCode(PayRail rail) const;
  std::optional<std::string> bestFamilyCode(PayRail rail) const;
  // Two half-year plans beside the year plan.
  std::optional<std::int64_t> twoHalvesMinor(const PremiumPlan& plan, PayRail rail) const;
  std::optional<std::string> twoHalvesOn(const PremiumPlan& plan, PayRail rail) const;
  std::int64_t giftMonthsFor(const std::string& code) const;

 private:
  static std::optional<std::string> _bestValue(const std::vector<PremiumPlan>& plans, PayRail rail);
};

struct ProofAnswer {
  bool credited = false;
  std::optional<std::string> state, reason;
  std::optional<std::int64_t> expiresAt;
  static ProofAnswer fromJson(const base::Json& j);
  bool refused() const;
};

struct PhoneCheck {
  bool asksPhone = false;
  std::string state = "reference";
  std::optional<std::string> planCode;
  std::optional<std::int64_t> amountMinor, missingMinor, expiresAt;
  static PhoneCheck fromJson(const base::Json& j);
};

struct OrderAsk {
  std::string planCode;
  std::string rail;
  std::optional<std::string> giftEmail;
  std::optional<std::string> giftMessage;
  bool extend = false;
};
// The body of a new order.
base::Json orderBody(const OrderAsk& ask);

base::Task<PremiumOffer> fetchPremiumOffer();
base::Task<PaymentOrder> createOrder(OrderAsk ask);
base::Task<PaymentOrder> fetchOrder(std::string id);
base::Task<std::optional<PaymentOrder>> fetchLatestOrder();
base::Task<ProofAnswer> submitOrderProof(std::string id, std::string reference);
base::Task<PhoneCheck> fetchPhoneCheck(std::string id);
base::Task<PhoneCheck> checkByPhone(std::string id, std::string phone);
base::Task<GiftRecipient> confirmGiftRecipient(std::string email);
base::Task<PatreonInfo> fetchPatreonStatus();
base::Task<std::string> startPatreonLink();

}  // namespace bl
