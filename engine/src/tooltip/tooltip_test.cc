/*
 * Hovers a tooltip's child in a simulated window, advances time past the delay and checks where
 * the message lands, first with the bubble laid out inside the tooltip itself, then through a
 * navigator's overlay.
 */
#include <gtest/gtest.h>

#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/tooltip/tooltip.h"
#include "ui/ui.h"

namespace {

TEST(Tooltip, ShowsAfterTheHoverDelayAndFlipsWhereThereIsNoRoom) {
  // At 370 the anchor ends at 390, so a bubble below it would pass the window's 400; at 20 it
  // fits.
  for (double top : {20.0, 370.0}) {
    ui::Tester t({.size = {400, 400}});
    // With no navigator above, the bubble becomes the second child of the tooltip's own render
    // box.
    t.mount(ui::Stack({ui::Positioned({.left = 100, .top = top, .width = 40, .height = 20},
                                      ui::Tooltip({.message = "Download"}, ui::ColoredBox(ui::Color(0xff000000))))}));
    t.hover({120, top + 10});
    t.pump(400);
    EXPECT_FALSE(t.exists(ui::find::text("Download")));
    // The pumps add up: the timer is still pending at 400 and has fired by 500.
    t.pump(100);
    ASSERT_TRUE(t.exists(ui::find::text("Download")));
    const ui::Rect r = t.rect(ui::find::text("Download"));
    if (top < 100) {
      EXPECT_GT(r.y, top + 20);  // below, as preferred
    } else {
      EXPECT_LT(r.bottom(), top);  // no room below: above
    }
    t.hover({300, 200});
    EXPECT_FALSE(t.exists(ui::find::text("Download")));
  }
}

TEST(Tooltip, ShowsInTheOverlayWholeOverAClippingAncestorAndItsNeighboursInsideTheWindow) {
  const ui::Color red(0xffff0000);
  // At 370 the anchor's centre is 385, so a centred bubble would cross the right edge and must be
  // clamped to end at 392, 8 short of it.
  for (double left : {100.0, 370.0}) {
    ui::Tester t({.size = {400, 300}});
    ui::Ref anchor =
        ui::ClipRect(ui::Tooltip({.message = "Download the season"}, ui::ColoredBox(ui::Color(0xff000000))));
    ui::Ref content =
        ui::Stack({ui::Positioned({.left = left, .top = 20, .width = 30, .height = 20}, anchor),
                   ui::Positioned({.left = 0, .top = 40, .width = 400, .height = 60}, ui::ColoredBox(red))});
    t.mount(ui::make<ui::Navigator>(ui::NavigatorOptions{
        .initialRoutes = {ui::pageRoute({.builder = [content](ui::Context&) { return content; }})}}));
    t.hover({left + 15, 30});
    t.pump(500);
    ASSERT_TRUE(t.exists(ui::find::text("Download the season")));
    const ui::Rect r = t.rect(ui::find::text("Download the season"));
    EXPECT_GT(r.y, 40);
    EXPECT_GE(r.x, 8);
    EXPECT_LE(r.right(), 392);
    // Painted above the neighbour that comes later, and not cut by the anchor's clip.
    EXPECT_NE(t.pixel(int(r.x + r.width / 2), int(r.y + r.height / 2)), red);
    // Leaving the anchor removes the overlay's entry, not just a child of the tooltip.
    t.hover({10, 250});
    EXPECT_FALSE(t.exists(ui::find::text("Download the season")));
  }
}

}  // namespace
