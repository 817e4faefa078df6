#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ui/pixel_diff.h"
#include "ui/render_view.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace {

constexpr ui::Color kBackground(0xff0f0e0c);

// Hard-edged slanted bands clipped to a figure's outline, with the figure's stroke over them:
// their pixels show any change of the device phase the card is rasterised at.
struct Bands final : ui::Painter {
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const ui::TextStyle style{.size = 56, .weight = 800};
    ui::Paragraph figure(ui::TextSpan{.text = "17", .style = style}, {.style = style, .maxLines = 1});
    figure.layout(ui::kInfinity);
    cairo_t* cr = canvas.cr();
    canvas.save();
    cairo_new_path(cr);
    canvas.addTextPath(figure, {3.3, 1.7});
    cairo_clip(cr);
    cairo_translate(cr, size.width / 2, size.height / 2);
    cairo_rotate(cr, -12 * std::numbers::pi / 180);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0.95, 0.7, 0.2);
    for (double x = -size.height; x < size.height; x += 5.5) cairo_rectangle(cr, x, -size.height, 2, 2 * size.height);
    cairo_fill(cr);
    canvas.restore();
    canvas.drawTextOutline(figure, {3.3, 1.7},
                           {.color = ui::Color(0xD9FFFFFF), .style = ui::PaintStyle::stroke, .strokeWidth = 1.1});
  }
  bool shouldRepaint(const ui::Painter&) const override { return false; }
};

ui::Ref card(int id, int changed) {
  const ui::Color fill = id == changed ? ui::Color(0xff806030) : ui::Color(0xff3050a0);
  return ui::Padding(
      {.all = 4.25},
      ui::Box({.decoration = {.color = fill, .radius = 9}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                         {ui::Expanded(ui::CustomPaint({.foregroundPainter = std::make_shared<Bands>(), .overflow = 8})),
                          ui::Text("Card " + std::to_string(id))})));
}

// Rails of card layers down a page list, as a home has them (placeholders built between frames,
// headers of fractional height); rail 2 moves with railScroll, and card `changed` has another colour.
ui::Ref railPage(ui::ScrollController* page, ui::ScrollController* railScroll, bool placeholders, bool rowLayers,
                 int changed) {
  auto rail = [railScroll, placeholders, changed](ui::Context&, int r) {
    ui::Ref cards = ui::LazyList({.controller = r == 2 ? railScroll : nullptr,
                                  .axis = ui::ScrollAxis::horizontal,
                                  .itemCount = 30,
                                  .itemExtent = 90.5,
                                  .builder = [r, changed](ui::Context&, int k) { return card(r * 100 + k, changed); },
                                  .placeholder = placeholders ? ui::ColoredBox(ui::Color(0xff404040)) : nullptr});
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::Sized({.height = 20.5}, ui::Text("Rail " + std::to_string(r))),
                       ui::Sized({.height = 130.3}, cards)});
  };
  return ui::DecoratedBox({.color = ui::Color(0xff202428)},
                          ui::LazyList({.controller = page, .itemCount = 12, .builder = rail, .repaintBoundaries = rowLayers}));
}

struct Move {
  double page, rail;
  int changed = -1;  // a card of another colour (from the move that first has it, after it was painted ahead)
};

struct Case {
  std::string name;
  bool placeholders;
  bool rowLayers;  // each rail in a layer of its own, around its cards' layers
  double dpr;
};

void paintFresh(ui::Stage& fresh, ui::ScrollController& page, ui::ScrollController& rail, const Case& cs,
                const Move& m) {
  fresh.setBackground(kBackground);
  fresh.setWindow({400, 300}, cs.dpr);
  fresh.setLazyBuildBudget(std::nullopt);
  fresh.setRoot(railPage(&page, &rail, cs.placeholders, cs.rowLayers, m.changed));
  fresh.frame(0);
  page.jumpTo(m.page);
  fresh.frame(16);
  rail.jumpTo(m.rail);
  fresh.frame(32);
}

TEST(PaintAhead, LayersOutsideTheViewArePaintedBetweenFramesAndComeIntoViewAsARepaintFromScratchHasThem) {
  const std::vector<Case> cases = {
      {"cards built in frames", false, false, 1},
      {"cards built in frames", false, false, 1.5},
      {"cards built between frames", true, false, 1},
      {"cards built between frames", true, false, 1.5},
      {"cards built between frames", true, false, 1.25},
      {"rails in layers of their own", true, true, 1},
      {"rails in layers of their own", true, true, 1.5},
  };
  // Down the page by whole and fractional amounts onto rails built ahead of its edge, along one and
  // back, each move within what was built ahead; a card painted ahead changes before it shows.
  const std::vector<Move> moves = {{120, 0},       {290.5, 0},      {290.5, 171.25},   {290.5, 333},
                                   {461.3, 333},   {200, 333},      {200.75, 120.5},   {290, 120.5, 207},
                                   {290, 370, 207}, {540.6, 370, 207}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name + " at dpr " + std::to_string(cs.dpr));
    ui::ScrollController page, rail;
    ui::Stage live;
    live.setBackground(kBackground);
    live.setWindow({400, 300}, cs.dpr);
    live.setRoot(railPage(&page, &rail, cs.placeholders, cs.rowLayers, -1));
    live.frame(0);
    int paintedAhead = 0;
    for (std::size_t f = 0; f < moves.size(); ++f) {
      const Move& m = moves[f];
      SCOPED_TRACE("move " + std::to_string(f));
      ui::testing::drainLoop();
      const bool changes = m.changed != (f > 0 ? moves[f - 1].changed : -1);
      if (changes) live.setRoot(railPage(&page, &rail, cs.placeholders, cs.rowLayers, m.changed));
      page.jumpTo(m.page);
      rail.jumpTo(m.rail);
      live.frame(std::int64_t(f + 1) * 16);
      paintedAhead += live.lastFrame().layersPaintedAhead;
      // What came into view was painted ahead: a frame paints no layer but a changed card (a rail's
      // own layer repaints as its cards change).
      if (!changes && !cs.rowLayers) {
        EXPECT_EQ(live.lastFrame().layersCleared, 0);
      }

      ui::ScrollController freshPage, freshRail;
      ui::Stage fresh;
      paintFresh(fresh, freshPage, freshRail, cs, m);
      ASSERT_EQ(freshRail.offset(), rail.offset());
      ASSERT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
    }
    EXPECT_GT(paintedAhead, 0);
  }
}

// A flat cell that counts how often its paint bounds are asked for.
struct RenderCountedCell final : ui::RenderBox {
  struct Props {
    ui::Color color;
    int* asked = nullptr;
    bool operator==(const Props&) const = default;
  };
  explicit RenderCountedCell(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (ui::assignChanged(_p, p)) markNeedsPaint();
  }
  void performLayout() override { setSize(constraints().biggest()); }
  ui::Rect paintBounds() const override {
    ++*_p.asked;
    return RenderBox::paintBounds();
  }
  void paint(ui::PaintContext& cx, ui::Offset offset) override {
    cairo_t* cr = cx.cr();
    cairo_rectangle(cr, offset.x + 2, offset.y + 2, size().width - 4, size().height - 4);
    cairo_set_source_rgb(cr, _p.color.red() / 255.0, _p.color.green() / 255.0, _p.color.blue() / 255.0);
    cairo_fill(cr);
  }
  Props _p;
};

TEST(PaintAhead, ARowOwedAPaintOutsideTheViewIsToldApartWithoutAskingItsCleanCellsAndShowsItsChangeAsItComesIn) {
  int cleanAsked = 0, changedAsked = 0;
  auto page = [&](ui::ScrollController* c, int changed) {
    return ui::LazyList(
        {.controller = c, .itemCount = 40, .itemExtent = 60, .builder = [&, changed](ui::Context&, int row) {
           ui::Refs cells;
           for (int k = 0; k < 10; ++k) {
             const int id = row * 10 + k;
             const ui::Color color = id == changed ? ui::Color(0xff806030) : ui::Color(0xff3050a0);
             cells.push_back(ui::Expanded(ui::make<ui::RenderView<RenderCountedCell>>(
                 RenderCountedCell::Props{color, id == changed ? &changedAsked : &cleanAsked})));
           }
           return ui::Row(std::move(cells));
         }});
  };
  ui::ScrollController c;
  ui::Stage live;
  live.setBackground(kBackground);
  live.setWindow({400, 300}, 1);
  live.setRoot(page(&c, -1));
  live.frame(0);
  // Row 0 scrolled out of the view, still within the cache: built, and left as it is.
  c.jumpTo(150);
  live.frame(16);
  ui::testing::drainLoop();
  live.frame(32);
  // A cell of row 0 changes as the wheel moves on: the frame leaves the row unpainted, asking
  // only the changed cell.
  cleanAsked = changedAsked = 0;
  live.setRoot(page(&c, 3));
  c.jumpTo(170);
  live.frame(48);
  EXPECT_EQ(cleanAsked, 0);
  EXPECT_GT(changedAsked, 0);
  // Back at the head, the row shows its change as a paint from scratch has it.
  c.jumpTo(0);
  live.frame(64);
  ui::ScrollController fc;
  ui::Stage fresh;
  fresh.setBackground(kBackground);
  fresh.setWindow({400, 300}, 1);
  fresh.setRoot(page(&fc, 3));
  fresh.frame(0);
  EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
}

}  // namespace
