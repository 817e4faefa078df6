#pragma once
// Mouse-wheel gliding on the desktop layout. Placed once around the whole
// application view, it hears every wheel event before the scrollables under
// the pointer do, finds the innermost one that can move that way, and glides
// it to the target instead of jumping; further notches extend the glide.
// Small deltas that start nothing, touchpads and everything that is not a
// wheel are left to the scrollables' own handling.

#include "ui/view.h"

namespace bl {

class SmoothWheel : public ui::StatefulView {
 public:
  SmoothWheel(bool enabled, ui::Ref child) : enabled(enabled), child(std::move(child)) {}
  const bool enabled;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
