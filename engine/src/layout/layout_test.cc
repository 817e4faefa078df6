/*
 * Mounts small trees in a ui::Tester with a fixed window size, finds views by key and checks their
 * rects, pixels and hits, or what the last frame laid out and repainted. Many trees sit in a
 * top-left Align, which lets the tested box choose its own size instead of filling the window.
 * Mounting again on the same tester updates the tree already there, and the fade and damage tests
 * depend on that. Frames are driven with pump, while teardown left to an idle turn needs
 * base::runUntil.
 */
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/idle_work.h"
#include "ui/input/pointer.h"
#include "ui/latent.h"
#include "ui/paint_order.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"
#include "ui/ui.h"
#include "ui/whole_pixels.h"

namespace {

using ui::Rect;

// An extent left out is decided by the constraints, so the same helper gives fixed boxes and boxes
// that fill their share.
ui::Ref box(const char* key, std::optional<double> w, std::optional<double> h) {
  return ui::Keyed(key, ui::Sized({.width = w, .height = h}));
}

Rect rectOf(ui::Tester& t, const char* key) { return t.rect(ui::find::byKey(key)); }

// ---- flex

struct FlexCase {
  const char* name;
  std::function<ui::Ref()> make;
  // Rects are in window coordinates, which equal those of the flex when it sits at the top left.
  std::vector<std::pair<const char*, Rect>> expect;
};

TEST(Layout, FlexDistributesFreeSpace) {
  const std::vector<FlexCase> cases = {
      {"fixed children start",
       [] {
         // The row is as tall as b, 40, and centres across by default, so a starts at (40 - 20) /
         // 2 = 10.
         return ui::Row({box("a", 100, 20), box("b", 50, 40)});
       },
       {{"a", {0, 10, 100, 20}}, {"b", {100, 0, 50, 40}}}},
      {"expanded shares the rest by flex",
       [] {
         // The 300 left after a is split into four parts of 75: b gets one and c three, so c
         // starts at 100 + 75 = 175.
         return ui::Row({box("a", 100, 10), ui::Expanded(box("b", std::nullopt, 10), 1),
                         ui::Expanded(box("c", std::nullopt, 10), 3)});
       },
       {{"a", {0, 0, 100, 10}}, {"b", {100, 0, 75, 10}}, {"c", {175, 0, 225, 10}}}},
      {"flexible may stay smaller than its share",
       [] {
         // Both have a share of 200. The first uses 30 of it, the second still gets just its own
         // 200, and 170 stays empty at the end.
         return ui::Row({ui::Flexible(box("a", 30, 10)), ui::Expanded(box("b", std::nullopt, 10))});
       },
       {{"a", {0, 0, 30, 10}}, {"b", {30, 0, 200, 10}}}},
      {"spacer pushes to the end",
       [] {
         // The spacer takes 400 - 40 - 60 = 300, which puts b at 340.
         return ui::Row({box("a", 40, 10), ui::Spacer(), box("b", 60, 10)});
       },
       {{"a", {0, 0, 40, 10}}, {"b", {340, 0, 60, 10}}}},
      {"gap and spacing add fixed space",
       [] {
         // The gap is a child like the others, so spacing is added on both sides of it.
         return ui::Row({.spacing = 5}, {box("a", 10, 10), ui::Gap(12), box("b", 10, 10)});
       },
       {{"a", {0, 0, 10, 10}}, {"b", {10 + 5 + 12 + 5, 0, 10, 10}}}},
      {"space between",
       [] {
         // The 100 left over makes two gaps of 50, so the children start at 0, 150 and 300.
         return ui::Row({.mainAxis = ui::MainAxisAlignment::spaceBetween},
                        {box("a", 100, 10), box("b", 100, 10), box("c", 100, 10)});
       },
       {{"a", {0, 0, 100, 10}}, {"b", {150, 0, 100, 10}}, {"c", {300, 0, 100, 10}}}},
      {"space evenly",
       [] {
         // The 200 left over makes three spaces of 66.7, one before, one between and one after.
         return ui::Row({.mainAxis = ui::MainAxisAlignment::spaceEvenly}, {box("a", 100, 10), box("b", 100, 10)});
       },
       {{"a", {200.0 / 3, 0, 100, 10}}, {"b", {400.0 / 3 + 100, 0, 100, 10}}}},
      {"centre on the main axis with the minimum size",
       [] {
         // The row shrinks to 80 by 20 and is centred in 400 by 300, at 160, 140. Inside it, a is
         // 10 shorter than the row and so sits 5 lower.
         return ui::Center(
             ui::Keyed("row", ui::Row({.mainAxisSize = ui::MainAxisSize::min}, {box("a", 50, 10), box("b", 30, 20)})));
       },
       {{"row", {160, 140, 80, 20}}, {"a", {160, 145, 50, 10}}}},
      {"cross start and end",
       [] {
         // The column is as wide as its widest child, 100, not as the window, so the end edge puts
         // b at 60.
         return ui::Column({.crossAxis = ui::CrossAxisAlignment::end}, {box("a", 100, 10), box("b", 40, 10)});
       },
       {{"a", {0, 0, 100, 10}}, {"b", {60, 10, 40, 10}}}},
      {"stretch fills the cross axis",
       [] { return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {box("a", std::nullopt, 10)}); },
       {{"a", {0, 0, 400, 10}}}},
      {"column expanded fills height",
       [] {
         // The same sharing on the vertical axis: the window's 300 less 100 leaves 200 for b.
         return ui::Column({box("a", 10, 100), ui::Expanded(box("b", 10, std::nullopt))});
       },
       {{"a", {0, 0, 10, 100}}, {"b", {0, 100, 10, 200}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tester for each case, so no layout or state carries over from the one before.
    ui::Tester t({.size = {400, 300}});
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft}, c.make()));
    for (const auto& [key, r] : c.expect) {
      SCOPED_TRACE(key);
      Rect got = rectOf(t, key);
      // The evenly spaced case yields thirds, so the rects are compared with a small tolerance.
      EXPECT_NEAR(got.x, r.x, 1e-6);
      EXPECT_NEAR(got.y, r.y, 1e-6);
      EXPECT_NEAR(got.width, r.width, 1e-6);
      EXPECT_NEAR(got.height, r.height, 1e-6);
    }
  }
}

TEST(Layout, RowAlignsChildrenByTheirBaselines) {
  ui::Tester t({.size = {400, 200}});
  t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::Row({.crossAxis = ui::CrossAxisAlignment::baseline},
                            {ui::Keyed("big", ui::Text("Big", {.style = {.size = 40}})),
                             ui::Keyed("small", ui::Text("small", {.style = {.size = 12}}))})));
  auto* big = t.one(ui::find::byKey("big")).renderBox();
  auto* small = t.one(ui::find::byKey("small")).renderBox();
  // A baseline is measured from the top of its own box, so the box's position is added to compare
  // the two in the window.
  const double bigBase = rectOf(t, "big").y + *big->baseline();
  const double smallBase = rectOf(t, "small").y + *small->baseline();
  EXPECT_NEAR(bigBase, smallBase, 0.01);
  // Shows that the small text was really pushed down. Without this, a row that ignored baselines
  // could pass if both reported the same value.
  EXPECT_GT(rectOf(t, "small").y, 5);
}

// ---- wrap

TEST(Layout, WrapBreaksIntoRuns) {
  struct Case {
    double width;
    ui::WrapOptions o;
    std::vector<Rect> expect;  // children are 40x20, 40x30, 40x20
  };
  // Two children and a spacing take 90, all three 140. So 200 holds one run, 100 breaks before the
  // third, and 89 gives every child its own run, at 0, 20 + 5 = 25 and 25 + 30 + 5 = 60. Centred
  // in 100, the first run leads by 5 and the lone third child by 30. Aligned to the end without
  // spacing, the runs lead by 20 and 60.
  const std::vector<Case> cases = {
      {200, {.spacing = 10, .runSpacing = 5}, {{0, 0, 40, 20}, {50, 0, 40, 30}, {100, 0, 40, 20}}},
      {100, {.spacing = 10, .runSpacing = 5}, {{0, 0, 40, 20}, {50, 0, 40, 30}, {0, 35, 40, 20}}},
      {89, {.spacing = 10, .runSpacing = 5}, {{0, 0, 40, 20}, {0, 25, 40, 30}, {0, 60, 40, 20}}},
      {100,
       {.spacing = 10, .alignment = ui::WrapAlignment::center, .crossAxis = ui::CrossAxisAlignment::center},
       {{5, 5, 40, 20}, {55, 0, 40, 30}, {30, 30, 40, 20}}},
      {100, {.alignment = ui::WrapAlignment::end}, {{20, 0, 40, 20}, {60, 0, 40, 30}, {60, 30, 40, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ui::Tester t({.size = {400, 300}});
    t.mount(ui::Align(
        {.alignment = ui::Alignment::topLeft},
        ui::Sized({.width = c.width}, ui::Wrap(c.o, {box("0", 40, 20), box("1", 40, 30), box("2", 40, 20)}))));
    for (int i = 0; i < 3; ++i) {
      std::string k = std::to_string(i);
      EXPECT_EQ(t.rect(ui::find::byKey(k)), c.expect[i]) << "child " << i;
    }
  }
}

// ---- stack

TEST(Layout, StackPositionsChildren) {
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Align(
      {.alignment = ui::Alignment::topLeft},
      ui::Stack(
          {.alignment = ui::Alignment::center},
          {box("base", 200, 100), ui::Positioned({.left = 6, .bottom = 6}, box("badge", 30, 10)),
           ui::Positioned({.top = 10, .right = 20}, box("corner", 10, 10)),
           ui::Positioned({.left = 10, .top = 20, .right = 30, .bottom = 40}, box("fill", std::nullopt, std::nullopt)),
           ui::Positioned({.left = 50, .width = 20, .height = 20}, box("sized", std::nullopt, std::nullopt)),
           box("middle", 20, 20)})));
  // The largest unpositioned child gives the stack its 200 by 100, and the edges of that are what
  // the other children are measured from.
  EXPECT_EQ(rectOf(t, "base"), (Rect{0, 0, 200, 100}));
  // A bottom inset of 6 puts the top of a box 10 high at 100 - 6 - 10 = 84.
  EXPECT_EQ(rectOf(t, "badge"), (Rect{6, 84, 30, 10}));
  // A right inset of 20 puts a box 10 wide at 200 - 20 - 10 = 170.
  EXPECT_EQ(rectOf(t, "corner"), (Rect{170, 10, 10, 10}));
  // Opposite insets fix the size as well: 200 - 10 - 30 = 160 wide and 100 - 20 - 40 = 40 high.
  EXPECT_EQ(rectOf(t, "fill"), (Rect{10, 20, 160, 40}));
  EXPECT_EQ(rectOf(t, "sized"), (Rect{50, 40, 20, 20}));  // vertical falls back to the alignment
  EXPECT_EQ(rectOf(t, "middle"), (Rect{90, 40, 20, 20}));
}

TEST(Layout, StackFitExpandAndIndexedStack) {
  ui::Tester t({.size = {300, 200}});
  t.mount(ui::Stack({.fit = ui::StackFit::expand}, {box("a", 10, 10)}));
  // The expanding fit overrides the 10 by 10 the box asks for.
  EXPECT_EQ(rectOf(t, "a"), (Rect{0, 0, 300, 200}));

  t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::IndexedStack(1, {box("first", 50, 80), box("second", 100, 20)}, ui::Alignment::center)));
  // As big as the biggest child, both kept (and laid out); only the second shows and is hit.
  EXPECT_EQ(rectOf(t, "first"), (Rect{25, 0, 50, 80}));
  EXPECT_EQ(rectOf(t, "second"), (Rect{0, 30, 100, 20}));
  // This point lies inside the hidden first child and above the second, which starts at y 30. If
  // the hidden child took hits at all, it would be in this path.
  auto hit = t.stage().hitTest({30, 10});
  for (auto& e : hit.path) EXPECT_NE(e.target, t.one(ui::find::byKey("first")).renderBox());
}

// ---- aspect ratio and friends

TEST(Layout, AspectRatioUnderTightAndLooseConstraints) {
  struct Case {
    const char* name;
    ui::Constraints c;
    double ratio;
    ui::Size expect;
  };
  // The ratio is width over height. A width of 300 at 15/22 needs 440 in height; at 2 it needs
  // 150, which fits in 200. At 0.5 it would need 600, so the height of 100 decides and the width
  // becomes 50. With no width bound, 100 high gives 200 wide. Tight constraints and a minimum
  // width win over the ratio, so the last case ends at 200 by 50.
  const std::vector<Case> cases = {
      {"loose width decides", {0, 300, 0, 1000}, 15.0 / 22, {300, 440}},
      {"height caps", {0, 300, 0, 200}, 2, {300, 150}},
      {"height caps a tall ratio", {0, 300, 0, 100}, 0.5, {50, 100}},
      {"tight wins", {120, 120, 80, 80}, 3, {120, 80}},
      {"unbounded width uses height", {0, ui::kInfinity, 0, 100}, 2, {200, 100}},
      {"minimum width grows it", {200, 400, 0, 50}, 1, {200, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Tester t({.size = {1000, 1000}});
    // The inner box has no size of its own, so its rect is the size the aspect ratio chose.
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                      ui::ConstrainedBox(c.c, ui::AspectRatio(c.ratio, box("k", std::nullopt, std::nullopt)))));
    EXPECT_NEAR(rectOf(t, "k").width, c.expect.width, 1e-9);
    EXPECT_NEAR(rectOf(t, "k").height, c.expect.height, 1e-9);
  }
}

TEST(Layout, SizingBoxes) {
  struct Case {
    const char* name;
    std::function<ui::Ref(ui::Ref)> wrap;
    Rect expect;
  };
  // Padding takes 20 from the width of 400 and 4 from the height of 300. The fractions give 200 by
  // 75, which is centred at 100, 112.5.
  const std::vector<Case> cases = {
      {"padding", [](ui::Ref k) { return ui::Padding({.horizontal = 10, .top = 4}, k); }, {10, 4, 380, 296}},
      {"fraction",
       [](ui::Ref k) { return ui::FractionallySized({.widthFactor = 0.5, .heightFactor = 0.25}, k); },
       {100, 112.5, 200, 75}},
      {"align with factor",
       [](ui::Ref k) {
         // The width factor makes the inner align 2 * 30 = 60 wide, and the outer one pushes it to
         // x 340. With no height factor it fills the full height, so the child stays at y 0.
         return ui::Align({.alignment = ui::Alignment::bottomRight},
                          ui::Align({.alignment = ui::Alignment::topLeft, .widthFactor = 2},
                                    ui::Sized({.width = 30, .height = 10}, k)));
       },
       {340, 0, 30, 10}},
      {"box with margin, padding and width",
       [](ui::Ref k) {
         // The child starts after margin and padding, 5 + 7 = 12. The width of 100 includes the
         // padding but not the margin, which leaves 100 - 14 = 86.
         return ui::Align({.alignment = ui::Alignment::topLeft},
                          ui::Box({.width = 100, .margin = ui::Insets::all(5), .padding = ui::Insets::all(7)},
                                  ui::Sized({.height = 20}, k)));
       },
       {12, 12, 86, 20}},
      {"box border counts as padding",
       [](ui::Ref k) {
         // The border's 2 and the padding's 3 come off every side, so 50 leaves 40, starting at 5.
         return ui::Align({.alignment = ui::Alignment::topLeft},
                          ui::Box({.width = 50,
                                   .height = 50,
                                   .padding = ui::Insets::all(3),
                                   .decoration = {.border = ui::Border::all(ui::Color::black, 2)}},
                                  k));
       },
       {5, 5, 40, 40}},
      {"offstage takes no space",
       [](ui::Ref k) {
         // The offstage child's 50 doesn't count, so the next one starts at y 0. The column fills
         // the window's width and centres it at (400 - 10) / 2 = 195.
         return ui::Column(
             {.mainAxisSize = ui::MainAxisSize::min},
             {ui::Offstage(true, ui::Sized({.width = 10, .height = 50})), ui::Sized({.width = 10, .height = 10}, k)});
       },
       {195, 0, 10, 10}},
      {"visibility keeps size when asked",
       [](ui::Ref k) {
         // In contrast to the offstage case, the hidden child keeps its height of 50 and pushes
         // the next one down.
         return ui::Column({ui::Visibility({.visible = false, .maintainSize = true}, ui::Sized({.height = 50})),
                            ui::Sized({.width = 10, .height = 10}, k)});
       },
       {195, 50, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Tester t({.size = {400, 300}});
    // The keyed view fills whatever it is given, so its rect shows exactly what space the wrapper
    // leaves.
    t.mount(c.wrap(ui::Keyed("k", ui::Expand())));
    EXPECT_EQ(rectOf(t, "k"), c.expect);
  }
}

// A header of a fractional height, then a list: rounded to whole device pixels, the list starts on
// one; either way it moves its pixels as it scrolls (unrounded, the row it cuts is repainted).
TEST(Layout, WholePixelsRoundsUpSoWhatFollowsStartsOnAWholePixelAndAListBelowShifts) {
  struct Case {
    double dpr;
    bool whole;
    double listTop;
    bool shifts;
  };
  // At one device pixel per unit 52.3 rounds up to 53. At two it is 104.6 pixels, rounded up to
  // 105, which is 52.5 units.
  for (const Case& c : {Case{1, false, 52.3, true}, Case{1, true, 53, true}, Case{2, true, 52.5, true}}) {
    SCOPED_TRACE("dpr " + std::to_string(c.dpr) + (c.whole ? " whole" : " as it is"));
    ui::ScrollController scroll;
    ui::Tester t({.size = {400, 600}, .devicePixelRatio = c.dpr});
    ui::Ref header = ui::Sized({.height = 52.3});
    t.mount(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                       {c.whole ? ui::WholePixels(header) : header,
                        ui::Expanded(ui::Keyed("list", ui::LazyList({.controller = &scroll,
                                                                     .itemCount = 100,
                                                                     .itemExtent = 40,
                                                                     .builder = [](ui::Context&, int i) {
                                                                       return ui::Text("row " + std::to_string(i));
                                                                     }})))}));
    EXPECT_DOUBLE_EQ(rectOf(t, "list").y, c.listTop);
    // Less than the item extent of 40, so the list's top edge cuts through a row, which is the row
    // at stake when pixels are shifted.
    scroll.jumpTo(30);
    t.pump();
    EXPECT_EQ(t.stage().lastFrame().shifted, c.shifts);
  }
  // Never past what the parent allows.
  ui::Tester t({.size = {400, 300}});
  // Rounding up alone would give 21 by 11, so both extents run into the maximum and end there.
  t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::ConstrainedBox({.maxWidth = 20.5, .maxHeight = 10.2},
                                       ui::Keyed("k", ui::WholePixels(ui::Sized({.width = 20.2, .height = 10.1}))))));
  EXPECT_EQ(t.rect(ui::find::byKey("k")), (Rect{0, 0, 20.5, 10.2}));
}

TEST(Layout, IntrinsicHeightMakesRowChildrenEqual) {
  ui::Tester t({.size = {400, 300}});
  // The tallest child needs 70. The row receives that as its height, and stretching then overrides
  // the 20 of the short box and gives a height to the one that has none.
  t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::IntrinsicHeight(ui::Row(
                        {.crossAxis = ui::CrossAxisAlignment::stretch},
                        {box("short", 50, 20), box("tall", 50, 70), ui::Keyed("free", ui::Sized({.width = 50}))}))));
  EXPECT_EQ(rectOf(t, "short").height, 70);
  EXPECT_EQ(rectOf(t, "free").height, 70);
}

// Cards side by side whose text wraps in its share: the row is as tall as the tallest text at
// the width it gets, not at one unbroken line.
TEST(Layout, IntrinsicHeightMeasuresFlexibleChildrenAtTheirShare) {
  // The same style goes to the views and to measureText, since the heights below are compared
  // exactly.
  const ui::TextStyle style{.family = "DejaVu Sans", .size = 14};
  const std::string words = "Every movie and series, in your browser. Subtitles, audio choices, no waiting.";
  auto card = [&](const char* key) { return ui::Keyed(key, ui::Text(words, {.style = style})); };
  ui::Tester t({.size = {600, 400}});
  // The zero gap is a fixed child that takes no width: 340 - 40 - 0 leaves 300 for three flex
  // parts.
  t.mount(ui::Align(
      {.alignment = ui::Alignment::topLeft},
      ui::Sized({.width = 340}, ui::IntrinsicHeight(ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                            {box("fixed", 40, 10), ui::Expanded(card("one"), 1),
                                                             ui::Gap(0), ui::Expanded(card("two"), 2)})))));
  // 300 left for flex: 100 and 200.
  const double narrow = ui::measureText({.text = words}, {.style = style}, 100).size.height;
  const double oneLine = ui::measureText({.text = words}, {.style = style}).size.height;
  // Makes sure that the text really wraps at this width. If it fitted on one line, the heights
  // below would agree even when measured the wrong way.
  ASSERT_GT(narrow, 3 * oneLine);
  EXPECT_EQ(rectOf(t, "one").width, 100);
  EXPECT_EQ(rectOf(t, "one").height, narrow);
  EXPECT_EQ(rectOf(t, "two").height, narrow);
  EXPECT_EQ(rectOf(t, "fixed").height, narrow);
}

TEST(Layout, TransformAndFittedBoxMapRectsAndHits) {
  ui::Tester t({.size = {200, 200}});
  // Scaling is about the centre, so a box of 100 covers 25 to 75, and the translation then moves
  // its x to 35.
  t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::Sized({.width = 100, .height = 100},
                              ui::Transform({.scale = 0.5, .translate = {10, 0}}, ui::HitBox(box("k", 100, 100))))));
  EXPECT_EQ(rectOf(t, "k"), (Rect{35, 25, 50, 50}));
  auto* k = t.one(ui::find::byKey("k")).renderBox();
  // The keyed box and the hit box are parent and child, and either may be the target found, so a
  // direct neighbour of k counts as well.
  auto hitAt = [&](ui::Offset p) {
    for (auto& e : t.stage().hitTest(p).path) {
      if (e.target == k || e.target->parent() == k || k->parent() == e.target) return true;
    }
    return false;
  };
  EXPECT_TRUE(hitAt({40, 30}));
  // Inside the box as it was laid out but left of where it is drawn, so a hit here would mean that
  // the transform was ignored.
  EXPECT_FALSE(hitAt({30, 30}));

  t.mount(ui::Align(
      {.alignment = ui::Alignment::topLeft},
      ui::Sized({.width = 100, .height = 50}, ui::FittedBox({.fit = ui::BoxFit::contain}, box("k", 40, 40)))));
  // Containing 40 by 40 in 100 by 50 scales by 1.25 to 50 by 50, centred across at 25.
  EXPECT_EQ(rectOf(t, "k"), (Rect{25, 0, 50, 50}));
}

// A column painting backward puts its first child over the others where they meet, in a first
// paint and in a repaint of an opaque box under it; the layout stays the same.
TEST(Layout, AColumnPaintingBackwardShowsItsFirstChildOnTop) {
  const ui::Color red(0xFFE02020);
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    ui::Tester t({.size = {320, 320}});
    auto show = [&](ui::Color under) {
      // The translation moves just the paint of the red box, to y 20 to 60, while the second box
      // is laid out from y 40. They overlap from 40 to 60, where the paint order decides what is
      // seen.
      t.mount(ui::Align(
          {.alignment = ui::Alignment::topLeft},
          ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                     backward ? ui::PaintOrder::backward : ui::PaintOrder::forward,
                     {ui::Transform({.translate = {0, 20}},
                                    ui::Box({.width = 40, .height = 40, .decoration = {.color = red}})),
                      ui::Keyed("second", ui::Box({.width = 300, .height = 270, .decoration = {.color = under}}))})));
      EXPECT_EQ(rectOf(t, "second"), (Rect{0, 40, 300, 270}));
      // The first pixel is in the overlap and the second below the red box, so the latter shows
      // the big box in either order.
      EXPECT_EQ(t.pixel(20, 50), backward ? red : under);
      EXPECT_EQ(t.pixel(20, 70), under);
    };
    show(ui::Color(0xFF2040E0));
    show(ui::Color(0xFF20C040));  // the big box alone repaints, over most of the window
  }
}

TEST(Layout, BoxFitSizes) {
  struct Case {
    ui::BoxFit fit;
    ui::Size src, dst;
  };
  // The input is twice as wide as the output. The source is the part of the input that is shown
  // and the destination is the size it is drawn at, so covering crops to 100 by 100 while
  // containing shrinks the whole to 100 by 50.
  const ui::Size in{200, 100}, out{100, 100};
  const std::vector<Case> cases = {
      {ui::BoxFit::fill, {200, 100}, {100, 100}},      {ui::BoxFit::contain, {200, 100}, {100, 50}},
      {ui::BoxFit::cover, {100, 100}, {100, 100}},     {ui::BoxFit::fitWidth, {200, 100}, {100, 50}},
      {ui::BoxFit::fitHeight, {100, 100}, {100, 100}}, {ui::BoxFit::none, {100, 100}, {100, 100}},
  };
  for (const auto& c : cases) {
    auto f = ui::applyBoxFit(c.fit, in, out);
    EXPECT_EQ(f.source, c.src) << int(c.fit);
    EXPECT_EQ(f.destination, c.dst) << int(c.fit);
  }
}

TEST(Layout, LayoutBuilderBuildsFromConstraints) {
  ui::Tester t({.size = {700, 300}});
  int builds = 0;
  auto view = ui::LayoutBuilder([&](ui::Context&, const ui::Constraints& c) {
    ++builds;
    return ui::Text(c.maxWidth >= 600 ? "wide" : "narrow");
  });
  // The view is mounted just once, so the second build below comes from the new constraints and
  // not from a new view.
  t.mount(view);
  EXPECT_TRUE(t.exists(ui::find::text("wide")));
  t.setWindow({500, 300});
  EXPECT_TRUE(t.exists(ui::find::text("narrow")));
  EXPECT_FALSE(t.exists(ui::find::text("wide")));
  // The count is taken after the resize, so this checks that an idle frame adds no build, whatever
  // number it took to get here.
  const int before = builds;
  t.pump(16);  // nothing changed: no rebuild
  EXPECT_EQ(builds, before);
}

class GrowRow : public ui::StatefulView {
 public:
  explicit GrowRow(ui::Key k) : StatefulView(std::move(k)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};
// The height lives in the state, so changing it rebuilds this one row and not the column that
// holds it.
class RowState : public ui::State<GrowRow> {
 public:
  double height = 20;
  ui::Ref build(ui::Context&) override { return ui::Sized({.height = height}); }
};
std::unique_ptr<ui::StateBase> GrowRow::createState() const { return std::make_unique<RowState>(); }

TEST(Layout, RelayoutOfOneRowLeavesSiblingsAlone) {
  // Tall enough for all 500 rows of 20 with room to spare, so growing one row moves the rest
  // without an overflow.
  ui::Tester t({.size = {300, 12000}});
  std::vector<ui::GlobalKey> keys(500);
  ui::Refs rows;
  for (auto& k : keys) rows.push_back(ui::make<GrowRow>(k));
  t.mount(ui::Column(rows));
  // The row has no width of its own, so the column centres it at 150 with width 0. Eleven rows of
  // 20 lie above it.
  ASSERT_EQ(keys[11].rect(), (Rect{150, 220, 0, 20}));
  auto* s = keys[10].currentState<RowState>();
  s->setState([&] { s->height = 40; });
  t.pump();
  // The row above grew from 20 to 40, so this one has to move down by 20 even though it isn't laid
  // out again.
  EXPECT_EQ(keys[11].rect()->y, 11 * 20 + 20);
  // The column, the changed row and the parents above it: not the other 499 rows.
  EXPECT_LT(t.stage().lastFrame().laidOut, 10);
}

// A padding paints nothing of its own: new insets damage only where its child was and now is.
TEST(Layout, NewInsetsOfAPaddingDamageOnlyWhereItsChildMoves) {
  ui::Tester t({.size = {300, 300}});
  t.stage().setBackground(ui::Color::white);
  // Without a child the padding has insets but nothing that could leave pixels behind.
  auto mount = [&](double top, bool child) {
    ui::Ref tile = child ? ui::Sized({.width = 30, .height = 30}, ui::ColoredBox(ui::Color(0xFF2255AA))) : nullptr;
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft}, ui::Padding({.left = 20, .top = top}, tile)));
    t.pump();
  };
  mount(100, true);
  mount(104, true);
  // The tile covered 100 to 130 and now 104 to 134: 34 together, and 36 with the margins.
  EXPECT_LE(t.stage().lastFrame().repainted.height, 36);  // its two places, a pixel of margin each side
  // The tile has just left this row of pixels, so white here shows that its old place was cleared.
  EXPECT_EQ(t.pixel(30, 102), ui::Color::white);
  EXPECT_EQ(t.pixel(30, 130), ui::Color(0xFF2255AA));
  // Removing the tile does damage its place. This mount uses up that frame, so the next one
  // measures the change of insets alone.
  mount(104, false);
  mount(140, false);
  EXPECT_EQ(t.stage().lastFrame().repainted.height, 0) << "an empty padding repainted";
}

// An unclipped stack paints nothing of its own: a positioned child that comes, goes or moves
// damages only where it was and where it lands, and the pixels are those a paint from scratch gives.
TEST(Layout, AnUnclippedStacksPositionedChildrenDamageOnlyTheirOwnPlaces) {
  ui::Tester t({.size = {300, 300}});
  t.stage().setBackground(ui::Color::white);
  struct Spot {
    int id;
    double left, bottom;
  };
  auto mount = [&](const std::vector<Spot>& spots) {
    ui::Refs kids;
    for (const Spot& s : spots) {
      // The colour comes from the id, so a child keeps it when it moves, and a child drawn in the
      // wrong place shows up in the pixels.
      const std::uint32_t rgb = std::uint32_t(s.id) * 0x2468ACu & 0xFFFFFFu;
      // Keys by id let children be matched after insertions and removals in the middle, instead of
      // by their place in the list.
      kids.push_back(ui::Keyed(ui::Key(s.id), ui::Positioned({.left = s.left, .bottom = s.bottom},
                                                             ui::Sized({.width = 30, .height = 30},
                                                                       ui::ColoredBox(ui::Color(0xFF000000u | rgb))))));
    }
    t.mount(ui::Box({.decoration = {.color = ui::Color::white}}, ui::Stack({.clip = false}, std::move(kids))));
    t.pump();
  };
  auto pixels = [&] {
    cairo_surface_t* s = t.stage().surface();
    // Cairo wants pending drawing flushed before the image bytes are read directly.
    cairo_surface_flush(s);
    const auto* d = cairo_image_surface_get_data(s);
    return std::vector<std::uint8_t>(d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
  };
  auto samePixelsAsAFreshPaint = [&] {
    // The partly repainted pixels have to be copied first, because the full repaint below
    // overwrites the same surface.
    const auto partial = pixels();
    t.stage().setBackground(ui::Color::white);  // everything again, from scratch
    t.pump();
    return partial == pixels();
  };
  std::vector<Spot> spots{{1, 10, 10}, {2, 100, 100}};
  mount(spots);
  spots.push_back({3, 200, 200});
  mount(spots);
  // A pixel of margin on each side.
  EXPECT_LE(t.stage().lastFrame().repainted.width, 32) << "a new child repainted the stack";
  EXPECT_LE(t.stage().lastFrame().repainted.height, 32);
  ASSERT_TRUE(samePixelsAsAFreshPaint());
  spots[1].bottom = 104;  // moves up by 4
  mount(spots);
  // A box 30 high moved by 4 touches 34 rows, plus a pixel on each side.
  EXPECT_LE(t.stage().lastFrame().repainted.height, 36);
  ASSERT_TRUE(samePixelsAsAFreshPaint());

  // A fixed seed repeats the same operations on each run with the same C library, so a failing
  // round can be reproduced.
  std::srand(3);
  for (int round = 0; round < 30; ++round) {
    const int op = std::rand() % 3;
    // The position may equal the size, which is a valid place to insert. Erasing and moving need
    // an existing child and skip that value.
    const std::size_t at = std::size_t(std::rand()) % (spots.size() + 1);
    const double left = std::rand() % 280, bottom = std::rand() % 280;
    // Ids from 100 up, one for each round, can't collide with the first three or with each other.
    if (op == 0) spots.insert(spots.begin() + std::ptrdiff_t(at), {100 + round, left, bottom});
    if (op == 1 && at < spots.size()) spots.erase(spots.begin() + std::ptrdiff_t(at));
    if (op == 2 && at < spots.size()) spots[at].left = left, spots[at].bottom = bottom;
    mount(spots);
    // Checked after every operation, so a failure names the step that left wrong pixels instead of
    // showing up many rounds later.
    ASSERT_TRUE(samePixelsAsAFreshPaint()) << "round " << round << " op " << op;
  }
}

}  // namespace

TEST(Layout, IgnorePointerLetsHitsThroughToWhatLiesBehind) {
  ui::Tester t({.size = {100, 100}});
  int taps = 0;
  // The translucent box comes later in the stack and so lies over the listener. Between the two
  // mounts just the flag of the wrapper changes.
  auto scene = [&](bool ignoring) {
    return ui::Stack(
        {.fit = ui::StackFit::expand},
        {ui::Listener({.behavior = ui::HitBehavior::opaque, .onDown = [&](const ui::PointerDetails&) { ++taps; }},
                      ui::Expand()),
         ui::IgnorePointer(ui::ColoredBox(ui::Color(0x80000000)), ignoring)});
  };
  t.mount(scene(true));
  t.tapAt({50, 50});
  EXPECT_EQ(taps, 1);
  t.mount(scene(false));
  t.tapAt({50, 50});
  EXPECT_EQ(taps, 1);  // the painted box takes the hit
}

namespace {
// Counts its builds in the caller's variable, so the count survives the views and covers all
// instances made with it.
struct CountedBuild final : ui::StatelessView {
  explicit CountedBuild(int& builds) : builds(builds) {}
  int& builds;
  ui::Ref build(ui::Context&) const override {
    ++builds;
    return box("late", 100, 30);
  }
};
}  // namespace

TEST(Layout, DeferredBuildsItsChildOnlyAfterTheFramesItWaits) {
  ui::Tester t({.size = {200, 200}});
  int builds = 0;
  t.mount(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                     {box("first", 100, 20), ui::Deferred({.frames = 2}, ui::make<CountedBuild>(builds))}));
  EXPECT_EQ(builds, 0);
  EXPECT_FALSE(t.exists(ui::find::byKey("late")));
  EXPECT_TRUE(t.stage().needsFrame());  // it asks for the frames it waits for
  // This frame takes the count from 2 to 1, so nothing is built yet; the next one reaches 0 and
  // builds the child within the same frame.
  t.pump(16);
  EXPECT_EQ(builds, 0);
  t.pump(16);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(rectOf(t, "late"), (Rect{0, 20, 100, 30}));
  t.pump(16);
  // Once the child is there the countdown has ended, and a further frame doesn't build it again.
  EXPECT_EQ(builds, 1);
  // Going before its time leaves no callback behind.
  t.mount(ui::Deferred({.frames = 3}, ui::make<CountedBuild>(builds)));
  // Unmounting before the three frames are over must cancel the wait. A callback left behind would
  // run against a state that is gone.
  t.mount(ui::Nothing());
  t.pumpAndSettle();
  EXPECT_EQ(builds, 1);
}

namespace {
ui::Ref fading(bool shown, int& builds, int& taps, std::int64_t durationMs = 160) {
  ui::Ref child =
      ui::GestureDetector({.onTap = [&taps] { ++taps; }},
                          ui::Box({.width = 40, .height = 40, .decoration = {.color = ui::Color(0xFFFF0000)}},
                                  ui::make<CountedBuild>(builds)));
  return ui::Align(
      {.alignment = ui::Alignment::topLeft},
      ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::start},
          {ui::FadeBuilt({.shown = shown, .durationMs = durationMs, .standIn = ui::Sized({.width = 40, .height = 40})},
                         ui::Keyed("faded", child)),
           box("after", 10, 10)}));
}
}  // namespace

TEST(Layout, FadeBuiltDropsItsChildOnceFadedOutAndBuildsItAgainWhenShown) {
  ui::Tester t({.size = {100, 100}});
  int builds = 0, taps = 0;
  t.mount(fading(true, builds, taps));
  // Shown from the start, the child is opaque at once, with no fade to wait for.
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(t.pixel(20, 20), ui::Color(0xFFFF0000));
  // Fading out: still there, painted fainter, taking no taps.
  t.mount(fading(false, builds, taps));
  // Half of the 160 the fade takes, so the opacity lies strictly between its ends and both bounds
  // below can hold.
  t.pump(80);
  EXPECT_TRUE(t.exists(ui::find::byKey("faded")));
  EXPECT_LT(t.pixel(20, 20).alpha(), 0xFF);
  EXPECT_GT(t.pixel(20, 20).alpha(), 0);
  // The child is still in the tree here, so what keeps the tap away is the pointer wrapper and not
  // its absence.
  t.tapAt({20, 20});
  EXPECT_EQ(taps, 0);
  // Faded out: gone, its place kept, and nothing painted where it was (as a hidden child paints).
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey("faded")));
  EXPECT_EQ(rectOf(t, "after"), (Rect{0, 40, 10, 10}));
  EXPECT_EQ(t.pixel(20, 20).alpha(), 0);
  const int before = builds;
  t.mount(fading(false, builds, taps));
  t.pumpAndSettle();
  EXPECT_EQ(builds, before);  // hidden, nothing is built
  // Shown again: built afresh and fading in from nothing.
  t.mount(fading(true, builds, taps));
  EXPECT_EQ(builds, before + 1);
  // The fade starts again from zero, so right after the mount the child can't be opaque yet.
  EXPECT_LT(t.pixel(20, 20).alpha(), 0xFF);
  t.pumpAndSettle();
  EXPECT_EQ(t.pixel(20, 20), ui::Color(0xFFFF0000));
  // The tap gets through again, so showing the child has also lifted the block on its pointer
  // input.
  t.tapAt({20, 20});
  EXPECT_EQ(taps, 1);
}

// Hidden at once, the child is not built again to be hidden, and it is torn down in an idle turn
// rather than by the next frame; shown again before that, it stays.
TEST(Layout, AFadeBuiltHiddenAtOnceBuildsNothingBelowAndLeavesInAnIdleTurn) {
  ui::Tester t({.size = {100, 100}});
  int builds = 0, taps = 0;
  // A duration of 0 takes the other path out: the child is left to an idle turn instead of a
  // callback after the frame.
  t.mount(fading(true, builds, taps, 0));
  t.mount(fading(false, builds, taps, 0));
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(t.pixel(20, 20).alpha(), 0);
  // Two whole frames go by and the child stays, because frames alone don't run the idle work.
  t.pump(16);
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey("faded")));
  // Shown again before the idle turn: the same child, nothing left to tear it down.
  t.mount(fading(true, builds, taps, 0));
  // Showing the child again dropped the posted work. Waiting for the idle queue to drain proves
  // that nothing removes the child later.
  base::runUntil([] { return !ui::IdleWork::pending(); }, 1000);
  EXPECT_TRUE(t.exists(ui::find::byKey("faded")));
  EXPECT_EQ(t.pixel(20, 20), ui::Color(0xFFFF0000));
  t.mount(fading(false, builds, taps, 0));
  // Here the child is still hidden when the idle turn comes, so it is torn down without another
  // frame being pumped.
  base::runUntil([] { return !ui::IdleWork::pending(); }, 1000);
  EXPECT_FALSE(t.exists(ui::find::byKey("faded")));
  t.pumpAndSettle();
  EXPECT_EQ(rectOf(t, "after"), (Rect{0, 40, 10, 10}));
  EXPECT_EQ(t.pixel(20, 20).alpha(), 0);
  t.tapAt({20, 20});
  EXPECT_EQ(taps, 0);
}

// Torn down under its zero opacity, the hidden child goes without a repaint (it left no pixels),
// and shown again it paints as before.
TEST(Layout, AFadeBuiltHiddenAtOnceLeavesWithoutARepaint) {
  ui::Tester t({.size = {100, 100}});
  int builds = 0, taps = 0;
  t.mount(fading(true, builds, taps, 0));
  t.mount(fading(false, builds, taps, 0));
  // Spends the damage of hiding the child, so the frame read below can owe a repaint to the
  // teardown alone.
  t.pump(16);
  base::runUntil([] { return !ui::IdleWork::pending(); }, 1000);
  ASSERT_FALSE(t.exists(ui::find::byKey("faded")));
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().repainted.width, 0);
  EXPECT_EQ(t.pixel(20, 20).alpha(), 0);
  t.mount(fading(true, builds, taps, 0));
  t.pump(16);
  EXPECT_EQ(t.pixel(20, 20), ui::Color(0xFFFF0000));
}

// Once it has gone, a later repaint elsewhere paints no more than had it never been shown.
TEST(Layout, AFadeBuiltHiddenAtOnceLeavesNothingOwedBehind) {
  // The box beside the fade can change its colour while the fade stays hidden, which forces a
  // repaint in a place of its own.
  auto scene = [](bool shown, ui::Color beside) {
    return ui::Align(
        {.alignment = ui::Alignment::topLeft},
        ui::Row({ui::FadeBuilt({.shown = shown, .durationMs = 0, .standIn = ui::Sized({.width = 40, .height = 40})},
                               ui::Box({.width = 40, .height = 40, .decoration = {.color = ui::Color(0xFFFF0000)}})),
                 ui::Gap(20), ui::Box({.width = 10, .height = 10, .decoration = {.color = beside}})}));
  };
  // Both runs take the same steps and differ in whether the child was ever shown, so a difference
  // in the painted count can only come from what it left behind.
  auto paintedBeside = [&](bool shownFirst) {
    ui::Tester t({.size = {100, 100}});
    t.mount(scene(shownFirst, ui::Color(0xFF00FF00)));
    t.mount(scene(false, ui::Color(0xFF00FF00)));
    t.pump(16);
    base::runUntil([] { return !ui::IdleWork::pending(); }, 1000);
    t.pump(16);
    t.mount(scene(false, ui::Color(0xFF0000FF)));
    // The box starts at 40 + 20 = 60 and is centred in a row 40 high, so it covers 60 to 70 and 15
    // to 25.
    EXPECT_EQ(t.pixel(65, 20), ui::Color(0xFF0000FF));
    return t.stage().lastFrame().painted;
  };
  EXPECT_EQ(paintedBeside(true), paintedBeside(false));
}

TEST(Layout, ALatentFadeBuildsNothingUntilFirstShownAndThenFadesIn) {
  auto scene = [](bool shown, int& builds) {
    return ui::Align(
        {.alignment = ui::Alignment::topLeft},
        ui::LatentFade(shown, ui::Box({.width = 40, .height = 40, .decoration = {.color = ui::Color(0xFFFF0000)}},
                                      ui::make<CountedBuild>(builds))));
  };
  ui::Tester t({.size = {100, 100}});
  int builds = 0;
  t.mount(scene(false, builds));
  // Letting all frames finish shows that the child isn't merely delayed: while unwanted it is
  // never built.
  t.pumpAndSettle();
  EXPECT_EQ(builds, 0);
  // First wanted after it was built: hidden for a frame, then fading in from nothing.
  t.mount(scene(true, builds));
  EXPECT_EQ(t.pixel(20, 20).alpha(), 0);
  // Part of the way through the fade, which shows that the child rises gradually instead of
  // appearing at once.
  t.pump(80);
  EXPECT_GT(t.pixel(20, 20).alpha(), 0);
  EXPECT_LT(t.pixel(20, 20).alpha(), 0xFF);
  t.pumpAndSettle();
  EXPECT_EQ(t.pixel(20, 20), ui::Color(0xFFFF0000));
  // Wanted at its first build: shown at once.
  int again = 0;
  // Needs a tester of its own, since the gate in the first one has already been built and would no
  // longer count this as a first build.
  ui::Tester u({.size = {100, 100}});
  u.mount(scene(true, again));
  EXPECT_EQ(u.pixel(20, 20), ui::Color(0xFFFF0000));
}

// A box that comes under no opacity damages nothing; as the opacity rises, from a parent's rebuild
// or its own, what it holds is painted (its marks were spent when it came).
TEST(Layout, ABoxThatCameUnderNoOpacityIsPaintedAsItRises) {
  const ui::Color red(0xFFFF0000);
  auto scene = [&](bool with, double opacity) {
    // An opaque black ground, so the red channel measured below comes from the box alone.
    ui::Refs kids = {ui::Box({.width = 100, .height = 100, .decoration = {.color = ui::Color(0xFF000000)}})};
    if (with)
      kids.push_back(ui::Align({.alignment = ui::Alignment::topLeft},
                               ui::Opacity(opacity, ui::Box({.width = 40, .height = 40, .decoration = {.color = red}}))));
    return ui::Stack({}, std::move(kids));
  };
  for (double rise : {0.5, 1.0}) {
    SCOPED_TRACE(rise);
    ui::Tester t({.size = {100, 100}});
    // Mounting the ground first uses up its damage, so the next frame shows what the arrival of
    // the invisible box costs.
    t.mount(scene(false, 0));
    t.mount(scene(true, 0));
    EXPECT_EQ(t.stage().lastFrame().repainted.width, 0);
    EXPECT_EQ(t.pixel(20, 20), ui::Color(0xFF000000));
    t.mount(scene(true, rise));
    // Half opacity over black gives a red of about 127.5, so the tolerance absorbs rounding.
    EXPECT_NEAR(t.pixel(20, 20).red(), 255 * rise, 2);
    // Outside the 40 by 40 box the ground must be untouched by the rise.
    EXPECT_EQ(t.pixel(60, 60), ui::Color(0xFF000000));
  }
}
