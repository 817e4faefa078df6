#pragma once
// The hover veil of desktop tiles: while the mouse is over the child, white at
// 3.5 % with a 1-wide border of white at 16 % fades in over 120 ms on top of
// it. Pointer events pass through to the child. Outside the desktop layout the
// child alone.

#include "ui/view.h"

namespace bl {

class HoverHighlight : public ui::StatefulView {
 public:
  HoverHighlight(double radius, ui::Ref child) : radius(radius), child(std::move(child)) {}
  const double radius;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
