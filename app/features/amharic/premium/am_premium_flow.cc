/*
 * Runs a Telebirr purchase as a small state machine: build draws the rows for _step, and the
 * coroutines move it on. start creates an order, askPhone picks the reference form or the phone
 * form, and what the viewer submits leads to checking, review or done. Each change of step goes
 * through to(), which also clears the busy flag and starts or stops the polling. resumeLatest
 * joins the same path with an order made earlier. Each coroutine guards the state object across
 * its waits, because the view can go away while a request is running.
 */
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/form_field.h"
#include "features/amharic/premium/am_premium.h"
#include "features/auth/auth_service.h"
#include "features/premium/data/payment_rules.h"
#include "features/premium/data/payments_api.h"
#include "features/premium/premium_parts.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

using premium::CentredPill;
using premium::LoadError;
using premium::PillButton;
using premium::PlanCard;
using premium::PlansSkeleton;
using premium::prose;

// The first three take the viewer's input, and endRows draws the last three. Only checking keeps
// the poll timer running.
enum class Step { plans, reference, phone, checking, review, done };

bool signedIn() { return AuthService::instance().user() != nullptr; }

// Formats hundredths with integer arithmetic, so nothing is rounded: 12345 gives "123.45 ETB" and
// 5 gives "0.05 ETB". Expects zero or more.
std::string etb(std::int64_t minor) {
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%02lld ETB", static_cast<long long>(minor / 100),
                static_cast<long long>(minor % 100));
  return text;
}

// Orders on which the flow starts over: nothing will be charged, or it was given back.
bool over(const PaymentOrder& o) { return o.isDead() || o.status == "refunded"; }

// Holds the order, both text fields and the step of one open flow. _order is set before the flow
// leaves the plans step, and restart drops it on the way back.
class AmPremiumFlowState : public ui::State<AmPremiumFlow> {
 public:
  void initState() override {
    // Runs in the background, so the plans can show while the earlier order is being read.
    if (signedIn()) base::spawn(resumeLatest());
  }
  // The timer's callback holds a bare this, so it must not fire once the state is gone.
  void dispose() override { _poll.cancel(); }
  ui::Ref build(ui::Context& cx) override;

 private:
  const AmFlowArgs& a() const { return view().args; }

  // Empty until the offer has arrived. The pointers reach into the view's own arguments, so
  // callers use them at once and do not keep them.
  std::vector<const PremiumPlan*> plans() const {
    std::vector<const PremiumPlan*> out;
    if (!a().offer) return out;
    for (const PremiumPlan& p : a().offer->plans)
      if (p.sellableOn(PayRail::ethiopia)) out.push_back(&p);
    return out;
  }
  // The viewer's tap wins, then the offer's default for this rail, then the first plan sellable on
  // it. The result is empty when nothing is for sale, and start then does nothing.
  std::string chosenCode() const {
    if (_plan) return *_plan;
    if (a().offer) {
      if (auto code = a().offer->defaultPlanFor(PayRail::ethiopia)) return *code;
    }
    const auto all = plans();
    return all.empty() ? "" : all.front()->code;
  }
  // The order's own payee goes before the offer's, so the viewer is shown the account that the
  // order names.
  std::optional<TelebirrPayee> payee() const {
    if (_order && _order->payee) return _order->payee;
    return a().offer ? a().offer->payee : std::nullopt;
  }

  // Sets step and message together, so leaving out the line clears the old one. Clearing _busy
  // here gives the buttons back after a request; a path that ends without to() has to clear it
  // itself, as start does for a refused gift.
  void to(Step step, std::optional<std::string> line = {}) {
    if (!mounted()) return;
    setState([&] {
      _step = step;
      _line = std::move(line);
      _busy = false;
    });
    if (step == Step::checking) {
      _poll = base::Timer::periodic(AmPremiumFlow::kPollMs, [this] { base::spawn(pollOrder()); });
    } else {
      // Stops further polls only. An answer still under way is dropped by the step check in
      // pollOrder.
      _poll.cancel();
    }
  }
  // The typed reference and number belonged to the closed order, so they go with it. _plan stays,
  // which keeps the viewer's choice marked.
  void restart(std::string line) {
    _order.reset();
    _reference.setText("");
    _phone.setText("");
    to(Step::plans, std::move(line));
  }
  // A known end time is adopted directly. Without one, as when polling finds the order paid, the
  // status is read from the service and the last screen shows no date.
  void credited(std::optional<std::int64_t> until) {
    if (until) PremiumStatus::instance().adoptGrant(until);
    else base::spawn(PremiumStatus::instance().refresh());
    _until = until;
    to(Step::done);
  }
  // Claims the flow for one request and answers false while another is running, so a double tap
  // cannot send twice. Call it after the input has been checked: once it returns true, the buttons
  // stay busy until something clears the flag.
  bool begin() {
    if (_busy) return false;
    setState([&] {
      _busy = true;
      _line.reset();
    });
    return true;
  }

  base::Task<> resumeLatest();
  base::Task<> start();
  base::Task<> askPhone(std::optional<std::string> line);
  base::Task<> submitReference();
  base::Task<> submitPhone();
  base::Task<> pollOrder();
  void takePhoneCheck(const PhoneCheck& check);

  ui::Refs plansRows();
  ui::Refs referenceRows(ui::Context& cx);
  ui::Refs phoneRows(ui::Context& cx);
  ui::Refs endRows();

  Step _step = Step::plans;
  // Empty until the viewer taps a card; chosenCode supplies the default until then.
  std::optional<std::string> _plan;
  std::optional<PaymentOrder> _order;
  // The message below the rows, either an error or an instruction.
  std::optional<std::string> _line;
  // End of Premium in milliseconds, empty when the credit came without one.
  std::optional<std::int64_t> _until;
  bool _busy = false;
  ui::TextEditingController _reference, _phone;
  base::Timer _poll;
  // A guard taken from this flag tells a resumed coroutine whether the object still exists. Test
  // it before mounted() or any other member.
  base::AliveFlag _alive;
};

// An order the viewer left unpaid on this rail is taken up again.
base::Task<> AmPremiumFlowState::resumeLatest() {
  auto alive = _alive.guard();
  std::optional<PaymentOrder> latest;
  try {
    auto reading = fetchLatestOrder();
    latest = co_await reading;
  } catch (...) {
  }
  // _order is tested after the wait because the viewer may have started a new order meanwhile, and
  // that one takes precedence.
  if (!alive || !mounted() || _order || !latest || latest->currency != "ETB") co_return;
  const std::optional<std::string> theirs = latest->gift ? std::optional(latest->gift->email) : std::nullopt;
  // The order must have the same recipient as this page, so a gift to someone else is left alone.
  // With no gift on either side both optionals are empty and compare equal.
  if (theirs != a().giftEmail || latest->family) co_return;
  if (latest->status == "awaiting_payment") {
    _order = latest;
    co_await askPhone(std::nullopt);
  } else if (latest->status == "verifying") {
    _order = latest;
    // An order already being verified needs no form, so the flow goes straight to polling.
    to(Step::checking);
  }
}

base::Task<> AmPremiumFlowState::start() {
  auto alive = _alive.guard();
  // Read before the sign-in wait, so the order is for the plan that was chosen at the tap.
  const std::string code = chosenCode();
  if (code.empty() || _busy) co_return;
  if (!signedIn()) {
    auto signingIn = a().signInToBuy();
    const bool in = co_await signingIn;
    if (!alive || !mounted() || !in) co_return;
  }
  // Marked busy only now, so a sign-in that was given up leaves the button usable. begin tests the
  // flag again because another start may have got ahead during the wait.
  if (!begin()) co_return;
  try {
    auto creating = createOrder(
        {.planCode = code, .rail = railKey(PayRail::ethiopia), .giftEmail = a().giftEmail, .extend = a().extend});
    PaymentOrder order = co_await creating;
    if (!alive || !mounted()) co_return;
    _order = std::move(order);
  } catch (const ApiException& e) {
    if (!alive || !mounted()) co_return;
    if (startsWith(e.message(), "gift_") && a().onGiftRefused) {
      // This path does not go through to(), so without this line the button would stay locked.
      setState([&] { _busy = false; });
      // Called inside the handler, where current_exception() still holds the refusal.
      a().onGiftRefused(std::current_exception());
      co_return;
    }
    to(Step::plans, tr("Couldn't start your order. Try again in a moment."));
    co_return;
  } catch (...) {
    if (alive && mounted()) to(Step::plans, tr("Couldn't start your order. Try again in a moment."));
    co_return;
  }
  // The flow is still busy here; askPhone ends in to(), which releases it.
  co_await askPhone(std::nullopt);
}

// The service says whether it matches this order's payment by the payer's phone or by a reference.
base::Task<> AmPremiumFlowState::askPhone(std::optional<std::string> line) {
  auto alive = _alive.guard();
  if (!_order) co_return;
  // Stays false when the question fails, so the reference form is the fallback.
  bool phone = false;
  try {
    auto checking = fetchPhoneCheck(_order->id);
    phone = (co_await checking).asksPhone;
  } catch (...) {
  }
  if (alive && mounted()) to(phone ? Step::phone : Step::reference, std::move(line));
}

// Sends the typed reference as proof and turns the answer into a step. A credit ends the flow, a
// refusal empties the field and brings a form back, "in_review" leads to the review step, and
// anything else is polled.
base::Task<> AmPremiumFlowState::submitReference() {
  if (!_order) co_return;
  const auto reference = telebirrReferenceIn(_reference.text());
  if (!reference) {
    setState([&] { _line = tr("That reference looks too short"); });
    co_return;
  }
  if (!begin()) co_return;
  auto alive = _alive.guard();
  // Stays empty on any exception, so all failures share the branch below, which keeps the typed
  // text for another try.
  std::optional<ProofAnswer> answer;
  try {
    auto sending = submitOrderProof(_order->id, *reference);
    answer = co_await sending;
  } catch (...) {
  }
  if (!alive || !mounted()) co_return;
  if (!answer) {
    to(Step::reference, tr("Couldn't submit that reference"));
    co_return;
  }
  if (answer->credited) {
    credited(answer->expiresAt);
    co_return;
  }
  if (answer->refused()) {
    _reference.setText("");
    // The service is asked again which form it wants, so the viewer may land on the phone form
    // after a refusal.
    co_await askPhone(tr("That reference was not accepted. Check it and try again."));
    co_return;
  }
  to(answer->state == "in_review" ? Step::review : Step::checking);
}

base::Task<> AmPremiumFlowState::submitPhone() {
  if (!_order) co_return;
  // Parsed before begin(), so a mistyped number shows the hint, sends nothing and leaves the
  // button free.
  const auto phone = ethiopianPhone(_phone.text());
  if (!phone) {
    setState([&] { _line = tr("Type the Ethiopian mobile number you paid from, like 0911 22 33 44."); });
    co_return;
  }
  if (!begin()) co_return;
  auto alive = _alive.guard();
  std::optional<PhoneCheck> check;
  try {
    auto sending = checkByPhone(_order->id, *phone);
    check = co_await sending;
  } catch (...) {
  }
  if (!alive || !mounted()) co_return;
  if (check) takePhoneCheck(*check);
  else to(Step::phone, tr("Couldn't check that number. Try again in a moment."));
}

// Maps the service's state word to the next step. Words for a payment that is missing, too small
// or meant for another plan keep the phone form and explain why. A word not listed here gets the
// last message.
void AmPremiumFlowState::takePhoneCheck(const PhoneCheck& c) {
  const std::string& s = c.state;
  if (s == "credited") return credited(c.expiresAt);
  if (s == "in_review") return to(Step::review);
  if (s == "closed") return restart(tr("That order has closed. Nothing was charged; start again whenever you like."));
  if (s == "reference") return to(Step::reference, tr("Type the transaction reference from your confirmation SMS."));
  std::string line;
  // With 30000 received and 5000 missing the text reads "300.00 ETB reached us; 50.00 ETB is still
  // missing". An absent amount shows as 0.00 ETB.
  if (s == "short")
    line = trf("{0} reached us; {1} is still missing. Send the rest from the same number, then check again.",
               {etb(c.amountMinor.value_or(0)), etb(c.missingMinor.value_or(0))});
  else if (s == "other_plan")
    line = trf("{0} reached us, which is another plan's price. Contact support and we'll set it right.",
               {etb(c.amountMinor.value_or(0))});
  else if (s == "not_paid")
    line = tr("No payment from that number has reached us yet. Check the number, or try again in a minute.");
  else
    line = tr("We found no Telebirr payment from that number.");
  to(Step::phone, line);
}

base::Task<> AmPremiumFlowState::pollOrder() {
  if (!_order) co_return;
  auto alive = _alive.guard();
  // A failed read leaves this empty and shows no error, since the timer asks again at its next
  // tick.
  std::optional<PaymentOrder> now;
  try {
    auto reading = fetchOrder(_order->id);
    now = co_await reading;
  } catch (...) {
  }
  // Polls can overlap when a read takes longer than the 4 s interval. Once one of them has moved
  // the step on, the late answer stops here, so credited does not run twice.
  if (!alive || !mounted() || !now || _step != Step::checking) co_return;
  // A status that matches none of the branches below keeps the step, and polling goes on.
  _order = now;
  if (now->isPaid()) credited(std::nullopt);
  else if (now->awaitsReview()) to(Step::review);
  else if (over(*now)) restart(tr("That order has closed. Nothing was charged; start again whenever you like."));
}

ui::Ref heading(const std::string& eyebrow, const std::string& title) {
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                    {ui::Text(eyebrow, {.style = prose(11, 0.55, {}, {}, 800, 1.2), .align = ui::TextAlign::center}),
                     ui::Gap(8),
                     ui::Text(title, {.style = prose(24, 1, {}, 1.2, 700, -0.5), .align = ui::TextAlign::center}),
                     ui::Gap(16)});
}

ui::Ref lineOf(const std::string& text, double alpha = 0.6) {
  return ui::Text(text, {.style = prose(14, alpha, {}, 1.5), .align = ui::TextAlign::center});
}

ui::Refs AmPremiumFlowState::plansRows() {
  ui::Refs rows{heading(tr("TELEBIRR ONLY"), a().extend        ? tr("Choose how long to add")
                                           : a().giftEmail ? trf("Gift Premium to {0}", {*a().giftEmail})
                                                           : tr("Choose your plan"))};
  // The same code marks the card and enables the button; when it is empty the button gets no tap
  // handler.
  const std::string chosen = chosenCode();
  for (const PremiumPlan* p : plans()) {
    std::string meta = trf("{0} days", {p->durationDays});
    if (const auto weekly = p->perWeekOn(PayRail::ethiopia)) meta += " · " + *weekly;
    // The tap handler copies the plan's code, because it can run long after this pointer has gone
    // stale.
    rows.push_back(PlanCard({.name = tr(p->name),
                             .meta = meta,
                             .price = p->priceOn(PayRail::ethiopia).value_or(""),
                             .chosen = p->code == chosen,
                             .onTap = [this, code = p->code] { setState([&] { _plan = code; }); }}));
    rows.push_back(ui::Gap(8));
  }
  rows.push_back(ui::Gap(8));
  rows.push_back(PillButton({.label = _busy ? tr("Starting your order…") : tr("Continue with Telebirr"),
                             .onTap = _busy || chosen.empty() ? std::function<void()>() : [this] { base::spawn(start()); },
                             .busy = _busy,
                             .primary = true}));
  return rows;
}

ui::Refs AmPremiumFlowState::referenceRows(ui::Context& cx) {
  const std::string amount = _order ? _order->amountLabel() : "";
  ui::Refs rows{heading(tr("TELEBIRR"), tr("Finish your payment")),
                lineOf(trf("Send {0} with Telebirr to the account below, then type the transaction reference from "
                           "your confirmation SMS.",
                           {amount})),
                ui::Gap(16)};
  if (const auto to = payee()) {
    // Name and number are announced as one label. The two texts inside are excluded from semantics
    // so that they are not read out a second time.
    rows.push_back(ui::Semantics(
        {.label = to->name + ", " + to->number, .container = true},
        ui::ExcludeSemantics(ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                                        {ui::Text(to->name, {.style = prose(13, 0.55)}),
                                         ui::Text(to->number, {.style = prose(26, 1, c(cx).ring, {}, 700, 1)})}))));
    rows.push_back(ui::Gap(16));
  }
  // Submitting from the keyboard does not go through the button, so begin() is what stops a second
  // request there.
  rows.push_back(FormField(cx, {.controller = &_reference,
                                .hint = "Transaction reference (e.g. CDL7…)",
                                .onSubmit = [this] { base::spawn(submitReference()); },
                                .key = "am-reference"}));
  rows.push_back(ui::Gap(12));
  rows.push_back(PillButton({.label = _busy ? tr("Submitting…") : tr("I've paid — submit reference"),
                             .onTap = _busy ? std::function<void()>() : [this] { base::spawn(submitReference()); },
                             .busy = _busy,
                             .primary = true}));
  return rows;
}

ui::Refs AmPremiumFlowState::phoneRows(ui::Context& cx) {
  const std::string amount = _order ? _order->amountLabel() : "";
  ui::Refs rows{heading(tr("TELEBIRR"), tr("Check your payment by phone")),
                lineOf(trf("Once you have sent {0} with Telebirr, type the mobile number you paid from and we'll find "
                           "your payment.",
                           {amount})),
                ui::Gap(16)};
  if (const auto to = payee()) {
    rows.push_back(ui::Text(to->name + " · " + to->number,
                            {.style = prose(15, 1, c(cx).ring, {}, 700), .align = ui::TextAlign::center}));
    rows.push_back(ui::Gap(16));
  }
  rows.push_back(FormField(cx, {.controller = &_phone,
                                .hint = "09… or +251 9…",
                                .onSubmit = [this] { base::spawn(submitPhone()); },
                                .key = "am-phone"}));
  rows.push_back(ui::Gap(12));
  rows.push_back(PillButton({.label = _busy ? tr("Checking…") : tr("Check my payment"),
                             .onTap = _busy ? std::function<void()>() : [this] { base::spawn(submitPhone()); },
                             .busy = _busy,
                             .primary = true}));
  return rows;
}

ui::Refs AmPremiumFlowState::endRows() {
  switch (_step) {
    case Step::checking:
      return {heading(tr("TELEBIRR"), tr("Waiting for confirmation")),
              lineOf(tr("We're checking your payment now. This usually takes under a minute."))};
    case Step::review:
      return {heading(tr("TELEBIRR"), tr("Waiting for confirmation")),
              lineOf(tr("A person is confirming your payment. Premium starts as soon as they have.")), ui::Gap(16),
              CentredPill({.label = tr("Contact support"), .onTap = a().support})};
    // Only done gets here, because build sends plans, reference and phone to their own methods.
    default:
      break;
  }
  ui::Refs rows{heading(tr("PREMIUM"), tr("Premium is active"))};
  if (_until) rows.push_back(lineOf(trf("Runs until {0}", {longDate(Moment(std::chrono::milliseconds(*_until)))})));
  return rows;
}

ui::Ref AmPremiumFlowState::build(ui::Context& cx) {
  ui::Refs rows;
  // Applies to the plans step alone: an order taken up by resumeLatest can show its form before
  // the offer has arrived.
  if (!a().offer && _step == Step::plans) {
    rows.push_back(a().failed ? LoadError(a().reload) : PlansSkeleton());
  } else {
    switch (_step) {
      case Step::plans:
        rows = plansRows();
        break;
      case Step::reference:
        rows = referenceRows(cx);
        break;
      case Step::phone:
        rows = phoneRows(cx);
        break;
      default:
        rows = endRows();
        break;
    }
  }
  if (_line) {
    rows.push_back(ui::Gap(12));
    rows.push_back(lineOf(*_line, 0.9));
  }
  // The review step brings its own support button from endRows, and the loading and error faces of
  // the plans step go without one.
  if (_step == Step::reference || _step == Step::phone || (_step == Step::plans && a().offer)) {
    rows.push_back(ui::Gap(20));
    rows.push_back(CentredPill({.label = tr("Contact support"), .onTap = a().support}));
  }
  return ui::ScrollView({.padding = {16, 56, 16, 32}},
                        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows)));
}

}  // namespace

std::unique_ptr<ui::StateBase> AmPremiumFlow::createState() const { return std::make_unique<AmPremiumFlowState>(); }

}  // namespace bl
