// The next-page trigger of long lists.
#include "core/widgets/near_end_listener.h"

#include <gtest/gtest.h>

#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace bl {
namespace {

// The column is 200 + 1800 = 2000 high in a 600 window, so the page can scroll to 1400.
TEST(NearEndListener, CallsOnceLessThanAScreenIsLeftAndNotForNestedRails) {
  ui::ScrollController page, rail;
  int calls = 0;
  ui::Tester t({.size = {400, 600}});
  t.mount(ui::make<NearEndListener>(
      [&] { ++calls; },
      ui::ScrollView({.controller = &page},
                     ui::Column({ui::Sized({.height = 200},
                                           ui::ScrollView({.controller = &rail, .axis = ui::ScrollAxis::horizontal},
                                                          ui::Sized({.width = 3000, .height = 200}))),
                                 ui::Sized({.height = 1800})}))));
  // The rail is ruled out twice, by its axis and by its depth inside the page.
  rail.jumpTo(2500);  // a horizontal list at its end never asks
  EXPECT_EQ(calls, 0);
  page.jumpTo(800);  // 2000 long, 600 high: 600 left below
  EXPECT_EQ(calls, 0);
  // 1400 - 801 leaves 599, the first whole offset under 600; at 800 the strict comparison still
  // said no.
  page.jumpTo(801);
  EXPECT_EQ(calls, 1);
  // No latch: a second scroll inside the zone calls again.
  page.jumpTo(900);
  EXPECT_EQ(calls, 2);
}

TEST(NearEndListener, SwitchedOffItNeverCalls) {
  ui::ScrollController page;
  int calls = 0;
  ui::Tester t({.size = {400, 600}});
  t.mount(ui::make<NearEndListener>([&] { ++calls; },
                                    ui::ScrollView({.controller = &page}, ui::Sized({.height = 2000})), false));
  // The very end, with 0 left below, where an enabled listener would call.
  page.jumpTo(1400);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace bl
