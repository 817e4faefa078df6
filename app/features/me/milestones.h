#pragma once
// A milestone's progress ring, and the milestone page: its titles under a
// header with the same ring.
//
//   openMilestone(cx, milestone);

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "features/me/data/me_api.h"
#include "ui/view.h"

namespace bl {

// Where the ring's arc goes on a canvas of `size`: stroke 9, radius (size − 9) / 2, from twelve
// o'clock clockwise; no arc at 0 or less, a full one from 100.
struct RingArc {
  double radius = 0;
  double sweep = 0;  // radians
  bool drawn = false;
};
RingArc ringArc(std::int64_t pct, double size);

// The ring of the stats tab's grid.
inline constexpr double kStatsRingSize = 116;

struct MilestoneRingOptions {
  std::string title;
  std::optional<std::string> subtitle;
  std::int64_t total = 0, watched = 0, pct = 0;
  std::function<void()> onTap;
  double size = kStatsRingSize;
};
ui::Ref MilestoneRing(MilestoneRingOptions o);
// What stands in for a ring of the grid while the milestones load, as large as a ring with a
// one-line title and a subtitle: the answer changes the cells, not the card. One view serves every
// cell of a width.
ui::Ref MilestoneRingSkeleton(ui::Context& cx, double width);

struct AppColors;
// The ring's track of a size rastered ahead, so the first grid of rings strokes only the arcs.
void warmUpRingTrack(const AppColors& c, double size, double pixelRatio);
// The arc of a share in ink rastered ahead, as the ring lays it in its layer.
void warmUpRingArc(ui::Color ink, std::int64_t pct, double size, double pixelRatio);

void openMilestone(ui::Context& cx, Milestone milestone);
ui::Ref MilestoneScreen(Milestone milestone);

}  // namespace bl
