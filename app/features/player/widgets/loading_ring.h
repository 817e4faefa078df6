#pragma once
// The one loading indicator of the player: a faint circle with an arc in the
// palette's ring colour that turns twice and breathes once every 1.6 s (4 s,
// with a fixed arc, under reduced motion).
//
//   LoadingRing({.size = 80, .label = tr("Opening video")})

#include <string>

#include "ui/view.h"

namespace bl {

struct LoadingRingOptions {
  double size = 80;
  std::string label;  // what the ring stands for
};

ui::Ref LoadingRing(LoadingRingOptions o);

// The arc at animation value t (0..1): where it starts and how far it sweeps, in radians.
struct RingArc {
  double start = 0;
  double sweep = 0;
};
RingArc loadingRingArc(double t, bool reducedMotion);

}  // namespace bl
