#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/pixel_diff.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace {

constexpr ui::Color kBackground(0xff0f0e0c);

ui::Ref card(int id, int changed) {
  const ui::Color fill = id == changed ? ui::Color(0xff806030) : ui::Color(0xff3050a0);
  return ui::Padding({.all = 4}, ui::Box({.decoration = {.color = fill, .radius = 9}},
                                         ui::Center(ui::Text("Card " + std::to_string(id)))));
}

// Rails of card layers down a page list, as a home has them; rail 2 moves with railScroll, and
// card `changed` has another colour.
ui::Ref railPage(ui::ScrollController* page, ui::ScrollController* railScroll, bool rowLayers, int changed) {
  auto rail = [railScroll, changed](ui::Context&, int r) {
    ui::Ref cards = ui::LazyList({.controller = r == 2 ? railScroll : nullptr,
                                  .axis = ui::ScrollAxis::horizontal,
                                  .itemCount = 30,
                                  .itemExtent = 90,
                                  .builder = [r, changed](ui::Context&, int k) { return card(r * 100 + k, changed); }});
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::Sized({.height = 20.5}, ui::Text("Rail " + std::to_string(r))),
                       ui::Sized({.height = 130}, cards)});
  };
  return ui::DecoratedBox(
      {.color = ui::Color(0xff202428)},
      ui::LazyList({.controller = page, .itemCount = 12, .builder = rail, .repaintBoundaries = rowLayers}));
}

struct Move {
  double page, rail;
  int changed = -1;  // a card that changes as the move is made (after it was painted ahead)
};

void paintFresh(ui::Stage& fresh, ui::ScrollController& page, ui::ScrollController& rail, bool rowLayers,
                double dpr, const Move& m) {
  fresh.setBackground(kBackground);
  fresh.setWindow({400, 300}, dpr);
  fresh.setRoot(railPage(&page, &rail, rowLayers, m.changed));
  fresh.frame(0);
  page.jumpTo(m.page);
  fresh.frame(16);
  rail.jumpTo(m.rail);
  fresh.frame(32);
}

TEST(PaintAhead, LayersOutsideTheViewArePaintedBetweenFramesAndComeIntoViewAsARepaintFromScratchHasThem) {
  struct Case {
    std::string name;
    bool rowLayers;
    double dpr;
  };
  const std::vector<Case> cases = {
      {"rows painted with the page", false, 1},
      {"rows painted with the page", false, 1.5},
      {"rows in layers of their own", true, 1},
      {"rows in layers of their own", true, 1.25},
  };
  // Down the page onto rails built ahead of its edge, along one, and back; the last moves change
  // cards that were painted ahead.
  const std::vector<Move> moves = {{120, 0}, {290, 0}, {290, 170}, {290, 333}, {460, 333},
                                   {200, 333}, {290, 333, 207}, {290, 700, 209}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name + " at dpr " + std::to_string(cs.dpr));
    ui::ScrollController page, rail;
    ui::Stage live;
    live.setBackground(kBackground);
    live.setWindow({400, 300}, cs.dpr);
    live.setRoot(railPage(&page, &rail, cs.rowLayers, -1));
    live.frame(0);
    for (std::size_t f = 0; f < moves.size(); ++f) {
      const Move& m = moves[f];
      SCOPED_TRACE("move " + std::to_string(f));
      ui::testing::drainLoop();
      if (m.changed >= 0) live.setRoot(railPage(&page, &rail, cs.rowLayers, m.changed));
      page.jumpTo(m.page);
      rail.jumpTo(m.rail);
      live.frame(std::int64_t(f + 1) * 16);
      const ui::FrameStats& s = live.lastFrame();
      EXPECT_GT(s.layersPaintedAhead, 0);
      // What came into view was painted ahead: no layer is painted in the frame but a changed one,
      // and the row whose rail moved when rows have layers.
      const bool railMoved = f > 0 && m.rail != moves[f - 1].rail;
      if (m.changed < 0) {
        EXPECT_EQ(s.layersCleared, cs.rowLayers && railMoved ? 1 : 0);
      }

      ui::ScrollController freshPage, freshRail;
      ui::Stage fresh;
      paintFresh(fresh, freshPage, freshRail, cs.rowLayers, cs.dpr, m);
      ASSERT_EQ(freshRail.offset(), rail.offset());
      ASSERT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
    }
  }
}

}  // namespace
