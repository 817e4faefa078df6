#pragma once
// Asks for more items when a vertical list nears its end: at every scroll of
// the list itself (not of lists nested in it) while less than one visible
// height of content is left below. The caller ignores calls while it loads.

#include <functional>

#include "ui/view.h"

namespace bl {

class NearEndListener : public ui::StatelessView {
 public:
  NearEndListener(std::function<void()> onNearEnd, ui::Ref child, bool enabled = true)
      : onNearEnd(std::move(onNearEnd)), child(std::move(child)), enabled(enabled) {}
  const std::function<void()> onNearEnd;
  const ui::Ref child;
  const bool enabled;
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
