// Rails with hover arrows on the desktop layout.
#include "core/widgets/rail_arrows.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace bl {
namespace {

// The rail takes the window's width, so the list can scroll by the content width less the window
// width: 5000 in a 1000 window gives 4000.
ui::Ref rail(ui::ScrollController& c, double content) {
  return Themed(AppTheme::dark(),
                ui::make<ArrowedRail>(200, ui::ScrollView({.controller = &c, .axis = ui::ScrollAxis::horizontal},
                                                          ui::Sized({.width = content, .height = 200}))));
}

TEST(RailArrows, ShowOnHoverEnabledByWhereTheListCanMove) {
  ui::ScrollController c;
  ui::Tester t({.size = {1000, 400}});
  t.mount(ui::Align({.alignment = ui::Alignment::topLeft}, rail(c, 5000)));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("Scroll left"))));
  // Three is off the start but within the slack of 4, so the left arrow must still be disabled.
  c.jumpTo(3);
  t.hover({500, 100});
  t.pump();
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("Scroll left"))));
  // The key sits on a wrapper inside RailArrow, so the view itself is searched for by type and
  // label to read its onTap.
  const auto& left = static_cast<const RailArrow&>(*t.one(ui::find::byPredicate("left arrow", [](const ui::Element& e) {
                                                       const auto* a = dynamic_cast<const RailArrow*>(&e.view());
                                                       return a && a->label == "Scroll left";
                                                     })).viewRef());
  EXPECT_FALSE(left.onTap);
  // A click on the right arrow moves 0.8 of the 1000 visible.
  t.tap(ui::find::byKey(ui::Key("Scroll right")));
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(c.offset(), 803);
  // At 803 the left arrow has become enabled, and one step of 800 leads back to 3 without
  // clamping.
  t.tap(ui::find::byKey(ui::Key("Scroll left")));
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(c.offset(), 3);
  t.hoverOut();
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("Scroll right"))));
}

TEST(RailArrows, NoArrowsWhenTheContentFitsOrTheWindowIsNarrow) {
  // Each window tests a different cause: at 1000 the 600 of content fits, while at 800 the content
  // could scroll, so the layout check must be what hides the arrows.
  for (double window : {1000.0, 800.0}) {
    ui::ScrollController c;
    ui::Tester t({.size = {window, 400}});
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft}, rail(c, window == 1000 ? 600 : 5000)));
    t.hover({100, 100});
    t.pump();
    EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("Scroll right")))) << window;
  }
  // 0.8 of 100 is 80, which the lower bound raises to 120.
  EXPECT_DOUBLE_EQ(railStep(100), 120);
  EXPECT_DOUBLE_EQ(railStep(1000), 800);
}

}  // namespace
}  // namespace bl
