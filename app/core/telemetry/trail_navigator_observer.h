#pragma once
// Names the screen each page route of a navigator shows, for the trail: a
// route named in its settings (not a path) at once; otherwise, after the next
// frame, the first view of the route's tree that is not a generic wrapper, or
// else the route's own type. Dialogs, sheets and pop-ups are not screens.

#include <optional>
#include <string>

#include "ui/navigation/route_stack.h"

namespace ui {
class Element;
class Stage;
}  // namespace ui

namespace bl {

class TrailNavigatorObserver : public ui::NavigatorObserver {
 public:
  // The stage whose frames the lookups wait for; without one the lookup runs at once.
  static inline ui::Stage* stage = nullptr;
  static constexpr int kWrapperBudget = 20;

  void didPush(ui::Route& route, ui::Route* previous) override;
  void didPop(ui::Route& route, ui::Route* previous) override;
  void didReplace(ui::Route* newRoute, ui::Route* oldRoute) override;

  // The screen shown by route in the element tree under root, or none.
  static std::optional<std::string> screenOf(ui::Element& root, const ui::Route& route);
  // A type's name without namespaces and template arguments.
  static std::string shortTypeName(const std::type_info& type);

 private:
  void note(ui::Route& route);
};

}  // namespace bl
