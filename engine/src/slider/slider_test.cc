#include "ui/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Offset;

// A 220-wide slider (thumb radius 10: the value runs over x 10..210) that logs what it hears.
struct Bar {
  std::vector<std::string> log;
  bool withCancel = false;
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
    if (got.size() > 3) got.erase(got.begin() + 1, got.end() - 2);
    EXPECT_EQ(got, c.want);
  }
}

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

}  // namespace
