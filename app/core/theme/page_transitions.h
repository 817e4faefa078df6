#pragma once
// The desktop's page transition: the incoming page fades in through an
// ease-out curve, without moving. The app theme puts it over every navigator.

#include <cstdint>

#include "ui/navigation/page_transitions.h"

namespace bl {

class DesktopFadePageTransitionsBuilder : public ui::PageTransitionsBuilder {
 public:
  explicit DesktopFadePageTransitionsBuilder(std::int64_t durationMs) : _durationMs(durationMs) {}
  ui::TransitionDurations durations() const override { return {.forwardMs = _durationMs}; }
  ui::Ref buildTransitions(ui::Context& cx, const ui::Animation<double>& animation,
                           const ui::Animation<double>& secondary, ui::Ref page) const override;

 private:
  std::int64_t _durationMs;
};

}  // namespace bl
