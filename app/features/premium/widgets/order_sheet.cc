/*
 * Follows one payment order on screen and closes with true once it is paid. A periodic timer, the
 * check buttons and the return to the front all lead to _refresh(), which replaces _order;
 * _title(), _status() and _face() then choose words and controls from _order, the hosted flag,
 * _submitted and _confirming. Hosted orders add a counter of seconds spent confirming, while the
 * others take a typed reference through _submitProof(). The timers and the resume callback capture
 * this, so dispose() ends them, and the coroutines check an alive guard after their awaits.
 */
#include "features/premium/widgets/order_sheet.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/app_lifecycle.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/support_link.h"
#include "core/widgets/tactile.h"
#include "core/widgets/view_link_messenger.h"
#include "features/shell/app_sheet.h"
#include "platform/clipboard/clipboard.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace order_sheet {
// Minutes are not padded and do not roll over into hours: 165 gives 165 / 60 = 2 and 165 % 60 =
// 45, so "2:45", while 3600 gives "60:00".
std::string elapsedLabel(std::int64_t seconds) {
  const std::int64_t s = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}
}  // namespace order_sheet

namespace {

class OrderSheetState : public ui::State<OrderSheet> {
 public:
  void initState() override {
    _order = view().order;
    // An order can arrive here with its reference already sent. Starting as submitted shows the
    // waiting face instead of asking for the reference again.
    _submitted = _order.status == "verifying" || _order.awaitsReview();
    _poll = base::Timer::periodic(order_sheet::kPollMs, [this] { base::spawn(_refresh(false)); });
    _resume = AppLifecycle::onResume([this] { _resumed(); });
  }
  void dispose() override {
    // Both timers and the resume subscription call back into this object, so none of them may
    // outlast it.
    _poll.cancel();
    _tick.cancel();
    _resume = {};
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Refs column;
    if (!AppSheet::isDialog(cx))
      column.push_back(ui::Center(ui::Box({.width = 40, .height = 4, .decoration = {.color = c.line, .radius = 2}})));
    column.push_back(ui::Text(_title(), {.style = AppTypography::head(20, {.color = c.text, .weight = 700})}));
    column.push_back(ui::Text(_status(), {.style = AppTypography::prose(c.mutedText, 14)}));
    if (_refusedLine) column.push_back(ui::Text(*_refusedLine, {.style = AppTypography::prose(c.danger, 13.5)}));
    for (auto& part : _face(cx)) column.push_back(std::move(part));
    ui::Ref body = ui::Padding(
        {.left = 22, .top = 18, .right = 22, .bottom = 22},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
                   std::move(column)));
    // Neither form paints a surface behind a sheet: without its own, the page below shows through.
    ui::Ref surface =
        ui::Box({.decoration = {.color = c.sheet, .radius = sheetRadius(cx), .border = ui::Border::all(c.line, 1)},
                 .clip = true},
                body);
    // Lifts the sheet by the height that covers the bottom of the view, such as an on-screen
    // keyboard, so the reference field stays visible. Without media data there is no lift.
    const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
    return ui::Padding({.bottom = media ? media->viewInsets.bottom : 0.0},
                       ui::make<SheetMessenger>(_messengerKey, surface));
  }

 private:
  std::string _title() const {
    if (_order.isDead()) return tr("This order has expired");
    if (_submitted || view().hosted) return tr("Waiting for confirmation");
    return tr("Finish your payment");
  }

  // The order of the tests matters. A dead order overrides everything, and awaitsReview() has to
  // come before _submitted, because initState() sets _submitted for such orders too and the "under
  // a minute" line would then hide the one about checking by hand.
  std::string _status() const {
    const bool hosted = view().hosted;
    if (_order.isDead()) return tr("Nothing was charged. Start again whenever you like.");
    if (_order.awaitsReview())
      return tr(
          "Your reference is with us. We confirm these by hand, so it can take a little while — Premium switches on "
          "the moment "
          "it's approved, and you can close this.");
    if (_submitted) return tr("We're checking your payment now. This usually takes under a minute.");
    if (hosted && _confirming) return tr("Confirming your payment — this can take up to 3 minutes.");
    if (!hosted)
      return trf(
          "Send {0} with Telebirr to the account below, then type the transaction reference from your confirmation "
          "SMS.",
          {_order.amountLabel()});
    if (_order.gift)
      return tr(
          "Complete the payment on the page that just opened. The moment it lands, Premium switches on for them by "
          "itself.");
    return tr(
        "Complete the payment on the page that just opened. The moment it lands, Premium switches on here by itself.");
  }

  // An empty onTap makes a filled button look muted. The outlined form keeps the same colours with
  // or without an action.
  ui::Ref _button(ui::Context& cx, std::string label, std::function<void()> onTap, bool filled) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref box =
        ui::Box({.height = filled ? 48.0 : 46.0,
                 .decoration = {.color = filled ? (onTap ? c.ring : c.muted) : ui::Color::transparent,
                                .radius = 24,
                                .border = filled ? ui::Border{} : ui::Border::all(c.line, 1)},
                 .alignment = ui::Alignment::center},
                ui::Text(label, {.style = AppTypography::head(
                                     15, {.color = filled ? (onTap ? c.background : c.mutedText) : c.text})}));
    // onTap is moved last because the colours above still test whether it is set; moved earlier, a
    // filled button could look disabled.
    return Tactile({.onTap = std::move(onTap), .semanticLabel = label}, box);
  }

  // Picks one of four faces, first match wins: dead, hosted, submitted, then the form with payee
  // and reference. Hosted comes before submitted, so a hosted order that is already being verified
  // keeps its payment page button.
  ui::Refs _face(ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs parts;
    if (_order.isDead()) {
      parts.push_back(_button(
          cx, tr("Close"), [&cx] { ui::Navigator::of(cx).maybePop(false); }, true));
      return parts;
    }
    if (view().hosted) {
      if (_confirming)
        parts.push_back(ui::Row({.mainAxis = ui::MainAxisAlignment::center, .spacing = 8},
                                {ui::CircularProgress({.size = 14, .color = c.ring, .strokeWidth = 2}),
                                 ui::Text(trf("Checking — {0}", {order_sheet::elapsedLabel(_seconds)}),
                                          {.style = AppTypography::body(13, {.color = c.mutedText})})}));
      // A re-read order may come back without its page address, so the one the sheet was opened
      // with is the fallback. With neither, reopen stays empty and the button is drawn muted.
      const auto url = _order.redirectUrl ? _order.redirectUrl : view().order.redirectUrl;
      std::function<void()> reopen;
      if (url) reopen = [this, u = *url] { base::spawn(_reopen(u)); };
      parts.push_back(_button(cx, tr("Reopen the payment page"), reopen, true));
      parts.push_back(_button(
          cx, _confirming ? tr("Check again now") : tr("I've paid — check now"),
          [this] {
            // Confirming starts before the read so that _refresh(true) finds _confirming set and
            // leaves out its "Not confirmed yet" message; the running counter already gives the
            // answer.
            _beginConfirming();
            base::spawn(_refresh(true));
          },
          false));
      // _seconds counts whole ticks since confirming began, so the help line appears together with
      // the label "3:00".
      if (_confirming && _seconds >= order_sheet::kLateHelpSeconds) {
        parts.push_back(
            ui::Text(tr("Taking longer than usual? Your payment is safe."),
                     {.style = AppTypography::body(13, {.color = c.mutedText}), .align = ui::TextAlign::center}));
        parts.push_back(ui::Center(SupportTextLink()));
      }
      return parts;
    }
    if (_submitted) {
      parts.push_back(_button(
          cx, tr("Check again now"), [this] { base::spawn(_refresh(true)); }, false));
      parts.push_back(_button(
          cx, tr("Close"), [&cx] { ui::Navigator::of(cx).maybePop(false); }, false));
      return parts;
    }
    if (const auto& payee = view().payee) {
      parts.push_back(ui::Box(
          {.padding = ui::Insets::all(14),
           .decoration = {.color = c.card, .radius = 14, .border = ui::Border::all(c.line, 1)}},
          ui::Row(
              {.crossAxis = ui::CrossAxisAlignment::center, .spacing = 10},
              {ui::Expanded(ui::Column(
                   {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 2},
                   {ui::Text(payee->name, {.style = AppTypography::body(13, {.color = c.mutedText})}),
                    ui::SelectableText(payee->number, AppTypography::head(18, {.color = c.text}))})),
               Tactile({.onTap =
                            [this, number = payee->number] {
                              platform::Clipboard::instance().setText(number);
                              _snack(tr("Number copied"), {}, AppSnackKind::success);
                            },
                        .semanticLabel = tr("Copy number")},
                       ui::Padding({.all = 8},
                                   ui::Text(tr("Copy"), {.style = AppTypography::head(14, {.color = c.ring})})))})));
    }
    parts.push_back(ui::Keyed(
        ui::Key("order-reference"),
        ui::Box({.padding = {14, 12, 14, 12},
                 .decoration = {.color = c.card, .radius = 14, .border = ui::Border::all(c.inputLine, 1)}},
                ui::TextField({.controller = &_reference,
                               .hint = tr("Transaction reference (e.g. CDL7…)"),
                               .style = AppTypography::body(15, {.color = c.text}),
                               .autofocus = true,
                               .caretColor = c.ring,
                               .onChanged = [this](const std::string& t) { _upperCase(t); },
                               .onSubmitted = [this](const std::string&) { base::spawn(_submitProof()); }}))));
    parts.push_back(_button(
        cx, _submitting ? tr("Submitting…") : tr("I've paid — submit reference"),
        _submitting ? std::function<void()>{} : [this] { base::spawn(_submitProof()); }, true));
    return parts;
  }

  // The field writes capital letters.
  void _upperCase(const std::string& t) {
    std::string up = t;
    for (char& ch : up)
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    if (up != t) _reference.setText(up);
  }

  // Shows the message through the sheet's own messenger, found by its key. Callers may come here
  // after an await, hence the mounted test before context() is used.
  void _snack(const std::string& title, std::optional<std::string> detail, AppSnackKind kind) {
    if (!mounted()) return;
    showAppSnackBar(
        context(), title,
        {.detail = std::move(detail), .kind = kind, .messenger = SheetMessenger::messengerOf(_messengerKey)});
  }

  base::Task<> _reopen(std::string url) {
    ViewLinkMessenger messenger(&context(), _alive.guard(), SheetMessenger::messengerOf(_messengerKey));
    auto opening = openLinkOrSay(&messenger, url, tr("the payment page"), {.mode = LaunchMode::inAppBrowserView});
    co_await opening;
  }

  // One read at a time: a call made while another is waiting for its answer returns at once, so
  // slow answers do not pile up behind the 4 s timer. manual marks a press on a check button,
  // which deserves a visible reply when nothing has changed.
  base::Task<> _refresh(bool manual) {
    if (_refreshing) co_return;
    _refreshing = true;
    auto alive = _alive.guard();
    try {
      PaymentOrder next = co_await fetchOrder(_order.id);
      if (!alive || !mounted()) co_return;
      setState([&] { _order = std::move(next); });
      if (_order.isPaid()) {
        // Polling stops before the pop, so no further read is started by the timer while the sheet
        // is closing.
        _poll.cancel();
        _refreshing = false;
        ui::Navigator::of(context()).maybePop(true);
        co_return;
      }
      // A dead order has nothing left to confirm, so the counter stops and the sheet stays open on
      // its closing face. The message is for presses on orders without a hosted page, where no
      // counter runs.
      if (_order.isDead())
        _stopConfirming();
      else if (manual && !_confirming)
        _snack(tr("Not confirmed yet"), tr("We'll keep checking — leave this open."), AppSnackKind::success);
    } catch (...) {
    }
    // Failed reads end up here in silence and the next tick tries again. The flag is a member, so
    // it may be touched only while the object still exists.
    if (alive) _refreshing = false;
  }

  void _beginConfirming() {
    // Returning early when already confirming keeps the count going: another press or another
    // return to the front does not set it back to 0:00.
    if (_confirming || !view().hosted || _order.isDead()) return;
    setState([&] {
      _confirming = true;
      _seconds = 0;
    });
    _tick = base::Timer::periodic(1'000, [this] {
      if (mounted()) setState([&] { ++_seconds; });
    });
  }

  void _stopConfirming() {
    _tick.cancel();
    if (_confirming) setState([&] { _confirming = false; });
  }

  // Back from the payment page: confirm, unless another route lies above the sheet.
  void _resumed() {
    if (!mounted() || !view().hosted || _order.isDead()) return;
    const ui::ViewRoute* route = ui::ViewRoute::of(context());
    // With another route on top, the viewer has not come back to this sheet yet, so the count does
    // not start.
    if (route && !route->isCurrent()) return;
    _beginConfirming();
    base::spawn(_refresh(false));
  }

  base::Task<> _submitProof() {
    const std::string reference = trimText(_reference.text());
    // Counts bytes after trimming, so "AB1" is stopped here with 3 and no request is sent.
    if (reference.size() < 4) {
      _snack(tr("That reference looks too short"), {}, AppSnackKind::error);
      co_return;
    }
    auto alive = _alive.guard();
    setState([&] {
      _submitting = true;
      _refusedLine.reset();
    });
    bool failed = false;
    try {
      const ProofAnswer answer = co_await submitOrderProof(_order.id, reference);
      if (!alive || !mounted()) co_return;
      if (answer.refused()) {
        // The reference stays in the field to be corrected.
        setState([&] { _refusedLine = tr("That reference was not accepted. Check it and try again."); });
      } else {
        // Set before the read, so the face already says the payment is being checked. The read
        // follows at once instead of waiting for the next tick, and if the order is paid by then
        // it closes the sheet, which is why mounted() is tested again below.
        setState([&] { _submitted = true; });
        co_await _refresh(false);
      }
    } catch (...) {
      failed = true;
    }
    if (!alive || !mounted()) co_return;
    if (failed) _snack(tr("Couldn't submit that reference"), tr("Check it and try again."), AppSnackKind::error);
    setState([&] { _submitting = false; });
  }

  static std::string trimText(const std::string& s) {
    // Text made of blanks alone has no first character to keep and gives an empty string. For "
    // CDL7 " the first is at 2 and the last at 5, so 5 - 2 + 1 = 4 characters remain.
    const auto b = s.find_first_not_of(" \t\n\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\n\r") - b + 1);
  }

  // The latest state read from the service. view().order keeps the order as it was when the sheet
  // opened.
  PaymentOrder _order;
  ui::TextEditingController _reference;
  base::Timer _poll, _tick;
  bool _submitting = false, _refreshing = false, _submitted = false, _confirming = false;
  std::int64_t _seconds = 0;
  std::optional<std::string> _refusedLine;
  ui::GlobalKey _messengerKey;
  base::Subscription _resume;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> OrderSheet::createState() const { return std::make_unique<OrderSheetState>(); }

base::Task<std::optional<bool>> showOrderSheet(ui::Context& cx, bool hosted, PaymentOrder order,
                                               std::optional<TelebirrPayee> payee) {
  // The builder holds its own copies of the order and payee, so it can build the sheet
  // independently of this coroutine's parameters.
  auto shown =
      showAppSheet<bool>([order, payee, hosted](ui::Context&) { return ui::make<OrderSheet>(order, payee, hosted); },
                         cx, {.isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
