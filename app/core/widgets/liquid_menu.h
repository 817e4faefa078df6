#pragma once
// The one popup menu: context menus at the pointer (secondary click, long
// press) and drop-downs under the control that opened them. A translucent
// panel beside an anchor rectangle, flipped above or below and left or right
// to fit the window, answering the chosen value.
//
//   showContextMenu(cx, {{tr("Open"), AppIcons::info, [&] { open(); }}}, details.global);
//   auto picked = co_await showLiquidMenu(cx, *pillRect, {{"new", tr("Newest")}, {"top", tr("Top rated")}}, "new");

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "core/widgets/app_icon.h"
#include "ui/geometry.h"
#include "ui/navigation/popup.h"
#include "ui/view.h"

namespace bl {

// The path records of an AppIcon.
using MenuIcon = IconData;

struct MenuAction {
  std::string label;  // already looked up
  MenuIcon icon;
  std::function<void()> onSelected;
};

using MenuItem = std::pair<std::string, std::string>;  // value, label

// Where the panel goes in a frame of size `frame` with safe insets `padding`.
struct LiquidMenuPlacement {
  bool downward = true;
  bool rightAligned = false;
  // The left (left-aligned) or right inset of the panel.
  double sideInset = 0;
  // Downward: the panel's top; upward: its bottom inset.
  double verticalInset = 0;
  double minWidth = 0, maxWidth = 0, maxHeight = 0;
};
LiquidMenuPlacement placeLiquidMenu(ui::Rect anchor, ui::Size frame, ui::Insets padding);

class LiquidMenuRoute : public ui::ModalRoute {
 public:
  LiquidMenuRoute(ui::Rect anchor, std::vector<MenuItem> items, std::string selected,
                  std::map<std::string, MenuIcon> icons = {});

  ui::Ref buildPage(ui::Context& cx) override;
  ui::Ref buildTransition(ui::Context& cx, const ui::Animation<double>& animation,
                          const ui::Animation<double>& secondary, ui::Ref page) override;

  const ui::Rect anchor;
  const std::vector<MenuItem> items;
  const std::string selected;
  const std::map<std::string, MenuIcon> icons;

 private:
  LiquidMenuPlacement _placement;
};

// Runs the chosen action after the menu closed; an empty list shows nothing.
base::Task<> showContextMenu(ui::Context& cx, std::vector<MenuAction> actions, ui::Offset globalPosition);

// On the nearest navigator; the selected value gets the check mark. None when dismissed.
base::Task<std::optional<std::string>> showLiquidMenu(ui::Context& cx, ui::Rect anchor, std::vector<MenuItem> items,
                                                      std::string selected);

}  // namespace bl
