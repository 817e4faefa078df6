#pragma once
// Wheel and touchpad scrolling in the empty margins beside a page whose width
// is capped: a scroll that starts where nothing scrolls is moved towards the
// middle of the page onto the nearest scrolling area at the same height. It
// only watches; every event still reaches the content as it came.

#include <memory>

#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

class MarginScroll : public ui::StatefulView {
 public:
  // Probes between the pointer and the middle of the box.
  static constexpr int kProbes = 12;

  explicit MarginScroll(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
