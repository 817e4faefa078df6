#pragma once
// The small queries every screen uses to fit the shell: which navigator a page
// belongs on, whether it is a library destination, the dock's clearance, and
// the width cap of a page.

#include <limits>
#include <optional>

#include "ui/key.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

class ShellNavigator {
 public:
  // The shell's nested navigator, set by the shell while it lives.
  static inline std::optional<ui::GlobalKey> key;

  // The navigator a page opened from cx belongs on: the shell's navigator in
  // place of the root one (so a page opened from a dialog or sheet on the root
  // still lands inside the shell), else the nearest.
  static ui::NavigatorState* of(ui::Context& cx);
  // The shell's navigator when it is mounted.
  static ui::NavigatorState* current();
};

// Around the screen of a library destination.
class ShellDestination : public ui::InheritedView {
 public:
  explicit ShellDestination(ui::Ref child) : InheritedView(std::move(child)) {}
  static bool of(ui::Context& cx);
  bool updateShouldNotify(const InheritedView&) const override { return false; }
};

class DockMetrics {
 public:
  static constexpr double kClearance = 92;
  // The bottom space scrolling content leaves for the dock: none on the desktop layout.
  static double clearanceFor(ui::Context& cx);
};

// The child at the top centre, at most maxWidth wide, under a media query of
// that width so that its own layout decisions use it.
ui::Ref CappedColumn(double maxWidth, ui::Ref child);
inline constexpr double kUncapped = std::numeric_limits<double>::infinity();
inline constexpr double kPageCap = 1100;

}  // namespace bl
