#pragma once
// The shell's small controls: its line icons and the press wrapper of its
// tappable rows.

#include <functional>
#include <string>

#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

enum class ShellMark { home, browse, search, collection, circles, download, games, account, panel, pin, update };

struct ShellIconOptions {
  double size = 24;
  double stroke = 2;
  ui::Color color{0xFFF5F2EA};
};
ui::Ref ShellIcon(ShellMark mark, ShellIconOptions o = {});

struct PressableOptions {
  std::function<void()> onTap;
  double pressScale = 0.955;
  std::string semanticLabel;
};
// Taps, Enter and Space run onTap; it takes keyboard focus; the pointer is a hand over it.
ui::Ref Pressable(PressableOptions o, ui::Ref child);

}  // namespace bl
