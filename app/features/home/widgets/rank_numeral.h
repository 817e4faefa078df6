#pragma once
// The ranked cards' pieces: the striped rank figure and the small upper-case
// pin tag.
//
//   RankNumeral(3, 104)    // "3" in amber stripes with a light outline
//   TrendingPinTag("New")  // "NEW" on the ring colour

#include <string>

#include "ui/canvas.h"
#include "ui/view.h"

namespace bl {

ui::Ref RankNumeral(int rank, double size);
// The size at which the rank's figure is no wider than a one-digit figure at
// `size`, so a longer rank keeps its last digit clear of a poster beside it.
double RankNumeralFittedSize(int rank, double size);
ui::Ref TrendingPinTag(std::string label);

// The figure drawn twice: amber stripes at 128° over a soft shadow, then a thin light outline.
class RankNumeralPainter : public ui::Painter {
 public:
  // Stripes repeat every 5.5; the amber takes the first 4/11 of each band.
  static constexpr double kStripePeriod = 5.5;
  static constexpr double kStripeAngle = 128;
  RankNumeralPainter(std::string digits, ui::TextStyle style) : digits(std::move(digits)), style(std::move(style)) {}
  const std::string digits;
  const ui::TextStyle style;
  void paint(ui::Canvas& canvas, ui::Size size) const override;
  bool shouldRepaint(const ui::Painter& old) const override;
  // Drawn as outlines, read as its digits.
  std::string semanticsText() const override { return digits; }
};

}  // namespace bl
