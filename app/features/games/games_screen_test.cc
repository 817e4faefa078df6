// The games lobby against the fake service.
#include "features/games/games_screen.h"

#include <gtest/gtest.h>

#include "features/games/games_screen_fixture.h"

namespace bl {
namespace {

using base::parseJsonOrThrow;

class GamesScreenTest : public test::GamesScreenFixture {
 protected:
  void mount() {
    mountPage([] { return GamesScreen(); });
  }
  // The film puzzle's answer is left out, so each test sets its own. The scene comes with one
  // guess already made, seen as "2 of 16 seconds open".
  void serveDay() {
    svc.on("GET", "/svc/api/games/scene/today")
        .json(parseJsonOrThrow(R"({"day":3,"max":6,"nextAt":1,"clip":"c.m3u8","seconds":1,"guesses":[{"id":4}]})"));
    svc.on("GET", "/svc/api/games/detective/today").json(parseJsonOrThrow(R"({"day":2,"max":10,"nextAt":1})"));
    svc.on("GET", "/svc/api/games/lobby").json(parseJsonOrThrow(R"({"titles":[]})"));
  }
};

// A mistyped field in one puzzle's answer fails that card alone; a retry reads it again.
TEST_F(GamesScreenTest, OneMistypedAnswerLeavesTheOtherGamesShown) {
  serveDay();
  // "date" is a number here where text is expected. The answer served for the retry is the same
  // without that field.
  svc.on("GET", "/svc/api/games/guess/today")
      .json(parseJsonOrThrow(R"({"day":3,"max":6,"nextAt":1,"date":20261209,"frames":[{"s":"a","l":"b"}]})"));
  mount();
  ASSERT_TRUE(shows("Today's film did not load."));
  EXPECT_TRUE(t.exists(ui::find::text("2 of 16 seconds open")));
  EXPECT_TRUE(t.exists(ui::find::text("New today")));
  EXPECT_TRUE(t.exists(ui::find::text("Any time")));

  svc.on("GET", "/svc/api/games/guess/today")
      .json(parseJsonOrThrow(R"({"day":3,"max":6,"nextAt":1,"frames":[{"s":"a","l":"b"}]})"));
  // Higher or Lower and the ranking show "Play" whatever the load brings. The film card has "Try
  // again" in its place and adds the fourth once the retry succeeds.
  EXPECT_EQ(t.count(ui::find::text("Play")), 3u);
  t.tap(ui::find::text("Try again"));
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(16);
    return t.count(ui::find::text("Play")) == 4;
  }));
  EXPECT_FALSE(t.exists(ui::find::text("Today's film did not load.")));
}

TEST_F(GamesScreenTest, NotReadyAndMissingPuzzlesSayWhich) {
  serveDay();
  svc.on("GET", "/svc/api/games/guess/today").status(404);
  // Replaces the scene answer set by serveDay(), so it has to come after it.
  svc.on("GET", "/svc/api/games/scene/today").status(503);
  mount();
  // shows() only pumps frames, so this loop is written out to move the clock as well; otherwise
  // the repeated tries after the 503 would wait on it.
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(16);
    t.clock().advance(200);  // the client's back-off
    return t.exists(ui::find::text("Today's scene is not ready yet."));
  }));
  EXPECT_TRUE(t.exists(ui::find::text("Today's film did not load.")));
  EXPECT_FALSE(t.exists(ui::find::text("Try again")));  // a service refusal is no fault of the answer
}

}  // namespace
}  // namespace bl
