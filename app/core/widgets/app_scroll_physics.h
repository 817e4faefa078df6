#pragma once
// The scroll physics of the app's lists and pages: the desktop build stops
// the content at its edges without a bounce.
//
//   ui::LazyList({.physics = AppScrollPhysics::bouncing(), ...})

#include <optional>

#include "ui/scroll/scroll_controller.h"

namespace bl {

struct AppScrollPhysics {
  // Clamping over the parent's other settings (always- or never-scrollable).
  static ui::ScrollPhysics bouncing(std::optional<ui::ScrollPhysics> parent = std::nullopt) {
    ui::ScrollPhysics p = parent.value_or(ui::ScrollPhysics{});
    p.kind = ui::ScrollPhysics::Kind::clamping;
    return p;
  }
};

}  // namespace bl
