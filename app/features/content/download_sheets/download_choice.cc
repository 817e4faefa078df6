/*
 * Offers the ways to get one file and runs the one picked. The routes are first narrowed to the
 * way chosen in the surrounding download scope; if exactly one is left and it is not locked, it
 * runs straight away and no panel opens. Otherwise a popup is placed next to the anchor with a row
 * for each route, and tapping a row closes the popup before its action runs. A route counts as
 * available when its callback is set, so clearing a callback is how it is removed.
 */
#include "features/content/download_sheets/download_choice.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/text.h"

namespace bl {

// Choosing Telegram also clears the lock, which concerns only the in-app routes; left set, it
// would stop directRoute from running the Telegram route at once. With no way chosen the choice
// passes through unchanged.
DownloadChoice choiceUnder(std::optional<DownloadWay> way, DownloadChoice c) {
  if (way == DownloadWay::telegram) {
    c.onBrowse = nullptr;
    c.onCopyLink = nullptr;
    c.onFastDownload = nullptr;
    c.locked = false;
  } else if (way == DownloadWay::app) {
    c.telegram = nullptr;
  }
  return c;
}

// Null means the panel has to be shown: no way was chosen, the file is locked, or the number of
// routes is not exactly one. A lone Telegram route is returned, while browse plus copy link makes
// two and opens the panel.
ChoiceAction directRoute(std::optional<DownloadWay> way, const DownloadChoice& c) {
  if (!way || c.locked) return nullptr;
  std::vector<ChoiceAction> routes;
  // Browse and fast download share one row in the panel, so they count as one route here, with
  // browse first. Counting both would open a panel with a single row.
  if (c.onBrowse)
    routes.push_back(c.onBrowse);
  else if (c.onFastDownload)
    routes.push_back(c.onFastDownload);
  if (c.onCopyLink) routes.push_back(c.onCopyLink);
  if (c.telegram) routes.push_back(c.telegram);
  return routes.size() == 1 ? routes.front() : nullptr;
}

// Prefers 6 below the anchor and flips above it when the panel would cross the bottom margin. On
// an 800 high screen without insets the limit is 788: an anchor from 660 to 700 and a panel 200
// high would end at 906, so the top becomes 660 - 6 - 200 = 454.
ui::Offset choicePanelPosition(ui::Rect anchor, ui::Size screen, ui::Insets insets, ui::Size panel) {
  const double floor = screen.height - insets.bottom - 12;
  double top = anchor.bottom() + 6;
  if (top + panel.height > floor) top = anchor.top() - 6 - panel.height;
  // The top margin is applied last and so wins: a panel too tall for the screen starts at the
  // margin and runs off the bottom, keeping its first rows visible.
  top = std::max(insets.top + 12, std::min(top, floor - panel.height));
  // Lines up the right edges of panel and anchor, then keeps the panel 12 inside the screen on
  // both sides, the left side winning.
  const double left = std::max(insets.left + 12, std::min(anchor.right() - kChoicePanelWidth,
                                                          screen.width - insets.right - 12 - kChoicePanelWidth));
  return {left, top};
}

namespace {

class ChoiceLayout : public ui::PopupLayoutDelegate {
 public:
  ChoiceLayout(ui::Rect anchor, ui::Insets insets) : _anchor(anchor), _insets(insets) {}
  ui::Constraints childConstraints(const ui::Constraints& container) const override {
    // Equal minimum and maximum force the exact width that choicePanelPosition assumes when it
    // works out the left edge.
    return ui::Constraints{kChoicePanelWidth, kChoicePanelWidth, 0, container.maxHeight};
  }
  ui::Offset position(ui::Size container, ui::Size child) const override {
    return choicePanelPosition(_anchor, container, _insets, child);
  }

 private:
  ui::Rect _anchor;
  ui::Insets _insets;
};

struct RowLook {
  IconData icon;
  ui::Color disc, ink;
  std::string title, detail;
  bool divider = false, chevron = false;
};

ui::Ref choiceRow(const AppColors& c, RowLook look, std::function<void()> onTap, std::string key) {
  ui::Refs line = {
      ui::Box({.width = 32, .height = 32, .decoration = {.color = look.disc, .shape = ui::Shape::circle}},
              ui::Center(AppIcon(look.icon, {.size = 16, .stroke = 2, .color = look.ink}))),
      ui::Gap(12),
      ui::Expanded(ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::start},
          {ui::Text(look.title, {.style = {.size = 14, .weight = 700, .color = c.onSheet}, .maxLines = 1}), ui::Gap(2),
           ui::Text(look.detail, {.style = {.size = 12, .color = c.mutedText}, .maxLines = 2})})),
  };
  if (look.chevron) line.push_back(AppIcon(AppIcons::chevronRight, {.size = 16, .color = c.mutedText}));
  ui::Ref row = ui::Padding({.horizontal = 14, .vertical = 12}, ui::Row({}, std::move(line)));
  if (onTap) row = Tactile({.onTap = std::move(onTap)}, row);
  row = ui::Keyed(ui::Key(std::move(key)), row);
  // The line is drawn above the row, which is why callers ask for it only when another row comes
  // before.
  if (!look.divider) return row;
  return ui::Column({ui::Box({.height = 1, .decoration = {.color = c.line}}), row});
}

// Shown when no route is left. After choiceUnder that can be the result of the chosen way alone,
// so the text points to the other way; with no way chosen it suggests another file. The row has no
// tap action.
ui::Ref noRoute(const AppColors& c, std::optional<DownloadWay> way) {
  RowLook look{.icon = SheetIcons::file, .disc = c.muted, .ink = c.mutedText};
  if (way == DownloadWay::telegram) {
    look.title = tr("Not on Telegram");
    look.detail = tr("Choose In the app instead.");
  } else if (way == DownloadWay::app) {
    look.title = tr("Not downloadable in the app");
    look.detail = tr("Choose On Telegram instead.");
  } else {
    look.title = tr("No route for this copy");
    look.detail = tr("Pick another file in this quality.");
  }
  return choiceRow(c, std::move(look), nullptr, "choice-none");
}

ui::Ref choicePanel(const AppColors& c, std::optional<DownloadWay> way, const DownloadChoice& choice,
                    const std::function<void(ChoiceAction)>& run) {
  ui::Refs rows;
  // The same precedence as in directRoute; the two must agree on which action the first row stands
  // for.
  if (ChoiceAction here = choice.onBrowse ? choice.onBrowse : choice.onFastDownload) {
    // The lock changes the icon, colours, detail text and chevron, but the row stays tappable and
    // runs the same action.
    RowLook look{.icon = choice.locked ? SheetIcons::padlock : SheetIcons::bolt,
                 .disc = choice.locked ? c.card : c.ring,
                 .ink = choice.locked ? c.onSheet : c.onPrimary,
                 .title = tr("Download here"),
                 .chevron = !choice.locked && bool(choice.onBrowse)};
    look.detail = choice.locked     ? tr("Unlock with Premium")
                  : choice.onBrowse ? tr("Browse files here")
                                    : tr("Full speed, on this PC");
    rows.push_back(choiceRow(
        c, std::move(look), [run, here] { run(here); }, "choice-here"));
  }
  if (choice.onCopyLink) {
    rows.push_back(choiceRow(
        c,
        {.icon = SheetIcons::copy,
         .disc = c.card,
         .ink = c.onSheet,
         .title = tr("Copy link"),
         .detail = tr("For IDM / 1DM"),
         .divider = !rows.empty()},
        [run, a = choice.onCopyLink] { run(a); }, "choice-copy"));
  }
  if (choice.telegram) {
    rows.push_back(choiceRow(
        c,
        {.icon = SheetIcons::send,
         .disc = c.card,
         .ink = c.onSheet,
         .title = tr("Free on Telegram"),
         .detail = tr("Slower, opens Telegram"),
         .divider = !rows.empty()},
        [run, a = choice.telegram] { run(a); }, "choice-telegram"));
  }
  if (rows.empty()) rows.push_back(noRoute(c, way));
  return ui::Box({.decoration = {.color = c.sheet,
                                 .radius = 16,
                                 .border = ui::Border::all(c.line.withOpacity(0.7), 1),
                                 .shadows = {{.color = ui::Color(0x59000000), .offset = {0, 10}, .blur = 28}}},
                  .clip = true},
                 ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(rows)));
}

}  // namespace

base::Task<> showDownloadChoice(ui::Context& cx, ui::Rect anchor, DownloadChoice choice) {
  auto scope = DownloadScope::peek(cx);
  // Without a surrounding scope no way is chosen, so nothing is filtered and the panel opens even
  // for a single route.
  const std::optional<DownloadWay> way = scope ? scope->way : std::nullopt;
  choice = choiceUnder(way, std::move(choice));
  if (ChoiceAction direct = directRoute(way, choice)) {
    direct();
    co_return;
  }
  // Copied by value, because the popup's builder uses the colours later, outside this context.
  const AppColors colors = AppColors::of(cx);
  ui::Insets insets;
  if (const ui::MediaData* media = ui::MediaQuery::maybeOf(cx)) {
    insets = media->padding;
    // The larger of the two bottom insets, not their sum, so space covered by both is not counted
    // twice.
    insets.bottom = std::max(insets.bottom, media->viewInsets.bottom);
  }
  // The rows need the route in order to close it, but the route is built from those rows. This
  // shared cell breaks the circle: run holds the cell, and the route is put into it afterwards.
  auto route = std::make_shared<std::shared_ptr<ui::ModalRoute>>();
  // A row closes the panel first, then runs its action.
  auto run = [route](ChoiceAction action) {
    auto r = *route;
    // Pops only while the panel is the current route, so a second tap during closing cannot pop
    // the page beneath it.
    if (r && r->navigator() && r->isCurrent()) r->navigator()->pop();
    if (action) action();
  };
  auto layout = std::make_shared<const ChoiceLayout>(anchor, insets);
  *route = ui::popupRoute(
      {.builder = [=](ui::Context&) { return ui::PopupLayout(layout, choicePanel(colors, way, choice, run)); },
       .barrierLabel = tr("Dismiss menu")});
  auto shown = ui::Navigator::of(cx).push(*route);
  co_await shown;
  // The route's builder holds run, and run holds the cell with the route. Emptying the cell ends
  // that ownership cycle, which would otherwise keep the route alive.
  route->reset();
}

}  // namespace bl
