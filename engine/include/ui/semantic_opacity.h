#pragma once
// An opacity whose child is still read while it cannot be seen: a control shown only on hover
// that a screen reader reaches all the same.
//
//   ui::OpacityKeepingSemantics(hovered ? 1.0 : 0.0, watchedToggle)

#include "ui/view.h"

namespace ui {

Ref OpacityKeepingSemantics(double opacity, Ref child);

}  // namespace ui
