#pragma once
// The desktop layout's navigation: a sidebar at the left edge, expanded (240
// wide, icons with labels) or collapsed (62 wide, icons with tooltips). The
// hover rail decides the form; the shell supplies entries, selection and actions.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/nav_icon.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

// The main tabs, in order; the name is what the trail records.
enum class DockTab { home, browse, collection, me };
inline constexpr int kDockTabCount = 4;
const char* tabName(DockTab tab);

// One row of the dock or the sidebar.
struct NavEntry {
  std::string label;
  NavMark mark = NavMark::home;
  std::optional<DockTab> tab;
  std::function<void()> onTap;
  bool selected = false;
};

struct DesktopSidebarOptions {
  std::vector<NavEntry> items;
  std::vector<NavEntry> library;
  std::function<void()> onAccount;
  bool accountSelected = false;
  bool collapsed = false;
  bool pinned = false;
  std::function<void()> onToggle;
};

class DesktopSidebar : public ui::StatelessView {
 public:
  static constexpr double kCollapsedWidth = 62;
  static constexpr double kExpandedWidth = 240;

  explicit DesktopSidebar(DesktopSidebarOptions o) : options(std::move(o)) {}
  const DesktopSidebarOptions options;

  // The one breakpoint of the desktop layout: at least 900 wide.
  static bool wideFor(ui::Size window);

  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
