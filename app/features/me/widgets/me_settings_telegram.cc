// The Telegram card: links the viewer's Telegram account by username, waits
// for them to start the bot, checks again and unlinks; the same card in the
// sheet the download flow opens; and the shared learning of whether linking
// is offered at all.
#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "base/async/event.h"
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "core/widgets/view_link_messenger.h"
#include "features/me/data/settings_api.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_sheet.h"
#include "features/shell/app_sheet.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// Passes the linked flag on only when the service offers linking. Otherwise the shared premium
// status keeps what it had.
void adopt(const TelegramStatus& s) {
  if (s.available) PremiumStatus::instance().setTelegramLinked(s.linked);
}

// What the whole app knows about linking. An empty available means nobody has learned it yet,
// priming is set only while a read is running, and sheetOpen keeps a second sheet from opening
// over the first.
struct ConnectState {
  std::optional<bool> available;
  std::shared_ptr<base::Event> priming;
  bool sheetOpen = false;
};
// A function-local static, so it is built on first use and every caller shares the same state.
ConnectState& connect() {
  static ConnectState s;
  return s;
}

class TelegramPainter : public ui::Painter {
 public:
  void paint(ui::Canvas& c, ui::Size s) const override {
    const double k = s.width / 24;
    // The points lie on a grid 24 units wide and are scaled by the width alone. At the 19 used
    // below, x = 21.2 lands at about 16.8. The mark therefore keeps its shape only in a square
    // box.
    ui::Path p;
    p.moveTo(21.2 * k, 3.6 * k).lineTo(2.4 * k, 10.9 * k).lineTo(8.6 * k, 13.2 * k).lineTo(10.9 * k, 20.1 * k)
        .lineTo(14.3 * k, 16.3 * k).lineTo(19.1 * k, 19.8 * k).close();
    c.drawPath(p, {.color = ui::Color(0xFF229ED9)});
  }
  // The painter has no fields, so a new instance would draw the same picture.
  bool shouldRepaint(const ui::Painter&) const override { return false; }
};

ui::Ref telegramMark() {
  return ui::CustomPaint({.painter = std::make_shared<TelegramPainter>(), .size = {19, 19}, .overflow = 0});
}

class TelegramCardView : public ui::StatefulView {
 public:
  TelegramCardView() : StatefulView(ui::Key("settings-telegram")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Reads the status once at the start and builds the card from it. Bind, recheck and unlink go
// through run(), which owns the busy mark and tells failures, and each ends by putting a fresh
// status in place.
class TelegramCardState : public ui::State<TelegramCardView> {
 public:
  void initState() override {
    _handle = std::make_unique<ui::TextEditingController>();
    base::spawn(load());
  }
  void dispose() override { _handle.reset(); }

  ui::Ref build(ui::Context& cx) override {
    // The card takes no room until a status has arrived, and none if the read failed or linking is
    // not offered.
    if (_loading || !_status || !_status->available) return ui::Gap(0);
    const AppColors& c = AppColors::of(cx);
    const TelegramStatus& s = *_status;
    return SettingsCard({.title = "Telegram",
                         .subtitle = s.linked ? tr("Your bot downloads show up here.")
                                              : tr("Link your Telegram to track your bot downloads here."),
                         .leading = telegramMark(),
                         .child = s.linked ? linked(c, s) : notLinked(c, s)});
  }

 private:
  ui::Ref linked(const AppColors& c, const TelegramStatus& s) {
    // An account can be linked without a username, and then the word "Linked" stands in its place.
    return ui::Row({ui::Expanded(ui::Text(s.telegramUsername ? "@" + *s.telegramUsername : tr("Linked"),
                                          {.style = AppTypography::prose(c.text, 14, {.weight = 700})})),
                    SettingsButton({.label = tr("Unlink"),
                                    .onTap = [this] { base::spawn(unlink()); },
                                    .kind = SettingsButtonKind::danger,
                                    .busy = _busy},
                                   ui::Key("telegram-unlink"))});
  }

  ui::Ref notLinked(const AppColors& c, const TelegramStatus& s) {
    ui::Refs col = {
        ui::Text(tr("Your Telegram username"), {.style = AppTypography::body(12.5, {.color = c.mutedText, .weight = 500})}),
        ui::Gap(8),
        SettingsField({.controller = _handle.get(),
                       .hint = tr("@username, t.me/username or your numeric id"),
                       .onSubmitted = [this](const std::string&) { base::spawn(bind()); }},
                      ui::Key("telegram-handle")),
        ui::Gap(14)};
    // The step with the bot needs both a pending claim and a link to open. If either is missing,
    // the Continue button is shown. The field above stays in both cases, so another handle can
    // still be submitted with the Enter key.
    if (!s.pending || !s.deepLink) {
      col.push_back(ui::Align({.alignment = ui::Alignment::centerLeft},
                              SettingsButton({.label = tr("Continue"),
                                              .onTap = [this] { base::spawn(bind()); },
                                              .icon = AppIcons::chevronRight,
                                              .kind = SettingsButtonKind::filled,
                                              .busy = _busy},
                                             ui::Key("telegram-continue"))));
    } else {
      col.push_back(SettingsNote(trf("Claimed as {0}. Open Telegram and start the bot, then check again.",
                                     {s.claimedUsername.value_or(tr("your handle"))})));
      col.push_back(ui::Gap(12));
      col.push_back(ui::Row({SettingsButton({.label = tr("Open Telegram"),
                                             .onTap = [this, link = *s.deepLink] { base::spawn(openDeepLink(link)); },
                                             .icon = AppIcons::chevronRight,
                                             .kind = SettingsButtonKind::filled},
                                            ui::Key("telegram-open")),
                             ui::Gap(10),
                             SettingsButton({.label = tr("I've done it"),
                                             .onTap = [this] { base::spawn(recheck()); },
                                             .busy = _busy},
                                            ui::Key("telegram-recheck"))}));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
  }

  // Reads the status and swaps it in. A failure is not reported: the empty result replaces the old
  // status, and build() then shows nothing.
  base::Task<> load() {
    auto alive = _alive.guard();
    std::optional<TelegramStatus> status;
    try {
      auto reading = Telegram::status();
      status = co_await reading;
      // Done before the check below, so the shared status learns the answer even when the card has
      // gone in the meantime.
      adopt(*status);
    } catch (const std::exception&) {
    }
    // The card may be gone after the wait. The guard is tested first because mounted() itself
    // reads this object.
    if (!alive || !mounted()) co_return;
    setState([&] {
      _status = status;
      _loading = false;
    });
  }

  // One action with the busy mark, and its failure told under its title.
  base::Task<> run(std::function<base::Task<>()> action, const char* failureTitle) {
    auto alive = _alive.guard();
    setState([&] { _busy = true; });
    std::optional<std::string> detail;
    bool failed = false;
    try {
      auto acting = action();
      co_await acting;
    } catch (const std::logic_error& e) {
      failed = true;
      detail = e.what();
    } catch (const std::exception&) {
      failed = true;
    }
    if (!alive || !mounted()) co_return;
    if (failed) showAppSnackBar(context(), tr(failureTitle), {.detail = detail, .kind = AppSnackKind::error});
    // Reached after success and failure alike, so the buttons come back to life either way.
    setState([&] { _busy = false; });
  }

  // The Enter key reaches this without passing the button, so the busy mark has to be tested here
  // as well as shown there. A handle of nothing but spaces is ignored.
  base::Task<> bind() {
    const std::string handle = trimText(_handle->text());
    if (handle.empty() || _busy) co_return;
    // A lambda coroutine reads its captures from the closure and not from its own frame, so the
    // closure must live until the work ends. The run() parameter holds it that long.
    auto running = run(base::keeping([this, handle]() -> base::Task<> {
                         auto binding = Telegram::bind(handle);
                         co_await binding;
                         // The new status brings the pending claim and the link that turn the card
                         // to its next step. load() swallows its own failures, so the title below
                         // speaks only for the binding.
                         auto loading = load();
                         co_await loading;
                       }),
                       "Couldn't start linking");
    co_await running;
  }

  // The claim answers with a full status, so no separate load follows it.
  base::Task<> recheck() {
    if (_busy) co_return;
    auto alive = _alive.guard();
    auto running = run(base::keeping([this, alive]() -> base::Task<> {
                         auto claiming = Telegram::claim();
                         TelegramStatus s = co_await claiming;
                         adopt(s);
                         // Only this part needs the card. adopt() above works on shared state and
                         // runs even if the card has closed during the wait.
                         if (alive && mounted()) setState([&] { _status = s; });
                       }),
                       "Couldn't check yet");
    co_await running;
  }

  base::Task<> unlink() {
    if (_busy) co_return;
    auto running = run(base::keeping([this]() -> base::Task<> {
                         auto unlinking = Telegram::unlink();
                         co_await unlinking;
                         if (_handle) _handle->setText("");
                         auto loading = load();
                         co_await loading;
                       }),
                       "Couldn't unlink");
    co_await running;
  }

  // Only https and tg addresses are launched; any other is told as not opened.
  base::Task<> openDeepLink(std::string link) {
    ViewLinkMessenger messenger(&context(), _alive.guard());
    auto opening = openLinkOrSay(&messenger, std::move(link), "Telegram", {.allowCopy = false});
    co_await opening;
  }

  std::unique_ptr<ui::TextEditingController> _handle;
  // Empty until a read succeeds, and empty again after a load that fails.
  std::optional<TelegramStatus> _status;
  // Goes to false after the first load and never back, so later reloads leave the card on screen.
  bool _loading = true;
  bool _busy = false;
  // load, run and recheck take a guard from this before they wait, and test it before they touch
  // members again.
  base::AliveFlag _alive;
};

// Defined down here because the state class is not yet complete where the view is declared.
std::unique_ptr<ui::StateBase> TelegramCardView::createState() const { return std::make_unique<TelegramCardState>(); }

// Frames the same card as the settings tab, so linking behaves alike in both places.
class ConnectSheet : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context& cx) const override {
    const AppColors& c = AppColors::of(cx);
    const ui::MediaData& m = ui::MediaQuery::of(cx);
    // At most nine tenths of the height, less the bottom inset. With a height of 800 and an inset
    // of 300 that is 720 - 300 = 420. The floor of zero keeps a large inset from giving a negative
    // height.
    const double most = std::max(0.0, m.size.height * 0.9 - m.viewInsets.bottom);
    ui::Ref close = Tactile(
        {.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }, .scale = 0.9, .semanticLabel = tr("Close")},
        ui::Box({.width = 32, .height = 32, .decoration = {.color = c.secondary, .shape = ui::Shape::circle}},
                ui::Center(AppIcon(AppIcons::close, {.size = 16, .color = c.text}))),
        ui::Key("telegram-sheet-close"));
    return SettingsSheetFrame(
        cx, _messenger,
        {SettingsSheetHandle(cx), ui::Gap(20),
         ui::Row({ui::Expanded(ui::Text(tr("Connect Telegram"),
                                        {.style = AppTypography::head(18, {.color = c.text, .weight = 600})})),
                  close}),
         ui::Gap(16), TelegramCard()},
        {.maxHeight = most});
  }

 private:
  ui::GlobalKey _messenger;
};

}  // namespace

ui::Ref TelegramCard() { return ui::make<TelegramCardView>(); }

// Learns once whether linking is offered. A known answer returns at once, a caller that arrives
// during a read waits for that read, and only the first one asks the service.
base::Task<> primeTelegramConnect() {
  ConnectState& s = connect();
  if (s.available) co_return;
  // Takes its own share of the event, since the reader drops the one in the state before it wakes
  // the waiters.
  if (auto running = s.priming) {
    co_await running->wait();
    co_return;
  }
  auto done = std::make_shared<base::Event>();
  s.priming = done;
  try {
    auto reading = Telegram::status();
    const TelegramStatus status = co_await reading;
    s.available = status.available;
    if (status.available) PremiumStatus::instance().setTelegramLinked(status.linked);
  } catch (const std::exception&) {
    // A failed read counts as "not offered" and is remembered like any answer, so later calls do
    // not ask again.
    s.available = false;
  }
  // The answer is stored and the running mark cleared before the event is set, so whoever wakes
  // finds the state settled.
  s.priming.reset();
  done->set();
}

// Not yet learned reads as false, so call primeTelegramConnect() first for a real answer.
bool telegramConnectAvailable() { return connect().available.value_or(false); }

// A call made while the sheet is open returns at once and does not wait for it to close.
base::Task<> openTelegramConnect(ui::Context& cx) {
  ConnectState& s = connect();
  if (s.sheetOpen) co_return;
  // Set before the first wait, so a second tap during the opening already finds it.
  s.sheetOpen = true;
  try {
    auto shown = showAppSheetAny([](ui::Context&) { return ui::make<ConnectSheet>(); }, cx,
                                 {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
    co_await shown;
  } catch (...) {
    // Without this a failed opening would leave the flag set and no sheet could open again.
    s.sheetOpen = false;
    throw;
  }
  s.sheetOpen = false;
}

// Puts back the state of a fresh start, so the next priming asks the service again.
void resetTelegramConnectForTest() { connect() = {}; }

}  // namespace bl
