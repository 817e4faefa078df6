/*
 * Shows a modal route as a sheet at the bottom edge whose visible share follows the route's
 * animation. buildPage wraps the content in a drag detector and buildTransition places that page
 * over the barrier tint. Drags write into the same animation that the transition runs, and on
 * release dragEnd either pops the route or runs the animation forward again.
 */
#include "ui/navigation/bottom_sheet.h"

#include <algorithm>
#include <cmath>

#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace ui {
namespace {

// Places the sheet at the bottom, showing `shown` of its height.
class SheetDelegate : public PopupLayoutDelegate {
 public:
  SheetDelegate(double shown, double maxHeight, std::optional<double> maxWidth, double bottomInset)
      : _shown(shown), _maxHeight(maxHeight), _maxWidth(maxWidth), _bottom(bottomInset) {}
  // Width is tight, with w as both minimum and maximum, so the sheet fills the width up to its
  // cap. Height starts at 0, so short content stays short.
  Constraints childConstraints(const Constraints& c) const override {
    const double w = _maxWidth ? std::min(*_maxWidth, c.maxWidth) : c.maxWidth;
    return {w, w, 0, std::min(_maxHeight, c.maxHeight)};
  }
  // With no inset, a sheet 200 high in a container of 400 sits at y 200 when fully shown and at
  // 250 when 0.75 is shown.
  Offset position(Size container, Size child) const override {
    return {(container.width - child.width) / 2, container.height - _bottom - child.height * _shown};
  }

 private:
  double _shown, _maxHeight;
  std::optional<double> _maxWidth;
  double _bottom;
};

ModalRouteOptions modalOptions(const BottomSheetOptions& o) {
  return {.settings = o.settings,
          .builder = o.builder,
          .durations = o.durations,
          .barrierColor = o.barrierColor,
          .barrierDismissible = o.barrierDismissible,
          .barrierLabel = o.barrierLabel};
}

}  // namespace

// The base is initialised first and copies its fields from `o`; only after that is `o` moved into
// _sheet.
BottomSheetRoute::BottomSheetRoute(BottomSheetOptions o)
    : ModalRoute(modalOptions(o), Entrance::fade), _sheet(std::move(o)) {}

Ref BottomSheetRoute::buildPage(Context& cx) {
  Ref content = _sheet.builder ? _sheet.builder(cx) : Nothing();
  if (_sheet.showDragHandle) {
    Ref handle =
        Padding({.top = 10, .bottom = 6},
                Center(Box({.width = 32, .height = 4, .decoration = {.color = Color(0x66FFFFFF), .radius = 2}})));
    content = Column({.mainAxisSize = MainAxisSize::min}, {Keyed("drag-handle", handle), Flexible(content)});
  }
  // The gesture callbacks hold the route weakly, so the views it builds do not keep it alive, and
  // an event that comes after it is gone does nothing.
  std::weak_ptr<Route> weak = weak_from_this();
  auto self = [weak]() { return std::static_pointer_cast<BottomSheetRoute>(weak.lock()); };
  return Keyed(_sheetKey, GestureDetector({.onVerticalDragUpdate =
                                               [self](const DragUpdateDetails& d) {
                                                 if (auto r = self()) r->dragUpdate(d.primaryDelta);
                                               },
                                           .onVerticalDragEnd =
                                               [self](const DragEndDetails& d) {
                                                 if (auto r = self()) r->dragEnd(d.primaryVelocity);
                                               },
                                           .behavior = HitBehavior::opaque},
                                          content));
}

Ref BottomSheetRoute::buildTransition(Context& cx, const Animation<double>& animation, const Animation<double>&,
                                      Ref page) {
  const MediaData& media = MediaQuery::of(cx);
  const double keyboard = media.viewInsets.bottom;
  // The cap is a fraction of the height above the keyboard: at 0.9 a window of 400 gives 360, or
  // 270 with a keyboard of 100.
  const double maxHeight = std::max(0.0, (media.size.height - keyboard) * _sheet.maxHeightFraction);
  const double t = animation.value();
  // Eased on the way in; a drag moves it linearly with the pointer.
  const double shown = animation.status() == AnimationStatus::forward ? 1 - std::pow(1 - t, 3) : t;
  Refs layers;
  if (!_sheet.barrierColor.isTransparent()) {
    // The barrier colour's own opacity is the ceiling, reached at t = 1. The tint follows t
    // directly, even while the sheet's entry is eased.
    layers.push_back(PositionedFill(ColoredBox(_sheet.barrierColor.withOpacity(_sheet.barrierColor.opacity() * t))));
  }
  layers.push_back(
      PositionedFill(PopupLayout(std::make_shared<SheetDelegate>(shown, maxHeight, _sheet.maxWidth, keyboard), page)));
  return Stack({.fit = StackFit::expand}, std::move(layers));
}

// Reads the laid-out page through _sheetKey. Without a rectangle the answer is 0, which dragUpdate
// must refuse because it divides by the height.
double BottomSheetRoute::sheetHeight() const {
  auto r = _sheetKey.rect();
  return r ? r->height : 0;
}

void BottomSheetRoute::dragUpdate(double dy) {
  if (!_sheet.enableDrag || !isCurrent() || !animation()) return;
  const double h = sheetHeight();
  if (h <= 0) return;
  // Dividing by the height turns a distance into a share of the animation: 50 down on a sheet of
  // 200 lowers the value by 0.25, so the sheet keeps pace with the pointer.
  animation()->setValue(animation()->value() - dy / h);
}

// True means that the route was popped. A speed equal to flingVelocity already closes it, while a
// value equal to closeThreshold does not.
bool BottomSheetRoute::dragEnd(double velocityY) {
  if (!_sheet.enableDrag || !isCurrent() || !animation()) return false;
  if (velocityY >= _sheet.flingVelocity || animation()->value() < _sheet.closeThreshold) {
    navigator()->pop();
    return true;
  }
  animation()->forward();
  return false;
}

std::shared_ptr<BottomSheetRoute> bottomSheetRoute(BottomSheetOptions o) {
  return std::make_shared<BottomSheetRoute>(std::move(o));
}

}  // namespace ui
