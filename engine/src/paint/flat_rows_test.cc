// A clipped stack whose fills are laid down row by row gives the pixels of the fills painted one
// after another, wherever it lies, whatever clip it is in and whatever part of it is repainted.
#include "flat_rows.h"

#include <gtest/gtest.h>

#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace ui::detail {
namespace {

using ui::testing::largestDifference;

// kMuted has to be opaque: leadingFills gives up unless the first fill's alpha is 255.
const Color kPage(0xFF101418), kMuted(0xFF2A2F3A);

// Darkest at the edge it is anchored to. Begin and end share the same x, so isFlat takes it as one
// colour per row.
Ref scrim(bool top, double height) {
  return Box({.height = height,
              .decoration = {.gradient = Gradient::linear({Color(0xB3000000), Color(0x00000000)},
                                                          top ? Alignment::topCenter : Alignment::bottomCenter,
                                                          top ? Alignment::bottomCenter : Alignment::topCenter)}});
}

// A hero's stage: the placeholder, scrims at both edges, and something over them at its foot.
Ref stage(Ref base, double topScrim = 160, double bottomScrim = 420, Color mark = Color(0xFFE0C040)) {
  // The mark is narrower than the base, so it cannot join the column: addFill wants the span's
  // whole width. It paints over the laid rows with the text.
  return Stack(
      {PositionedFill(std::move(base)), Positioned({.left = 0, .top = 0, .right = 0}, scrim(true, topScrim)),
       Positioned({.left = 0, .right = 0, .bottom = 0}, scrim(false, bottomScrim)),
       Positioned({.left = 40, .bottom = 30}, Box({.width = 120, .height = 24, .decoration = {.color = mark}})),
       Positioned({.left = 40, .bottom = 70}, Text("Night Rails", {.style = {.size = 32}}))});
}

// The fractions put edges inside device pixels: at scale 1 the left edge is 32.5, so whole pixels
// start at column 33 and paintAround covers column 32.
Ref page(Ref placed) {
  return ColoredBox(kPage, Padding({.left = 32.5, .top = 60, .right = 31, .bottom = 40.25}, std::move(placed)));
}

// laid is whether flatRowsLaid must rise, so a fallback that gives the right pixels still fails.
struct Case {
  const char* name;
  Ref first, then;  // painted in turn: the second frame repaints what changed
  double dpr;
  bool laid;
};

// The surface stays the stage's, so the stage must outlive its use.
cairo_surface_t* paint(Stage& s, const Case& c) {
  s.setWindow({800, 600}, c.dpr);
  s.setRoot(c.first);
  s.frame(0);
  if (c.then) {
    s.setRoot(c.then);
    s.frame(16);
  }
  return s.surface();
}

TEST(FlatRows, LaysDownThePixelsOfTheFillsPaintedInTurn) {
  const Ref hero = page(ClipRRect(Radius(28), stage(ColoredBox(kMuted))));
  // In the 1.25 case the top scrim ends at (60 + 160.3) * 1.25 = 275.375, so row 275 is neither
  // inside nor outside it and is left to paintAround.
  const Case cases[] = {
      {"a hero's stage in a rounded clip", hero, nullptr, 1, true},
      {"at 1.5, between device pixels", hero, nullptr, 1.5, true},
      {"at 1.25 with scrims ending inside a row", page(ClipRRect(Radius(28), stage(ColoredBox(kMuted), 160.3, 419.6))),
       nullptr, 1.25, true},
      {"a translucent fill over the base",
       page(ClipRRect(Radius(18),
                      Stack({PositionedFill(ColoredBox(kMuted)), PositionedFill(ColoredBox(Color(0x80406080))),
                             Positioned({.left = 0, .right = 0, .bottom = 0}, scrim(false, 200))}))),
       nullptr, 2, true},
      {"in a square clip", page(ClipRect(stage(ColoredBox(kMuted)))), nullptr, 1, true},
      {"repainting only the mark at its foot", hero,
       page(ClipRRect(Radius(28), stage(ColoredBox(kMuted), 160, 420, Color(0xFF40C0E0)))), 1.5, true},
      {"in a page fading in", page(Opacity(0.6, ClipRRect(Radius(28), stage(ColoredBox(kMuted))))), nullptr, 1, true},
      {"a translucent base", page(ClipRRect(Radius(28), stage(ColoredBox(Color(0xC02A2F3A))))), nullptr, 1, false},
      {"a base of two fills side by side",
       page(ClipRRect(Radius(28), stage(Row({Expanded(ColoredBox(kMuted)), Expanded(ColoredBox(kPage))})))), nullptr, 1,
       false},
      {"scaled down", page(Transform({.scale = 0.75}, ClipRRect(Radius(28), stage(ColoredBox(kMuted))))), nullptr, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stage for each way, so neither starts from pixels the other left.
    Stage laidStage, paintedStage;
    // The count runs on across cases and may rise once a frame, so only a rise is checked.
    const int before = flatRowsLaid();
    cairo_surface_t* laid = paint(laidStage, c);
    const bool used = flatRowsLaid() > before;
    composeFlatRows(false);
    cairo_surface_t* painted = paint(paintedStage, c);
    // The switch is global: back on before the next case paints.
    composeFlatRows(true);
    EXPECT_EQ(largestDifference(laid, painted), 0);
    EXPECT_EQ(used, c.laid);
  }
}

}  // namespace
}  // namespace ui::detail
