/*
 * Opens a popup menu as a modal route and hands back the value of the chosen row. placeLiquidMenu
 * works out the side, insets and size limits from the anchor; buildPage keeps that placement in
 * _placement, and buildTransition reads it to scale the panel out of the corner at the anchor. A
 * tapped row pops the route with its value, which resumes the coroutine waiting in showLiquidMenu
 * or showContextMenu.
 */
#include "core/widgets/liquid_menu.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr double kGap = 8;
constexpr double kMinRoom = 200;
// Serves twice: less room than this to the right of the anchor's left edge aligns the menu right,
// and an anchor at least this wide sets the menu's minimum width.
constexpr double kRightAlignBelow = 190;
// Padding, one line of 15 at line height 1.2, padding: 28. It must agree with labelStyle and the
// row's padding, since the scroll decision counts rows by it.
constexpr double kRowHeight = 5 + 15 * 1.2 + 5;
constexpr double kPanelPadding = 5;

const ui::Color kHotBlue{0xFF0A84FF};
const ui::Color kRowInk{0xFFF5F2EA};

// Measured and drawn alike, so the widest row is never cut.
ui::TextStyle labelStyle() {
  return {.family = std::string(AppTypography::kProseFamily), .size = 15, .weight = 500, .height = 1.2};
}

// One row of the menu. It does not know the route: choose carries the value out.
class MenuRow : public ui::StatefulView {
 public:
  MenuRow(std::string label, bool selected, std::function<void()> choose, std::optional<MenuIcon> icon, bool checkSlot)
      : label(std::move(label)), selected(selected), choose(std::move(choose)), icon(icon), checkSlot(checkSlot) {}
  const std::string label;
  const bool selected;
  const std::function<void()> choose;
  const std::optional<MenuIcon> icon;
  const bool checkSlot;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class MenuRowState : public ui::State<MenuRow> {
 public:
  ui::Ref build(ui::Context&) override {
    const MenuRow& v = view();
    const ui::Color ink = _hot ? ui::Color::white : kRowInk;
    ui::Refs row;
    if (v.icon) {
      row.push_back(AppIcon(*v.icon, {.size = 15, .stroke = 1.9, .color = ink}));
      row.push_back(ui::Gap(12));
    } else {
      // The slot keeps its width of 18 without a check, so all labels without an icon start at the
      // same place.
      row.push_back(ui::Sized(
          {.width = 18}, v.selected ? AppIcon(AppIcons::check, {.size = 15, .stroke = 2.6, .color = ink}) : nullptr));
      row.push_back(ui::Gap(6));
    }
    // Flexible lets a label give way to the ellipsis when the panel's maximum width is less than
    // it needs.
    row.push_back(ui::Flexible(ui::Text(v.label, {.style = labelStyle().merge({.color = ink}),
                                                  .maxLines = 1,
                                                  .softWrap = false,
                                                  .overflow = ui::TextOverflow::ellipsis})));
    // At rest the fill is the same blue at opacity 0, so the animation changes only the opacity
    // and passes through no other colour.
    ui::Ref body =
        ui::AnimatedContainer({.height = kRowHeight,
                               .padding = {.left = 6, .top = 5, .right = 12, .bottom = 5},
                               .decoration = {.color = _hot ? kHotBlue : kHotBlue.withOpacity(0), .radius = 6}},
                              {.durationMs = 75}, ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(row)));
    // Mouse and touch share one highlight: entering or pressing turns it on; leaving, lifting or
    // cancelling turns it off.
    return ui::MouseRegion({.cursor = ui::MouseCursor::click,
                            .onEnter = [this](const ui::PointerDetails&) { setHot(true); },
                            .onExit = [this](const ui::PointerDetails&) { setHot(false); }},
                           ui::GestureDetector({.onTapDown = [this](const ui::TapDetails&) { setHot(true); },
                                                .onTapUp = [this](const ui::TapDetails&) { setHot(false); },
                                                .onTap = [this] { view().choose(); },
                                                .onTapCancel = [this] { setHot(false); },
                                                .behavior = ui::HitBehavior::opaque},
                                               body));
  }
  bool hot() const { return _hot; }

 private:
  void setHot(bool on) {
    // Choosing a row closes the menu, so an event may come when the row is gone, and setState
    // needs a mounted state.
    if (on != _hot && mounted()) setState([&] { _hot = on; });
  }
  bool _hot = false;
};

std::unique_ptr<ui::StateBase> MenuRow::createState() const { return std::make_unique<MenuRowState>(); }

// The corner that stays still while the panel grows, the one nearest the anchor: opening downward
// and right-aligned gives the top right.
ui::Alignment scaleCorner(const LiquidMenuPlacement& p) {
  if (p.downward) return p.rightAligned ? ui::Alignment::topRight : ui::Alignment::topLeft;
  return p.rightAligned ? ui::Alignment::bottomRight : ui::Alignment::bottomLeft;
}

}  // namespace

// Anchor and frame must share one origin. Example: a 100 by 30 anchor at (700, 40) in an 800 by
// 600 frame without padding has 522 below, so the menu opens downward at 78; only 92 remain to the
// right, so it is right-aligned with inset 8, at most 784 wide and 420 high.
LiquidMenuPlacement placeLiquidMenu(ui::Rect anchor, ui::Size frame, ui::Insets padding) {
  const double W = frame.width, H = frame.height;
  const double bottom = anchor.y + anchor.height, right = anchor.x + anchor.width;
  const double roomBelow = H - bottom - padding.bottom - kGap;
  const double roomAbove = anchor.y - padding.top - kGap;
  LiquidMenuPlacement p;
  // Below is preferred while it has 200, even when there is more room above; with less, the larger
  // side wins.
  p.downward = roomBelow >= kMinRoom || roomBelow >= roomAbove;
  p.rightAligned = W - anchor.x - kGap < kRightAlignBelow;
  // Never under 8, since std::clamp needs its bounds in order even for a very narrow or empty
  // frame.
  const double hi = std::max(8.0, W - 9);
  p.sideInset = std::clamp(p.rightAligned ? W - right : anchor.x, 8.0, hi);
  // Measured from the frame's top when opening downward, from its bottom otherwise.
  p.verticalInset = p.downward ? bottom + kGap : H - anchor.y + kGap;
  p.minWidth = anchor.width >= kRightAlignBelow ? anchor.width : 0;
  // Kept at or above minWidth, so the panel's constraints do not contradict each other.
  p.maxWidth = std::max(W - p.sideInset - 8, p.minWidth);
  // At least 120 even where the room is less, and otherwise at most 70 % of the frame.
  p.maxHeight = std::clamp((p.downward ? roomBelow : roomAbove) - 8, 120.0, std::max(120.0, 0.7 * H));
  return p;
}

LiquidMenuRoute::LiquidMenuRoute(ui::Rect anchor, std::vector<MenuItem> items, std::string selected,
                                 std::map<std::string, MenuIcon> icons)
    : ui::ModalRoute({.durations = {.forwardMs = 140}, .barrierLabel = tr("Dismiss menu")}, Entrance::fade),
      anchor(anchor),
      items(std::move(items)),
      selected(std::move(selected)),
      icons(std::move(icons)) {}

// Places the menu anew at each build, so it follows a change of the window's size.
ui::Ref LiquidMenuRoute::buildPage(ui::Context& cx) {
  ui::Rect a = anchor;
  ui::Size frame;
  const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
  std::optional<ui::Rect> overlay;
  // The anchor comes in window coordinates but the panel is positioned inside the navigator, so
  // the navigator's origin is taken off below.
  if (ui::NavigatorState* nav = ui::Navigator::maybeOf(cx)) overlay = nav->context().rect();
  if (overlay && overlay->width > 0) {
    a.x -= overlay->x;
    a.y -= overlay->y;
    frame = {overlay->width, overlay->height};
  } else if (media) {
    frame = media->size;
  }
  _placement = placeLiquidMenu(a, frame, media ? media->padding : ui::Insets{});
  const LiquidMenuPlacement& p = _placement;

  // The route holds its page, so rows holding the route strongly would keep both alive in a
  // circle.
  std::weak_ptr<ui::Route> weak = weak_from_this();
  ui::Refs rows;
  for (const auto& [value, label] : items) {
    std::optional<MenuIcon> icon;
    if (auto it = icons.find(value); it != icons.end()) icon = it->second;
    rows.push_back(ui::Keyed(ui::Key("menu-row-" + value), ui::make<MenuRow>(
                                                               label, value == selected,
                                                               [weak, value] {
                                                                 auto r = weak.lock();
                                                                 // Once the route is closing it is no longer current,
                                                                 // so a second tap cannot pop whatever lies beneath
                                                                 // it.
                                                                 if (r && r->navigator() && r->isCurrent())
                                                                   r->navigator()->pop(value);
                                                               },
                                                               icon, !icon)));
  }
  // As wide as the widest row, within the width bounds.
  double widest = 0;
  for (const auto& [value, label] : items) {
    // The same widths as in MenuRowState: icon and gap, or check slot and gap. With an icon and a
    // label 80.3 wide the row needs 6 + 27 + 81 + 12 = 126.
    const double lead = icons.contains(value) ? 15 + 12 : 18 + 6;
    const ui::TextMetrics m = ui::measureText({.text = label, .style = labelStyle()}, {.maxLines = 1});
    widest = std::max(widest, 6 + lead + std::ceil(m.size.width) + 12);
  }
  // The width bounds are those of the panel, so its padding of 5 on each side comes off first.
  const double rowsWidth =
      std::clamp(widest, std::max(0.0, p.minWidth - 2 * kPanelPadding), std::max(0.0, p.maxWidth - 2 * kPanelPadding));
  ui::Ref column =
      ui::Sized({.width = rowsWidth},
                ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                           std::move(rows)));
  const double contentHeight = static_cast<double>(items.size()) * kRowHeight + 2 * kPanelPadding;
  // Three rows need 94 and four need 122, so at a limit of 120 the fourth makes the list scroll.
  if (contentHeight > p.maxHeight) {
    column = ui::Sized({.height = p.maxHeight - 2 * kPanelPadding}, ui::ScrollView({}, column));
  }
  // Fixed look: the panel does not follow the palette.
  ui::Ref panel = ui::BackdropBlur(
      3,
      ui::ConstrainedBox(
          {p.minWidth, p.maxWidth, 0, p.maxHeight},
          ui::Stack({
              ui::Box(
                  {.padding = ui::Insets::all(kPanelPadding),
                   .decoration =
                       {.color = ui::Color(0xB8323235),
                        .gradient = ui::Gradient::linear(
                            {ui::Color(0x14FFFFFF), ui::Color(0x05FFFFFF), ui::Color(0x00FFFFFF)},
                            ui::Alignment::topCenter, ui::Alignment::bottomCenter, {0, 0.22, 0.55}),
                        .radius = 11,
                        .shadows = {{.color = ui::Color(0x99000000), .offset = {0, 16}, .blur = 44, .spread = -14},
                                    {.color = ui::Color(0x66000000), .offset = {0, 4}, .blur = 12, .spread = -6}}}},
                  column),
              ui::PositionedFill(
                  ui::Box({.decoration = {.radius = 11, .border = ui::Border::all(ui::Color(0x1FFFFFFF), 0.5)}})),
          })),
      ui::Radius(11));
  panel = ui::Keyed(ui::Key("liquid-menu-panel"), panel);
  ui::PositionedOptions pos;
  if (p.rightAligned)
    pos.right = p.sideInset;
  else
    pos.left = p.sideInset;
  if (p.downward)
    pos.top = p.verticalInset;
  else
    pos.bottom = p.verticalInset;
  return ui::Stack({.fit = ui::StackFit::expand}, {ui::Positioned(pos, panel)});
}

ui::Ref LiquidMenuRoute::buildTransition(ui::Context&, const ui::Animation<double>& animation,
                                         const ui::Animation<double>&, ui::Ref page) {
  const double t = animation.value();
  // Quick at first, then slowing: halfway through the time, eased is already 0.875. The barrier
  // fades with the plain t.
  const double eased = 1 - (1 - t) * (1 - t) * (1 - t);
  return ui::Stack({.fit = ui::StackFit::expand},
                   {ui::PositionedFill(barrier(t)),
                    ui::PositionedFill(ui::Opacity(
                        eased, ui::Transform({.scale = 0.95 + 0.05 * eased, .alignment = scaleCorner(_placement)},
                                             std::move(page))))});
}

// The actions are taken by value and so live on while the coroutine waits; cx is used only before
// the wait.
base::Task<> showContextMenu(ui::Context& cx, std::vector<MenuAction> actions, ui::Offset globalPosition) {
  if (actions.empty()) co_return;
  std::vector<MenuItem> items;
  std::map<std::string, MenuIcon> icons;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // The index is the value, so two actions with the same label stay distinct.
    const std::string value = std::to_string(i);
    items.emplace_back(value, actions[i].label);
    icons.emplace(value, actions[i].icon);
  }
  // An empty anchor raised by 8 cancels kGap: for a click at y = 20 a menu opening downward has
  // its top at 20.
  auto route = std::make_shared<LiquidMenuRoute>(ui::Rect{globalPosition.x, globalPosition.y - 8, 0, 0},
                                                 std::move(items), "", std::move(icons));
  auto pushed = ui::Navigator::rootOf(cx).stack().pushFor<std::string>(route);
  std::optional<std::string> picked = co_await pushed;
  // No value means the menu was closed without a choice.
  if (!picked) co_return;
  std::size_t index = 0;
  const auto [end, ec] = std::from_chars(picked->data(), picked->data() + picked->size(), index);
  if (ec != std::errc{} || index >= actions.size()) co_return;
  // Runs after the menu has been popped, so the action may open a route of its own.
  if (actions[index].onSelected) actions[index].onSelected();
}

// Returns the chosen item's value, or nothing when the menu is dismissed. It uses the nearest
// navigator, where showContextMenu takes the root one.
base::Task<std::optional<std::string>> showLiquidMenu(ui::Context& cx, ui::Rect anchor, std::vector<MenuItem> items,
                                                      std::string selected) {
  auto route = std::make_shared<LiquidMenuRoute>(anchor, std::move(items), std::move(selected));
  auto pushed = ui::Navigator::of(cx).stack().pushFor<std::string>(route);
  std::optional<std::string> picked = co_await pushed;
  co_return picked;
}

}  // namespace bl
