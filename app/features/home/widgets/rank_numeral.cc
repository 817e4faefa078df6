/*
 * Draws a rank as a large striped figure and builds a small upper-case tag. RankNumeral lays out a
 * transparent text for the size, and the painter draws shadows, clipped stripes and an outline
 * over it. figureStyle is shared by layout, painting and measuring, so the three stay in step.
 */
#include "features/home/widgets/rank_numeral.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// The "tnum" feature asks the font for digits of equal width, which lets "0" stand for any single
// digit when widths are compared.
ui::TextStyle figureStyle(double size) {
  ui::TextStyle s = AppTypography::head(size, {.height = 1.0, .letterSpacing = -2, .weight = 800});
  s.fontFeatures = std::vector<std::string>{"tnum"};
  return s;
}

// Moves the origin, rotates the axes and changes the antialiasing without putting them back, so
// the caller must wrap it in save and restore.
void stripes(ui::Canvas& canvas, ui::Size size) {
  cairo_t* cr = canvas.cr();
  // The box's diagonal, 50 for a box of 30 by 40, is more than the distance from its centre to any
  // corner. The bands thus cover the box at every angle.
  const double reach = std::hypot(size.width, size.height);
  cairo_translate(cr, size.width / 2, size.height / 2);
  cairo_rotate(cr, RankNumeralPainter::kStripeAngle * std::numbers::pi / 180);
  // Four elevenths of each period are amber; the rest is left unpainted.
  const double band = RankNumeralPainter::kStripePeriod * 4 / 11;
  const ui::Color amber = kRatingAmber;
  cairo_set_source_rgba(cr, amber.red() / 255.0, amber.green() / 255.0, amber.blue() / 255.0, amber.opacity());
  // Hard edges: no antialiasing between the bands.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (double x = -reach; x < reach; x += RankNumeralPainter::kStripePeriod)
    cairo_rectangle(cr, x, -reach, band, 2 * reach);
  cairo_fill(cr);
}

}  // namespace

void RankNumeralPainter::paint(ui::Canvas& canvas, ui::Size size) const {
  ui::Paragraph figure(ui::TextSpan{.text = digits, .style = style}, {.style = style, .maxLines = 1});
  figure.layout(ui::kInfinity);
  canvas.save();
  canvas.translate(0, 3);
  canvas.drawTextOutline(figure, {0, 0}, {.color = ui::Color(0x40000000)});
  // Adds to the earlier shift of 3, so the second, fainter shadow lies 5 below the figure.
  canvas.translate(0, 2);
  canvas.drawTextOutline(figure, {0, 0}, {.color = ui::Color(0x26000000)});
  canvas.restore();

  canvas.save();
  // Clears any leftover path, which would otherwise become part of the clip.
  cairo_new_path(canvas.cr());
  canvas.addTextPath(figure, {0, 0});
  cairo_clip(canvas.cr());
  stripes(canvas, size);
  canvas.restore();

  // Drawn last and outside the clip, so the whole stroke shows, including the half that lies
  // beyond the glyph's edge.
  canvas.drawTextOutline(figure, {0, 0},
                         {.color = ui::Color(0xD9FFFFFF),
                          .style = ui::PaintStyle::stroke,
                          .strokeWidth = 1.1,
                          .join = ui::StrokeJoin::round});
}

bool RankNumeralPainter::shouldRepaint(const ui::Painter& old) const {
  // A painter of another type gives a null pointer and counts as a change.
  const auto* o = dynamic_cast<const RankNumeralPainter*>(&old);
  return !o || o->digits != digits || !(o->style == style);
}

ui::Ref RankNumeral(int rank, double size) {
  const std::string digits = std::to_string(rank);
  ui::TextStyle clear = figureStyle(size);
  clear.color = ui::Color::transparent;
  // The clear text gives the figure its size; the painter draws it over. The figure keeps its own
  // layer: when the card beside it repaints, the figure is laid down again as it was, where drawing
  // its hard-edged stripes anew under that repaint's clip would flip pixels along the clip's edge.
  return ui::RepaintBoundary(ui::CustomPaint(
      {.foregroundPainter = std::make_shared<RankNumeralPainter>(digits, figureStyle(size)), .overflow = 8},
      // The painter reads the figure out; its clear copy is not read again.
      ui::ExcludeSemantics(ui::Text(digits, {.style = clear, .maxLines = 1, .softWrap = false}))));
}

namespace {
double figureWidth(const std::string& digits, double size) {
  const ui::TextStyle style = figureStyle(size);
  ui::Paragraph figure(ui::TextSpan{.text = digits, .style = style}, {.style = style, .maxLines = 1});
  figure.layout(ui::kInfinity);
  return figure.size().width;
}
}  // namespace

// Shrinks a wider figure to about the width of one digit. If "0" is 60 wide at size 100 and "10"
// is 120, the result is 100 * 60 / 120 = 50. Figures no wider than "0" keep their size, and the
// zero check avoids dividing by zero.
double RankNumeralFittedSize(int rank, double size) {
  const double wide = figureWidth(std::to_string(rank), size);
  const double one = figureWidth("0", size);
  return wide <= one || wide <= 0 ? size : size * one / wide;
}

ui::Ref TrendingPinTag(std::string label) {
  std::string upper;
  // The unsigned type matters: toupper is undefined for negative values other than EOF, which
  // bytes above 127 could become as plain char. Conversion goes byte by byte, not by whole UTF-8
  // characters.
  for (unsigned char ch : label) upper.push_back(static_cast<char>(std::toupper(ch)));
  return ui::Builder([upper](ui::Context& cx) {
    return ui::Box({.padding = ui::Insets::symmetric(6, 3), .decoration = {.color = c(cx).ring, .radius = 4}},
                   ui::Text(upper, {.style = AppTypography::body(
                                        10, {.color = ui::Color::white, .letterSpacing = 0.6, .weight = 700}),
                                    .maxLines = 1,
                                    .softWrap = false,
                                    .overflow = ui::TextOverflow::ellipsis}));
  });
}

}  // namespace bl
