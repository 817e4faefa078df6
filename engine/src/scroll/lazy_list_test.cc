// A lazy list that is wheeled toward its head, or whose item count changes (a page appended past
// its end, an earlier page prepended), against a paint from scratch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "ui/pixel_diff.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

constexpr ui::Color kBackground(0xff0f0e0c);

// A chat-like row: a tinted bubble with its label, as tall as height(id).
ui::Ref bubble(int id, double height) {
  const unsigned tint = 0xff000000u | unsigned(id * 2654435761u >> 8);
  return ui::Sized({.height = height}, ui::Padding({.left = 12, .top = 3.25, .right = 40, .bottom = 3.25},
                                                   ui::Box({.decoration = {.color = ui::Color(tint), .radius = 12}},
                                                           ui::Text("Row " + std::to_string(id)))));
}

// Keeps the ids of the rows mounted.
class Mounted : public ui::StatefulView {
 public:
  Mounted(int id, std::set<int>* into, ui::Ref child) : id(id), into(into), child(std::move(child)) {}
  const int id;
  std::set<int>* const into;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};
class MountedState : public ui::State<Mounted> {
 public:
  void initState() override { view().into->insert(view().id); }
  void dispose() override { view().into->erase(view().id); }
  ui::Ref build(ui::Context&) override { return view().child; }
};
std::unique_ptr<ui::StateBase> Mounted::createState() const { return std::make_unique<MountedState>(); }

struct Rows {
  std::vector<int> ids;  // what each index shows
  bool loading = false;  // a last row that stands for the next page
  std::function<double(int id)> height;
  std::set<int>* mounted = nullptr;  // where the rows say they are mounted
};

struct ListOptions {
  std::optional<double> itemExtent;
  double buildAheadExtent = 0;
  bool keyed = false;
  bool header = false;
};

ui::Ref rowsList(ui::ScrollController* c, std::shared_ptr<const Rows> rows, ListOptions o) {
  const int n = int(rows->ids.size()) + (rows->loading ? 1 : 0);
  ui::LazyListOptions l{.controller = c,
                        .itemCount = n,
                        .itemExtent = o.itemExtent,
                        .builder = [rows](ui::Context&, int i) -> ui::Ref {
                          if (i == int(rows->ids.size())) return ui::Sized({.height = 40}, ui::Text("Loading"));
                          const int id = rows->ids[std::size_t(i)];
                          ui::Ref row = bubble(id, rows->height(id));
                          return rows->mounted ? ui::make<Mounted>(id, rows->mounted, row) : row;
                        },
                        .cacheExtent = 250,
                        .buildAheadExtent = o.buildAheadExtent};
  if (o.header) l.header = ui::Sized({.height = 90.5}, ui::Text("My rows"));
  if (o.keyed) {
    l.itemKey = [rows](int i) {
      return i < int(rows->ids.size()) ? ui::Key("row-" + std::to_string(rows->ids[std::size_t(i)]))
                                       : ui::Key("loading");
    };
  }
  return ui::DecoratedBox({.color = ui::Color(0xff202428)}, ui::LazyList(std::move(l)));
}

std::shared_ptr<Rows> idsFrom(int first, int count, std::function<double(int)> height) {
  auto r = std::make_shared<Rows>();
  for (int i = 0; i < count; ++i) r->ids.push_back(first + i);
  r->height = std::move(height);
  return r;
}

// The list on a stage of the tests' window, painted once.
void show(ui::Stage& stage, double dpr, ui::ScrollController* c, std::shared_ptr<const Rows> rows,
          const ListOptions& o) {
  stage.setBackground(kBackground);
  stage.setWindow({400, 500}, dpr);
  stage.setRoot(rowsList(c, std::move(rows), o));
  stage.frame(0);
}

// The same list painted afresh on a new stage at offset.
void expectSameAsFresh(ui::Stage& live, double dpr, const std::shared_ptr<const Rows>& rows, const ListOptions& o,
                       double offset) {
  ui::ScrollController fc;
  ui::Stage fresh;
  show(fresh, dpr, &fc, rows, o);
  fc.jumpTo(offset);
  fresh.frame(16);
  ASSERT_DOUBLE_EQ(fc.offset(), offset);
  EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
}

TEST(LazyListAhead, AWheelTowardTheHeadFindsTheRowsBuiltBetweenFramesAndMovesTheirPixels) {
  struct Case {
    std::string name;
    ListOptions list;
    double dpr;
  };
  const std::vector<Case> cases = {
      {"measured rows", {.buildAheadExtent = 700}, 1},
      {"measured rows", {.buildAheadExtent = 700}, 1.5},
      {"rows of a fixed extent", {.itemExtent = 61.5, .buildAheadExtent = 700}, 1},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name + " at dpr " + std::to_string(cs.dpr));
    auto rows = idsFrom(0, 200, [](int) { return 61.5; });
    ui::ScrollController c;
    ui::Stage live;
    show(live, cs.dpr, &c, rows, cs.list);
    c.jumpTo(c.maxExtent());
    live.frame(16);
    int shifted = 0;
    // Three lines of the wheel a frame, toward the head, the loop's idle turns between.
    for (int f = 0; f < 12; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      ui::testing::drainLoop();
      c.jumpTo(c.offset() - 300);
      live.frame(32 + f * 16);
      EXPECT_EQ(live.lastFrame().built, 0);
      shifted += live.lastFrame().shifted;
      expectSameAsFresh(live, cs.dpr, rows, cs.list, c.offset());
    }
    EXPECT_GE(shifted, 10);
  }
}

TEST(LazyListAhead, RowsTheWheelLeavesBehindGoInTheIdleTurnsAndTheRowsBuiltAheadThereStay) {
  std::set<int> mounted;
  auto rows = idsFrom(0, 400, [](int) { return 61.5; });
  const auto unwatched = std::make_shared<const Rows>(*rows);
  rows->mounted = &mounted;
  const ListOptions o{.itemExtent = 61.5, .buildAheadExtent = 300};
  ui::ScrollController c;
  ui::Stage live;
  show(live, 1, &c, rows, o);
  for (int f = 0; f < 16; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    ui::testing::drainLoop();
    const std::set<int> before = mounted;
    c.jumpTo(c.offset() + 300);
    live.frame(16 + f * 16);
    // The frame finds what comes in built ahead, and unmounts none of what it leaves.
    EXPECT_EQ(live.lastFrame().built, 0);
    for (int id : before) EXPECT_TRUE(mounted.contains(id)) << id;
    expectSameAsFresh(live, 1, unwatched, o, c.offset());
  }
  // After the idle turns, what stays mounted is what a fresh list keeps there.
  ui::testing::drainLoop();
  const std::set<int> kept = mounted;
  std::set<int> freshMounted;
  auto freshRows = std::make_shared<Rows>(*unwatched);
  freshRows->mounted = &freshMounted;
  ui::ScrollController fc;
  ui::Stage fresh;
  show(fresh, 1, &fc, freshRows, o);
  fc.jumpTo(c.offset());
  fresh.frame(16);
  ui::testing::drainLoop();
  EXPECT_EQ(kept, freshMounted);
}

TEST(LazyListAhead, RowsMeasuredAboveTheViewLeaveTheRowsInViewWhereTheyAre) {
  // Rows of three heights, none above the foot measured when the list opens there.
  auto rows = idsFrom(0, 300, [](int id) { return id % 3 == 0 ? 50 : id % 3 == 1 ? 96.5 : 71; });
  ui::ScrollController c;
  ui::Tester t({.size = {400, 500}});
  t.mount(rowsList(&c, rows, {.buildAheadExtent = 700}));
  // Opened at the foot, as a chat opens: the foot moves as the rows near it are measured.
  for (int i = 0; i < 3; ++i) {
    c.jumpTo(c.maxExtent());
    t.pump(16);
  }
  const std::string seen = "Row 297";
  const double at = t.rect(ui::find::text(seen)).y;
  // The idle turns build (and measure) the rows above: what is in view does not move.
  base::drainLoop();
  t.pump(16);
  // On the same device pixel: the content lies on whole pixels.
  EXPECT_NEAR(t.rect(ui::find::text(seen)).y, at, 0.5);
  // A wheel step moves the rows by the step, onto rows built between frames.
  c.jumpTo(c.offset() - 100);
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().built, 0);
  EXPECT_NEAR(t.rect(ui::find::text(seen)).y, at + 100, 0.5);
  // Far toward the head, then all the way: the first row starts the list.
  for (int f = 0; f < 80 && c.offset() > 0; ++f) {
    base::drainLoop();
    c.jumpTo(c.offset() - 300);
    t.pump(16);
  }
  base::drainLoop();
  c.jumpTo(0);
  t.pump(16);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("Row 0")).y, 3.25);
}

TEST(LazyListCount, APageAppendedPastTheEndRepaintsOnlyWhereItsRowsCome) {
  for (const double dpr : {1.0, 1.5}) {
    SCOPED_TRACE("dpr " + std::to_string(dpr));
    auto rows = idsFrom(0, 24, [](int) { return 77.25; });
    rows->loading = true;
    const ListOptions o{.header = true};
    ui::ScrollController c;
    ui::Stage live;
    show(live, dpr, &c, rows, o);
    // Wheeled down to the foot, as a viewer reaches it.
    for (int f = 1; f < 40 && !c.atEnd(); ++f) {
      c.jumpTo(c.offset() + 300);
      live.frame(f * 16);
    }
    ui::testing::drainLoop();
    live.frame(1000);
    // The loading row's place on the window: the page comes from there down.
    const double loadingTop = 90.5 + 24 * 77.25 - c.offset();
    auto more = idsFrom(0, 48, [](int) { return 77.25; });
    more->loading = true;
    live.setRoot(rowsList(&c, more, o));
    live.frame(1016);
    const ui::Rect r = live.lastFrame().repainted;
    EXPECT_GE(r.y, std::floor(loadingTop * dpr) - 2 * dpr - 1);
    EXPECT_LE(r.height, std::ceil((500 - loadingTop) * dpr) + 2 * dpr + 1);
    expectSameAsFresh(live, dpr, more, o, c.offset());
  }
}

TEST(LazyListCount, AnEarlierPagePrependedKeepsTheRowsInViewWhereTheyAre) {
  for (const double dpr : {1.0, 1.5}) {
    SCOPED_TRACE("dpr " + std::to_string(dpr));
    auto rows = idsFrom(100, 60, [](int) { return 64.5; });
    const ListOptions o{.buildAheadExtent = 700, .keyed = true};
    ui::ScrollController c;
    ui::Stage live;
    show(live, dpr, &c, rows, o);
    c.jumpTo(1000);
    live.frame(16);
    ui::testing::drainLoop();
    live.frame(32);
    // Forty earlier rows come before the first.
    auto all = idsFrom(60, 100, [](int) { return 64.5; });
    live.setRoot(rowsList(&c, all, o));
    live.frame(48);
    EXPECT_DOUBLE_EQ(c.offset(), 1000 + 40 * 64.5);
    EXPECT_TRUE(live.lastFrame().repainted.isEmpty()) << live.lastFrame().repainted.height;
    expectSameAsFresh(live, dpr, all, o, c.offset());
  }
}

TEST(LazyListAhead, RowsTheWheelLeavesBehindAreUnmountedInTheIdleTurnsAfterTheFrame) {
  for (const double dpr : {1.0, 1.5}) {
    SCOPED_TRACE("dpr " + std::to_string(dpr));
    std::set<int> mounted;
    auto rows = idsFrom(0, 200, [](int id) { return id % 2 ? 61.5 : 90; });
    rows->mounted = &mounted;
    const ListOptions o{.buildAheadExtent = 700};
    ui::ScrollController c;
    ui::Stage live;
    show(live, dpr, &c, rows, o);
    ui::testing::drainLoop();
    live.frame(16);
    const std::set<int> atTop = mounted;
    // Far enough on that the first rows lie past what is kept built behind: the frame unmounts
    // none of them, and paints as a fresh list does.
    c.jumpTo(1500);
    live.frame(32);
    for (int id : atTop) EXPECT_TRUE(mounted.contains(id)) << id;
    expectSameAsFresh(live, dpr, rows, o, c.offset());
    // The idle turns unmount them, not the rows built ahead meanwhile.
    ui::testing::drainLoop();
    live.frame(48);
    EXPECT_FALSE(mounted.contains(0));
    EXPECT_TRUE(mounted.contains(int((1500 + 500 + 250 + 600) / 75.75)));
    expectSameAsFresh(live, dpr, rows, o, c.offset());
  }
}

}  // namespace
