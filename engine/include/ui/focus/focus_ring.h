#pragma once
// The ring around a control that has the keyboard focus. It is drawn just outside the control
// where there is room; where a clip above it (a scroll view's edge, a clipped card) would cut it,
// it is drawn inside that clip instead, so it always shows whole.
//
//   ui::FocusRing({.shown = focused, .color = ring}, button)

#include "ui/geometry.h"
#include "ui/view.h"

namespace ui {

struct FocusRingOptions {
  bool shown = false;
  Color color;
  double outset = 3;  // outside the child's bounds
  double width = 2;
  // The child's corners: min(shorter side / 2, this); the ring's radius adds the outset.
  double maxRadius = 14;
};

Ref FocusRing(FocusRingOptions o, Ref child);

// Where the ring goes for a child of this size (its local coordinates), given the part of it
// that the clips above let through whole (`room`, none: unclipped): the rect and corner radius.
struct FocusRingPlace {
  Rect rect;
  double radius = 0;
  bool operator==(const FocusRingPlace&) const = default;
};
FocusRingPlace focusRingPlace(const FocusRingOptions& o, Size size, const Rect* room);

}  // namespace ui
