#pragma once
// The desktop's keyboard commands and the mouse back button. The key map and
// the actions sit above every route (the root view installs them); what each
// action does is decided by handlers the app shell puts in the slots below
// while it is in the desktop layout, so the keys do nothing elsewhere. A
// disabled action leaves its key to the rest of the app.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/observe/slot.h"
#include "ui/focus/shortcuts.h"
#include "ui/view.h"

namespace bl {

enum class DesktopCommand {
  back,
  settings,
  search,
  home,
  collections,
  browse,
  circles,
  downloads,
  checkForUpdates,
  // F6: the keyboard goes over to the other region of the window (the sidebar or the page).
  nextRegion,
};

std::string_view commandName(DesktopCommand c);

struct DesktopEscapeIntent : ui::Intent {};
struct DesktopSearchIntent : ui::Intent {};
struct DesktopRefreshIntent : ui::Intent {};
struct DesktopCommandIntent : ui::Intent {
  explicit DesktopCommandIntent(DesktopCommand c) : command(c) {}
  DesktopCommand command;
};

class DesktopEscapeAction {
 public:
  static inline base::Slot<void()> handler{"DesktopEscapeAction.handler"};
};

class DesktopSearchAction {
 public:
  static inline base::Slot<void()> handler{"DesktopSearchAction.handler"};
};

class DesktopCommands {
 public:
  static inline base::Slot<void(DesktopCommand)> handler{"DesktopCommands.handler"};

  // Alt+Left, Ctrl+comma and Ctrl+1 to Ctrl+5.
  static ui::ShortcutMap shortcuts();
  static std::optional<DesktopCommand> named(std::string_view name);
  // False without a handler; otherwise runs it with the command.
  static bool run(DesktopCommand command);
};

// Escape, Ctrl+F, F5 and Ctrl+R, then the command keys.
ui::ShortcutMap desktopShortcuts();

// The key map, its four actions and the mouse back button around child.
ui::Ref DesktopKeys(ui::Ref child);

// Listens to pointer presses without taking them: a mouse press holding the
// back button runs the back command.
ui::Ref DesktopBackButton(ui::Ref child);

}  // namespace bl
