#include <gtest/gtest.h>

#include "ui/tester.h"
#include "ui/tooltip/tooltip.h"
#include "ui/ui.h"

namespace {

TEST(Tooltip, ShowsAfterTheHoverDelayAndFlipsWhereThereIsNoRoom) {
  for (double top : {20.0, 370.0}) {
    ui::Tester t({.size = {400, 400}});
    t.mount(ui::Stack({ui::Positioned({.left = 100, .top = top, .width = 40, .height = 20},
                                      ui::Tooltip({.message = "Download"}, ui::ColoredBox(ui::Color(0xff000000))))}));
    t.hover({120, top + 10});
    t.pump(400);
    EXPECT_FALSE(t.exists(ui::find::text("Download")));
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

}  // namespace
