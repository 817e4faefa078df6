/*
 * Draws each navigation mark by hand in a 24-unit square and scales the canvas to the requested
 * size. NavIcon packs its options into a NavIconPainter, whose paint sets up one outline paint and
 * picks the strokes by mark. The painter holds only const values, so a new colour or stroke means
 * a new painter, and shouldRepaint compares it with the old one.
 */
#include "nav_icon.h"

#include <memory>

namespace bl {

namespace {

// A rounded rectangle drawn inside its box: shrunk by half the stroke, its radius by the same.
void insetRRect(ui::Canvas& c, double l, double t, double r, double b, double radius, double stroke,
                const ui::Paint& p) {
  // A stroke is centred on its path, so without the inset half of it would spill over the box.
  // With stroke 2 the box 7..17 by 3.2..6.2 becomes 8..16 by 4.2..5.2 and radius 1.5 becomes 0.5;
  // a stroke over twice the radius would turn it negative, hence the clamp.
  const double h = stroke / 2;
  c.drawRRect(ui::Rect::fromLTRB(l + h, t + h, r - h, b - h), ui::Radius(std::max(0.0, radius - h)), p);
}

}  // namespace

void NavIconPainter::paint(ui::Canvas& c, ui::Size size) const {
  // Only the width sets the scale, which fits the square NavIcon asks for. At 48 wide k is 2, so a
  // stroke of 2 comes out 4 thick.
  const double k = size.width / 24;
  c.save();
  c.scale(k, k);
  const ui::Paint p{.color = color,
                    .style = ui::PaintStyle::stroke,
                    .strokeWidth = stroke,
                    .cap = ui::StrokeCap::round,
                    .join = ui::StrokeJoin::round};
  switch (mark) {
    case NavMark::home: {
      ui::Path house;
      house.moveTo(3, 10.6)
          .lineTo(12, 4)
          .lineTo(21, 10.6)
          .lineTo(21, 20)
          .arcToPoint(20, 21, 1)
          .lineTo(15.5, 21)
          .lineTo(15.5, 15)
          .lineTo(8.5, 15)
          .lineTo(8.5, 21)
          .lineTo(4, 21)
          .arcToPoint(3, 20, 1)
          .close();
      c.drawPath(house, p);
      break;
    }
    case NavMark::browse:
      c.drawRRect(ui::Rect::fromLTRB(4, 4, 20, 20), ui::Radius(2.5), p);
      c.drawLine({12, 4}, {12, 20}, p);
      c.drawLine({4, 12}, {20, 12}, p);
      break;
    case NavMark::collection:
      insetRRect(c, 7, 3.2, 17, 6.2, 1.5, stroke, p);
      insetRRect(c, 4.5, 7.9, 19.5, 11.3, 1.7, stroke, p);
      insetRRect(c, 2.5, 12.8, 21.5, 21, 2.5, stroke, p);
      c.drawLine({9.7, 16.3}, {14.3, 16.3}, p);
      break;
    case NavMark::circles:
      c.drawCircle({9, 12}, 5.5, p);
      c.drawCircle({15, 12}, 5.5, p);
      break;
    case NavMark::account: {
      c.drawCircle({12, 8.5}, 4, p);
      ui::Path shoulders;
      shoulders.moveTo(4.5, 20).cubicTo(4.5, 16.6, 7.9, 14, 12, 14).cubicTo(16.1, 14, 19.5, 16.6, 19.5, 20);
      c.drawPath(shoulders, p);
      break;
    }
    case NavMark::download: {
      c.drawLine({12, 4}, {12, 14.5}, p);
      ui::Path head;
      head.moveTo(7.75, 10.5).lineTo(12, 14.75).lineTo(16.25, 10.5);
      c.drawPath(head, p);
      ui::Path tray;
      tray.moveTo(4.5, 16)
          .lineTo(4.5, 19)
          .arcToPoint(6.5, 21, 2, false)
          .lineTo(17.5, 21)
          .arcToPoint(19.5, 19, 2, false)
          .lineTo(19.5, 16);
      c.drawPath(tray, p);
      break;
    }
    case NavMark::search:
      c.drawCircle({10.75, 10.75}, 6.25, p);
      c.drawLine({15.4, 15.4}, {20, 20}, p);
      break;
    case NavMark::games: {
      ui::Path pad;
      pad.moveTo(8, 7.5)
          .lineTo(16, 7.5)
          .arcToPoint(20.37, 10.93, 4.5)
          .lineTo(21.27, 14.63)
          .arcToPoint(16.67, 17.13, 2.7)
          .lineTo(15.2, 15.5)
          .lineTo(8.8, 15.5)
          .lineTo(7.33, 17.13)
          .arcToPoint(2.73, 14.63, 2.7)
          .lineTo(3.63, 10.93)
          .arcToPoint(8, 7.5, 4.5)
          .close();
      c.drawPath(pad, p);
      c.drawLine({8, 10.2}, {8, 13.4}, p);
      c.drawLine({6.4, 11.8}, {9.6, 11.8}, p);
      // The dots have their own paint with just the colour set, so a change of stroke leaves them
      // at radius 0.6.
      const ui::Paint dot{.color = color};
      c.drawCircle({15.7, 10.9}, 0.6, dot);
      c.drawCircle({17.5, 12.7}, 0.6, dot);
      break;
    }
  }
  // Undoes the scale for whatever is drawn next; cases must leave by break, not return, to get
  // here.
  c.restore();
}

bool NavIconPainter::shouldRepaint(const ui::Painter& old) const {
  const auto* o = dynamic_cast<const NavIconPainter*>(&old);
  // A painter of another type casts to null and forces a repaint. A new field that paint reads
  // must be compared here too.
  return !o || o->mark != mark || o->color != color || o->stroke != stroke;
}

ui::Ref NavIcon(NavMark mark, NavIconOptions o) {
  return ui::CustomPaint(
      {.painter = std::make_shared<NavIconPainter>(mark, o.stroke, o.color), .size = {o.size, o.size}});
}

}  // namespace bl
