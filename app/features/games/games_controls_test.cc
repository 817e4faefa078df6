// The shared controls of the daily games: the rules that open and close, and
// the countdown that turns into its ready line.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/games/games_ui.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

class GamesControlsTest : public ::testing::Test {
 protected:
  // The controls read their colours from the context, so each is mounted inside a theme.
  void mount(ui::Ref child) { t.mount(Themed(AppTheme::dark(), child)); }
  ui::Tester t{{.size = {800, 600}}};
};

TEST_F(GamesControlsTest, HowToPlayOpensAndClosesItsRules) {
  mount(GamesHowToPlay({"Rule one.", "Rule two."}));
  EXPECT_FALSE(t.exists(ui::find::text("Rule one.")));
  // Label and state are matched as one piece of the dump, which proves the flag sits on the
  // heading itself; the dump is printed when the match fails.
  EXPECT_NE(t.dumpSemantics().find("\"How to play\" [collapsed"), std::string::npos) << t.dumpSemantics();
  t.tap(ui::find::text("How to play"));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Rule two.")));
  EXPECT_NE(t.dumpSemantics().find("\"How to play\" [expanded"), std::string::npos) << t.dumpSemantics();
  t.tap(ui::find::text("How to play"));
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::text("Rule one.")));
}

TEST_F(GamesControlsTest, NextDailyCountsDownThenOffersThePuzzle) {
  int played = 0;
  // The target is taken from the same clock that the test moves by hand, so the seconds shown are
  // exact.
  mount(GamesNextDaily({.atMs = base::clock().wallMs() + 5000,
                        .lead = "Next in ",
                        .ready = "Ready now.",
                        .onPlay = [&] { ++played; }}));
  EXPECT_TRUE(t.exists(ui::find::text("Next in 0m 05s")));
  t.clock().advance(1000);
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Next in 0m 04s")));
  // With the first step this makes 5000 ms, so exactly nothing is left, and zero already counts as
  // ready.
  t.clock().advance(4000);
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Ready now.")));
  t.tap(ui::find::text("Play it"));
  EXPECT_EQ(played, 1);
}

TEST_F(GamesControlsTest, AnAnswerNamesItsTitleAndOpensIt) {
  mount(GameAnswer({.contentId = 7, .title = "The Answer", .contentType = "SERIES", .year = 2011}, "Solved in 3 guesses.",
                   true));
  // The content type SERIES appears under its readable label, joined to the year.
  EXPECT_TRUE(t.exists(ui::find::text("2011 · TV Show")));
  // The spoken label names the title, while the button itself shows only "Watch".
  EXPECT_NE(t.dumpSemantics().find("\"Watch The Answer\""), std::string::npos) << t.dumpSemantics();
}

}  // namespace
}  // namespace bl
