#pragma once
// Pull-to-refresh around a scrolling page, and the page refresh of F5 and
// Ctrl+R: on the desktop layout every AppRefresh registers itself as a target
// and the shortcut refreshes the one on screen (dragging never refreshes
// there); on the narrow layout it refreshes by pulling down at the top.

#include <functional>
#include <memory>
#include <vector>

#include "base/async/task.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

class AppRefreshState;

struct AppRefreshOptions {
  std::function<base::Task<>()> onRefresh;
  ui::Ref child;
  ui::Color color{0xFFE8A13A};
  ui::Color backgroundColor{0xFF1A1815};
  double displacement = 40;
  double edgeOffset = 0;
};

class AppRefresh : public ui::StatefulView {
 public:
  explicit AppRefresh(AppRefreshOptions o, ui::Key key = {}) : StatefulView(std::move(key)), options(std::move(o)) {}
  const AppRefreshOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class DesktopRefresh {
 public:
  // A refresh target is on screen.
  static bool available();
  // Shows the on-screen target's indicator, which runs its refresh; false without one.
  static bool refresh();

 private:
  friend class AppRefreshState;
  static std::vector<AppRefreshState*>& targets();
  static AppRefreshState* onScreen();
};

}  // namespace bl
