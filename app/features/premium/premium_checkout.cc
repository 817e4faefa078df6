// What the Premium screen does when the viewer acts: checkout to the order
// sheet and its outcome, the gift recipient, sign-in, the Patreon link, and
// the way out to the family screen, title requests and support.
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/support_link.h"
#include "core/widgets/view_link_messenger.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/family/family_screen.h"
#include "features/premium/data/payment_rules.h"
#include "features/premium/premium_doors.h"
#include "features/premium/premium_state.h"
#include "features/premium/widgets/order_sheet.h"
#include "features/shell/app_sheet.h"
#include "features/shell/shell_navigator.h"
#include "ui/navigation/navigator.h"

namespace bl {

namespace {

// Runs the actions behind the Premium screen as coroutines. A checkout takes up a matching open
// order or creates one, shows its payment page and the order sheet, then reloads the offer before
// it words the outcome. Because the screen can close during an await, code that goes on to use it
// checks the alive guard and mounted() first. From a dialog, sign-in, title requests and support
// close the dialog and carry on through a navigator that outlives it.
bool signedIn() { return AuthService::instance().user() != nullptr; }

// An order the viewer left open may be taken up again only for the same purchase.
bool reusable(const PaymentOrder& o, const std::string& plan, const std::optional<GiftRecipient>& to, PayRail rail,
              PremiumMode mode) {
  if (o.isDead() || o.status == "refunded" || o.isPaid()) return false;
  // Two empty optionals compare equal, so one test covers both cases: a purchase for oneself
  // matches an order without a gift, and an open gift order matches only the same recipient email.
  const std::optional<std::string> email = to ? std::optional(to->email) : std::nullopt;
  const std::optional<std::string> theirs = o.gift ? std::optional(o.gift->email) : std::nullopt;
  return o.planCode == plan && theirs == email && rail == PayRail::ethiopia &&
         o.family == (mode == PremiumMode::family) && o.extend == (mode == PremiumMode::extend && !to);
}

base::Task<> pushLogin(ui::NavigatorState& nav, bool* signedInAfter) {
  auto route =
      ui::pageRoute({.settings = {.name = "/login"}, .builder = [](ui::Context&) { return ui::make<LoginScreen>(); }});
  auto shown = nav.push(route);
  co_await shown;
  if (signedInAfter) *signedInAfter = signedIn();
}

}  // namespace

// The _starting flag turns away a second tap until the whole checkout ends, order sheet included.
// The offer is copied so that a reload midway cannot change the plans, open order or payee in use.
base::Task<> PremiumScreenState::startCheckout() {
  if (!_offer || _starting) co_return;
  auto alive = _alive.guard();
  setState([&] { _starting = true; });
  PremiumOffer offer = *_offer;
  co_await _runCheckout(std::move(offer));
  if (alive && mounted()) setState([&] { _starting = false; });
}

base::Task<> PremiumScreenState::_runCheckout(PremiumOffer offer) {
  auto alive = _alive.guard();
  const std::optional<std::string> plan = planFor(offer, _rail);
  if (!plan || _rail == PayRail::patreon) co_return;
  const std::optional<GiftRecipient> to = _mode == PremiumMode::gift ? _giftTo : std::nullopt;
  if (_mode == PremiumMode::gift && !to) co_return;
  // The mode is noted here because the viewer may switch it while the order is being paid; the
  // outcome below must match what was bought.
  const PremiumMode mode = _mode;
  std::optional<PaymentOrder> order;
  if (offer.openOrder && reusable(*offer.openOrder, *plan, to, _rail, mode)) order = offer.openOrder;
  // C++ forbids co_await inside a catch handler, and the 401 case has to await sign-in, so the
  // exception is kept and sorted out after the handler.
  std::exception_ptr error;
  if (!order) {
    OrderAsk ask{*plan, railKey(_rail)};
    if (to) ask.giftEmail = to->email, ask.giftMessage = _giftMessage.text();
    ask.extend = mode == PremiumMode::extend;
    try {
      order = co_await createOrder(ask);
    } catch (...) {
      error = std::current_exception();
    }
  }
  if (!alive || !mounted()) co_return;
  if (error) {
    std::optional<ApiException> refusal;
    try {
      std::rethrow_exception(error);
    } catch (const ApiException& e) {
      refusal = e;
    } catch (...) {
    }
    // After signing in, the viewer has to start the checkout again; no order is created on their
    // behalf.
    if (refusal && refusal->status() == 401) {
      co_await signIn();
      co_return;
    }
    // A refusal code that starts with "gift_" is about the recipient. The confirmed recipient is
    // dropped and the email goes back into the field, so it can be corrected and confirmed anew.
    if (refusal && to && refusal->message().rfind("gift_", 0) == 0) {
      setState([&] {
        _giftEmail.setText(to->email);
        _giftTo.reset();
        _giftProblem = giftRefusalLine(error);
      });
      co_return;
    }
    // This comes before the 409 test, so a family refusal that also carries status 409 gets its
    // own wording and not the line about the payment method.
    if (const auto line = refusal ? familyRefusalLine(refusal->message()) : std::nullopt) {
      showAppSnackBar(context(), *line, {.kind = AppSnackKind::error});
      base::spawn(load());
      co_return;
    }
    if (refusal && refusal->status() == 409) {
      showAppSnackBar(context(), tr("This payment method is not available yet"), {.kind = AppSnackKind::error});
      co_return;
    }
    showAppSnackBar(context(), tr("Couldn't start the order"),
                    {.detail = tr("Try again in a moment."), .kind = AppSnackKind::error});
    co_return;
  }
  const bool hosted = isLaunchableUrl(order->redirectUrl);
  if (hosted) {
    ViewLinkMessenger messenger(&context(), alive);
    auto opening =
        openLinkOrSay(&messenger, *order->redirectUrl, tr("the payment page"), {.mode = LaunchMode::inAppBrowserView});
    co_await opening;
    if (!alive || !mounted()) co_return;
  }
  auto sheet = showOrderSheet(context(), hosted, *order, offer.payee);
  const std::optional<bool> paid = co_await sheet;
  if (!alive || !mounted()) co_return;
  // The sheet's answer is optional: both false and no answer at all differ from true, so either
  // one just reloads the offer without a thank-you.
  if (paid != true) {
    co_await load();
    co_return;
  }
  base::spawn(PremiumStatus::instance().refresh());
  if (mode == PremiumMode::family) {
    co_await _familyPaid();
    co_return;
  }
  co_await load();
  if (!alive || !mounted()) co_return;
  if (mode == PremiumMode::buy) {
    showAppSnackBar(context(), tr("Welcome to Premium"),
                    {.detail = tr("Enjoy the good seats."), .kind = AppSnackKind::success});
  } else if (mode == PremiumMode::extend) {
    // Read after load(), so the date comes from the reloaded membership and not from the copy the
    // checkout began with.
    const auto ends = _offer ? _offer->membership.expiresAt : std::nullopt;
    const std::string detail = ends
                                   ? trf("You are set until {0}.", {longDate(Moment(std::chrono::milliseconds(*ends)))})
                                   : tr("Your plan has been extended.");
    showAppSnackBar(context(), tr("Premium extended"), {.detail = detail, .kind = AppSnackKind::success});
  } else {
    // Gift mode without a recipient returned near the top, so the recipient is present here. The
    // name is preferred, then the email, then a general phrase.
    const std::string who = to->name ? *to->name : !to->email.empty() ? to->email : tr("Your friend");
    showAppSnackBar(context(), trf("{0} now has Premium", {who}),
                    {.detail = tr("We have emailed them to say it came from you."), .kind = AppSnackKind::success});
    setState([&] {
      _giftTo.reset();
      _giftEmail.setText("");
      _giftMessage.setText("");
    });
  }
}

base::Task<> PremiumScreenState::_familyPaid() {
  auto alive = _alive.guard();
  // Noted before load(), which may bring in the family just bought; asked afterwards, a first
  // purchase could pass for a renewal.
  const bool renewed = ownFamily() != nullptr;
  ++_quotesSerial;
  _quotesAsked.clear();
  _quotes.clear();
  const std::int64_t answersBefore = _familyAnswers;
  co_await load();
  FamilyApi::changed();
  if (!alive || !mounted()) co_return;
  std::optional<std::int64_t> until;
  // The end date is shown only if a family answer arrived during this reload. With an unchanged
  // count, the view at hand dates from before the payment, so the date is left out.
  const bool replaced = _familyAnswers != answersBefore;
  if (replaced && _familyView && _familyView->family) until = _familyView->family->expiresAt;
  setState([&] { _familyOutcome = FamilyOutcome{renewed, until}; });
}

base::Task<> PremiumScreenState::confirmGiftTo() {
  const std::string email = trimText(_giftEmail.text());
  if (email.empty() || _checkingGift) co_return;
  auto alive = _alive.guard();
  // In dialog form signIn() closes this screen and hands the typed email to a new one, so the
  // check below ends this run and the viewer confirms there.
  if (!signedIn()) {
    co_await signIn();
    if (!alive || !mounted() || !signedIn()) co_return;
  }
  setState([&] {
    _checkingGift = true;
    _giftProblem.reset();
  });
  try {
    GiftRecipient to = co_await confirmGiftRecipient(email);
    if (alive && mounted()) setState([&] { _giftTo = std::move(to); });
  } catch (...) {
    if (alive && mounted()) {
      const std::string line = giftRefusalLine(std::current_exception());
      setState([&] { _giftProblem = line; });
    }
  }
  if (alive && mounted()) setState([&] { _checkingGift = false; });
}

base::Task<> PremiumScreenState::signIn() {
  if (AppSheet::isDialog(context())) {
    co_await _signInBesideRail();
    co_return;
  }
  auto alive = _alive.guard();
  co_await pushLogin(ui::Navigator::of(context()), nullptr);
  if (!alive || !mounted()) co_return;
  co_await load();
  if (alive && mounted() && !AppEdition::amharic && signedIn()) base::spawn(_loadInvite());
}

// Both navigators are looked up before popping, since the dialog's context goes away with it.
// Routes are popped down to the nearest page. If the root can still pop, a page lies above its
// base and the root is used; otherwise the shell's navigator is, or the root when there is no
// shell.
ui::NavigatorState* PremiumScreenState::_leaveDialog() {
  ui::NavigatorState& root = ui::Navigator::rootOf(context());
  ui::NavigatorState* shell = ShellNavigator::of(context());
  root.popUntil([](const ui::Route& r) { return dynamic_cast<const ui::PageRoute*>(&r) != nullptr; });
  return root.canPop() ? &root : shell ? shell : &root;
}

// The rail, plan, mode and gift fields are packed into arguments before the dialog closes, so the
// screen opened after a successful login resumes with the same choices.
base::Task<> PremiumScreenState::_signInBesideRail() {
  PremiumArgs again = view().args;
  again.rail = _rail;
  again.planCode = _planCode;
  again.mode = _mode;
  again.giftTo = _giftTo;
  again.giftEmail = _giftEmail.text().empty() ? std::nullopt : std::optional(_giftEmail.text());
  ui::NavigatorState* nav = _leaveDialog();
  // This screen is gone now: everything below runs on what was noted.
  bool in = false;
  co_await pushLogin(*nav, &in);
  if (in && nav->mounted()) co_await openPremiumScreen(nav->context(), again);
}

// True means the purchase may go on. An account that turns out to have Premium already may show
// another face after the reload, and the answer is then false.
base::Task<bool> PremiumScreenState::signInToBuy() {
  auto alive = _alive.guard();
  co_await signIn();
  co_return (alive && mounted()) && !_failed && signedIn() && face() == PremiumFace::sales;
}

base::Task<> PremiumScreenState::connectPatreon() {
  if (_connecting) co_return;
  auto alive = _alive.guard();
  setState([&] { _connecting = true; });
  bool failed = false;
  std::optional<std::string> url;
  try {
    url = co_await startPatreonLink();
  } catch (const ApiException& e) {
    // A 409 is not treated as a failure: there is no address to open, but the status is still
    // watched below.
    failed = e.status() != 409;
  } catch (...) {
    failed = true;
  }
  if (!failed && url) co_await open(*url);
  if (!failed) base::spawn(_watchPatreonLink());
  if (!alive || !mounted()) co_return;
  if (failed)
    showAppSnackBar(context(), tr("Couldn't start the Patreon connection"),
                    {.detail = tr("Try again in a moment."), .kind = AppSnackKind::error});
  setState([&] { _connecting = false; });
}

base::Task<> PremiumScreenState::_watchPatreonLink() {
  auto alive = _alive.guard();
  // A later call raises the serial, and an older watch stops at its next check, so repeated taps
  // do not leave several polls running.
  const std::int64_t serial = ++_watchSerial;
  for (int attempt = 0; attempt < 30; ++attempt) {
    co_await base::delay(10'000);
    if (!alive || !mounted() || serial != _watchSerial) co_return;
    std::optional<PatreonInfo> status;
    try {
      status = co_await fetchPatreonStatus();
    } catch (...) {
    }
    if (!alive || !mounted() || serial != _watchSerial) co_return;
    if (!status) continue;
    if (status->linked) {
      setState([&] { _linkSeen = true; });
      co_await load();
      if (!alive || !mounted()) co_return;
    }
    // Linked but not yet active keeps the loop going, with a reload each round, until the
    // membership is active or 30 rounds have passed. A failed request uses up one round.
    if (status->active) co_return;
  }
}

// The address is taken by value because the coroutine still needs it after suspending, when a
// caller's string may be gone.
base::Task<> PremiumScreenState::open(std::string url) {
  if (!isLaunchableUrl(url)) co_return;
  ViewLinkMessenger messenger(&context(), _alive.guard());
  auto opening = openLinkOrSay(&messenger, url, tr("the page"));
  co_await opening;
}

void PremiumScreenState::toFamily() {
  // The root navigator is fetched before the pop, as this screen's context may not outlast it.
  ui::NavigatorState& root = ui::Navigator::rootOf(context());
  ui::Navigator::of(context()).maybePop();
  base::spawn(openFamily(root.context()));
}

void PremiumScreenState::requestTitle() {
  if (AppSheet::isDialog(context())) {
    ui::NavigatorState* nav = _leaveDialog();
    base::spawn(nav->push(ui::pageRoute({.builder = [](ui::Context&) { return PremiumDoors::titleRequestScreen(); }})));
    return;
  }
  ui::NavigatorState* nav = ShellNavigator::of(context());
  base::spawn(nav->push(ui::pageRoute({.builder = [](ui::Context&) { return PremiumDoors::titleRequestScreen(); }})));
}

void PremiumScreenState::support() {
  if (AppSheet::isDialog(context())) {
    ui::NavigatorState* nav = _leaveDialog();
    // The dialog's own context is gone by now, so the navigator's context is used.
    base::spawn(SupportLinks::open(nav->context()));
    return;
  }
  base::spawn(SupportLinks::open(context()));
}

}  // namespace bl
