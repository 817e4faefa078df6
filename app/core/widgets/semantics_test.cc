// What a screen reader hears from the design system's controls.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/question_dialog.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/season_watched_button.h"
#include "core/widgets/tactile.h"
#include "core/widgets/watched_toggle.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/route.h"
#include "ui/tester.h"

namespace bl {
namespace {

using ui::SemanticsAction;
using ui::SemanticsRole;

// Gives a control the dark theme and a place at the top left, for the tests that need no
// navigator.
ui::Ref themed(ui::Ref child) {
  return Themed(AppTheme::dark(), ui::Align({.alignment = ui::Alignment::topLeft}, std::move(child)));
}

// The eye toggles as a viewer's reader would flip it: through its action, hearing the new state.
class Eye : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};
// Both controls share one flag, so a tap on either flips the two labels and states together.
class EyeState : public ui::State<Eye> {
 public:
  ui::Ref build(ui::Context&) override {
    return ui::Column(
        {WatchedToggle({.watched = watched, .onTap = [this] { setState([&] { watched = !watched; }); }}),
         SeasonWatchedButton({.watched = watched, .onTap = [this] { setState([&] { watched = !watched; }); }})});
  }
  bool watched = false;
};
// Defined after EyeState because make_unique needs the complete type.
std::unique_ptr<ui::StateBase> Eye::createState() const { return std::make_unique<EyeState>(); }

TEST(ControlSemanticsTest, WatchedTogglesAreToggleButtonsThatSayTheirState) {
  ui::Tester t({.size = {1280, 720}});
  t.mount(themed(ui::make<Eye>()));
  const ui::SemanticsNode& off = t.semanticsOne({"Mark as watched", SemanticsRole::toggleButton});
  EXPECT_EQ(off.data.flags.toggled, false);
  EXPECT_TRUE(t.semanticsExists({"Mark season as watched", SemanticsRole::toggleButton}));
  // The tap goes through the semantics action and not the pointer, which proves that a reader can
  // operate the control. It also flips the season pill through the shared flag.
  EXPECT_TRUE(t.perform({"Mark as watched"}, SemanticsAction::tap));
  const ui::SemanticsNode& on = t.semanticsOne({"Watched. Tap to unmark", SemanticsRole::toggleButton});
  EXPECT_EQ(on.data.flags.toggled, true);
  EXPECT_EQ(on.id, off.id);  // the same node: a reader keeps its place
  // The pill's own text is not read apart from it.
  EXPECT_EQ(t.semanticsAll({"Mark season as unwatched"}).size(), 1u) << t.dumpSemantics();
}

TEST(ControlSemanticsTest, IconButtonsAreNamedByTheirTooltipAndDisabledOnesSaySo) {
  int taps = 0;
  ui::Tester t({.size = {1280, 720}});
  // The first button is enabled and takes its name from the tooltip; the arrow has a null
  // callback, which RailArrow treats as disabled. The 200 by 60 box bounds the arrow's Align and
  // leaves room for its circle of 44.
  t.mount(themed(ui::Column({
      OverlayCircleButton({.icon = AppIcons::eye, .onTap = [&] { ++taps; }, .tooltip = "Mark as watched"}),
      ui::Sized({.width = 200, .height = 60},
                ui::make<RailArrow>(AppIcons::eye, ui::Alignment::centerLeft, nullptr, "Scroll left")),
  })));
  EXPECT_TRUE(t.perform({"Mark as watched", SemanticsRole::button}, SemanticsAction::tap));
  // The counter shows that the action reached the callback, and did so once.
  EXPECT_EQ(taps, 1);
  const ui::SemanticsNode& arrow = t.semanticsOne({"Scroll left", SemanticsRole::button});
  // A disabled arrow stays in the tree as a named button, so a reader can still find it and hear
  // that it is unavailable.
  EXPECT_EQ(arrow.data.flags.enabled, false);
  // With no callback behind the arrow, the tap action must be refused.
  EXPECT_FALSE(t.perform({"Scroll left"}, SemanticsAction::tap));
}

TEST(ControlSemanticsTest, AQuestionIsADialogNamedByItsTitle) {
  ui::Tester t({.size = {1280, 720}});
  // Filled in when the route's builder runs. askQuestion needs a context below the navigator,
  // which the test can get just from inside a page.
  ui::Context* page = nullptr;
  auto first = ui::pageRoute({.builder = [&](ui::Context& cx) {
    page = &cx;
    return ui::Text("page");
  }});
  t.mount(Themed(AppTheme::dark(), ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {first}})));
  ASSERT_NE(page, nullptr);
  // The task is kept and not awaited, because the test itself has to pump frames and answer the
  // dialog before it can finish.
  auto asked = askQuestion(*page, {.title = "Download anyway?",
                                   .text = "The file is large.",
                                   .yes = {"Download", "q-yes"},
                                   .no = {"Not now", "q-no"}});
  t.pumpAndSettle();
  // The name comes from the route's settings, where askQuestion puts the question's title.
  EXPECT_TRUE(t.semanticsExists({"Download anyway?", SemanticsRole::dialog})) << t.dumpSemantics();
  EXPECT_TRUE(t.perform({"Download", SemanticsRole::button}, SemanticsAction::tap));
  t.pumpAndSettle();
  // Checked with ASSERT so that result() is not read from an unfinished task.
  ASSERT_TRUE(asked.done());
  EXPECT_TRUE(asked.result());
  // The answer must also close the dialog, taking its node out of the tree.
  EXPECT_FALSE(t.semanticsExists({"Download anyway?"}));
}

}  // namespace
}  // namespace bl
