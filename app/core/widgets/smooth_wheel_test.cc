// Mouse-wheel glides over lists, rails and views with wheel handlers of their own.
#include "core/widgets/smooth_wheel.h"

#include <gtest/gtest.h>

#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace bl {
namespace {

// The rail lies inside the page, so a wheel event over it has two candidates on different axes.
// The checks below count one notch as 100 logical pixels.
class SmoothWheelTest : public ::testing::Test {
 protected:
  // A vertical page with a horizontal rail at its top.
  void mount(bool enabled = true) {
    // A second call on the same tester keeps the controllers, so offsets carry over unless a test
    // resets them.
    t.mount(ui::make<SmoothWheel>(
        enabled,
        ui::ScrollView({.controller = &page},
                       ui::Column({ui::Sized({.height = 200},
                                             ui::ScrollView({.controller = &rail, .axis = ui::ScrollAxis::horizontal},
                                                            ui::Sized({.width = 3000, .height = 200}))),
                                   ui::Sized({.height = 3000})}))));
  }
  // Declared before the tester, so they outlive the views it holds.
  ui::ScrollController page, rail;
  ui::Tester t{{.size = {1200, 800}}};
};

TEST_F(SmoothWheelTest, ANotchGlidesFastThenAtLeastAtTheMinimumSpeed) {
  mount();
  t.scroll({600, 500}, {0, 1});
  t.pump(16);
  EXPECT_GT(page.offset(), 0);
  // Some way along but short of 100 after one frame, which rules out both a jump and a late start.
  EXPECT_LT(page.offset(), 100);
  t.pump(150);
  EXPECT_GT(page.offset(), 80);  // most of the way within the first 200 ms
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(page.offset(), 100);
}

TEST_F(SmoothWheelTest, AGlidingPageMovesItsPixelsInsteadOfRepaintingThem) {
  mount();
  t.scroll({600, 500}, {0, 1});
  t.pump(16);
  ASSERT_GT(page.offset(), 0);
  EXPECT_TRUE(t.stage().lastFrame().shifted);
}

TEST_F(SmoothWheelTest, QuickNotchesExtendOneGlide) {
  mount();
  for (int i = 0; i < 3; ++i) {
    t.scroll({600, 500}, {0, 1});
    t.pump(16);
  }
  t.pumpAndSettle();
  // Each notch adds to the target, 100, 200, then 300. Adding to the current offset would end
  // short, as the page is still on its way.
  EXPECT_DOUBLE_EQ(page.offset(), 300);
}

TEST_F(SmoothWheelTest, SmallDeltasAreLeftToTheListUnlessAGlideRuns) {
  mount();
  // 0.12 of a notch is 12, below the 20 needed to start a glide.
  t.scroll({600, 500}, {0, 0.12});
  EXPECT_DOUBLE_EQ(page.offset(), 12);  // the list's own jump
  t.scroll({600, 500}, {0, 1});
  t.pump(16);
  t.scroll({600, 500}, {0, 0.12});
  t.pumpAndSettle();
  // 12 from the jump, 100 from the glide, and 12 more because the small delta came while that
  // glide ran.
  EXPECT_DOUBLE_EQ(page.offset(), 124);
}

TEST_F(SmoothWheelTest, AVerticalWheelOverARailGlidesThePage) {
  mount();
  // The point lies on the 200-high rail, but the rail reads the sideways delta, which is 0 here,
  // so the page takes the event.
  t.scroll({600, 100}, {0, 1});
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(page.offset(), 100);
  EXPECT_DOUBLE_EQ(rail.offset(), 0);
  // Sideways over the rail glides the rail; at its right end nothing moves.
  t.scroll({600, 50}, {1, 0});
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(rail.offset(), 100);
  rail.jumpTo(rail.maxExtent());
  // The rail cannot go further and the page has no sideways delta to read, so neither moves.
  t.scroll({600, 50}, {1, 0});
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(rail.offset(), rail.maxExtent());
  EXPECT_DOUBLE_EQ(page.offset(), 100);
}

TEST_F(SmoothWheelTest, SwitchedOffOrATouchpadScrollsAsTheListDoes) {
  mount(false);
  t.scroll({600, 500}, {0, 1});
  EXPECT_DOUBLE_EQ(page.offset(), 100);  // one jump, no glide
  mount(true);
  // Undoes the first jump, so that 100 below can only come from the touchpad event.
  page.jumpTo(0);
  t.scroll({600, 500}, {0, 1}, ui::PointerDevice::touchpad);
  // Checked without a pump: the whole distance has to be there at once.
  EXPECT_DOUBLE_EQ(page.offset(), 100);
}

TEST(SmoothWheel, AViewWithItsOwnWheelHandlerKeepsTheWheel) {
  ui::ScrollController page;
  int heard = 0;
  ui::Tester t({.size = {800, 600}});
  t.mount(ui::make<SmoothWheel>(
      true, ui::ScrollView({.controller = &page},
                           ui::Column({ui::Listener({.behavior = ui::HitBehavior::opaque,
                                                     .onScroll =
                                                         [&](const ui::PointerDetails&) {
                                                           ++heard;
                                                           // Registering an empty handler claims the event for
                                                           // this view, though it scrolls nothing.
                                                           if (auto* r = ui::RenderPointerListener::resolver())
                                                             r->registerHandler([] {});
                                                         }},
                                                    ui::Sized({.width = 800, .height = 300})),
                                       ui::Sized({.height = 3000})}))));
  t.scroll({400, 100}, {0, 1});
  t.pumpAndSettle();
  // The outer box hears the event first but must leave it to the listener, which gets it exactly
  // once.
  EXPECT_EQ(heard, 1);
  EXPECT_DOUBLE_EQ(page.offset(), 0);
}

}  // namespace
}  // namespace bl
