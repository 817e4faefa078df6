#pragma once
// The desktop layout's marker: wide from a window width of 900. The root view
// puts one DesktopShell above every route; views read it with DesktopShell::of
// and rebuild when it flips.
//
// Picture-in-picture shrinks the window far below the breakpoint while the
// player plays in it; crossing the breakpoint would rebuild the frame and drop
// the pages under the player, so the layout holds still while the window is in
// picture-in-picture and until the window is back to its own size.

#include <cstdint>
#include <string>

#include "base/observe/value.h"
#include "core/widgets/desktop_layout.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

class DesktopSidebar;

class DesktopShell : public ui::InheritedView {
 public:
  DesktopShell(bool wide, ui::Ref child) : InheritedView(std::move(child)), wide(wide) {}
  const bool wide;

  // The nearest marker's flag, false without one; cx rebuilds when it changes.
  static bool of(ui::Context& cx);
  // "Click" on the desktop layout, else "Tap".
  static std::string tap(ui::Context& cx);

  // The mode of picture-in-picture as the pip channel's client last heard it;
  // null until one is connected (then the window is never in it).
  static inline base::Value<bool>* pipMode = nullptr;
  // How long after picture-in-picture ends the layout may still wait for the
  // window to get its own size back.
  static constexpr std::int64_t kPipSettleMs = 1500;

  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const DesktopShell&>(old).wide != wide;
  }
};

// The root's DesktopShell: wide by the window's width, held while the window is
// in picture-in-picture.
ui::Ref DesktopShellScope(ui::Ref child);

}  // namespace bl
