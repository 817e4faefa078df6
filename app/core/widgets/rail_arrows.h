#pragma once
// Horizontal rails with scroll arrows on the desktop layout: while the mouse
// is over a rail that can move, a left and a right arrow stand over it, each
// enabled when the list can move that way; a click moves it by most of a
// screen.
//
//   ui::make<ArrowedRail>(260, ui::LazyList({.axis = ui::ScrollAxis::horizontal, ...}))

#include <functional>

#include "core/widgets/app_icon.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

class ArrowedRail : public ui::StatelessView {
 public:
  ArrowedRail(double height, ui::Ref list) : height(height), list(std::move(list)) {}
  const double height;
  const ui::Ref list;
  ui::Ref build(ui::Context& cx) const override;
};

class RailArrows : public ui::StatefulView {
 public:
  explicit RailArrows(ui::Ref list) : list(std::move(list)) {}
  const ui::Ref list;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class RailArrow : public ui::StatelessView {
 public:
  RailArrow(IconData icon, ui::Alignment alignment, std::function<void()> onTap, std::string label)
      : icon(std::move(icon)), alignment(alignment), onTap(std::move(onTap)), label(std::move(label)) {}
  const IconData icon;
  const ui::Alignment alignment;
  const std::function<void()> onTap;  // none: disabled
  const std::string label;
  ui::Ref build(ui::Context& cx) const override;
};

// The distance one arrow click moves a rail of this visible width.
inline double railStep(double visibleWidth) { return std::max(0.8 * visibleWidth, 120.0); }

}  // namespace bl
