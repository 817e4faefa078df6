/*
 * Paints the mark as four stroked arcs and a filled bar, scaled from the shorter side of the given
 * size.
 */
#include "features/auth/google_mark.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "ui/canvas.h"

namespace bl {

namespace {

// The Google "G": four arcs and the bar.
class GoogleMarkPainter : public ui::Painter {
 public:
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const double s = std::min(size.width, size.height);
    const double w = 0.24 * s;
    // Half the stroke is taken off so that the outer edge touches the box: at size 18 the stroke
    // is 4.32 and the radius 6.84, which reach 9 together.
    const double r = s / 2 - w / 2;
    const ui::Rect oval{s / 2 - r, s / 2 - r, 2 * r, 2 * r};
    const struct {
      std::uint32_t color;
      double start, sweep;
    } arcs[] = {
        {0xFF4285F4, -0.35, -1.2}, {0xFFEA4335, -1.55, -1.5}, {0xFFFBBC05, -3.05, -1.5}, {0xFF34A853, 1.75, -1.4}};
    for (const auto& a : arcs) {
      ui::Paint p{.color = ui::Color(a.color), .style = ui::PaintStyle::stroke, .strokeWidth = w};
      canvas.drawArc(oval, a.start, a.sweep, false, p);
    }
    // Runs from the centre to 0.2 stroke widths before the right edge.
    canvas.drawRect({s / 2, s / 2 - w / 2, s - 0.2 * w - s / 2, w}, ui::Paint{.color = ui::Color(0xFF4285F4)});
  }
  // The painter has no fields, so a repaint would draw the same.
  bool shouldRepaint(const ui::Painter&) const override { return false; }
};

}  // namespace

ui::Ref GoogleMark(double size) {
  return ui::CustomPaint({.painter = std::make_shared<GoogleMarkPainter>(), .size = {size, size}});
}

}  // namespace bl
