/*
 * Holds the Premium screen's state: it loads the offer and its side data, derives what the screen
 * shows from them, and takes the user's choices. Mode, rail, offer and family view are the inputs;
 * face, rails, plans, prices and extra days are computed from them on each call. When the offer,
 * the family view, the mode or the rail changes, the plan code is settled again after the rail.
 * Answers come in through coroutines that check the screen is still there, and serial numbers drop
 * those overtaken by a newer load. The offer, the wall and the invite also wait for the route's
 * entrance to end.
 */
#include "features/premium/premium_state.h"

#include "core/api/catalogue_endpoints.h"
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "core/links.h"
#include "features/auth/auth_service.h"
#include "features/premium/data/payment_rules.h"
#include "ui/navigation/route_settled.h"

namespace bl {

namespace {

bool signedIn() { return AuthService::instance().user() != nullptr; }

// Returns a pointer into the given vector, so it is valid only while that vector stands unchanged.
// No code, or a code not in the list, gives null.
const PremiumPlan* planWithCode(const std::vector<PremiumPlan>& plans, const std::optional<std::string>& code) {
  if (!code) return nullptr;
  for (const auto& p : plans)
    if (p.code == *code) return &p;
  return nullptr;
}

}  // namespace

std::unique_ptr<ui::StateBase> PremiumScreen::createState() const { return std::make_unique<PremiumScreenState>(); }

// The args are copied before the loads are spawned, because those read _mode and _rail.
void PremiumScreenState::initState() {
  const PremiumArgs& a = view().args;
  _rail = a.rail.value_or(PayRail::ethiopia);
  _planCode = a.planCode;
  _mode = a.mode;
  _giftTo = a.giftTo;
  _giftEmail.setText(a.giftEmail.value_or(""));
  if (!AppEdition::amharic && signedIn()) base::spawn(_loadInvite());
  base::spawn(load());
  if (!AppEdition::amharic) base::spawn(_loadWall());
  // campaign() and renewalDays() depend on now(), so their results change with no new data. The
  // rebuild every 30 seconds keeps them current, and is skipped while there are no campaigns.
  _ticker = base::Timer::periodic(30'000, [this] {
    if (mounted() && _offer && !_offer->campaigns.empty()) setState();
  });
}

// The timer's callback captures this, so it must not outlive the state.
void PremiumScreenState::dispose() { _ticker.cancel(); }

// ---- derived values

bool PremiumScreenState::isMember() const {
  // Until the offer has landed, the app-wide status answers instead; afterwards the offer alone
  // decides.
  return _offer ? _offer->membership.active : PremiumStatus::instance().premium();
}

// Null unless the user owns a family; a member of someone else's gets null too. The pointer leads
// into _familyView and dies when a load replaces it.
const Family* PremiumScreenState::ownFamily() const {
  if (!_familyView || _familyView->role != FamilyRole::owner || !_familyView->family) return nullptr;
  return &*_familyView->family;
}

std::optional<PatreonTierOffer> PremiumScreenState::familyTier() const {
  if (AppEdition::amharic || !_offer) return std::nullopt;
  return _offer->patreon.family;
}

std::optional<PatreonTierOffer> PremiumScreenState::patreonFamily() const {
  return _mode == PremiumMode::buy ? familyTier() : std::nullopt;
}

// A family tier already active on Patreon rules the offer out first, whatever the membership's
// source. A native membership then needs family plans or a family tier, a Patreon one needs the
// tier.
bool PremiumScreenState::familyFromActive() const {
  if (!_offer) return false;
  const PatreonInfo& p = _offer->patreon;
  if (p.active && p.tier == "family") return false;
  if (_offer->membership.source == "native" && (!_offer->familyPlans.empty() || familyTier())) return true;
  if (p.active) return familyTier().has_value();
  return false;
}

bool PremiumScreenState::familyFromBuy() const {
  if (_mode != PremiumMode::buy || !_offer) return false;
  if (_offer->familyPlans.empty() && !familyTier()) return false;
  // On the Patreon rail this gives way to patreonFamily(), which returns the tier itself; it stays
  // true there only when family plans exist without a tier.
  if (_rail != PayRail::patreon) return true;
  return !familyTier();
}

// The order matters, as _keepRail() falls back to the first entry. The list can be empty only in
// family mode, once an offer without family plans has landed and Patreon is out too; face() then
// refuses.
std::vector<PayRail> PremiumScreenState::rails() const {
  std::vector<PayRail> out;
  if (!(_mode == PremiumMode::family && _offer && _offer->familyPlans.empty())) {
    if (AppEdition::amharic)
      out = {PayRail::ethiopia};
    else
      out = {PayRail::ethiopia, PayRail::india, PayRail::world};
  }
  bool patreon = false;
  switch (_mode) {
    case PremiumMode::buy:
    case PremiumMode::gift:
      patreon = !AppEdition::amharic;
      break;
    case PremiumMode::extend:
      patreon = false;
      break;
    case PremiumMode::family: {
      const Family* own = ownFamily();
      patreon = familyTier().has_value() && !(own && own->active);
      break;
    }
  }
  if (patreon) out.push_back(PayRail::patreon);
  return out;
}

PremiumFace PremiumScreenState::face() const {
  switch (_mode) {
    case PremiumMode::buy:
      return isMember() ? PremiumFace::active : PremiumFace::sales;
    case PremiumMode::extend: {
      const bool extendable = _offer ? _offer->membership.extendable : PremiumStatus::instance().extendable();
      const bool active = _offer ? _offer->membership.active : PremiumStatus::instance().premium();
      // Only an active membership that can't be extended is turned away; someone without one gets
      // the sales face.
      return !extendable && active ? PremiumFace::nothingToExtend : PremiumFace::sales;
    }
    case PremiumMode::gift:
      return PremiumFace::sales;
    case PremiumMode::family:
      // A finished family purchase is tested before the refusal, so a refusal in a later family
      // view can't hide it.
      if (_familyOutcome) return PremiumFace::familyPaid;
      if ((_familyView && _familyView->buyRefusal) || (_offer && rails().empty())) return PremiumFace::familyRefused;
      return PremiumFace::sales;
  }
  return PremiumFace::sales;
}

bool PremiumScreenState::amSale() const {
  return AppEdition::amharic && _mode != PremiumMode::family && face() == PremiumFace::sales && !awaitingRecipient();
}

// Doubles as the key of _quotes and _quotesAsked. Nullopt means that no personal quote applies and
// the plan's own price holds.
std::optional<std::string> PremiumScreenState::quoteCurrency() const {
  if (_mode != PremiumMode::family || !signedIn() || _rail == PayRail::patreon) return std::nullopt;
  return std::string(railCurrency(_rail));
}

std::optional<CampaignFace> PremiumScreenState::campaign() const {
  if (!_offer) return std::nullopt;
  return campaignOnRail(_offer->campaigns, _rail, now());
}

const std::vector<PremiumPlan>& PremiumScreenState::plansOf(const PremiumOffer& offer) const {
  return _mode == PremiumMode::family ? offer.familyPlans : offer.plans;
}

std::optional<std::string> PremiumScreenState::planFor(const PremiumOffer& offer, PayRail rail) const {
  // The code is kept unchecked on Patreon, so a choice survives a visit there: "year" stays
  // "year", and is tested against the next rail on leaving.
  if (rail == PayRail::patreon) return _planCode;
  if (const PremiumPlan* p = planWithCode(plansOf(offer), _planCode); p && p->sellableOn(rail)) return p->code;
  return offer.defaultPlanFor(rail, _mode == PremiumMode::family);
}

const PremiumPlan* PremiumScreenState::chosenPlan() const {
  return _offer ? planWithCode(plansOf(*_offer), _planCode) : nullptr;
}

const FamilyPrice* PremiumScreenState::quoteOf(const PremiumPlan& plan) const {
  const auto currency = quoteCurrency();
  if (!currency) return nullptr;
  const auto it = _quotes.find(*currency);
  if (it == _quotes.end()) return nullptr;
  for (const auto& q : it->second)
    if (q.code == plan.code) return &q;
  return nullptr;
}

std::optional<std::string> PremiumScreenState::priceOf(const PremiumPlan& plan) const {
  // A personal quote wins over the plan's price: for a family year at 5999 USD minor units with a
  // quote of 4500, the screen shows $45.
  if (const FamilyPrice* q = quoteOf(plan)) return money(q->payMinor, q->currency);
  return plan.priceOn(_rail, atListPrice());
}

std::int64_t PremiumScreenState::renewalDays(const std::string& code) const {
  if (_mode == PremiumMode::family || _mode == PremiumMode::gift || _rail == PayRail::patreon || !_offer) return 0;
  return earlyDays(_offer->renewal, code, now());
}

std::int64_t PremiumScreenState::extraDays(const std::string& code) const {
  const std::int64_t campaignDays = _mode == PremiumMode::family ? 0 : bonusDays(campaign(), code);
  return campaignDays + renewalDays(code);
}

// ---- loads

base::Task<> PremiumScreenState::load() {
  auto alive = _alive.guard();
  if (_failed) setState([&] { _failed = false; });
  const std::int64_t serial = ++_loadSerial;
  const std::int64_t offerSerial = ++_offerSerial;
  auto family = _askFamily();
  auto fetched = fetchPremiumOffer();
  std::optional<PremiumOffer> offer;
  bool failed = false;
  try {
    offer = co_await fetched;
  } catch (...) {
    failed = true;
  }
  std::optional<FamilyView> view = co_await family;
  // The guard is tested first, since mounted() reads this, which may be gone after a co_await.
  if (!alive || !mounted()) co_return;
  if (failed) {
    setState([&] { _failed = true; });
    co_return;
  }
  SupportChannel::remember(offer->supportUrl.value_or(""));
  // An older load's offer may carry an open order that has been paid since.
  if (offerSerial != _offerSerial) co_return;
  _afterEntrance([this, offer, view, serial, offerSerial]() mutable {
    // A newer load may begin while this one is held for the entrance, so the offer serial is
    // tested again here.
    if (mounted() && offerSerial == _offerSerial) _applyOffer(std::move(*offer), std::move(view), serial);
  });
}

void PremiumScreenState::_applyOffer(PremiumOffer offer, std::optional<FamilyView> view, std::int64_t serial) {
  setState([&] {
    _offer = std::move(offer);
    if (_loadSerial == serial) _familyView = std::move(view);
    _failed = false;
    // The offer and family view must be in place first, because rails() reads both; the plan comes
    // last, because it depends on the rail kept.
    _keepRail();
    _planCode = planFor(*_offer, _rail);
  });
  _askQuotes();
  if (signedIn()) base::spawn(_loadPlanOffers());
  // The offer knows of a membership that the app-wide status doesn't have yet, so that status is
  // refreshed.
  if (_offer->membership.active && !PremiumStatus::instance().premium())
    base::spawn(PremiumStatus::instance().refresh());
}

// Outside family mode, or signed out, it hands back the view already held. A failed ask does the
// same, so it never fails the load; _familyAnswers counts real answers only.
base::Task<std::optional<FamilyView>> PremiumScreenState::_askFamily() {
  if (_mode != PremiumMode::family || !signedIn()) co_return _familyView;
  auto alive = _alive.guard();
  std::optional<FamilyView> answer;
  try {
    answer = co_await FamilyApi::view();
  } catch (...) {
  }
  if (!alive || !mounted()) co_return std::nullopt;
  if (answer) ++_familyAnswers;
  co_return answer ? answer : _familyView;
}

base::Task<> PremiumScreenState::_loadFamily() {
  auto alive = _alive.guard();
  const std::int64_t serial = ++_loadSerial;
  std::optional<FamilyView> view = co_await _askFamily();
  if (!alive || !mounted() || _loadSerial != serial) co_return;
  setState([&] {
    _familyView = std::move(view);
    _keepRail();
    if (_offer) _planCode = planFor(*_offer, _rail);
  });
  _askQuotes();
}

base::Task<> PremiumScreenState::_loadPlanOffers() {
  auto alive = _alive.guard();
  PlanOffers offers = co_await fetchPlanOffers();
  if (alive && mounted()) setState([&] { _planOffers = std::move(offers); });
}

base::Task<> PremiumScreenState::_loadWall() {
  auto alive = _alive.guard();
  std::vector<std::string> posters;
  try {
    const TitlesByType trending = co_await fetchTrending("week", 24);
    if (const auto it = trending.find("all"); it != trending.end())
      for (const auto& title : it->second) {
        // Titles without a poster don't count towards the 16.
        if (posters.size() >= 16) break;
        if (!title.poster.empty()) posters.push_back(title.poster);
      }
  } catch (...) {
  }
  if (!alive || !mounted() || posters.empty()) co_return;
  _afterEntrance([this, posters]() mutable {
    if (mounted()) setState([&] { _wall = std::move(posters); });
  });
}

base::Task<> PremiumScreenState::_loadInvite() {
  auto alive = _alive.guard();
  std::optional<ReferralView> view = co_await fetchReferrals();
  if (!alive || !mounted() || !view || !view->invitedBy) co_return;
  _afterEntrance([this, invitedBy = view->invitedBy] {
    if (mounted()) setState([&] { _invitedBy = invitedBy; });
  });
}

// What the loads bring in lands once the dialog has come in, not on a frame of its entrance.
void PremiumScreenState::_afterEntrance(std::function<void()> apply) {
  // The callback may run after the screen has gone, which is why the callers test mounted() inside
  // it.
  _entranceHeld += ui::whenRouteSettled(context(), std::move(apply));
}

void PremiumScreenState::_askQuotes() {
  const auto currency = quoteCurrency();
  // The insert marks the currency as asked before the answer comes, so repeated calls don't ask
  // twice. If ETB fails, then USD is asked, a return to ETB asks again, and after that neither is
  // asked: three requests in all.
  if (!currency || !_quotesAsked.insert(*currency).second) return;
  base::spawn(_fetchQuotes(*currency, _quotesSerial));
}

// The currency is taken by value because the coroutine outlives the caller's local.
base::Task<> PremiumScreenState::_fetchQuotes(std::string currency, std::int64_t serial) {
  auto alive = _alive.guard();
  try {
    std::vector<FamilyPrice> prices = co_await FamilyApi::prices(currency);
    if (!alive || !mounted() || serial != _quotesSerial) co_return;
    setState([&] { _quotes[currency] = std::move(prices); });
  } catch (...) {
    // Forgetting the currency lets the next _askQuotes() try again. A result from an outdated
    // serial leaves the set alone.
    if (alive && mounted() && serial == _quotesSerial) _quotesAsked.erase(currency);
  }
}

void PremiumScreenState::_keepRail() {
  const auto list = rails();
  // Going from buy on Patreon to extend, which has no Patreon rail, lands on ethiopia. With an
  // empty list the rail stays as it was.
  if (!list.empty() && std::find(list.begin(), list.end(), _rail) == list.end()) _rail = list.front();
}

// ---- choices

void PremiumScreenState::chooseRail(PayRail rail) {
  if (rail == _rail) return;
  setState([&] {
    _rail = rail;
    if (_offer) _planCode = planFor(*_offer, _rail);
  });
  _askQuotes();
}

void PremiumScreenState::switchMode(PremiumMode mode) {
  setState([&] {
    _mode = mode;
    _keepRail();
    if (_offer) _planCode = planFor(*_offer, _rail);
  });
  if (_scroll.hasClients()) _scroll.jumpTo(0);
  // Runs after _mode is set, as _askFamily() asks the service only in family mode.
  if (mode == PremiumMode::family) base::spawn(_loadFamily());
}

void PremiumScreenState::chooseYear() {
  // The switch comes first because it may change the rail, and the year plan must be sellable on
  // the rail that results. If it isn't, the plan that planFor() picked stands.
  switchMode(PremiumMode::extend);
  if (!_offer) return;
  for (const auto& p : _offer->plans)
    if (p.code == "year" && p.sellableOn(_rail)) {
      setState([&] { _planCode = "year"; });
      return;
    }
}

void PremiumScreenState::choosePlan(std::string code) {
  setState([&] { _planCode = std::move(code); });
}

void PremiumScreenState::choosePatreonTier(std::string tier) {
  setState([&] { _patreonTier = std::move(tier); });
}

void PremiumScreenState::changeRecipient() {
  setState([&] {
    // The address goes back into the field before _giftTo is cleared, so it can be edited rather
    // than typed again.
    _giftEmail.setText(_giftTo ? _giftTo->email : "");
    _giftTo.reset();
    _giftProblem.reset();
  });
}

void PremiumScreenState::dismissUnpaid() {
  // A flag, not a change to _planOffers, so offers loaded again later don't bring the ask back.
  setState([&] { _unpaidDismissed = true; });
}

void PremiumScreenState::dismissFamilyOffer() {
  // A copy made with no arguments comes without the family offer, while the year offer and the
  // gift months stay.
  setState([&] { _planOffers = _planOffers.copyWith(); });
}

}  // namespace bl
