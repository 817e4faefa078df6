/*
 * Asks where a title should be downloaded, on Telegram or in the app, and then opens the matching
 * screen. showDownloadChooser shows the sheet, and the pick it is popped with decides the next
 * step. Whether an HLS download exists is looked up while the sheet is already open: settle fills
 * a ChooserAnswer shared with DownloadChooserState, which rebuilds when it arrives and waits for
 * it if the in-app card is tapped first. Premium is checked again after an in-app pick, because
 * the lock on the card is only a mark. Screens and premium checks go through the
 * DownloadChooserHooks slots, which tests can fill.
 */
#include "features/fast_download/download_chooser.h"

#include "base/async/clock.h"
#include "base/async/process_lifetime.h"
#include "core/api/premium_status.h"
#include "core/cdn_image.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// Milliseconds from the tap on the in-app card, not from the opening of the sheet.
constexpr std::int64_t kPickWaitMs = 6000;
const ui::Color kTelegramBlue{0xFF2AABEE};

base::Task<> openPremiumByDefault(LaunchView view, PremiumUnlock unlock) {
  auto opening = LaunchHooks::openPremium(view, std::move(unlock));
  co_await opening;
}

base::Task<> refreshByDefault() {
  auto refreshing = PremiumStatus::instance().refresh();
  co_await refreshing;
}

// Runs the lookup and publishes its result. No callback, or one that throws, counts as false, so
// those waiting on the answer are released instead of hanging on an error.
base::Task<> settle(std::shared_ptr<ChooserAnswer> answer, std::function<base::Task<bool>()> available) {
  bool value = false;
  try {
    if (available) {
      auto asking = available();
      value = co_await asking;
    }
  } catch (...) {
  }
  // The value goes in before the event is set, since waiters read it as soon as they wake.
  answer->value = value;
  answer->arrived.set();
}

class DownloadChooserState : public ui::State<DownloadChooser> {
 public:
  void initState() override {
    // Premium can change while the sheet is open; the rebuild then adds or drops the lock.
    _premium = PremiumStatus::instance().listen([this] { setState([] {}); });
    base::spawn(watch());
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> watch() {
    // The answer and the guard are taken before the wait because the sheet can close during it.
    // Afterwards the guard is tested first, so that mounted() isn't called on a state that is
    // gone.
    auto answer = view().answer;
    auto guard = _alive.guard();
    co_await answer->arrived.wait();
    if (guard && mounted()) setState([] {});
  }
  base::Task<> pickInApp();
  ui::Ref card(ui::Context& cx, ui::Color tone, ui::Ref icon, ui::Color circle, std::string title, ui::Ref badge,
               bool locked, std::function<void()> onTap, std::string key);

  base::Subscription _premium;
  base::AliveFlag _alive;
};

// The in-app card waits at most 6 s for the answer, then leaves with hls or files.
base::Task<> DownloadChooserState::pickInApp() {
  auto answer = view().answer;
  auto guard = _alive.guard();
  if (!answer->value) {
    // Two things race to set this event: the timer and a spawned wait for the answer. Both hold it
    // by shared pointer, since the loser may set it after this coroutine has ended. With an answer
    // already in, the whole wait is skipped.
    auto waited = std::make_shared<base::Event>();
    base::Timer limit = base::Timer::once(kPickWaitMs, [waited] { waited->set(); });
    base::spawn(base::launch([answer, waited]() -> base::Task<> {
      co_await answer->arrived.wait();
      waited->set();
    }));
    co_await waited->wait();
  }
  // The sheet may have closed, or another route may cover it, during the wait. Popping then would
  // close the wrong route, and a second tap's wait could pop again after the first one had.
  if (!guard || !mounted()) co_return;
  ui::ViewRoute* route = ui::ViewRoute::of(context());
  if (route && !route->isCurrent()) co_return;
  // A missing answer counts as false. If the lookup says true 7000 ms after the tap, the sheet has
  // already left at 6000 ms with files.
  ui::Navigator::of(context()).pop(answer->value.value_or(false) ? DownloadPick::hls : DownloadPick::files);
}

ui::Ref DownloadChooserState::card(ui::Context& cx, ui::Color tone, ui::Ref icon, ui::Color circle, std::string title,
                                   ui::Ref badge, bool locked, std::function<void()> onTap, std::string key) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs top{ui::Box({.width = 44,
                        .height = 44,
                        .decoration = {.color = circle, .shape = ui::Shape::circle},
                        .alignment = ui::Alignment::center},
                       icon),
               ui::Spacer()};
  // The lock doesn't disable the card: a tap still pops a pick, and showDownloadChooser sends a
  // viewer without Premium to the Premium page.
  if (locked) top.push_back(AppIcon(AppIcons::lock, {.size = 16, .color = c.mutedText}));
  ui::Ref face = ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(top)), ui::Gap(28),
       ui::Text(std::move(title), {.style = {.size = 15.5, .weight = 700, .color = c.onSheet}}), ui::Gap(8), badge});
  ui::Ref box = ui::Box({.constraints = ui::Constraints{.minHeight = 140},
                         .padding = ui::Insets::all(16),
                         .decoration = {.color = tone.withOpacity(0.10),
                                        .radius = 18,
                                        .border = ui::Border::all(tone.withOpacity(0.45), 1)}},
                        face);
  return Tactile({.onTap = std::move(onTap), .scale = 0.98}, box, ui::Key(std::move(key)));
}

ui::Ref DownloadChooserState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const DownloadChooser& v = view();
  const bool arrived = v.answer->value.has_value();
  const bool premium = DownloadChooserHooks::isPremium();
  auto pill = [&](ui::Color text, ui::Color fill, std::string label, std::optional<IconData> icon) {
    ui::Refs parts;
    if (icon) parts = {AppIcon(*icon, {.size = 12, .color = text}), ui::Gap(4)};
    parts.push_back(ui::Text(std::move(label), {.style = {.size = 11, .weight = 700, .color = text}}));
    return ui::Box({.padding = ui::Insets::symmetric(8, 3), .decoration = {.color = fill, .radius = 999}},
                   ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
  };
  ui::Refs cards;
  // The Telegram card is dropped only once the answer is in and isNative returns true. Until then
  // it shows for every title, so it can disappear while the sheet is open. isNative is asked again
  // on each build after the arrival.
  if (!(arrived && v.isNative && v.isNative())) {
    cards.push_back(ui::Expanded(card(
        cx, kTelegramBlue, TelegramGlyph(20), kTelegramBlue, tr("On Telegram"),
        pill(ui::Color(0xFF8FD6FF), kTelegramBlue.withOpacity(0.22), tr("Free"), {}), false,
        [this] { ui::Navigator::of(context()).pop(DownloadPick::telegram); }, "chooser-telegram")));
    cards.push_back(ui::Gap(12));
  }
  cards.push_back(ui::Expanded(card(
      cx, c.ring, AppIcon(AppIcons::downloadTray, {.size = 20, .color = c.onPrimary}), c.ring, tr("In the app"),
      arrived ? pill(c.ring, c.ring.withOpacity(0.18), tr("Premium"), AppIcons::crown)
              : pill(c.ring, c.ring.withOpacity(0.18), tr("Checking…"), {}),
      !premium, [this] { base::spawn(pickInApp()); }, "chooser-in-app")));
  ui::Refs head;
  // Anything but an http or https address leaves the poster and its gap out, and the heading
  // starts at the left edge.
  if (v.imageUrl && v.imageUrl->starts_with("http")) {
    head.push_back(ui::ClipRRect(ui::Radius(6), ui::Image(cdnProvider(*v.imageUrl, CdnBuckets::forPixels(64), 64),
                                                          {.width = 32, .height = 48, .fit = ui::BoxFit::cover})));
    head.push_back(ui::Gap(12));
  }
  head.push_back(ui::Expanded(ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {ui::Text(tr("Download"), {.style = {.size = 20, .weight = 700, .color = c.onSheet}}),
       ui::Text(
           v.title,
           {.style = {.size = 13, .color = c.mutedText}, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis})})));
  return ui::Box(
      {.padding = ui::Insets::all(20),
       .decoration = {.color = c.sheet, .radius = sheetRadius(cx), .border = ui::Border::all(c.line, 1)}},
      ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                 {ui::make<SheetOnly>(ui::Padding(
                      {.bottom = 12},
                      ui::Center(ui::Box({.width = 36, .height = 4, .decoration = {.color = c.line, .radius = 2}})))),
                  ui::Row({}, std::move(head)), ui::Gap(16), ui::IntrinsicHeight(ui::Row({}, std::move(cards)))}));
}

bool stillThere(ui::Context* cx) { return cx && cx->mounted(); }

}  // namespace

base::Slot<base::Task<>(ui::Context&, FastSheetArgs)> DownloadChooserHooks::openFast{
    "DownloadChooserHooks.openFast", base::testSeam(), showFastDownloadSheet};
base::Slot<base::Task<>(LaunchView, PremiumUnlock)> DownloadChooserHooks::openPremiumPage{
    "DownloadChooserHooks.openPremiumPage", base::testSeam(), openPremiumByDefault};
base::Slot<base::Task<>()> DownloadChooserHooks::refreshPremium{"DownloadChooserHooks.refreshPremium", base::testSeam(),
                                                                refreshByDefault};
base::Slot<bool()> DownloadChooserHooks::isPremium{"DownloadChooserHooks.isPremium", base::testSeam(),
                                                   [] { return PremiumStatus::instance().premium(); }};

std::unique_ptr<ui::StateBase> DownloadChooser::createState() const { return std::make_unique<DownloadChooserState>(); }

base::Task<> showDownloadChooser(ui::Context& cx, DownloadChooserArgs a) {
  ui::Context* at = &cx;
  // The Premium page prefers the unlock poster and falls back to the sheet's image; the fast sheet
  // below gets both, unmerged.
  const PremiumUnlock unlock{
      .title = a.title, .posterUrl = a.unlockPosterUrl ? a.unlockPosterUrl : a.imageUrl, .download = true};
  FastSheetArgs fast{.contentId = a.contentId,
                     .title = a.title,
                     .isSeries = a.isSeries,
                     .posterUrl = a.imageUrl,
                     .unlockPosterUrl = a.unlockPosterUrl};
  // Refreshes the status only when it doesn't already say Premium, then reads it again, so a
  // member whose status was stale isn't sent to the Premium page.
  auto member = [&]() -> base::Task<bool> {
    if (!DownloadChooserHooks::isPremium()) {
      auto refreshing = DownloadChooserHooks::refreshPremium();
      co_await refreshing;
    }
    co_return DownloadChooserHooks::isPremium();
  };
  // This edition has no chooser: Premium goes straight to the fast sheet, anyone else to the
  // Premium page. The Telegram and files callbacks aren't used here.
  if (AppEdition::amharic) {
    auto checking = member();
    const bool premium = co_await checking;
    if (!stillThere(at)) co_return;
    auto opening = premium ? DownloadChooserHooks::openFast(*at, fast)
                           : DownloadChooserHooks::openPremiumPage(LaunchView(at, base::processLifetime()), unlock);
    co_await opening;
    co_return;
  }
  auto answer = std::make_shared<ChooserAnswer>();
  // A known answer is set before the sheet is built, so its first frame shows the Premium badge
  // instead of "Checking…", and available is never called. Otherwise the lookup is spawned, not
  // awaited, so the sheet needn't wait for it.
  if (a.known) {
    answer->value = *a.known;
    answer->arrived.set();
  } else {
    base::spawn(settle(answer, a.available));
  }
  auto builder = [a, answer](ui::Context&) {
    return ui::make<DownloadChooser>(a.title, a.imageUrl, a.isNative, answer);
  };
  auto choosing = showAppSheet<DownloadPick>(builder, cx,
                                             {.barrierColor = ui::Color::black.withOpacity(0.55),
                                              .constraints = ui::Constraints{.maxWidth = 560},
                                              .isScrollControlled = true});
  const std::optional<DownloadPick> pick = co_await choosing;
  // No pick means the sheet was closed without a choice, and nothing more opens.
  if (!pick || !stillThere(at)) co_return;
  // Telegram is handled before the membership check because it is free.
  if (*pick == DownloadPick::telegram) {
    if (a.openTelegram) {
      auto opening = a.openTelegram();
      co_await opening;
    }
    co_return;
  }
  auto checking = member();
  const bool premium = co_await checking;
  if (!stillThere(at)) co_return;
  if (!premium) {
    auto opening = DownloadChooserHooks::openPremiumPage(LaunchView(at, base::processLifetime()), unlock);
    co_await opening;
    co_return;
  }
  if (*pick == DownloadPick::hls) {
    // The fast sheet's callback only raises this flag; the files open after that sheet has closed.
    // If it closes with the flag still false, the download flow ends here.
    auto otherFiles = std::make_shared<bool>(false);
    fast.onOtherFiles = [otherFiles] { *otherFiles = true; };
    auto opening = DownloadChooserHooks::openFast(*at, fast);
    co_await opening;
    if (!*otherFiles || !stillThere(at)) co_return;
  }
  // Reached by a files pick directly, or by an hls pick whose viewer asked for other files.
  if (a.openFiles) {
    auto opening = a.openFiles();
    co_await opening;
  }
}

}  // namespace bl
