// A grid of tiles with a placeholder on a stage with the frame's build budget, as a favourites grid
// pages in under the wheel: what each frame builds and unmounts, against a paint from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "ui/focus/focus.h"
#include "ui/input/input_hub.h"
#include "ui/pixel_diff.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics_tree.h"
#include "ui/stage.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

constexpr int kColumns = 5;
constexpr double kCell = 80;  // 400 wide: five square cells a row

// A tile that says while it is mounted.
class Tile : public ui::StatefulView {
 public:
  Tile(int id, bool marked, std::set<int>* mounted) : id(id), marked(marked), mounted(mounted) {}
  const int id;
  const bool marked;
  std::set<int>* const mounted;
  std::unique_ptr<ui::StateBase> createState() const override;
};
class TileState : public ui::State<Tile> {
 public:
  void initState() override { view().mounted->insert(view().id); }
  void dispose() override { view().mounted->erase(view().id); }
  ui::Ref build(ui::Context&) override {
    const unsigned tint = 0xff000000u | unsigned(view().id * 2654435761u >> 8);
    return ui::Box({.decoration = {.color = ui::Color(tint),
                                   .radius = 10,
                                   .border = ui::Border::all(ui::Color(view().marked ? 0xffffffff : 0x00000000), 3)}},
                   ui::Text(std::to_string(view().id)));
  }
};
std::unique_ptr<ui::StateBase> Tile::createState() const { return std::make_unique<TileState>(); }

// The tiles' views, kept by id while their mark stays (as a screen keeps them between builds), and
// three loading cells after them while a page is on its way.
struct Tiles {
  int count = 0;
  bool loading = false;
  std::set<int> marked;
  int first = 0;           // the id of the first tile
  bool named = false;      // the grid names its tiles by id
  bool byColumn = false;   // each tile sits in its cell as its column places it (a page's margins)
  bool inLayer = false;    // the grid lies in a layer of its own (a page's)
  bool sorted = false;     // the last three tiles of each row in reverse (all those built stay built)
  bool focusable = false;  // each tile takes focus, named "tile <id>"
  ui::Ref header;
  std::set<int> mounted;
  std::map<int, std::pair<bool, ui::Ref>> kept;
  ui::Ref loadingCell = ui::ColoredBox(ui::Color(0xff505050));

  ui::Ref tile(int i) {
    if (i >= count) return loadingCell;
    const int id = idAt(i);
    auto& [mark, view] = kept[id];
    if (!view || mark != marked.contains(id)) {
      mark = marked.contains(id);
      view = ui::make<Tile>(id, mark, &mounted);
      if (focusable) view = ui::Focus({.debugLabel = "tile " + std::to_string(id)}, view);
    }
    if (!byColumn) return view;
    const double left = 2 + 3 * (i % kColumns);
    return ui::Stack({ui::Positioned({.left = left, .top = 2, .width = kCell - 16, .height = kCell - 4}, view)});
  }
  int idAt(int i) const {
    const int col = i % kColumns;
    return first + (sorted && col >= 2 ? i - col + 6 - col : i);
  }
  ui::Ref grid(ui::ScrollController* c) {
    ui::Ref g = ui::LazyGrid({.controller = c,
                              .itemCount = count + (loading ? 3 : 0),
                              .builder = [this](ui::Context&, int i) { return tile(i); },
                              .cacheExtent = 2 * kCell,
                              .crossAxisCount = kColumns,
                              .header = header,
                              .placeholder = ui::Sized({}),
                              .itemKey = named ? ui::ItemKey([this](int i) { return ui::Key(idAt(i)); }) : nullptr});
    return inLayer ? ui::RepaintBoundary(g) : g;
  }
};

void show(ui::Stage& stage, ui::ScrollController* c, Tiles& tiles, double offset, double dpr = 1) {
  stage.setBackground(ui::Color(0xff0f0e0c));
  stage.setWindow({400, 500}, dpr);
  stage.setRoot(tiles.grid(c));
  stage.frame(0);
  c->jumpTo(offset);
  stage.frame(16);
}

// The same tiles painted afresh, everything in range built at once; answers what it mounted.
std::set<int> expectSameAsFresh(ui::Stage& live, const Tiles& shown, double offset) {
  Tiles tiles{.count = shown.count,
              .loading = shown.loading,
              .marked = shown.marked,
              .first = shown.first,
              .named = shown.named,
              .byColumn = shown.byColumn,
              .inLayer = shown.inLayer,
              .sorted = shown.sorted,
              .header = shown.header};
  ui::ScrollController c;
  ui::Stage fresh;
  fresh.setLazyBuildBudget(std::nullopt);
  show(fresh, &c, tiles, offset);
  EXPECT_DOUBLE_EQ(c.offset(), offset);
  EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
  return tiles.mounted;
}

TEST(LazyGridPages, AGridMadeAgainRebuildsOnlyTheTilesWhoseViewsChanged) {
  struct Case {
    std::string name;
    std::function<void(Tiles&)> change;
    int built;  // tiles the frame builds: those in view whose view is new
  };
  const std::vector<Case> cases = {
      // The loading cells (60-62, in the last row in view) become tiles, and so do 63 and 64 by
      // them; the rows below the view wait for the idle turns.
      {"a page past the end", [](Tiles& t) { t.count = 90, t.loading = false; }, 5},
      {"a tile marked", [](Tiles& t) { t.marked.insert(52); }, 1},
      {"nothing changed", [](Tiles&) {}, 0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    Tiles tiles{.count = 60, .loading = true};
    ui::ScrollController c;
    ui::Stage live;
    // At the foot: rows 7 to 12 in view, the loading cells in the last.
    show(live, &c, tiles, 13 * kCell - 500);
    ui::testing::drainLoop();
    live.frame(32);
    cs.change(tiles);
    live.setRoot(tiles.grid(&c));
    live.frame(48);
    EXPECT_EQ(live.lastFrame().lazyBuilt, cs.built);
    ui::testing::drainLoop();
    live.frame(64);
    EXPECT_EQ(live.lastFrame().lazyBuilt, 0);
    expectSameAsFresh(live, tiles, c.offset());
  }
}

TEST(LazyGridPages, TilesTheWheelLeavesBehindAreUnmountedInTheIdleTurnsAfterTheFrame) {
  Tiles tiles{.count = 300};
  ui::ScrollController c;
  ui::Stage live;
  show(live, &c, tiles, 0);
  ui::testing::drainLoop();
  live.frame(32);
  const std::set<int> atTop = tiles.mounted;
  // Three rows on: the frame unmounts none of those it leaves behind.
  c.jumpTo(3 * kCell);
  live.frame(48);
  for (int id : atTop) EXPECT_TRUE(tiles.mounted.contains(id)) << id;
  expectSameAsFresh(live, tiles, c.offset());
  // Back before an idle turn: the tiles are still there, and the frame builds none.
  c.jumpTo(0);
  live.frame(64);
  EXPECT_EQ(live.lastFrame().lazyBuilt, 0);
  expectSameAsFresh(live, tiles, 0);
  // Far on, then the idle turns: those left behind go, and what stays is what a fresh grid builds.
  for (int f = 0; f < 6; ++f) {
    c.jumpTo(c.offset() + 4 * kCell);
    live.frame(80 + f * 16);
  }
  ui::testing::drainLoop();
  live.frame(200);
  EXPECT_EQ(tiles.mounted, expectSameAsFresh(live, tiles, c.offset()));
}

ui::testing::Surface copyOf(cairo_surface_t* s) {
  cairo_surface_flush(s);
  auto copy = ui::testing::canvasOf(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), false);
  cairo_t* cr = cairo_create(copy.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

// The largest difference of any channel between two surfaces in rows from..to (of b, shift rows on in a).
int differenceInRows(cairo_surface_t* a, cairo_surface_t* b, int from, int to, int shift = 0) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int worst = 0;
  const int w = cairo_image_surface_get_width(a);
  for (int y = from; y < to; ++y) {
    const auto* ra = cairo_image_surface_get_data(a) + (y + shift) * cairo_image_surface_get_stride(a);
    const auto* rb = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
    for (int i = 0; i < w * 4; ++i) worst = std::max(worst, std::abs(int(ra[i]) - int(rb[i])));
  }
  return worst;
}

ui::Ref band(unsigned color, double height) { return ui::Sized({.height = height}, ui::ColoredBox(ui::Color(color))); }

TEST(LazyGridPages, ANewOrderShowsTheTilesItHadUntilItsOwnAreBuiltAndPaintedInTheIdleTurns) {
  for (const double offset : {0.0, 4 * kCell}) {
    SCOPED_TRACE(offset);
    Tiles tiles{.count = 300, .named = true, .header = band(0xff335577, 40)};
    ui::ScrollController c;
    ui::Stage live;
    show(live, &c, tiles, offset);
    ui::testing::drainLoop();
    live.frame(32);
    const std::set<int> before = tiles.mounted;
    ASSERT_FALSE(before.empty());
    const auto shown = copyOf(live.surface());
    // What the new order looks like, painted afresh.
    Tiles fresh{.count = 300, .first = 1000, .named = true, .header = band(0xff775533, 60)};
    ui::ScrollController freshScroll;
    ui::Stage freshStage;
    freshStage.setLazyBuildBudget(std::nullopt);
    show(freshStage, &freshScroll, fresh, offset);
    const auto expected = copyOf(freshStage.surface());
    // Every name changes (a filter that keeps none of them) and the header grows with them: the
    // frame shows the header's change, keeps the tiles it had on screen (no empty cells) moved as
    // far as the header grew, and neither unmounts them nor builds the new ones.
    tiles.first = 1000;
    tiles.header = band(0xff775533, 60);
    live.setRoot(tiles.grid(&c));
    live.frame(48);
    EXPECT_EQ(live.lastFrame().lazyBuilt, 0);
    for (int id : before) EXPECT_TRUE(tiles.mounted.contains(id)) << id;
    const int headerEnd = offset == 0 ? 40 : 0;
    EXPECT_EQ(differenceInRows(live.surface(), shown.get(), headerEnd, 480, 20), 0);
    if (headerEnd) {
      EXPECT_GT(differenceInRows(live.surface(), shown.get(), 0, headerEnd), 0);
    }
    // The idle turns build the new tiles and paint their layers unseen, the held ones staying; then
    // one frame shows them all, only laying their layers, and the old ones go.
    bool swapped = false;
    for (int turn = 0; turn < 400 && !swapped; ++turn) {
      g_main_context_iteration(nullptr, FALSE);
      live.frame(56 + turn);
      if (differenceInRows(live.surface(), shown.get(), headerEnd, 480, 20) == 0) continue;
      swapped = true;
      EXPECT_EQ(live.lastFrame().lazyBuilt, 0);
      EXPECT_GE(live.lastFrame().layersKept, 25);  // five rows in view at least
      EXPECT_EQ(ui::testing::largestDifference(live.surface(), expected.get()), 0);
    }
    EXPECT_TRUE(swapped);
    // A wheel while the new order waits ends the hold: the grid ends as a fresh one all the same.
    tiles.first = 2000;
    live.setRoot(tiles.grid(&c));
    live.frame(500);
    c.jumpTo(offset + kCell);
    live.frame(516);
    ui::testing::drainLoop();
    live.frame(532);
    ui::testing::drainLoop();
    live.frame(548);
    EXPECT_EQ(tiles.mounted, expectSameAsFresh(live, tiles, c.offset()));
    tiles.first = 1000;
    c.jumpTo(offset);
    live.setRoot(tiles.grid(&c));
    live.frame(564);
    ui::testing::drainLoop();
    live.frame(580);
    ui::testing::drainLoop();
    for (int id : before) EXPECT_FALSE(tiles.mounted.contains(id)) << id;
    EXPECT_EQ(tiles.mounted, expectSameAsFresh(live, tiles, c.offset()));
  }
}

// A new order that keeps the tiles but moves each to another column (placed by it in its cell):
// while the new ones wait, the tiles stay where they were painted, as they were, and repaint
// nothing; they take their new places in the frame that shows the new order whole.
TEST(LazyGridPages, TilesKeptByANewOrderInOtherColumnsShowAsTheyWereUntilItIsShownWhole) {
  Tiles tiles{.count = 300, .named = true, .byColumn = true};
  ui::ScrollController c;
  ui::Stage live;
  show(live, &c, tiles, 0);
  ui::testing::drainLoop();
  live.frame(32);
  const auto shown = copyOf(live.surface());
  // Every name one cell back: the last row in range brings names not built yet.
  tiles.first = 1;
  live.setRoot(tiles.grid(&c));
  live.frame(48);
  EXPECT_EQ(live.lastFrame().lazyBuilt, 0);
  EXPECT_EQ(ui::testing::largestDifference(live.surface(), shown.get()), 0);
  EXPECT_TRUE(live.lastFrame().repainted.isEmpty());
  bool swapped = false;
  for (int turn = 0; turn < 400 && !swapped; ++turn) {
    g_main_context_iteration(nullptr, FALSE);
    live.frame(56 + turn);
    swapped = ui::testing::largestDifference(live.surface(), shown.get()) > 0;
  }
  EXPECT_TRUE(swapped);
  expectSameAsFresh(live, tiles, 0);
  // A wheel during the hold ends it: the tiles it kept take their places at once.
  tiles.first = 2;
  live.setRoot(tiles.grid(&c));
  live.frame(500);
  c.jumpTo(kCell);
  live.frame(516);
  expectSameAsFresh(live, tiles, kCell);
}

// While a new order is held, the tiles shown are pixels and the new ones are not shown yet: Tab and
// a reader reach only the header, until the frame that shows the new tiles.
TEST(LazyGridPages, WhileANewOrderIsHeldOnlyItsHeaderTakesFocusOrIsHeard) {
  ui::FocusNode sort({.debugLabel = "sort"});
  Tiles tiles{.count = 300, .named = true, .focusable = true};
  tiles.header = ui::Focus({.node = &sort}, ui::Semantics({.label = "Sort"}, band(0xff335577, 40)));
  ui::ScrollController c;
  ui::Stage live;
  ui::SemanticsTree& tree = live.semantics();
  show(live, &c, tiles, 0);
  ui::testing::drainLoop();
  live.frame(32);
  ui::FocusManager& focus = live.input().focus();
  auto tab = [&](bool forward) {
    live.input().handleKey({.key = forward ? "Tab" : "ISO_Left_Tab", .modifiers = {.shift = !forward}});
  };
  tab(true);
  tab(true);
  ASSERT_EQ(focus.primaryFocus()->debugLabel, "tile 0");
  const auto shown = copyOf(live.surface());
  sort.requestFocus();
  tiles.first = 1000;
  live.setRoot(tiles.grid(&c));
  live.frame(48);
  ASSERT_EQ(ui::testing::largestDifference(live.surface(), shown.get()), 0) << "not held";
  auto heard = [&](const std::string& name) { return tree.dump().find('"' + name + '"') != std::string::npos; };
  auto tabbed = [&](bool forward) {
    std::set<std::string> labels;
    for (int k = 0; k < 4; ++k) {
      tab(forward);
      labels.insert(focus.primaryFocus() ? focus.primaryFocus()->debugLabel : "none");
    }
    return labels;
  };
  bool swapped = false;
  for (int turn = 0; turn < 400 && !swapped; ++turn) {
    swapped = ui::testing::largestDifference(live.surface(), shown.get()) > 0;
    if (swapped) break;
    SCOPED_TRACE(turn);
    EXPECT_EQ(tabbed(turn % 2 == 0), std::set<std::string>{"sort"});
    EXPECT_TRUE(heard("Sort"));
    EXPECT_FALSE(heard("1000"));
    EXPECT_FALSE(heard("0"));
    g_main_context_iteration(nullptr, FALSE);
    live.frame(56 + turn);
  }
  ASSERT_TRUE(swapped);
  EXPECT_TRUE(heard("1000"));
  EXPECT_TRUE(tabbed(true).contains("tile 1000"));
}

// With the focus on a tile, a new order shows at once (no hold): Tab goes on from the tile.
TEST(LazyGridPages, ANewOrderWithTheFocusOnATileIsNotHeld) {
  Tiles tiles{.count = 300, .named = true, .focusable = true};
  ui::ScrollController c;
  ui::Stage live;
  show(live, &c, tiles, 0);
  ui::testing::drainLoop();
  live.frame(32);
  ui::FocusManager& focus = live.input().focus();
  while (!focus.primaryFocus() || focus.primaryFocus()->debugLabel != "tile 5")
    ASSERT_TRUE(live.input().handleKey({.key = "Tab"}));
  tiles.first = 1;  // tile 5 one cell back, tile 6 after it
  live.setRoot(tiles.grid(&c));
  live.frame(48);
  live.input().handleKey({.key = "Tab"});
  ASSERT_TRUE(focus.primaryFocus());
  EXPECT_EQ(focus.primaryFocus()->debugLabel, "tile 6");
}

// A header's rows under a fixed top, which it grows or shrinks itself (a row of chips that comes
// into it or goes).
class GrownRows : public ui::StatefulView {
 public:
  explicit GrownRows(double height) : height(height) {}
  const double height;
  std::unique_ptr<ui::StateBase> createState() const override;
};
class GrownRowsState : public ui::State<GrownRows> {
 public:
  void initState() override {
    _height = view().height;
    last = this;
  }
  void didUpdateView(const GrownRows& old) override {
    if (view().height != old.height) _height = view().height;
  }
  void grow(double height) {
    setState([&] { _height = height; });
  }
  ui::Ref build(ui::Context&) override {
    return ui::Column({ui::Sized({.height = 200}, ui::ColoredBox(ui::Color(0xff335577))),
                       ui::Sized({.height = _height}, ui::ColoredBox(ui::Color(0xff775533)))});
  }
  static inline GrownRowsState* last = nullptr;  // the one made last

 private:
  double _height = 0;
};
std::unique_ptr<ui::StateBase> GrownRows::createState() const { return std::make_unique<GrownRowsState>(); }

// Rows above the tiles grow or shrink in place: the header's rows above the change are not painted
// again, and the pixels are those of a fresh paint. By whole device pixels, the header growing of
// itself, the tiles' pixels move with the grid's content, as a scroll moves them, and only the
// header's change is painted; by a fraction of one, or with a new grid (whose tiles may have changed
// too), the tiles move with their layers, painted again only where they were and where they go.
TEST(LazyGridPages, TilesMovedByAHeaderThatGrowsOrShrinksInPlaceKeepTheirPixels) {
  std::map<int, ui::Ref> kept;
  auto grid = [&](ui::ScrollController* c, double grown) {
    return ui::LazyGrid({.controller = c,
                         .itemCount = 40,
                         .builder =
                             [&](ui::Context&, int i) {
                               ui::Ref& tile = kept[i];
                               // A layer inside a box of its own, as a page keeps its cards.
                               if (!tile)
                                 tile = ui::Padding({.all = 4},
                                                    ui::RepaintBoundary(ui::Box(
                                                        {.decoration = {.color = ui::Color(0xff224466), .radius = 10}},
                                                        ui::Text(std::to_string(i)))));
                               return tile;
                             },
                         .crossAxisCount = kColumns,
                         .header = ui::make<GrownRows>(grown),
                         .repaintBoundaries = false});
  };
  struct Case {
    double dpr, from, to, offset;
    bool newGrid;  // the header comes grown in a new grid
    bool moves;    // the tiles' pixels move with the content
  };
  const std::vector<Case> cases = {
      {1, 0, 40, 0, false, true},   {1.5, 0, 40, 0, false, true}, {1, 40, 0, 0, false, true},
      {1.5, 40, 0, 0, false, true}, {1, 0, 40, 120, false, true}, {1, 0, 41.6, 0, false, false},
      {1, 0, 40, 0, true, false},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(::testing::Message() << "dpr " << cs.dpr << ", " << cs.from << " to " << cs.to << " at " << cs.offset
                                      << (cs.newGrid ? " in a new grid" : ""));
    kept.clear();
    auto stage = [&](ui::Stage& st, ui::ScrollController* c, double grown) {
      st.setBackground(ui::Color(0xff0f0e0c));
      st.setWindow({400, 500}, cs.dpr);
      st.setRoot(grid(c, grown));
      st.frame(0);
      c->jumpTo(cs.offset);
      st.frame(16);
    };
    ui::ScrollController c;
    ui::Stage live;
    stage(live, &c, cs.from);
    GrownRowsState* rows = GrownRowsState::last;
    ui::testing::drainLoop();
    live.frame(32);
    if (cs.newGrid) {
      live.setRoot(grid(&c, cs.to));
    } else {
      rows->grow(cs.to);
    }
    live.frame(48);
    const ui::FrameStats& f = live.lastFrame();
    const double changeTop = (200 + std::min(cs.from, cs.to) - cs.offset) * cs.dpr;
    EXPECT_GE(f.repainted.y, std::floor(changeTop) - 2);  // the damage's margin above the change
    EXPECT_EQ(f.shifted, cs.moves);
    if (cs.moves && cs.to > cs.from) {
      EXPECT_LE(f.repainted.height, (cs.to - cs.from) * cs.dpr + 3);  // the new rows alone
    } else if (!cs.moves) {
      EXPECT_GE(f.layersKept, 10);  // the tiles in view kept their pixels
    }
    ui::ScrollController fc;
    ui::Stage fresh;
    fresh.setLazyBuildBudget(std::nullopt);
    stage(fresh, &fc, cs.to);
    EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
  }
}

// A grid in a page's layer whose rows above it grow with a new order (a sort's chips come): the
// layer repaints where the held tiles move to and where they were, not only the stage.
TEST(LazyGridPages, HeldTilesInALayerUnderRowsThatGrowLeaveNoOldPixels) {
  for (const double grown : {40.0, 41.6}) {
    SCOPED_TRACE(grown);
    Tiles tiles{.count = 300, .named = true, .inLayer = true, .header = ui::make<GrownRows>(0)};
    ui::ScrollController c;
    ui::Stage live;
    show(live, &c, tiles, 0);
    GrownRowsState* rows = GrownRowsState::last;
    ui::testing::drainLoop();
    live.frame(32);
    const auto shown = copyOf(live.surface());
    tiles.sorted = true;
    live.setRoot(tiles.grid(&c));
    rows->grow(grown);
    live.frame(48);
    // The tiles it had, moved as far as the rows grew (by whole pixels: the same pixels).
    if (grown == std::round(grown)) {
      EXPECT_EQ(differenceInRows(live.surface(), shown.get(), 200, 500 - int(grown), int(grown)), 0);
    }
    for (int turn = 0; turn < 400; ++turn) {
      g_main_context_iteration(nullptr, FALSE);
      live.frame(56 + turn);
    }
    tiles.header = ui::make<GrownRows>(grown);
    expectSameAsFresh(live, tiles, 0);
  }
}

// A header whose parts from the middle on move when a row comes above them (a filter's chips over
// its open panel), over tiles held by a new order: the pixels from that part down move, and only
// the row that comes and a change inside the moved part are painted; every frame is what a fresh
// paint of the same header over the same tiles gives.
TEST(LazyGridPages, AHeaderWhosePartsMoveDownOverHeldTilesMovesTheirPixels) {
  const ui::Ref top = band(0xff335577, 40);
  auto panel = [](unsigned mark) {
    return ui::Padding(
        {.all = 6},
        ui::Box({.height = 90, .decoration = {.color = ui::Color(0xff202840), .radius = 8}},
                ui::Row({ui::Sized({.width = 30, .height = 20}, ui::ColoredBox(ui::Color(mark))), ui::Text("panel")})));
  };
  const ui::Ref plain = panel(0xff446688), marked = panel(0xffeeaa22);
  auto header = [&](double chips, bool mark) {
    ui::Refs rows = {top};
    if (chips > 0) rows.push_back(band(0xff998844, chips));
    rows.push_back(mark ? marked : plain);
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  };
  auto fresh = [&](double dpr, int first, ui::Ref head, double offset) {
    Tiles tiles{.count = 300, .first = first, .named = true, .header = std::move(head)};
    ui::ScrollController c;
    ui::Stage st;
    st.setLazyBuildBudget(std::nullopt);
    show(st, &c, tiles, offset, dpr);
    return copyOf(st.surface());
  };
  for (const double dpr : {1.0, 1.5}) {
    for (const double offset : {0.0, 30.0}) {
      SCOPED_TRACE(::testing::Message() << "dpr " << dpr << " at " << offset);
      Tiles tiles{.count = 300, .named = true, .header = header(0, false)};
      ui::ScrollController c;
      ui::Stage live;
      show(live, &c, tiles, offset, dpr);
      ui::testing::drainLoop();
      live.frame(32);
      // The chips come and the panel below them changes, with a new order; then they go again, and
      // come a fraction of a pixel short of whole (the held tiles' layers still move by whole
      // pixels, the header is painted again).
      struct Step {
        double chips;
        bool mark;
        int first;
      };
      int t = 48;
      for (const Step& step : {Step{42, true, 1000}, Step{0, false, 2000}, Step{41.6, false, 3000}}) {
        const int held = tiles.first;
        tiles.first = step.first;
        tiles.header = header(step.chips, step.mark);
        live.setRoot(tiles.grid(&c));
        live.frame(t += 16);
        const ui::FrameStats& f = live.lastFrame();
        EXPECT_TRUE(f.shifted);
        EXPECT_EQ(f.lazyBuilt, 0);
        // Growing, nothing past the panel is painted; shrinking, the rows that come in at the foot.
        if (step.chips == 42) {
          EXPECT_LE(f.repainted.y + f.repainted.height, (40 + 42 + 102 - offset) * dpr + 3);
        }
        EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh(dpr, held, tiles.header, offset).get()), 0);
        for (int turn = 0; turn < 400; ++turn) {
          g_main_context_iteration(nullptr, FALSE);
          live.frame(t += 16);
        }
        EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh(dpr, step.first, tiles.header, offset).get()),
                  0);
      }
    }
  }
}

}  // namespace
