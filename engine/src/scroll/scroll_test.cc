#include <gtest/gtest.h>

#include <chrono>

#include <map>
#include <set>

#include "base/async/event.h"
#include "base/async/run_until.h"
#include "ui/focus/focus.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/input/pointer.h"
#include "ui/render_view.h"
#include "ui/scroll/refresh.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Offset;
using ui::PointerDevice;

ui::Ref row(const std::string& label, int i, double h = 50) {
  return ui::Sized({.height = h}, ui::Text(label + " " + std::to_string(i)));
}

ui::Ref list(ui::ScrollController* c, const std::string& label, std::string storageKey = {}) {
  return ui::LazyList({.controller = c,
                       .storageKey = std::move(storageKey),
                       .itemCount = 100000,
                       .itemExtent = 50,
                       .builder = [label](ui::Context&, int i) { return row(label, i); }});
}

TEST(LazyList, BuildsOnlyWhatIsVisibleAndKeepsItsOffsetAcrossRebuilds) {
  ui::ScrollController c;
  ui::Tester t({.size = {400, 600}});
  t.mount(list(&c, "row"));
  // 600 visible + 250 cache below: rows 0..16.
  EXPECT_EQ(t.count(ui::find::textContaining("row ")), 17u);
  EXPECT_TRUE(t.exists(ui::find::text("row 16")));
  EXPECT_DOUBLE_EQ(c.maxExtent(), 100000 * 50 - 600);

  c.jumpTo(50000 * 50);
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::text("row 0")));
  EXPECT_TRUE(t.exists(ui::find::text("row 50000")));
  EXPECT_EQ(t.count(ui::find::textContaining("row ")), 22u);  // 5 above, 12 visible, 5 below
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("row 50001")).y, 50);

  // A new description of the same tree keeps the position and rebuilds the rows.
  t.mount(list(&c, "line"));
  EXPECT_DOUBLE_EQ(c.offset(), 50000 * 50);
  EXPECT_TRUE(t.exists(ui::find::text("line 50000")));
  EXPECT_FALSE(t.exists(ui::find::textContaining("row ")));
}

// A row that counts how often its state is made.
class CountedRow : public ui::StatefulView {
 public:
  CountedRow(int i, int* made) : i(i), made(made) {}
  const int i;
  int* const made;
  std::unique_ptr<ui::StateBase> createState() const override;
};
class CountedRowState : public ui::State<CountedRow> {
 public:
  void initState() override { ++*view().made; }
  ui::Ref build(ui::Context&) override { return row("c", view().i); }
};
std::unique_ptr<ui::StateBase> CountedRow::createState() const { return std::make_unique<CountedRowState>(); }

TEST(LazyList, ScrollingKeepsBuiltRowsAndMovesThemWithoutRepainting) {
  ui::ScrollController c;
  std::map<int, int> built;
  int made = 0;
  ui::Tester t({.size = {400, 600}});
  t.mount(ui::LazyList({.controller = &c, .itemCount = 1000, .itemExtent = 50, .builder = [&](ui::Context&, int i) {
                          ++built[i];
                          return ui::make<CountedRow>(i, &made);
                        }}));
  ASSERT_EQ(built.size(), 17u);
  ASSERT_EQ(made, 17);

  // A row comes into the cache extent: only it is built, the rest keep their state.
  c.jumpTo(10);
  t.pump();
  EXPECT_EQ(made, 18);
  EXPECT_EQ(built.size(), 18u);
  for (auto& [i, n] : built) EXPECT_EQ(n, 1) << "row " << i;

  // Within the built range: nothing is built again, rows move as they are.
  c.jumpTo(30);
  t.pump();
  EXPECT_EQ(made, 18);
  for (auto& [i, n] : built) EXPECT_EQ(n, 1) << "row " << i;
  EXPECT_LT(t.stage().lastFrame().laidOut, 5);
  EXPECT_LT(t.stage().lastFrame().painted, 5);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("c 1")).y, 20);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("c 17")).y, 820);
}

TEST(LazyList, RowsAheadOfTheEdgeArePaintedAsTheyComeInAndRowsThatLeaveDamageNothing) {
  ui::ScrollController c;
  ui::Tester t({.size = {400, 600}});
  t.mount(ui::LazyList({.controller = &c, .itemCount = 1000, .itemExtent = 50, .builder = [](ui::Context&, int i) {
                          return ui::Padding({.all = 4},
                                             ui::Box({.decoration = {.color = ui::Color(0xff303030), .radius = 4}},
                                                     ui::Text("r " + std::to_string(i))));
                        }}));
  // Row 17 is built beyond the edge; nothing of it is painted yet.
  c.jumpTo(10);
  t.pump();
  ASSERT_TRUE(t.exists(ui::find::text("r 17")));
  EXPECT_LT(t.stage().lastFrame().painted, 5);
  // It is painted when it comes in, and rows leaving the cache above damage nowhere: each frame
  // repaints the strip that came in and nothing else.
  int painted = 0;
  for (int f = 1; f <= 40; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    c.jumpTo(10 + f * 30);
    t.pump();
    const ui::FrameStats& s = t.stage().lastFrame();
    ASSERT_TRUE(s.shifted);
    EXPECT_GE(s.repainted.y, 600 - 30 - 2);
    EXPECT_LE(s.repainted.height, 30 + 2);
    painted += s.painted;
  }
  EXPECT_GT(painted, 20 * 3);  // the rows that came in (24 of them), box by box
  EXPECT_FALSE(t.exists(ui::find::text("r 0")));
}

TEST(LazyList, TheScrollbarThumbIsDraggedAndAPressOnItsTrackMovesItThere) {
  ui::ScrollController c;
  ui::Tester t({.size = {400, 500}});
  // 5000 of content in 500: a thumb 50 long with 450 to travel, 10 of offset for each pixel.
  t.mount(ui::LazyList({.controller = &c,
                        .itemCount = 100,
                        .itemExtent = 50,
                        .builder = [](ui::Context&, int i) { return row("r", i); },
                        .scrollbar = true}));
  t.dragFrom({395, 25}, {0, 90}, PointerDevice::mouse);
  t.pumpAndSettle();
  EXPECT_NEAR(c.offset(), 900, 1);

  // A press below the thumb brings its middle there; the drag goes on from it.
  t.dragFrom({395, 375}, {0, -50}, PointerDevice::mouse);
  t.pumpAndSettle();
  EXPECT_NEAR(c.offset(), (375 - 25 - 50) * 10, 1);

  // The rest of the list still scrolls by dragging its content.
  const double before = c.offset();
  t.dragFrom({200, 300}, {0, -100}, PointerDevice::touch);
  t.pumpAndSettle();
  EXPECT_GT(c.offset(), before + 90);
}

TEST(LazyList, NamedItemsKeepTheirStateWhereverTheListMovesThemAndOnlyNewNamesAreBuilt) {
  int made = 0;
  ui::Tester t({.size = {400, 600}});
  auto grid = [&](std::vector<int> ids) {
    auto shown = std::make_shared<std::vector<int>>(std::move(ids));
    return ui::LazyGrid({.itemCount = int(shown->size()),
                         .itemExtent = 50,
                         .builder =
                             [shown, &made](ui::Context&, int i) {
                               const int id = (*shown)[std::size_t(i)];
                               return ui::Keyed(ui::Key(id), ui::make<CountedRow>(id, &made));
                             },
                         .crossAxisCount = 2,
                         .itemKey = [shown](int i) { return ui::Key((*shown)[std::size_t(i)]); }});
  };
  std::vector<int> ids;
  for (int id = 0; id < 40; ++id) ids.push_back(id);
  t.mount(grid(ids));
  const int first = made;
  ASSERT_EQ(first, 34);  // 17 rows of two

  // Every other title goes and the rest close up (a filter): the kept ones move with their state,
  // and the indices they leave to new names build those alone.
  std::vector<int> kept;
  for (int id = 0; id < 40; id += 2) kept.push_back(id);
  for (int id = 100; id < 120; ++id) kept.push_back(id);
  t.mount(grid(kept));
  EXPECT_EQ(made, first + 17);  // 17 built names move; 3 more evens and 14 new names are built
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("c 2")).x, 200);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("c 4")).y, 50);
  EXPECT_FALSE(t.exists(ui::find::text("c 1")));

  // The same names in reverse order: only the six the range had not built are built.
  const int before = made;
  std::vector<int> reversed(kept.rbegin(), kept.rend());
  t.mount(grid(reversed));
  EXPECT_EQ(made, before + 6);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("c 119")).y, 0);
}

TEST(LazyList, AListWithAPlaceholderBuildsTheItemsComingIntoRangeWithinTheFramesBudget) {
  ui::ScrollController c;  // outlives the tester, whose views hold it
  ui::Tester t({.size = {400, 100}});
  t.stage().setLazyBuildBudget(0);  // one item a frame
  t.mount(ui::LazyList({.controller = &c,
                        .axis = ui::ScrollAxis::horizontal,
                        .itemCount = 50,
                        .itemExtent = 100,
                        .builder = [](ui::Context&, int i) { return ui::Text("Item " + std::to_string(i)); },
                        .cacheExtent = 200,
                        .placeholder = ui::ColoredBox(ui::Color(0xff333333))}));
  // Four in view, one a frame and in order; the two ahead of the edge wait for the loop's idle turns.
  EXPECT_TRUE(t.exists(ui::find::text("Item 0")));
  EXPECT_FALSE(t.exists(ui::find::text("Item 1")));
  EXPECT_EQ(t.stage().lastFrame().lazyDeferred, 5);
  for (int frame = 1; frame < 4; ++frame) {
    t.pump(16);
    EXPECT_TRUE(t.exists(ui::find::text("Item " + std::to_string(frame))));
  }
  t.pump(16);
  EXPECT_FALSE(t.stage().needsFrame());
  EXPECT_FALSE(t.exists(ui::find::text("Item 4")));
  base::drainLoop();
  EXPECT_TRUE(t.exists(ui::find::text("Item 4")));
  EXPECT_TRUE(t.exists(ui::find::text("Item 5")));
  t.pump(16);  // places them, building nothing
  EXPECT_EQ(t.stage().lastFrame().lazyBuilt, 0);
  // Scrolled on: the frame builds the item that comes into view; those ahead of the edge wait.
  c.jumpTo(300);
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("Item 6")));
  EXPECT_FALSE(t.exists(ui::find::text("Item 7")));
  EXPECT_EQ(t.pumpAndSettle(), 0);
  base::drainLoop();
  EXPECT_TRUE(t.exists(ui::find::text("Item 8")));
  // Without a budget they all come at once.
  t.stage().setLazyBuildBudget(std::nullopt);
  c.jumpTo(1000);
  t.pump(16);
  for (int i = 10; i <= 15; ++i) EXPECT_TRUE(t.exists(ui::find::text("Item " + std::to_string(i)))) << i;
}

// A box whose layout takes a while (a card with much text in it).
struct RenderSlowLayout final : ui::RenderBox {
  struct Props {
    double ms = 0;
    bool operator==(const Props&) const = default;
  };
  explicit RenderSlowLayout(const Props& p) : _p(p) {}
  void setProps(const Props& p) { _p = p; }
  void performLayout() override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(std::int64_t(_p.ms * 1000));
    while (std::chrono::steady_clock::now() < until) {
    }
    setSize(constraints().biggest());
  }
  Props _p;
};

// A grid whose new cells take long to lay out brings them in over frames: the budget counts their
// layout as well as their build.
TEST(LazyList, TheBuildBudgetCountsTheLayoutOfTheItemsBuilt) {
  ui::ScrollController c;  // outlives the tester, whose views hold it
  ui::Tester t({.size = {400, 400}});
  t.stage().setLazyBuildBudget(2);
  t.mount(ui::LazyGrid({.controller = &c,
                        .itemCount = 400,
                        .builder =
                            [](ui::Context&, int i) {
                              return ui::Keyed(ui::Key(i),
                                               ui::make<ui::RenderView<RenderSlowLayout>>(RenderSlowLayout::Props{1}));
                            },
                        .crossAxisCount = 4,
                        .placeholder = ui::ColoredBox(ui::Color(0xff333333))}));
  t.pumpAndSettle();
  // Far on: sixteen cells come into view, a few a frame.
  c.jumpTo(5000);
  t.pump(16);
  EXPECT_LE(t.stage().lastFrame().lazyBuilt, 3);
  EXPECT_GT(t.stage().lastFrame().lazyDeferred, 0);
  t.pumpAndSettle();
  for (int i = 200; i < 216; ++i) EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key(i)))) << i;
}

TEST(LazyList, OffsetKeptByKeyWhenTheListIsMadeAgain) {
  ui::Tester t({.size = {400, 600}});
  t.mount(list(nullptr, "row", "catalogue"));
  t.scroll({200, 300}, {0, 3});
  t.mount(ui::Padding({.all = 1}, list(nullptr, "again", "catalogue")));  // a new element
  EXPECT_TRUE(t.exists(ui::find::text("again 6")));
  EXPECT_FALSE(t.exists(ui::find::text("again 0")));
}

TEST(LazyList, MeasuredRowsAndGridColumns) {
  ui::Tester t({.size = {300, 400}});
  t.mount(ui::LazyList({.itemCount = 1000,
                        .builder = [](ui::Context&, int i) { return row("m", i, i % 2 ? 30 : 70); },
                        .cacheExtent = 0}));
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("m 3")).y, 170);
  EXPECT_FALSE(t.exists(ui::find::text("m 8")));

  // A measured list made at an item starts with it at the top, under its padding, and scrolls back.
  ui::ScrollController c;
  t.mount(
      ui::Keyed("started", ui::LazyList({.controller = &c,
                                         .itemCount = 1000,
                                         .builder = [](ui::Context&, int i) { return row("s", i, i % 2 ? 30 : 70); },
                                         .padding = {.top = 20},
                                         .initialItem = 7})));
  EXPECT_DOUBLE_EQ(c.offset(), 20 + 3 * 30 + 4 * 70);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("s 7")).y, 0);
  c.jumpTo(0);
  t.pump();
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("s 0")).y, 20);

  t.mount(ui::LazyGrid({.itemCount = 10,
                        .builder = [](ui::Context&, int i) { return ui::Text("g " + std::to_string(i)); },
                        .crossAxisCount = 3,
                        .mainAxisSpacing = 10,
                        .crossAxisSpacing = 15,
                        .childAspectRatio = 2}));
  // Cells 90 wide and 45 high.
  ui::Rect g4 = t.rect(ui::find::text("g 4"));
  EXPECT_DOUBLE_EQ(g4.x, 105);
  EXPECT_DOUBLE_EQ(g4.y, 55);
  EXPECT_TRUE(t.exists(ui::find::text("g 9")));
}

TEST(LazyList, MeasuredRowsTallerThanTheEstimateBuildOnlyWhatFillsTheViewport) {
  std::map<int, int> built;
  ui::Tester t({.size = {300, 400}});
  t.mount(ui::LazyList({.itemCount = 1000,
                        .builder =
                            [&](ui::Context&, int i) {
                              ++built[i];
                              return row("t", i, 300);
                            },
                        .cacheExtent = 100}));
  // 400 + 100 of cache: rows 0 and 1, whatever the first guess of a row's height.
  EXPECT_EQ(built.size(), 2u);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("t 1")).y, 300);

  // The list shrinks to one item: no item it no longer has is asked for.
  t.mount(ui::LazyList({.itemCount = 1,
                        .builder =
                            [](ui::Context&, int i) {
                              EXPECT_EQ(i, 0);
                              return row("u", i, 300);
                            },
                        .cacheExtent = 100}));
  EXPECT_TRUE(t.exists(ui::find::text("u 0")));
  EXPECT_FALSE(t.exists(ui::find::text("t 1")));
}

TEST(LazyList, MeasuredItemsPastTheCacheAreBuiltAheadWhenIdleAndTheFrameThatReachesThemBuildsNone) {
  std::map<int, int> built;
  ui::ScrollController c;
  ui::Tester t({.size = {300, 400}});
  t.mount(ui::LazyList({.controller = &c,
                        .itemCount = 40,
                        .builder =
                            [&](ui::Context&, int i) {
                              ++built[i];
                              return row("a", i, i % 2 ? 90 : 110);
                            },
                        .cacheExtent = 100,
                        .buildAheadExtent = 400}));
  // 400 + 100 of cache: rows 0 to 4; the idle turns then build past them up to 900.
  EXPECT_EQ(built.size(), 5u);
  base::drainLoop();
  EXPECT_EQ(built.size(), 9u);
  EXPECT_EQ(built.rbegin()->first, 8);
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().built, 0);
  // Scrolled to where they come into view: they are where their heights put them, built once.
  c.jumpTo(350);
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().built, 0);
  for (int i = 5; i <= 8; ++i) {
    EXPECT_DOUBLE_EQ(t.rect(ui::find::text("a " + std::to_string(i))).y, (i / 2) * 200 + (i % 2) * 110 - 350) << i;
    EXPECT_EQ(built[i], 1) << i;
  }
  // Far on, the idle turns build ahead of the new range again, and the items left behind go.
  c.jumpTo(2000);
  t.pump(16);
  base::drainLoop();
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::text("a 8")));
  EXPECT_TRUE(t.exists(ui::find::text("a 28")));  // starts at 2800, short of 2500 + 400
  EXPECT_FALSE(t.exists(ui::find::text("a 29")));
}

TEST(ScrollView, DragFlingAndEdges) {
  for (auto physics : {ui::ScrollPhysics::clamping(), ui::ScrollPhysics::bouncing()}) {
    SCOPED_TRACE(physics.kind == ui::ScrollPhysics::Kind::clamping ? "clamping" : "bouncing");
    ui::ScrollController c;
    std::vector<ui::ScrollNotification::Kind> kinds;
    double lowest = 0;
    ui::Tester t({.size = {400, 600}});
    t.mount(ui::ScrollNotificationListener(
        [&](const ui::ScrollNotification& n) {
          if (kinds.empty() || kinds.back() != n.kind) kinds.push_back(n.kind);
          lowest = std::min(lowest, n.offset);
          return false;
        },
        ui::ScrollView({.controller = &c, .physics = physics}, ui::Sized({.height = 3000}, ui::Text("long")))));
    // A slow drag moves exactly with the finger.
    t.dragFrom({200, 500}, {0, -300}, PointerDevice::touch, 30, 100);
    t.pumpAndSettle();
    EXPECT_DOUBLE_EQ(c.offset(), 300);
    // A fast one keeps going after the finger lifts.
    t.dragFrom({200, 500}, {0, -200}, PointerDevice::touch, 5, 10);
    t.pump(16);
    const double atLift = c.offset();
    t.pumpAndSettle();
    EXPECT_GT(c.offset(), atLift + 100);
    // Pulling past the top: clamping stops at 0, bouncing goes past and springs back.
    c.jumpTo(0);
    kinds.clear();
    t.dragFrom({200, 100}, {0, 200}, PointerDevice::touch, 10, 16);
    t.pumpAndSettle();
    EXPECT_DOUBLE_EQ(c.offset(), 0);
    if (physics.kind == ui::ScrollPhysics::Kind::bouncing) {
      EXPECT_LT(lowest, -50);
    } else {
      EXPECT_EQ(lowest, 0);
    }
    EXPECT_EQ(kinds.front(), ui::ScrollNotification::Kind::start);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ui::ScrollNotification::Kind::overscroll), kinds.end());
    EXPECT_EQ(kinds.back(), ui::ScrollNotification::Kind::end);
  }
}

TEST(ScrollView, AShrinkWrappedViewIsAsTallAsItsContentUpToItsLimit) {
  for (const double content : {120.0, 900.0}) {
    ui::ScrollController c;
    ui::Tester t({.size = {400, 600}});
    t.mount(ui::Align(
        {.alignment = ui::Alignment::topLeft},
        ui::Sized({.width = 200}, ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                                             {ui::Flexible(ui::ScrollView({.controller = &c, .shrinkWrap = true},
                                                                          ui::Sized({.height = content}))),
                                              ui::Text("below")}))));
    const double below = t.rect(ui::find::text("below")).y;
    if (content < 600) {
      EXPECT_DOUBLE_EQ(below, content);
      EXPECT_DOUBLE_EQ(c.maxExtent(), 0);
    } else {
      EXPECT_DOUBLE_EQ(below + t.rect(ui::find::text("below")).height, 600);
      EXPECT_GT(c.maxExtent(), 0);
    }
  }
}

TEST(ScrollView, WheelGoesToTheInnermostScrollableThatCanMove) {
  ui::ScrollController outer, inner;
  ui::Tester t({.size = {400, 600}});
  t.mount(ui::ScrollView(
      {.controller = &outer},
      ui::Column({ui::Sized({.height = 300},
                            ui::ScrollView({.controller = &inner}, ui::Sized({.height = 500}, ui::Text("in")))),
                  ui::Sized({.height = 1000}, ui::Text("out"))})));
  t.scroll({200, 100}, {0, 1});
  EXPECT_DOUBLE_EQ(inner.offset(), 100);
  EXPECT_DOUBLE_EQ(outer.offset(), 0);
  t.scroll({200, 100}, {0, 3});  // clamps at the inner end (200)
  EXPECT_DOUBLE_EQ(inner.offset(), 200);
  t.scroll({200, 100}, {0, 1});  // the inner is at its end: the outer moves
  EXPECT_DOUBLE_EQ(outer.offset(), 100);
  t.scroll({200, 250}, {0, 0.25}, PointerDevice::touchpad);  // fine touchpad steps
  EXPECT_DOUBLE_EQ(outer.offset(), 125);
}

TEST(Pager, SnapsToTheNearestPageAfterAFling) {
  ui::ScrollController c;
  std::vector<int> changes;
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Pager({.controller = &c,
                     .itemCount = 5,
                     .builder = [](ui::Context&, int i) { return ui::Center(ui::Text("page " + std::to_string(i))); },
                     .onPageChanged = [&](int p) { changes.push_back(p); }}));
  // A short quick flick turns the page.
  t.dragFrom({300, 150}, {-60, 0}, PointerDevice::touch, 3, 10);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(c.offset(), 400);
  // A slow drag under half a page goes back; over half goes on.
  t.dragFrom({300, 150}, {-150, 0}, PointerDevice::touch, 15, 100);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(c.offset(), 400);
  t.dragFrom({300, 150}, {-250, 0}, PointerDevice::touch, 25, 100);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(c.offset(), 800);
  EXPECT_EQ(ui::pageOf(c), 2);
  EXPECT_EQ(changes.back(), 2);
  EXPECT_TRUE(t.exists(ui::find::text("page 2")));
}

// Counts its paints into the page's slot.
class PageFace final : public ui::Painter {
 public:
  PageFace(std::map<int, int>& paints, int page) : _paints(paints), _page(page) {}
  void paint(ui::Canvas& c, ui::Size size) const override {
    ++_paints[_page];
    c.drawRect({0, 0, size.width, size.height}, {.color = ui::Color(0xFF202020)});
  }
  bool shouldRepaint(const ui::Painter&) const override { return false; }

 private:
  std::map<int, int>& _paints;
  int _page;
};

TEST(Pager, ThePageAheadIsBuiltAndPaintedWhenIdleSoTheSwipeOnlyMovesIt) {
  std::map<int, int> built, paints;
  ui::ScrollController c;
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Pager({.controller = &c,
                     .itemCount = 5,
                     .builder =
                         [&](ui::Context&, int i) {
                           ++built[i];
                           return ui::Stack(
                               {ui::PositionedFill(ui::CustomPaint({.painter = std::make_shared<PageFace>(paints, i)})),
                                ui::Center(ui::Text("page " + std::to_string(i)))});
                         },
                     .buildAheadPages = 1}));
  EXPECT_EQ(built.size(), 1u);
  base::drainLoop();
  t.pump(16);
  base::drainLoop();
  // Page 1 only: one page ahead.
  EXPECT_EQ(built, (std::map<int, int>{{0, 1}, {1, 1}}));
  EXPECT_EQ(paints[1], 1);
  // The swipe's frames build and paint nothing: page 1 slides in where it belongs.
  c.jumpTo(150);
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().built, 0);
  EXPECT_EQ(paints[1], 1);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("page 1")).center().x, 200 + 400 - 150);
  // Settled on page 1, page 2 follows in the idle turns and page 0 stays for the way back.
  c.jumpTo(400);
  t.pump(16);
  base::drainLoop();
  t.pump(16);
  EXPECT_EQ(built[2], 1);
  EXPECT_FALSE(built.contains(3));
  c.jumpTo(250);
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().built, 0);
  EXPECT_EQ(built[0], 1);
  EXPECT_EQ(paints[0], 1);
  // Two pages on, page 0 goes.
  c.jumpTo(800);
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::text("page 0")));
  EXPECT_TRUE(t.exists(ui::find::text("page 1")));
  // The last page has nothing after it to build.
  c.jumpTo(1600);
  t.pump(16);
  base::drainLoop();
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("page 4")));
  EXPECT_EQ(built[4], 1);
}

TEST(Pager, EndlessPagerStartsAtALargeIndexAndGoesBothWays) {
  ui::ScrollController c;
  ui::Tester t({.size = {400, 300}});
  t.mount(
      ui::Pager({.controller = &c, .itemCount = std::nullopt, .initialPage = 10000, .builder = [](ui::Context&, int i) {
                   return ui::Center(ui::Text("p" + std::to_string(i % 3)));
                 }}));
  EXPECT_EQ(ui::pageOf(c), 10000);
  EXPECT_EQ(t.count(ui::find::textContaining("p")), 1u);
  t.dragFrom({100, 150}, {80, 0}, PointerDevice::touch, 3, 10);
  t.pumpAndSettle();
  EXPECT_EQ(ui::pageOf(c), 9999);
  EXPECT_TRUE(t.exists(ui::find::text("p0")));
}

TEST(LazyList, PinnedHeaderStaysOverScrolledRowsAndTakesTaps) {
  int headerTaps = 0, rowTaps = 0;
  ui::ScrollController c;
  ui::Tester t({.size = {400, 600}});
  t.mount(
      ui::LazyList({.controller = &c,
                    .itemCount = 200,
                    .itemExtent = 50,
                    .builder = [&](ui::Context&,
                                   int i) { return ui::GestureDetector({.onTap = [&] { ++rowTaps; }}, row("row", i)); },
                    .header = ui::Sized({.height = 100}, ui::Text("intro")),
                    .pinnedHeader = ui::GestureDetector({.onTap = [&] { ++headerTaps; }},
                                                        ui::Sized({.height = 60}, ui::Text("bar")))}));
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("intro")).y, 60);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("row 0")).y, 160);
  c.jumpTo(1000);
  t.pump();
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("bar")).y, 0);
  EXPECT_FALSE(t.exists(ui::find::text("intro")) && t.rect(ui::find::text("intro")).bottom() > 0);
  t.tapAt({200, 30});
  EXPECT_EQ(headerTaps, 1);
  EXPECT_EQ(rowTaps, 0);
  t.tapAt({200, 300});
  EXPECT_EQ(rowTaps, 1);
}

TEST(ScrollView, EnsureVisibleBringsAChildIntoView) {
  ui::ScrollController c;
  ui::GlobalKey target;
  ui::Tester t({.size = {400, 600}});
  ui::Refs kids;
  for (int i = 0; i < 40; ++i) kids.push_back(i == 20 ? ui::Keyed(target, row("r", i)) : row("r", i));
  t.mount(ui::ScrollView({.controller = &c}, ui::Column(kids)));
  ui::ensureVisible(*target.currentElement());
  t.pump();
  EXPECT_DOUBLE_EQ(c.offset(), 21 * 50 - 600);  // its bottom at the viewport's bottom
  ui::ensureVisible(*target.currentElement(), 200, 0.0);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(c.offset(), 20 * 50);
}

TEST(RefreshIndicator, APullPastTheTriggerRefreshesOnceAndTheIndicatorStaysUntilItIsDone) {
  for (auto physics : {ui::ScrollPhysics::clamping(), ui::ScrollPhysics::bouncing()}) {
    SCOPED_TRACE(physics.kind == ui::ScrollPhysics::Kind::clamping ? "clamping" : "bouncing");
    int refreshes = 0;
    base::Event done;
    ui::Tester t({.size = {400, 600}});
    t.mount(ui::RefreshIndicator(
        {.onRefresh = [&]() -> base::Task<> {
          ++refreshes;
          co_await done.wait();
        }},
        ui::LazyList({.physics = physics, .itemCount = 100, .itemExtent = 50, .builder = [](ui::Context&, int i) {
                        return row("r", i);
                      }})));
    // A short pull only shows the indicator while held.
    t.dragFrom({200, 100}, {0, 40});
    t.pumpAndSettle();
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(t.exists(ui::find::byKey("refresh-indicator")));

    t.dragFrom({200, 100}, {0, 300});
    t.pumpAndSettle();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(t.exists(ui::find::byKey("refresh-indicator")));
    t.dragFrom({200, 100}, {0, 300});  // while it runs, pulling starts no second one
    t.pumpAndSettle();
    EXPECT_EQ(refreshes, 1);

    done.set();
    t.pumpAndSettle();
    EXPECT_FALSE(t.exists(ui::find::byKey("refresh-indicator")));
    EXPECT_DOUBLE_EQ(t.rect(ui::find::text("r 0")).y, 0);
  }
}

}  // namespace

namespace {

TEST(ScrollNotification, DepthCountsTheScrollablesBetweenSenderAndListener) {
  ui::ScrollController outer, inner;
  std::vector<std::pair<ui::ScrollAxis, int>> heard;
  ui::Tester t({.size = {400, 600}});
  t.mount(ui::ScrollNotificationListener(
      [&](const ui::ScrollNotification& n) {
        if (n.kind == ui::ScrollNotification::Kind::update) heard.emplace_back(n.axis, n.depth);
        return false;
      },
      ui::ScrollView({.controller = &outer},
                     ui::Column({ui::Sized({.height = 200},
                                           ui::ScrollView({.controller = &inner, .axis = ui::ScrollAxis::horizontal},
                                                          ui::Sized({.width = 2000, .height = 200}))),
                                 ui::Sized({.height = 3000})}))));
  inner.jumpTo(100);
  outer.jumpTo(100);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], std::make_pair(ui::ScrollAxis::horizontal, 1));
  EXPECT_EQ(heard[1], std::make_pair(ui::ScrollAxis::vertical, 0));
}

}  // namespace

// ---- scrolled pixels against a repaint from scratch

ui::Ref card(int n, int changed) {
  const unsigned tint = n == changed ? 0xffd04020u : 0xff000000u | unsigned(n * 2654435761u >> 8);
  return ui::Box(
      {.width = 90,
       .margin = ui::Insets::all(5),
       .decoration = {.color = ui::Color(0xff1c1b19),
                      .radius = 9,
                      .shadows = {{.color = ui::Color(0x50000000), .offset = {0, 3}, .blur = 8}}}},
      ui::Column({
          ui::Expanded(ui::Box({.decoration = {.color = ui::Color(tint), .radius = ui::Radius::top(9)}})),
          ui::Padding({.all = 4}, ui::Text("Card " + std::to_string(n),
                                           {.style = {.size = 11, .color = ui::Color(0xfff5f2ea)}, .maxLines = 1})),
      }));
}

// Rows of `perRow` cards, numbered across.
ui::ItemBuilder cardRows(int changed, int perRow) {
  return [changed, perRow](ui::Context&, int i) {
    ui::Refs cards;
    for (int k = 0; k < perRow; ++k) cards.push_back(card(i * perRow + k, changed));
    return ui::Row(cards);
  };
}

// changed: the card drawn in another colour; overlay: a panel over part of the list.
ui::Ref cardList(ui::ScrollController* c, int changed, bool overlay) {
  ui::Ref list = ui::LazyList(
      {.controller = c,
       .itemCount = 40,
       .itemExtent = 130,
       .builder = cardRows(changed, 4),
       .header = ui::Sized({.height = 70}, ui::Text("Intro")),
       .pinnedHeader = ui::Box({.height = 40, .decoration = {.color = ui::Color(0xc0303540)}}, ui::Text("Pinned")),
       .scrollbar = true});
  if (!overlay) return list;
  return ui::Stack({list, ui::Positioned({.left = 60, .top = 150, .width = 200, .height = 90},
                                         ui::Box({.decoration = {.color = ui::Color(0x80ffffff), .radius = 6}}))});
}

// The first differing pixel, or -1.
long firstDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return 0;
  for (int y = 0; y < h; ++y) {
    auto* ra =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
    auto* rb =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < w; ++x) {
      if (ra[x] != rb[x]) return long(y) * w + x;
    }
  }
  return -1;
}

// A page in one scroll view: rows of cards on the page's own background.
ui::Ref cardPage(ui::ScrollController* c, int changed, ui::Decoration background) {
  ui::Refs rows;
  for (int i = 0; i < 40; ++i) {
    ui::Refs cards;
    for (int k = 0; k < 4; ++k) cards.push_back(card(i * 4 + k, changed));
    rows.push_back(ui::Sized({.height = 130}, ui::Row(cards)));
  }
  return ui::Opacity(
      1, ui::DecoratedBox(background, ui::ScrollView({.controller = c, .scrollbar = true}, ui::Column(rows))));
}

// The page under a bar that stays, and over one: rows above and below the viewport keep their pixels.
ui::Ref barredPage(ui::ScrollController* c, int changed) {
  auto bar = [](const char* label) {
    return ui::Box({.height = 44, .decoration = {.color = ui::Color(0xff553322)}}, ui::Text(label));
  };
  return ui::Stack({ui::Positioned({.left = 0, .top = 0, .right = 0, .height = 44}, bar("Top")),
                    ui::Positioned({.left = 0, .top = 50, .right = 0, .bottom = 50},
                                   cardPage(c, changed, {.color = ui::Color(0xff202428)})),
                    ui::Positioned({.left = 0, .right = 0, .bottom = 0, .height = 44}, bar("Bottom"))});
}

// Rails of cards down a page list whose rows have no layers of their own, each rail under a
// heading and in a hover region; c moves the second rail, which lies between device pixels.
ui::Ref railPage(ui::ScrollController* c, int changed) {
  auto rail = [c, changed](ui::Context&, int i) {
    ui::Ref cards = ui::LazyList({.controller = i == 1 ? c : nullptr,
                                  .axis = ui::ScrollAxis::horizontal,
                                  .itemCount = 40,
                                  .itemExtent = 100,
                                  .builder = [i, changed](ui::Context&, int k) { return card(i * 40 + k, changed); }});
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::Sized({.height = 21.3}, ui::Text("Rail " + std::to_string(i))), ui::Gap(8),
                       ui::MouseRegion({}, ui::Sized({.height = 150.3}, cards)), ui::Gap(10)});
  };
  return ui::DecoratedBox({.color = ui::Color(0xff202428)},
                          ui::LazyList({.itemCount = 6, .builder = rail, .repaintBoundaries = false}));
}

// A list in a sheet over a dimmed page, as a picker shows it: the sheet's opaque fill, inside its
// rounded edge, hides the page and the dimming under the list; its border runs over the list's
// sides. Its header's text sets the list's top between device pixels.
ui::Ref sheetOverPage(ui::ScrollController* c, int changed) {
  ui::Ref list = ui::LazyList({.controller = c, .itemCount = 50, .itemExtent = 120, .builder = cardRows(changed, 3)});
  ui::Ref sheet = ui::Box(
      {.decoration = {.color = ui::Color(0xff1a1815), .radius = 18, .border = ui::Border::all(ui::Color(0xff2e2a26))}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                 {ui::Sized({.height = 40.35}, ui::Text("Pick")), ui::Expanded(list),
                  ui::Sized({.height = 40}, ui::Text("Done"))}));
  return ui::Stack({ui::PositionedFill(cardPage(nullptr, -1, {.color = ui::Color(0xff202428)})),
                    ui::PositionedFill(ui::ColoredBox(ui::Color(0xb3000000))),
                    ui::Positioned({.left = 10, .top = 30, .right = 10, .bottom = 10}, ui::Opacity(1, sheet))});
}

// A list under a heading, as a sheet shows it: the rows it builds ahead above its view lie under
// the heading, hidden by the list's clip. Its top lies between device pixels at dpr 1.5.
constexpr double kHeading = 101;
ui::Ref listUnderHeading(ui::ScrollController* c, int changed) {
  ui::Ref list = ui::LazyList(
      {.controller = c, .itemCount = 60, .itemExtent = 130, .builder = cardRows(changed, 4), .cacheExtent = 260});
  return ui::DecoratedBox(
      {.color = ui::Color(0xff1a1815)},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                 {ui::Box({.height = kHeading, .decoration = {.color = ui::Color(0xff553322)}}, ui::Text("Pick")),
                  ui::Expanded(list)}));
}

TEST(LazyList, ScrolledFramesMatchARepaintFromScratch) {
  using Scene = std::function<ui::Ref(ui::ScrollController*, int)>;
  const Scene list = [](ui::ScrollController* c, int changed) { return cardList(c, changed, false); };
  const Scene overlaid = [](ui::ScrollController* c, int changed) { return cardList(c, changed, true); };
  auto page = [](ui::Decoration background) {
    return Scene([background](ui::ScrollController* c, int changed) { return cardPage(c, changed, background); });
  };
  struct Case {
    std::string name;
    double dpr;
    Scene scene;
    bool shifts;  // the frames move pixels (else each repaints the list)
    bool rowsRepaintInPart = false;
    double keptAbove = 0;  // no frame repaints above this (logical pixels)
  };
  // Offsets down and back up, by whole rows and odd amounts, fractions of a pixel among them;
  // at kChange a card changes colour as the list moves.
  const std::vector<double> offsets = {100, 200,  237,  240,  241, 300.5, 310, 900, 880,  879,  600, 601.25,
                                       700, 1400, 1390, 1000, 40,  0,     50,  150, 3000, 2990, 3100};
  constexpr std::size_t kChange = 9;
  const std::vector<Case> cases = {
      {"list", 1, list, true, true},
      {"list", 1.5, list, true, true},
      {"list", 1.25, list, true, true},
      {"list under a panel", 1, overlaid, false, true},
      {"list under a panel", 2, overlaid, false, true},
      {"page on an opaque colour", 1, page({.color = ui::Color(0xff202428)}), true},
      {"page on an opaque colour", 1.5, page({.color = ui::Color(0xff202428)}), true},
      {"page between two bars", 1, barredPage, true},
      {"page between two bars", 1.5, barredPage, true},
      // What shows through would move with the content.
      {"page on a translucent colour", 1, page({.color = ui::Color(0x80202428)}), false},
      {"page on a gradient", 1,
       page({.gradient = ui::Gradient::linear({ui::Color(0xff000000), ui::Color(0xff4060a0)})}), false},
      {"page in rounded corners", 1, page({.color = ui::Color(0xff202428), .radius = 20}), false},
      {"rail in a page, between device pixels", 1, railPage, true, true},
      {"rail in a page, between device pixels", 1.5, railPage, true, true},
      {"list in a sheet over a page", 1, sheetOverPage, true},
      {"list in a sheet over a page", 1.5, sheetOverPage, true},
      {"list under a heading", 1, listUnderHeading, true, true, kHeading},
      {"list under a heading", 1.5, listUnderHeading, true, true, kHeading},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name + " at dpr " + std::to_string(cs.dpr));
    ui::ScrollController c;
    ui::Stage live;
    live.setBackground(ui::Color(0xff0f0e0c));
    live.setWindow({400, 500}, cs.dpr);
    live.setRoot(cs.scene(&c, -1));
    live.frame(0);
    int shifted = 0, partly = 0;
    for (std::size_t f = 0; f < offsets.size(); ++f) {
      SCOPED_TRACE("offset " + std::to_string(offsets[f]));
      const int changed = f >= kChange ? 37 + int(f) : -1;
      if (f >= kChange) live.setRoot(cs.scene(&c, changed));
      c.jumpTo(offsets[f]);
      live.frame(std::int64_t(f + 1) * 16);
      shifted += live.lastFrame().shifted;
      partly += live.lastFrame().layersPartlyRepainted;
      // Rows going from, changing in or built into the cache above the view damage nothing there;
      // what lies over it is repainted along its edge alone.
      const ui::Rect& repainted = live.lastFrame().repainted;
      if (cs.keptAbove > 0 && !repainted.isEmpty()) {
        EXPECT_GE(repainted.y, std::floor(cs.keptAbove * cs.dpr) - 3);
      }

      ui::ScrollController fc;
      ui::Stage fresh;
      fresh.setBackground(ui::Color(0xff0f0e0c));
      fresh.setWindow({400, 500}, cs.dpr);
      fresh.setRoot(cs.scene(&fc, changed));
      fresh.frame(0);
      fc.jumpTo(offsets[f]);
      fresh.frame(16);
      ASSERT_DOUBLE_EQ(fc.offset(), c.offset());
      const long at = firstDifference(live.surface(), fresh.surface());
      const int w = cairo_image_surface_get_width(fresh.surface());
      ASSERT_EQ(at, -1) << "first difference at " << at % std::max(1, w) << "," << at / std::max(1, w);
    }
    // A row that moved by whole device pixels as a card in it changed repaints that card alone.
    EXPECT_EQ(partly > 0, cs.rowsRepaintInPart);
    if (cs.shifts) {
      EXPECT_GE(shifted, 5);
    } else {
      EXPECT_EQ(shifted, 0);
    }
  }
}

// A card that changes in a row as the list moves by whole device pixels (a still mouse over a
// wheeled grid hovers one card after another: its ring comes, its buttons come and go) repaints
// that card in its row's layer, not the row.
ui::Ref hoveredList(ui::ScrollController* c, int hovered) {
  return ui::LazyList(
      {.controller = c,
       .itemCount = 40,
       .itemExtent = 130,
       .builder =
           [hovered](ui::Context&, int i) {
             ui::Refs cards;
             for (int k = 0; k < 4; ++k) {
               const int n = i * 4 + k;
               ui::Refs layers{ui::PositionedFill(card(n, -1))};
               if (n == hovered) {
                 layers.push_back(
                     ui::Positioned({.top = 12, .right = 12, .width = 24, .height = 24},
                                    ui::Box({.decoration = {.color = ui::Color(0xccffffff), .radius = 12}})));
                 layers.push_back(ui::PositionedFill(
                     ui::Box({.decoration = {.radius = 9, .border = ui::Border::all(ui::Color(0x8cffffff), 1.5)}})));
               }
               cards.push_back(ui::Sized({.width = 100}, ui::Stack(std::move(layers))));
             }
             return ui::Row(cards);
           },
       .header = ui::Sized({.height = 70.4}, ui::Text("Intro"))});
}

TEST(LazyList, ACardChangingInAScrolledRowRepaintsOnlyItsPart) {
  for (const double dpr : {1.0, 1.5}) {
    SCOPED_TRACE("dpr " + std::to_string(dpr));
    ui::ScrollController c;
    ui::Stage live;
    live.setBackground(ui::Color(0xff0f0e0c));
    live.setWindow({400, 500}, dpr);
    live.setRoot(hoveredList(&c, -1));
    live.frame(0);
    for (int f = 1; f <= 8; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      const int hovered = 8 + f % 3;
      live.setRoot(hoveredList(&c, hovered));
      c.jumpTo(38.0 * f);
      live.frame(f * 16);
      const ui::FrameStats& stats = live.lastFrame();
      EXPECT_TRUE(stats.shifted);
      EXPECT_GE(stats.layersPartlyRepainted, 1) << "the row is not painted again whole";

      ui::ScrollController fc;
      ui::Stage fresh;
      fresh.setBackground(ui::Color(0xff0f0e0c));
      fresh.setWindow({400, 500}, dpr);
      fresh.setRoot(hoveredList(&fc, hovered));
      fresh.frame(0);
      fc.jumpTo(38.0 * f);
      fresh.frame(16);
      const long at = firstDifference(live.surface(), fresh.surface());
      const int w = cairo_image_surface_get_width(fresh.surface());
      ASSERT_EQ(at, -1) << "first difference at " << at % std::max(1, w) << "," << at / std::max(1, w);
    }
  }
}

namespace {

// Rails of placeholder lists down a page list whose rows have no layers of their own, as a home
// page has them; rail r's cards say "r.k".
ui::Ref placeholderRails(ui::ScrollController* page, int rails, bool railLayers = false) {
  auto rail = [](ui::Context&, int r) {
    ui::Ref cards = ui::LazyList({.axis = ui::ScrollAxis::horizontal,
                                  .itemCount = 20,
                                  .itemExtent = 100,
                                  .builder =
                                      [r](ui::Context&, int k) {
                                        return ui::Padding(
                                            {.all = 4}, ui::Box({.decoration = {.color = ui::Color(0xff3050a0)}},
                                                                ui::Text(std::to_string(r) + "." + std::to_string(k))));
                                      },
                                  .cacheExtent = 100,
                                  .placeholder = ui::Padding({.all = 4}, ui::ColoredBox(ui::Color(0xff404040)))});
    return ui::Sized({.height = 150}, cards);
  };
  return ui::DecoratedBox(
      {.color = ui::Color(0xff202428)},
      ui::LazyList({.controller = page, .itemCount = rails, .builder = rail, .repaintBoundaries = railLayers}));
}

}  // namespace

TEST(LazyList, ItemsBuiltAfterThePlaceholdersRepaintOnlyWhereTheyAreAndMatchARepaintFromScratch) {
  ui::ScrollController page;
  ui::Stage live;
  live.setBackground(ui::Color(0xff0f0e0c));
  live.setWindow({400, 300});
  live.setLazyBuildBudget(0);  // one item a frame
  live.setRoot(placeholderRails(&page, 2));
  live.frame(0);
  int built = 0;
  for (std::int64_t now = 16; live.needsFrame() && now < 1000; now += 16) {
    live.frame(now);
    if (live.lastFrame().lazyBuilt == 0) continue;
    SCOPED_TRACE("card " + std::to_string(built));
    ++built;
    // One card replaced its placeholder: the frame repaints that card, not the rail around it.
    const ui::Rect r = live.lastFrame().repainted;
    EXPECT_LE(r.width, 100 + 2);
    EXPECT_LE(r.height, 150 + 2);
  }
  EXPECT_FALSE(live.needsFrame());
  EXPECT_EQ(built, 2 * 4 - 1);  // the four cards in view of each rail, the first built at once
  // The card ahead of each rail's edge, built between frames, costs the frames that place it no
  // building, and no pixels but the window edge's column: it lies outside the window.
  base::drainLoop();
  for (std::int64_t now = 1000; live.needsFrame() && now < 2000; now += 16) {
    live.frame(now);
    EXPECT_EQ(live.lastFrame().lazyBuilt, 0);
    EXPECT_LE(live.lastFrame().repainted.width, 1);
  }

  ui::ScrollController freshPage;  // outlives the stage, whose views hold it
  ui::Stage fresh;
  fresh.setBackground(ui::Color(0xff0f0e0c));
  fresh.setWindow({400, 300});
  fresh.setLazyBuildBudget(std::nullopt);
  fresh.setRoot(placeholderRails(&freshPage, 2));
  fresh.frame(0);
  const long at = firstDifference(live.surface(), fresh.surface());
  EXPECT_EQ(at, -1) << "first difference at " << at % 400 << "," << at / 400;
}

TEST(LazyList, ARailOutsideTheWindowBuildsItsCardsOnlyBetweenFramesAndComesIntoViewBuilt) {
  for (const auto& [railLayers, late] : {std::pair{false, false}, {true, false}, {false, true}}) {
    SCOPED_TRACE(railLayers ? "rails in layers of their own" : "rails painted with the page");
    SCOPED_TRACE(late ? "rails that come after the window's first frame" : "rails in the first frame");
    ui::ScrollController page;
    ui::Tester t({.size = {400, 300}});
    // Late rails have budget for every card: only their showing decides which are built.
    t.stage().setLazyBuildBudget(late ? 1000 : 0);
    if (late) t.mount(ui::Nothing());
    t.mount(placeholderRails(&page, 4, railLayers));
    // Rails 0 and 1 are in the window; frames build none of rails 2 and 3, ahead of the page's edge.
    t.pumpAndSettle();
    EXPECT_TRUE(t.exists(ui::find::text("1.3")));
    EXPECT_FALSE(t.exists(ui::find::text("2.0")));
    EXPECT_FALSE(t.stage().needsFrame());
    // Between frames their cards are built, so the frames that scroll them into view build none.
    base::drainLoop();
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(t.exists(ui::find::text("3." + std::to_string(k)))) << k;
    for (const double to : {150.0, 300.0}) {
      page.jumpTo(to);
      t.pump(16);
      EXPECT_EQ(t.stage().lastFrame().lazyBuilt, 0) << to;
      EXPECT_EQ(t.pumpAndSettle(), 0) << to;
    }
  }
}

// A controller must outlive the scrollables that hold it: one destroyed under a mounted list is
// reported, and the list unmounts without writing into it.
TEST(ScrollController, OneDestroyedWhileAListHoldsItIsReportedAndTheListLetsItGo) {
  ui::ExpectViewErrors expected;
  ui::Tester t({.size = {400, 300}});
  auto c = std::make_unique<ui::ScrollController>();
  t.mount(list(c.get(), "row"));
  c->jumpTo(120);
  c.reset();
  EXPECT_TRUE(expected.heard("destroyed while a scrollable still holds it"));
  t.mount(ui::Text("gone"));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("gone")));
}

namespace {

// Rows that say which of them the pointer is over, and that take focus.
struct HoverRows {
  std::set<int> hovered;
  std::vector<std::unique_ptr<ui::FocusNode>> nodes;
  ui::Ref build(int n) {
    ui::Refs rows;
    for (int i = 0; i < n; ++i) {
      nodes.push_back(std::make_unique<ui::FocusNode>(ui::FocusNodeOptions{.debugLabel = std::to_string(i)}));
      rows.push_back(ui::Focus({.node = nodes.back().get()},
                               ui::MouseRegion({.onEnter = [this, i](const ui::PointerDetails&) { hovered.insert(i); },
                                                .onExit = [this, i](const ui::PointerDetails&) { hovered.erase(i); }},
                                               row("row", i, 100))));
    }
    return ui::ScrollView({}, ui::Column(std::move(rows)));
  }
};

// The rows' focus nodes outlive the tree that holds them: declared before the tester.
TEST(ScrollView, HoverFollowsTheContentThatAWheelBringsUnderAStillPointer) {
  HoverRows rows;
  ui::Tester t({.size = {400, 300}});
  t.mount(rows.build(10));
  EXPECT_TRUE(rows.hovered.empty());  // nothing is hovered before the pointer comes
  t.hover({200, 150});
  EXPECT_EQ(rows.hovered, std::set<int>{1});
  // While the wheel turns, what slides under the pointer is not hovered in passing.
  constexpr std::int64_t rest = ui::InputHub::kHoverAfterWheelMs;
  t.scroll({200, 150}, {0, 1});
  t.pump(rest / 2);
  t.scroll({200, 150}, {0, 1});
  t.pump(rest / 2 + 16);
  EXPECT_EQ(rows.hovered, std::set<int>{1});
  // Once it rests, hover follows what is there now.
  t.pump(rest);
  EXPECT_EQ(rows.hovered, std::set<int>{3});
}

TEST(ScrollView, WhatTheKeyboardFocusesComesIntoView) {
  HoverRows rows;
  ui::Tester t({.size = {400, 300}});
  t.mount(rows.build(10));
  for (int i = 0; i < 5; ++i) t.sendKey("Tab");
  const ui::Rect fifth = t.rect(ui::find::text("row 4"));
  EXPECT_GE(fifth.y, 0);
  EXPECT_LE(fifth.bottom(), 300);
  // Back to the first: the view follows upwards too.
  for (int i = 0; i < 4; ++i) t.sendKey("ISO_Left_Tab", {.shift = true});
  EXPECT_GE(t.rect(ui::find::text("row 0")).y, 0);
  // Focus given by a pointer does not move the page.
  const double before = t.rect(ui::find::text("row 0")).y;
  t.tapAt({200, 10});
  rows.nodes[6]->requestFocus();
  t.pump();
  EXPECT_EQ(t.rect(ui::find::text("row 0")).y, before);
}

}  // namespace
