// The popup menu: where it goes, what it shows and what it runs.
#include "core/widgets/liquid_menu.h"

#include <gtest/gtest.h>

#include "core/widgets/app_icons.h"

#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

TEST(LiquidMenuPlacement, FlipsAndAlignsToFit) {
  const ui::Size window{1200, 900};
  // At a pointer 150 above the bottom: upward, its bottom 16 above the pointer.
  auto up = placeLiquidMenu({400, 750 - 8, 0, 0}, window, {});
  EXPECT_FALSE(up.downward);
  EXPECT_DOUBLE_EQ(window.height - up.verticalInset, 750 - 16);
  EXPECT_DOUBLE_EQ(up.maxHeight, std::min(734.0 - 8, 0.7 * 900));
  // 100 from the right edge: aligned to the pointer's x from the right.
  auto right = placeLiquidMenu({1100, 200, 0, 0}, window, {});
  EXPECT_TRUE(right.rightAligned);
  EXPECT_TRUE(right.downward);
  EXPECT_DOUBLE_EQ(right.sideInset, 100);
  EXPECT_DOUBLE_EQ(right.verticalInset, 208);
  // At the very right edge the inset is still at least 8.
  EXPECT_DOUBLE_EQ(placeLiquidMenu({1200, 200, 0, 0}, window, {}).sideInset, 8);
  // Under a wide control at least as wide as it; under a narrow one free.
  EXPECT_DOUBLE_EQ(placeLiquidMenu({100, 100, 240, 40}, window, {}).minWidth, 240);
  EXPECT_DOUBLE_EQ(placeLiquidMenu({100, 100, 150, 40}, window, {}).minWidth, 0);
  // Little room either way: the limit is still 120.
  EXPECT_DOUBLE_EQ(placeLiquidMenu({100, 60, 0, 40}, {600, 180}, {}).maxHeight, 120);
}

struct Host {
  ui::Context* cx = nullptr;
  ui::Ref view() {
    return ui::make<ui::Navigator>(
        ui::NavigatorOptions{.initialRoutes = {ui::pageRoute({.builder = [this](ui::Context&) {
                               return ui::Builder([this](ui::Context& c) {
                                 cx = &c;
                                 return ui::Expand();
                               });
                             }})}});
  }
};

TEST(ContextMenu, RunsExactlyTheChosenActionAfterClosing) {
  ui::Tester t({.size = {1200, 900}});
  Host host;
  t.mount(host.view());
  std::vector<int> ran;
  bool openWhenRun = true;
  std::vector<MenuAction> actions;
  for (int i = 0; i < 3; ++i) {
    actions.push_back({"Entry " + std::to_string(i), AppIcons::info, [&, i] {
                         ran.push_back(i);
                         openWhenRun = dynamic_cast<LiquidMenuRoute*>(
                                           ui::Navigator::rootOf(*host.cx).stack().current()) != nullptr;
                       }});
  }
  base::spawn(showContextMenu(*host.cx, actions, {300, 300}));
  t.pumpAndSettle();
  const ui::Rect panel = t.rect(ui::find::byKey(ui::Key("liquid-menu-panel")));
  EXPECT_DOUBLE_EQ(panel.x, 300);
  EXPECT_DOUBLE_EQ(panel.y, 300);  // 8 below the anchor, which sits 8 above the pointer
  t.tap(ui::find::text("Entry 2"));
  t.pumpAndSettle();
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_FALSE(openWhenRun);

  // Dismissed: nothing runs. Empty: nothing shows.
  base::spawn(showContextMenu(*host.cx, actions, {300, 300}));
  t.pumpAndSettle();
  t.tapAt({1000, 800});
  t.pumpAndSettle();
  EXPECT_EQ(ran, std::vector<int>{2});
  base::spawn(showContextMenu(*host.cx, {}, {300, 300}));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("liquid-menu-panel"))));
}

TEST(LiquidMenu, MarksTheSelectedValueAndAnswersThePick) {
  ui::Tester t({.size = {1200, 900}});
  Host host;
  t.mount(host.view());
  std::optional<std::optional<std::string>> picked;
  base::spawn(base::launch([&]() -> base::Task<> {
    auto shown = showLiquidMenu(*host.cx, {100, 100, 240, 40}, {{"new", "Newest"}, {"top", "Top rated"}}, "top");
    picked = co_await shown;
  }));
  t.pumpAndSettle();
  EXPECT_GE(t.rect(ui::find::byKey(ui::Key("liquid-menu-panel"))).width, 240);
  auto& route = dynamic_cast<LiquidMenuRoute&>(*ui::Navigator::of(*host.cx).stack().current());
  EXPECT_EQ(route.selected, "top");
  t.tap(ui::find::text("Newest"));
  t.pumpAndSettle();
  ASSERT_TRUE(picked && *picked);
  EXPECT_EQ(**picked, "new");
}

}  // namespace
}  // namespace bl
