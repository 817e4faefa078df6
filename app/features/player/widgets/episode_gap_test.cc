// The cover between two episodes on a real navigator: the viewer leaving it,
// the next screen covering it with and without a transition, and the lift.
#include "features/player/widgets/episode_gap.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "base/async/task.h"
#include "core/theme/app_theme.h"
#include "ui/layout.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

class EpisodeGapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("Episode 1"); }});
    t.mount(Themed(AppTheme::dark(),
                   ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {first}}, navKey)));
    t.pump();
  }
  // A frame, then a turn of the main loop (the cover leaves on the turn after the change).
  void frame(std::int64_t ms = 16) {
    t.pump(ms);
    base::runUntil([] { return false; }, 5);
  }
  ui::NavigatorState& nav() { return *navKey.currentState<ui::NavigatorState>(); }
  std::shared_ptr<EpisodeGap> coverNow() {
    auto gap = std::make_shared<EpisodeGap>(nav());
    gap->cover();
    t.pump(50);
    return gap;
  }
  void pushNext(std::int64_t transitionMs) {
    auto next = ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("Episode 2"); },
                               .durations = {.forwardMs = transitionMs},
                               .transition = transitionMs ? ui::PageTransition::fade : ui::PageTransition::none});
    base::spawn(nav().push(next));
  }

  ui::Tester t{{.size = {1280, 720}}};
  ui::GlobalKey navKey;
};

TEST_F(EpisodeGapTest, TheViewerLeavingTheCoverByItsButtonOrEscapeClosesTheGap) {
  for (const bool byEscape : {false, true}) {
    auto gap = coverNow();
    ASSERT_TRUE(gap->route()->isCurrent());
    if (byEscape)
      t.sendKey("Escape");
    else
      t.tap(ui::find::byKey(ui::Key("gap-back")));
    t.pumpAndSettle();
    EXPECT_FALSE(gap->route()->isActive()) << byEscape;
    EXPECT_TRUE(gap->closedByViewer()) << byEscape;
  }
}

TEST_F(EpisodeGapTest, TheNextScreenTakesTheCoverAwayOnceItIsFullyInAndALiftNeverCountsAsTheViewers) {
  auto cut = coverNow();
  pushNext(0);
  frame();
  frame();
  EXPECT_FALSE(cut->route()->isActive());
  EXPECT_FALSE(cut->closedByViewer());
  nav().maybePop();
  t.pumpAndSettle();

  auto faded = coverNow();
  pushNext(300);
  frame(150);
  EXPECT_TRUE(faded->route()->isActive());  // still under the incoming screen
  frame(200);
  frame();
  EXPECT_FALSE(faded->route()->isActive());
  EXPECT_TRUE(t.exists(ui::find::text("Episode 2")));
  nav().maybePop();
  t.pumpAndSettle();

  auto lifted = coverNow();
  lifted->lift();
  frame();
  EXPECT_FALSE(lifted->route()->isActive());
  EXPECT_FALSE(lifted->closedByViewer());
}

}  // namespace
}  // namespace bl
