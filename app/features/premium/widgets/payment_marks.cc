/*
 * Paints round payment icons with cairo and lays them out in an overlapping row. PayMarkIcon wraps
 * a PayMarkPainter, whose paint scales the canvas to a 32-unit box, fills a disc in payMarkColor
 * and then picks one drawing function for the sign. Those functions work in box units and share
 * the context's current path: helpers such as poly add to it, and a fill or stroke paints it in
 * the colour set last and empties it. PayMarkRow and payMarkRowWidth use the same step between
 * marks and must change together.
 */
#include "features/premium/widgets/payment_marks.h"

#include <cairo.h>

#include <cmath>

#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"

namespace bl {

namespace {

constexpr ui::Color kWhite(0xFFFFFFFF);

void color(cairo_t* cr, ui::Color c) { ui::setSourceColor(cr, c); }

// Adds one closed polygon to the current path without painting it, so several can share a single
// fill, as in sol, trx and bnb.
void poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

// Strokes and empties the current path. The width is measured in the transform in force at this
// call. The line cap is left as it was, so a caller that changes it must put it back.
void stroke(cairo_t* cr, double width, ui::Color c = kWhite) {
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  color(cr, c);
  cairo_stroke(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  stroke(cr, width);
}

void usdt(cairo_t* cr) {
  color(cr, kWhite);
  cairo_rectangle(cr, 9.8, 9, 22.2 - 9.8, 12.2 - 9);
  cairo_rectangle(cr, 14.1, 12.2, 17.9 - 14.1, 23.8 - 12.2);
  cairo_fill(cr);
  // The unit circle becomes an ellipse of radii 6.4 and 2.4. The restore drops the scaling but
  // keeps the path, so the stroke after it has an even width of 1.7; stroked inside the scaling,
  // the line would be squashed.
  cairo_save(cr);
  cairo_translate(cr, 16, 16.3);
  cairo_scale(cr, 6.4, 2.4);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  stroke(cr, 1.7);
}

void usdc(cairo_t* cr) {
  cairo_arc(cr, 16, 16, 9.8, 0, 2 * M_PI);
  stroke(cr, 1.9);
  line(cr, 16, 10.6, 16, 21.4, 1.5);
  cairo_move_to(cr, 19, 13.6);
  cairo_curve_to(cr, 18.3, 12.3, 13.3, 12, 13.3, 14.5);
  cairo_curve_to(cr, 13.3, 16.7, 18.8, 15.8, 18.8, 18.1);
  cairo_curve_to(cr, 18.8, 20.4, 13.7, 20.3, 13, 18.9);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  stroke(cr, 1.7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A bowl of the B: right, a clockwise half turn down, back to the stem.
void bowl(cairo_t* cr, double top, double right, double radius) {
  cairo_move_to(cr, 12.7, top);
  cairo_line_to(cr, right, top);
  cairo_arc(cr, right, top + radius, radius, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, 12.7, top + 2 * radius);
  stroke(cr, 2.4);
}

void btc(cairo_t* cr) {
  color(cr, kWhite);
  cairo_rectangle(cr, 11.4, 9.4, 14 - 11.4, 22.6 - 9.4);
  cairo_fill(cr);
  // The bowls meet on one line: the first runs from 10.6 to 10.6 + 2 × 2.4 = 15.4, where the
  // second starts, to end at 15.4 + 2 × 2.8 = 21.
  bowl(cr, 10.6, 17.6, 2.4);
  bowl(cr, 15.4, 18.4, 2.8);
  for (double x : {15.2, 17.8}) {
    line(cr, x, 7.2, x, 10.2, 1.8);
    line(cr, x, 21.8, x, 24.8, 1.8);
  }
}

void eth(cairo_t* cr) {
  // The halves are filled one by one because their opacities differ. On the centre line the disc
  // shows between them from 20.2 to 21.6.
  poly(cr, {{16, 5.6}, {22.4, 16.3}, {16, 20.2}, {9.6, 16.3}});
  color(cr, kWhite.withOpacity(0.9));
  cairo_fill(cr);
  poly(cr, {{16, 21.6}, {22.4, 17.6}, {16, 26.6}, {9.6, 17.6}});
  color(cr, kWhite.withOpacity(0.62));
  cairo_fill(cr);
}

void sol(cairo_t* cr) {
  poly(cr, {{9, 10}, {21.8, 10}, {23.2, 12.6}, {10.4, 12.6}});
  for (double y : {14.7, 19.4}) poly(cr, {{10.4, y}, {23.2, y}, {21.8, y + 2.6}, {9, y + 2.6}});
  cairo_pattern_t* g = cairo_pattern_create_linear(8, 24, 24, 8);
  cairo_pattern_add_color_stop_rgb(g, 0, 0, 1, 0xA3 / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, 0xDC / 255.0, 0x1F / 255.0, 1);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // The context keeps its own reference to the pattern, so this gives up just the one taken at
  // creation; without it each paint would leak a pattern.
  cairo_pattern_destroy(g);
}

void ton(cairo_t* cr) {
  poly(cr, {{9.2, 10.4}, {22.8, 10.4}, {16, 22.8}});
  stroke(cr, 2.2);
  line(cr, 16, 11.5, 16, 21.2, 2);
}

void trx(cairo_t* cr) {
  poly(cr,
       {{22.8, 9.2}, {9.5, 13.8}, {13.7, 15.5}, {21, 10.7}, {17.4, 16.2}, {17.3, 20.3}, {19.6, 17.5}, {21.7, 23.1}});
  poly(cr, {{14.3, 16.4}, {12.4, 23.5}, {17.6, 19.1}});
  color(cr, kWhite);
  cairo_fill(cr);
}

// The half is the distance from the centre to a corner, not to a side.
void diamond(cairo_t* cr, double cx, double cy, double half) {
  poly(cr, {{cx, cy - half}, {cx + half, cy}, {cx, cy + half}, {cx - half, cy}});
}

void bnb(cairo_t* cr) {
  // The top diamond ends at 10.6 + 2.4 = 13 and the middle one starts at 16 - 2.1 = 13.9, which
  // leaves a gap of 0.9.
  diamond(cr, 16, 16 - 5.4, 2.4);
  diamond(cr, 16 - 5.4, 16, 2.4);
  diamond(cr, 16 + 5.4, 16, 2.4);
  diamond(cr, 16, 16 + 5.4, 2.4);
  diamond(cr, 16, 16, 2.1);
  color(cr, kWhite);
  cairo_fill(cr);
}

void letterP(cairo_t* cr, double x, double y, ui::Color c) {
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x - 1.2, y + 11.8);
  stroke(cr, 2.3, c);
  cairo_move_to(cr, x, y + 0.8);
  cairo_line_to(cr, x + 2.6, y + 0.8);
  // A clockwise turn of radius 2.6 that ends at (x + 1.7, y + 5.8).
  cairo_arc(cr, x + 2.15, y + 3.33, 2.6, -M_PI / 2 + 0.17, M_PI / 2 - 0.17);
  cairo_line_to(cr, x - 0.6, y + 5.8);
  stroke(cr, 2.3, c);
}

void paypal(cairo_t* cr) {
  letterP(cr, 12.4, 9.4, kWhite);
  // Painted second, so it covers the white letter where the two overlap.
  letterP(cr, 16.4, 11.6, ui::Color(0xFF009CDE));
}

void card(cairo_t* cr) {
  ui::roundedRectPath(cr, ui::Rect{7, 11, 18, 12}, ui::Radius(2));
  color(cr, ui::Color(0xFFF5F5F7));
  cairo_fill(cr);
  color(cr, ui::Color(0xFF63636A));
  cairo_rectangle(cr, 7, 13.5, 18, 3);
  cairo_fill(cr);
  ui::roundedRectPath(cr, ui::Rect{9.5, 18.5, 6, 2}, ui::Radius(0.5));
  color(cr, ui::Color(0xFFA1A1A8));
  cairo_fill(cr);
  ui::roundedRectPath(cr, ui::Rect{17, 18.5, 4.5, 2}, ui::Radius(0.5));
  color(cr, ui::Color(0xFFC9C9CF));
  cairo_fill(cr);
}

class PayMarkPainter final : public ui::Painter {
 public:
  explicit PayMarkPainter(PayMark mark) : _mark(mark) {}
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // The width alone sets the scale, so a size of 24 gives 0.75; PayMarkIcon asks for a square.
    const double scale = size.width / 32;
    cairo_scale(cr, scale, scale);
    cairo_arc(cr, 16, 16, 16, 0, 2 * M_PI);
    color(cr, payMarkColor(_mark));
    cairo_fill(cr);
    switch (_mark) {
      case PayMark::usdt:
        usdt(cr);
        break;
      case PayMark::usdc:
        usdc(cr);
        break;
      case PayMark::btc:
        btc(cr);
        break;
      case PayMark::eth:
        eth(cr);
        break;
      case PayMark::sol:
        sol(cr);
        break;
      case PayMark::ton:
        ton(cr);
        break;
      case PayMark::trx:
        trx(cr);
        break;
      case PayMark::bnb:
        bnb(cr);
        break;
      case PayMark::paypal:
        paypal(cr);
        break;
      case PayMark::card:
        card(cr);
        break;
    }
    cairo_restore(cr);
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    // The cast gives null for a painter of another type, which counts as a change.
    const auto* before = dynamic_cast<const PayMarkPainter*>(&old);
    return !before || before->_mark != _mark;
  }

 private:
  PayMark _mark;
};

}  // namespace

ui::Color payMarkColor(PayMark mark) {
  switch (mark) {
    case PayMark::usdt:
      return ui::Color(0xFF26A17B);
    case PayMark::usdc:
      return ui::Color(0xFF2775CA);
    case PayMark::btc:
      return ui::Color(0xFFF7931A);
    case PayMark::eth:
      return ui::Color(0xFF627EEA);
    case PayMark::sol:
      return ui::Color(0xFF000000);
    case PayMark::ton:
      return ui::Color(0xFF0098EA);
    case PayMark::trx:
      return ui::Color(0xFFFF001F);
    case PayMark::bnb:
      return ui::Color(0xFFF3BA2F);
    case PayMark::paypal:
      return ui::Color(0xFF003087);
    case PayMark::card:
      return ui::Color(0xFF3D3D42);
  }
  // Reached just by a value outside the enumerators. With no default case above, compilers can
  // warn when a new mark has no colour.
  return ui::Color(0xFF000000);
}

ui::Ref PayMarkIcon(PayMark mark, double size) {
  return ui::CustomPaint({.painter = std::make_shared<PayMarkPainter>(mark), .size = {size, size}, .overflow = 0});
}

double payMarkRowWidth(std::size_t count, double size) {
  // The zero case comes first because count - 1 is unsigned and would wrap. Three marks of 24 take
  // 2 × 18 + 24 = 60.
  return count == 0 ? 0 : double(count - 1) * (size - 6) + size;
}

// An empty list gives a box of no width that still has the height of a mark. The row is hidden
// from semantics, so any spoken text must come from its surroundings.
ui::Ref PayMarkRow(std::vector<PayMark> marks, double size) {
  ui::Refs placed;
  for (std::size_t i = 0; i < marks.size(); ++i)
    placed.push_back(ui::Positioned(
        {.left = double(i) * (size - 6), .top = 0},
        ui::Box({.width = size,
                 .height = size,
                 .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(ui::Color(0x66000000), 1)}},
                PayMarkIcon(marks[i], size))));
  return ui::ExcludeSemantics(
      ui::Sized({.width = payMarkRowWidth(marks.size(), size), .height = size}, ui::Stack(std::move(placed))));
}

}  // namespace bl
