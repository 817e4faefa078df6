/*
 * Lays two arrow buttons over a horizontal list and moves the list when one is clicked.
 * ArrowedRail fixes the height and wraps the list in RailArrows, whose state learns the scroll
 * position from notifications and, on mouse entry, from the controller below it. Both sources go
 * through take(), which reduces the position to two flags that build turns into arrows. A click
 * animates the controller, and the notifications this causes bring the flags up to date.
 */
#include "core/widgets/rail_arrows.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/tactile.h"
#include "ui/animation/curves.h"
#include "ui/decoration.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"

namespace bl {

namespace {

// A list within this distance of an end counts as being at that end, so an offset of 3 leaves the
// left arrow disabled and 5 enables it.
constexpr double kSlack = 4;

class RailArrowsState : public ui::State<RailArrows> {
 public:
  ui::Ref build(ui::Context& cx) override {
    // Outside the desktop layout the bare list is returned, with no listener or mouse region
    // around it.
    if (!desktopLayoutOf(cx)) return view().list;
    ui::Ref list = ui::ScrollNotificationListener(
        [this](const ui::ScrollNotification& n) {
          // Vertical scrolling and scrollables nested deeper inside the rail must not change this
          // rail's arrows.
          if (n.depth == 0 && n.axis == ui::ScrollAxis::horizontal) take(n.offset, n.maxExtent);
          return false;
        },
        view().list);
    ui::Refs layers{list};
    // Both arrows appear when either direction is open; the closed one gets an empty callback,
    // which RailArrow shows as disabled.
    if (_hovered && (_canLeft || _canRight)) {
      layers.push_back(ui::PositionedFill(ui::make<RailArrow>(AppIcons::chevronLeft, ui::Alignment::centerLeft,
                                                              _canLeft ? [this] { move(-1); } : std::function<void()>{},
                                                              tr("Scroll left"))));
      layers.push_back(ui::PositionedFill(ui::make<RailArrow>(AppIcons::chevronRight, ui::Alignment::centerRight,
                                                              _canRight ? [this] { move(1); } : std::function<void()>{},
                                                              tr("Scroll right"))));
    }
    return ui::MouseRegion({.onEnter =
                                [this](const ui::PointerDetails&) {
                                  // A list that has not scrolled may have sent no notification
                                  // yet, so its position is read here, before the hover flag makes
                                  // the arrows appear.
                                  if (ui::ScrollController* c = ui::scrollControllerBelow(context());
                                      c && c->hasDimensions()) {
                                    take(c->offset(), c->maxExtent());
                                  }
                                  setHovered(true);
                                },
                            .onExit = [this](const ui::PointerDetails&) { setHovered(false); },
                            .opaque = false},
                           ui::Stack({.fit = ui::StackFit::passthrough}, std::move(layers)));
  }

 private:
  void take(double offset, double maxExtent) {
    const bool left = offset > kSlack, right = maxExtent - offset > kSlack;
    // Scrolling that leaves both answers unchanged causes no rebuild. _known lets the first
    // measurement through even when it equals the initial false values.
    if (left == _canLeft && right == _canRight && _known) return;
    _known = true;
    if (mounted())
      setState([&] {
        _canLeft = left;
        _canRight = right;
      });
  }
  void setHovered(bool on) {
    if (on != _hovered && mounted()) setState([&] { _hovered = on; });
  }
  void move(int direction) {
    ui::ScrollController* c = ui::scrollControllerBelow(context());
    if (!c || !c->hasDimensions()) return;
    // At offset 3 with 1000 visible, a right click aims at 3 + 800 = 803; a left click would aim
    // at -797 and is clamped to the minimum extent.
    const double target =
        std::clamp(c->offset() + direction * railStep(c->viewportExtent()), c->minExtent(), c->maxExtent());
    c->animateTo(target, 300, ui::Curves::easeOutCubic);
  }

  bool _known = false, _canLeft = false, _canRight = false, _hovered = false;
};

}  // namespace

ui::Ref ArrowedRail::build(ui::Context&) const { return ui::Sized({.height = height}, ui::make<RailArrows>(list)); }

std::unique_ptr<ui::StateBase> RailArrows::createState() const { return std::make_unique<RailArrowsState>(); }

ui::Ref RailArrow::build(ui::Context& cx) const {
  const AppColors& c = AppColors::of(cx);
  // An empty callback is the sole sign of a disabled arrow: it dims the button here and reaches
  // Tactile unchanged.
  const bool enabled = static_cast<bool>(onTap);
  ui::Ref circle = ui::Box({.width = 44,
                            .height = 44,
                            .decoration = {.color = c.sheet.withOpacity(0.72),
                                           .shape = ui::Shape::circle,
                                           .border = ui::Border::all(c.text.withOpacity(0.14), 1)},
                            .alignment = ui::Alignment::center},
                           AppIcon(icon, {.size = 20, .color = c.text}));
  ui::Ref button =
      ui::Opacity(enabled ? 1.0 : 0.3, Tactile({.onTap = onTap, .scale = 0.955, .semanticLabel = label}, circle));
  // The key is the translated label, so the two arrows of a rail need different labels to be told
  // apart.
  return ui::Align({.alignment = alignment},
                   ui::Padding({.horizontal = 10}, ui::Keyed(ui::Key(label), ui::HitBox(button))));
}

}  // namespace bl
