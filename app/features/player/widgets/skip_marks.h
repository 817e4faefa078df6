#pragma once
// Marked stretches of the timeline (skippable intros and credits, new
// footage) as fractions, painted onto the scrub bar's track: dim where played,
// full where still to come.

#include <cstdint>
#include <vector>

#include "features/player/data/stream_markers.h"
#include "ui/canvas.h"

namespace bl {

struct MarkFraction {
  double start = 0;
  double end = 0;
  bool operator==(const MarkFraction&) const = default;
};

namespace SkipMarks {

inline constexpr ui::Color kSkipColor{0xFF7CC4FF};
inline constexpr ui::Color kNewFootageColor{0xFFFFD43B};

std::vector<MarkFraction> fractions(const std::vector<MarkerSegment>& segments, std::int64_t durationMs);
void paint(ui::Canvas& canvas, const ui::Rect& track, const std::vector<MarkFraction>& marks, double progress,
           ui::Color color = kSkipColor);

}  // namespace SkipMarks
}  // namespace bl
