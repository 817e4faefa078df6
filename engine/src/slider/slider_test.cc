/*
 * Checks what the slider reports under simulated taps, drags and cancels, how x maps to a
 * fraction, and how little is repainted when the options change. Bar turns callbacks into a log of
 * strings, which the gesture tests compare in order. The repaint test feeds one stage a series of
 * scenes, checks the damage it counts, and compares each frame with the same scene drawn by a new
 * stage.
 */
#include "ui/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Offset;

// A 220-wide slider (thumb radius 10: the value runs over x 10..210) that logs what it hears.
struct Bar {
  std::vector<std::string> log;
  bool withCancel = false;
  // Values are logged as whole hundredths, so 0.25 becomes "start 25" and tiny floating-point
  // differences do not break the string comparison.
  std::string at(const char* what, double v) { return std::string(what) + " " + std::to_string(std::lround(v * 100)); }
  ui::Ref view() {
    ui::SliderOptions o{.value = 0.5, .thumbRadius = 10};
    o.onChangeStart = [this](double v) { log.push_back(at("start", v)); };
    o.onChanged = [this](double v) { log.push_back(at("changed", v)); };
    o.onChangeEnd = [this](double v) { log.push_back(at("end", v)); };
    if (withCancel) o.onChangeCancel = [this](double v) { log.push_back(at("cancel", v)); };
    return ui::Align({.alignment = ui::Alignment::topLeft},
                     ui::Sized({.width = 220}, ui::Keyed("bar", ui::Slider(std::move(o)))));
  }
};

// With 200 units of room starting at x 10, x 60 is 50 / 200 = 0.25 and x 3 falls before the room,
// so it reports 0. The drag ends at 110 + 300 = 410, far past 210, and reports 1.
TEST(Slider, TapsAndDragsReportTheValueUnderThePointerClampedToTheTrack) {
  struct Case {
    const char* name;
    Offset from, by;
    std::vector<std::string> want;
  } cases[] = {
      {"a tap is a change and its end", {60, 22}, {0, 0}, {"start 25", "changed 25", "end 25"}},
      {"a tap on the thumb's margin is the start", {3, 22}, {0, 0}, {"start 0", "changed 0", "end 0"}},
      {"a drag past the end ends at 1", {110, 22}, {300, 0}, {"start 50", "changed 100", "end 100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callbacks hold a pointer to this Bar, so it is declared before the tester and destroyed
    // after it.
    Bar bar;
    ui::Tester t({.size = {400, 100}});
    t.mount(bar.view());
    if (c.by == Offset{0, 0}) {
      t.tapAt(c.from);
    } else {
      t.dragFrom(c.from, c.by, ui::PointerDevice::mouse, 3);
    }
    // Keep the first change and the last two: the steps between depend on the drag's slop.
    std::vector<std::string> got = bar.log;
    // A log of start, changed, changed, changed, end shrinks to start, changed, end. The size
    // check keeps the erased range valid for shorter logs and leaves a tap's three entries alone.
    if (got.size() > 3) got.erase(got.begin() + 1, got.end() - 2);
    EXPECT_EQ(got, c.want);
  }
}

// The pointer is at x 160 when the gesture is taken away, so the last value is (160 - 10) / 200 =
// 0.75. Without onChangeCancel the same moment must arrive as an end.
TEST(Slider, AGestureTakenAwayIsACancelWhenTheOwnerAsksForOne) {
  for (bool withCancel : {false, true}) {
    Bar bar;
    bar.withCancel = withCancel;
    ui::Tester t({.size = {400, 100}});
    t.mount(bar.view());
    t.pointerDown({110, 22});
    t.pointerMove({160, 22});
    t.pump();
    t.pointerCancel();
    // Stops the test here on an empty log, since back() needs an entry.
    ASSERT_FALSE(bar.log.empty());
    EXPECT_EQ(bar.log.back(), withCancel ? "cancel 75" : "end 75");
  }
}

TEST(Slider, FractionAtLeavesRoomForTheThumb) {
  EXPECT_EQ(ui::sliderFractionAt(10, 220, 10), 0.0);
  EXPECT_EQ(ui::sliderFractionAt(110, 220, 10), 0.5);
  EXPECT_EQ(ui::sliderFractionAt(500, 220, 10), 1.0);
  EXPECT_EQ(ui::sliderFractionAt(5, 20, 10), std::nullopt);  // no room to move
}

// A moving thumb repaints only the stretch it moved over, straight on the stage or inside a kept
// layer, and every frame matches a full repaint of the same scene.
TEST(Slider, AMovingThumbRepaintsOnlyWhereItMovedAndMatchesAFullRepaint) {
  struct Step {
    double value, left = 20;
    std::optional<double> buffered = 0.6;
    ui::Color active = ui::Color::white;
  };
  struct Case {
    const char* name;
    double dpr;
    bool layer;
    std::vector<Step> steps;
    double widest;  // the widest damage (device pixels) of a frame after the first, 0: all of it
  };
  // The jump from 0.8 to 0.1 covers 0.7 of at most 300 units, so 210 at most, and the limit of 250
  // leaves 40 for the margins. Moving the bar itself or changing a colour must not give partial
  // damage, hence 0.
  const std::vector<Case> cases = {
      {"the thumb moves a little", 1, false, {{0.30}, {0.31}, {0.33}, {0.32}}, 40},
      {"inside a kept layer", 1, true, {{0.30}, {0.31}, {0.34}}, 40},
      {"the buffered end moves", 1, true, {{0.30}, {0.30, 20, 0.65}, {0.30, 20, 0.7}}, 60},
      {"from the very start, between pixels", 1.5, true, {{0}, {0.004}, {0.011}}, 60},
      {"the thumb jumps back", 1, false, {{0.8}, {0.1}}, 250},
      {"the bar moves as the thumb does", 1, false, {{0.3}, {0.32, 30}}, 0},
      {"the colour changes", 1, true, {{0.3}, {0.31, 20, 0.6, ui::Color(0xFFFF6A00)}}, 0},
  };
  auto scene = [](const Step& s, bool layer) {
    ui::Ref bar = ui::Slider({.value = s.value, .secondary = s.buffered, .activeColor = s.active});
    bar = ui::Positioned({.left = s.left, .top = 30, .width = 300}, bar);
    ui::Ref content = ui::Stack({.fit = ui::StackFit::expand}, {ui::ColoredBox(ui::Color(0x80102030)), bar});
    return ui::Stack({.fit = ui::StackFit::expand},
                     {ui::ColoredBox(ui::Color(0xFF336699)), layer ? ui::RepaintBoundary(content) : content});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Stage live;
    live.setWindow({360, 100}, c.dpr);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      live.setRoot(scene(c.steps[i], c.layer));
      live.frame(std::int64_t(i) * 16);
      const ui::FrameStats& stats = live.lastFrame();
      // The first frame has no earlier one to differ from, so damage is checked from the second
      // on.
      if (i > 0 && c.widest > 0) {
        EXPECT_EQ(stats.partlyDamaged, 1);
        EXPECT_LE(stats.repainted.width, c.widest * c.dpr);
        EXPECT_EQ(stats.layersPartlyRepainted, c.layer ? 1 : 0);
      } else if (i > 0) {
        EXPECT_EQ(stats.partlyDamaged, 0);
      }
      // This stage has no earlier frame, so it paints the whole scene. If the live stage repainted
      // too small a stretch, stale pixels would show up as a difference; none is tolerated.
      ui::Stage fresh;
      fresh.setWindow({360, 100}, c.dpr);
      fresh.setRoot(scene(c.steps[i], c.layer));
      fresh.frame(0);
      EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
    }
  }
}

}  // namespace
