/*
 * Converts marker times to fractions of the duration, then paints them on a track in two tones
 * that meet at the playhead.
 */
#include "features/player/widgets/skip_marks.h"

#include <algorithm>

namespace bl::SkipMarks {

std::vector<MarkFraction> fractions(const std::vector<MarkerSegment>& segments, std::int64_t durationMs) {
  std::vector<MarkFraction> out;
  // Without a known duration there is nothing to divide by, so no marks result.
  if (durationMs < 1) return out;
  const double d = double(durationMs);
  for (const MarkerSegment& s : segments) {
    out.push_back({std::clamp(s.startAt / d, 0.0, 1.0), std::clamp(s.endAt / d, 0.0, 1.0)});
  }
  return out;
}

void paint(ui::Canvas& canvas, const ui::Rect& r, const std::vector<MarkFraction>& marks, double progress,
           ui::Color color) {
  if (marks.empty() || r.width <= 0) return;
  const double head = r.x + std::clamp(progress, 0.0, 1.0) * r.width;
  const ui::Paint ahead{.color = color};
  const ui::Paint played{.color = color.withOpacity(0.55)};
  canvas.save();
  canvas.clipRect(r);
  for (const MarkFraction& m : marks) {
    const double x1 = r.x + r.width * m.start, x2 = r.x + r.width * m.end;
    if (x2 <= x1) continue;
    // A mark under the playhead is split in two: with x1 = 20, x2 = 60 and head = 40, 20 to 40 is
    // dim and 40 to 60 full.
    if (head > x1) canvas.drawRect({x1, r.y, std::min(head, x2) - x1, r.height}, played);
    if (head < x2) {
      const double from = std::max(x1, head);
      canvas.drawRect({from, r.y, x2 - from, r.height}, ahead);
    }
  }
  canvas.restore();
}

}  // namespace bl::SkipMarks
