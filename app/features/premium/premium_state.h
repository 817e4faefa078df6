/*
 * Gathers in one State object all that the Premium page and its dialog draw from. The view
 * builders are members of the same class, so they read the fields through the accessors and
 * derived questions at the top, while the actions are the way in for taps. Actions that wait are
 * coroutines, and the private steps below them fetch, apply and clean up. What can be worked out
 * from other fields, such as the face or the chosen plan, has no field of its own here.
 */
#pragma once
// The Premium screen's state: what it loads side by side, the chosen rail and
// plan, the family quotes, the face, and the actions of checkout. Late answers
// are dropped by generation counters: one for offer loads, one for the family
// view, one for the quotes, one for the Patreon watch.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "features/family/data/family_api.h"
#include "features/premium/data/plan_offers_api.h"
#include "features/premium/data/referrals.h"
#include "features/premium/premium_screen.h"
#include "ui/editing/text_editing.h"
#include "ui/scroll/scroll_controller.h"

namespace ui {
class NavigatorState;
}

namespace bl {

// Returned by value from face() with no field behind it, so a change of face comes from changing
// the state it is worked out from.
enum class PremiumFace { sales, active, nothingToExtend, familyRefused, familyPaid };

// Held as an optional, which gives three cases: no outcome yet, an outcome without an end time,
// and one with it. An empty until is therefore not the same as 0.
struct FamilyOutcome {
  bool renewed = false;
  std::optional<std::int64_t> until;
};

class PremiumScreenState : public ui::State<PremiumScreen> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // ---- what the faces read
  const std::optional<PremiumOffer>& offer() const { return _offer; }
  bool failed() const { return _failed; }
  PayRail rail() const { return _rail; }
  const std::optional<std::string>& planCode() const { return _planCode; }
  PremiumMode mode() const { return _mode; }
  const std::optional<GiftRecipient>& giftTo() const { return _giftTo; }
  const std::optional<FamilyView>& familyView() const { return _familyView; }
  const PlanOffers& planOffers() const { return _planOffers; }
  const std::vector<std::string>& wall() const { return _wall; }
  bool starting() const { return _starting; }

  PremiumFace face() const;
  std::vector<PayRail> rails() const;
  bool isMember() const;
  // A pointer, as with chosenPlan() and quoteOf(), so null is a possible answer and has to be
  // tested before use.
  const Family* ownFamily() const;
  std::optional<PatreonTierOffer> familyTier() const;
  std::optional<PatreonTierOffer> patreonFamily() const;
  bool familyFromActive() const;
  bool familyFromBuy() const;
  // Follows the mode alone: it already holds in gift mode while no recipient is set.
  bool atListPrice() const { return _mode == PremiumMode::gift; }
  // Turns false once _giftTo is set. In buy mode it is false whatever _giftTo holds, so a
  // recipient left over from gift mode doesn't matter here.
  bool awaitingRecipient() const { return _mode == PremiumMode::gift && !_giftTo; }
  bool amSale() const;
  std::optional<std::string> quoteCurrency() const;
  std::optional<CampaignFace> campaign() const;
  // Gives a reference, so pass an offer that outlives the use of the list, not a temporary.
  const std::vector<PremiumPlan>& plansOf(const PremiumOffer& offer) const;
  std::optional<std::string> planFor(const PremiumOffer& offer, PayRail rail) const;
  const PremiumPlan* chosenPlan() const;
  const FamilyPrice* quoteOf(const PremiumPlan& plan) const;
  std::optional<std::string> priceOf(const PremiumPlan& plan) const;
  std::int64_t renewalDays(const std::string& code) const;
  std::int64_t extraDays(const std::string& code) const;
  // Wall time in milliseconds, which can jump when the device's clock is set.
  std::int64_t now() const { return base::clock().wallMs(); }

  // ---- actions
  void switchMode(PremiumMode mode);
  void chooseRail(PayRail rail);
  void chooseYear();
  void choosePlan(std::string code);
  void choosePatreonTier(std::string tier);
  base::Task<> load();
  base::Task<> startCheckout();
  base::Task<> confirmGiftTo();
  base::Task<> signIn();
  base::Task<bool> signInToBuy();
  base::Task<> connectPatreon();
  // Taken by value because a coroutine keeps its parameters in its own frame; a reference could
  // dangle after the first suspension. _fetchQuotes() and _runCheckout() do the same.
  base::Task<> open(std::string url);
  void toFamily();
  void requestTitle();
  void support();
  void changeRecipient();
  void dismissUnpaid();
  void dismissFamilyOffer();

  // ---- the views of the page (premium_faces.cc, premium_sales.cc)
  ui::Ref page(ui::Context& cx);
  ui::Ref dialog(ui::Context& cx);
  ui::Refs faceRows(ui::Context& cx, bool wide);
  ui::Refs salesRows(ui::Context& cx);
  ui::Refs dialogSalesRows(ui::Context& cx);
  ui::Refs activeRows(ui::Context& cx);
  ui::Refs nothingToExtendRows(ui::Context& cx);
  ui::Refs familyRefusedRows(ui::Context& cx);
  ui::Refs familyPaidRows(ui::Context& cx);
  ui::Refs planCards(ui::Context& cx, const PremiumOffer& offer);
  ui::Ref offerBody(ui::Context& cx);
  ui::Ref methodTray(ui::Context& cx);
  ui::Ref checkoutPanel(ui::Context& cx, const PremiumOffer& offer);
  ui::Refs modeLead(ui::Context& cx);
  std::string planHeading() const;
  std::string planNote() const;
  std::string badgeLabel() const;
  std::string headline() const;

  std::string patreonTier() const { return _patreonTier; }
  bool connecting() const { return _connecting; }
  bool linkSeen() const { return _linkSeen; }
  const std::optional<ReferralInvite>& invitedBy() const { return _invitedBy; }
  const std::optional<FamilyOutcome>& familyOutcome() const { return _familyOutcome; }
  // Not const, since a text field edits the controller in place; this state stays its owner.
  ui::TextEditingController& giftEmail() { return _giftEmail; }
  ui::TextEditingController& giftMessage() { return _giftMessage; }
  bool checkingGift() const { return _checkingGift; }
  const std::optional<std::string>& giftProblem() const { return _giftProblem; }
  bool unpaidDismissed() const { return _unpaidDismissed; }
  ui::ScrollController& scroll() { return _scroll; }

 private:
  base::Task<std::optional<FamilyView>> _askFamily();
  base::Task<> _loadFamily();
  base::Task<> _loadPlanOffers();
  base::Task<> _loadWall();
  base::Task<> _loadInvite();
  void _applyOffer(PremiumOffer offer, std::optional<FamilyView> view, std::int64_t serial);
  // The closure may run after the caller has returned, so it must not capture the caller's locals
  // by reference.
  void _afterEntrance(std::function<void()> apply);
  void _askQuotes();
  // Carries the serial of its own round. If _quotesSerial has gone from 3 to 4 when the answer to
  // round 3 lands, that answer is stale and is dropped.
  base::Task<> _fetchQuotes(std::string currency, std::int64_t serial);
  void _keepRail();
  base::Task<> _runCheckout(PremiumOffer offer);
  base::Task<> _familyPaid();
  base::Task<> _signInBesideRail();
  base::Task<> _watchPatreonLink();
  ui::NavigatorState* _leaveDialog();

  // Empty with _failed still false is the starting state: neither an answer nor a failure yet.
  std::optional<PremiumOffer> _offer;
  bool _failed = false;
  // Has a value from the start, so rail() can be read before an offer is there.
  PayRail _rail = PayRail::ethiopia;
  // A code and not a pointer into _offer, so a newer offer can replace the old one without leaving
  // the choice dangling.
  std::optional<std::string> _planCode;
  std::vector<std::string> _wall;
  std::optional<ReferralInvite> _invitedBy;
  bool _connecting = false;
  PlanOffers _planOffers;
  bool _unpaidDismissed = false;
  std::string _patreonTier = "premium";
  bool _linkSeen = false;
  std::int64_t _watchSerial = 0;
  PremiumMode _mode = PremiumMode::buy;
  ui::ScrollController _scroll;
  std::optional<GiftRecipient> _giftTo;
  ui::TextEditingController _giftEmail;
  ui::TextEditingController _giftMessage;
  bool _checkingGift = false;
  std::optional<std::string> _giftProblem;
  base::Timer _ticker;
  std::optional<FamilyView> _familyView;
  // Offer loads and family loads share it: a family view is applied only by the newest.
  std::int64_t _loadSerial = 0;
  // Only the newest offer load applies its offer.
  std::int64_t _offerSerial = 0;
  std::map<std::string, std::vector<FamilyPrice>> _quotes;
  std::set<std::string> _quotesAsked;
  std::int64_t _quotesSerial = 0;
  std::optional<FamilyOutcome> _familyOutcome;
  // Family views the service answered (a failed read keeps the last one).
  std::int64_t _familyAnswers = 0;
  bool _starting = false;
  base::Subscriptions _entranceHeld;
  // Declared last and so destroyed first, before the fields a resumed coroutine would touch.
  base::AliveFlag _alive;
};

}  // namespace bl
