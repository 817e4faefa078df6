// The one road to the Premium screen: the pause check, the edition's gate, never
// twice on top, the dialog on the desktop layout or a page.
#include <memory>

#include "core/account_pause.h"
#include "core/edition.h"
#include "core/theme/app_theme.h"
#include "features/premium/account_pause_notice.h"
#include "features/premium/premium_doors.h"
#include "features/premium/premium_screen.h"
#include "features/premium/premium_warm_up.h"
#include "features/shell/app_sheet.h"
#include "features/shell/desktop_shell.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/navigation/snack_bar.h"

namespace bl {

namespace {

// The route of the last Premium screen or dialog opened.
std::weak_ptr<ui::Route>& premiumRoute() {
  // Held weakly, so remembering the route does not keep a closed screen alive. Once the route is
  // gone, lock() gives null and a new opening may go ahead.
  static std::weak_ptr<ui::Route> route;
  return route;
}

// The transparent layer fills the whole box beneath the card, so a tap beside the card pops the
// route. The empty tap handler around the screen keeps taps on the card's bare areas from reaching
// that layer.
ui::Ref dialogFrame(PremiumArgs args) {
  return ui::LayoutBuilder([args](ui::Context& cx, const ui::Constraints& box) {
    const ui::Size card = premium::dialogCardSize({box.maxWidth, box.maxHeight});
    ui::Ref screen = alwaysDark(ui::make<AppSheet>(ui::make<PremiumScreen>(args)));
    return ui::make<ui::SnackBarMessenger>(ui::Stack(
        {ui::PositionedFill(ui::GestureDetector({.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }},
                                                ui::ColoredBox(ui::Color::transparent))),
         ui::Center(ui::ConstrainedBox({.minWidth = card.width, .maxWidth = card.width, .maxHeight = card.height},
                                       ui::Box({.decoration = {.color = ui::Color(0xFF000000),
                                                               .radius = 24,
                                                               .border = ui::Border::all(ui::Color(0x1FFFFFFF), 1)},
                                                .clip = true},
                                               // Taps inside the card stay there.
                                               ui::GestureDetector({.onTap = [] {}}, screen))))}));
  });
}

}  // namespace

namespace premium {

// Leaves at least 24 on each side. For 1280x720 the result is 740 by 648, nine tenths of the
// height. Below 480 high the margin decides instead: 400 gives 352, not 360. An area smaller than
// 48 gives zero, never a negative size.
ui::Size dialogCardSize(ui::Size available) {
  const double width = std::min(740.0, available.width - 48);
  const double height = std::min(available.height * 0.9, available.height - 48);
  return {std::max(0.0, width), std::max(0.0, height)};
}

// Only forgets the route; it does not close it.
void resetForTest() { premiumRoute().reset(); }

}  // namespace premium

ui::Ref PremiumDialog(PremiumArgs args) { return dialogFrame(std::move(args)); }

// Both gates apply to buying alone, so extend, gift and family go straight to the screen. A fresh
// pause refusal shows its notice in place of the screen, and so does a gate that reports it has
// dealt with the request.
base::Task<> openPremium(ui::Context& cx, OpenPremium o) {
  if (o.mode == PremiumMode::buy) {
    if (const auto pause = AccountPauses::justRefused()) {
      co_await showAccountPauseNotice(cx, *pause);
      co_return;
    }
    if (AppEdition::amharic) {
      const bool dealt = co_await PremiumDoors::amPromoGate(cx);
      if (dealt) co_return;
    }
  }
  // The view behind cx may have gone while the gate was awaited, so this check has to come before
  // cx is used again.
  if (!cx.mounted()) co_return;
  PremiumArgs args{.mode = o.mode, .giftTo = std::move(o.giftTo), .unlock = std::move(o.unlock)};
  co_await openPremiumScreen(cx, std::move(args));
}

base::Task<> openPremiumScreen(ui::Context& cx, PremiumArgs args) {
  // A Premium route with something else above it is not current and does not count, so a new one
  // may be pushed over it.
  const auto onTop = [] {
    auto shown = premiumRoute().lock();
    return shown && shown->isActive() && shown->isCurrent();
  };
  if (onTop()) co_return;
  // The first opening finds its faces matched and its glyphs drawn.
  const ui::MediaData& media = ui::MediaQuery::of(cx);
  auto warming = warmUpPremiumText(media.textScaleFactor, media.devicePixelRatio);
  co_await warming;
  // Both checks are repeated because the warm-up suspends: the caller's view may have closed, or a
  // second quick tap may have opened the screen in the meantime.
  if (!cx.mounted() || onTop()) co_return;
  std::shared_ptr<ui::Route> route;
  ui::NavigatorState* nav = nullptr;
  // The dialog goes to the root navigator so that it covers the entire shell, while the page goes
  // to the nearest one. Both builders copy args, so the route owns what it builds from.
  if (DesktopShell::of(cx)) {
    const bool wide = true;
    ui::ModalRouteOptions o{
        .settings = {.name = "premium", .title = "Premium"},
        .builder = [args, wide](ui::Context&) { return ui::make<DesktopShell>(wide, dialogFrame(args)); },
        .barrierColor = ui::Color(0x8A000000),
        .buildAhead = true};
    route = ui::dialogRoute(std::move(o));
    nav = &ui::Navigator::rootOf(cx);
  } else {
    route = ui::pageRoute({.settings = {.name = "premium", .title = "Premium"},
                           .builder = [args](ui::Context&) { return alwaysDark(ui::make<PremiumScreen>(args)); }});
    nav = &ui::Navigator::of(cx);
  }
  // Recorded before the push, so that an opening which arrives while this one is awaited can find
  // the route.
  premiumRoute() = route;
  auto shown = nav->push(route);
  co_await shown;
}

// Does nothing when the launch view has no context any more. The mode is left at the default of
// OpenPremium, and openPremium() applies whichever gates belong to it.
base::Task<> openPremiumForLaunch(LaunchView view, PremiumUnlock unlock) {
  ui::Context* cx = view.context();
  if (!cx) co_return;
  OpenPremium o{.unlock = std::move(unlock)};
  co_await openPremium(*cx, std::move(o));
}

}  // namespace bl
