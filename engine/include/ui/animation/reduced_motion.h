#pragma once
// The process-wide reduced-motion switch. Views that animate read it and run
// their animations in 0 ms (or hold still) while it is on.
//
//   const std::int64_t ms = ui::reducedMotion() ? 0 : 220;

#include <cstdint>

#include "base/observe/value.h"

namespace ui {

// The switch itself: set it, read it, listen to it.
base::Value<bool>& reducedMotionSetting();

inline bool reducedMotion() { return reducedMotionSetting().get(); }
inline void setReducedMotion(bool on) { reducedMotionSetting().set(on); }

// `ms`, or 0 when motion is reduced.
inline std::int64_t motionMs(std::int64_t ms) { return reducedMotion() ? 0 : ms; }

}  // namespace ui
