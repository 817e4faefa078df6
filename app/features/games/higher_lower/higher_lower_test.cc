// Higher or Lower against the fake service: a run, its top-ups and its keys.
#include "features/games/higher_lower/higher_lower_screen.h"

#include <gtest/gtest.h>

#include "core/storage/app_storage.h"
#include "features/games/data/higher_lower_api.h"
#include "features/games/games_screen_fixture.h"
#include "platform/prefs/prefs.h"
#include "ui/idle_work.h"
#include "ui/media.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

using base::Json;

TEST(HigherLowerRating, OneDecimal) {
  EXPECT_EQ(higherLowerRating(7), "7.0");
  EXPECT_EQ(higherLowerRating(8.44), "8.4");
}

Json deck(std::vector<std::pair<int, double>> cards) {
  Json items = Json::array();
  for (auto [id, rating] : cards) {
    items.push_back({{"card", {{"content_id", id}, {"title", "T" + std::to_string(id)}}}, {"rating", rating}});
  }
  return {{"items", items}};
}

class HigherLowerTest : public test::GamesScreenFixture {
 protected:
  void SetUp() override {
    GamesScreenFixture::SetUp();
    svc.on("GET", "/svc/api/games/higher-lower/mix").json({{"count", 400}});
  }
  void mount() {
    ui::MediaData media{.size = {1280, 720}, .disableAnimations = true};
    t.setMedia(media);
    mountPage([] { return HigherLowerScreen(); });
  }
  void start() {
    ASSERT_TRUE(shows("400 titles in this mix"));
    t.tap(ui::find::byKey(ui::Key("hl-start")));
    ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("hl-higher"))); }));
  }
};

// A deck of two: one right answer, then the top-up (avoiding both) comes back empty and the run ends.
TEST_F(HigherLowerTest, TheLastCardOfTheMixEndsTheRunWithItsStreak) {
  svc.on("GET", "/svc/api/games/higher-lower/deck").json(deck({{1, 7.0}, {2, 7.0}})).then().json(deck({}));
  mount();
  start();
  EXPECT_FALSE(svc.requests("GET", "/svc/api/games/higher-lower/deck")[0].param("avoid"));
  EXPECT_FALSE(t.sendKey("Up", {.shift = true}));  // a held modifier leaves the key alone
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("hl-higher"))));
  EXPECT_TRUE(t.sendKey("Down"));  // equal ratings: either answer is right
  t.clock().advance(700);
  ASSERT_TRUE(shows("That was every title in this mix. Widen it to keep going."));
  const auto deals = svc.requests("GET", "/svc/api/games/higher-lower/deck");
  ASSERT_EQ(deals.size(), 2u);  // one top-up only
  EXPECT_EQ(deals[1].param("avoid"), "1,2");
  EXPECT_EQ(readHigherLowerBest(*AppStorage::prefs()), 1);
}

TEST_F(HigherLowerTest, AWrongAnswerShowsTheMissedPair) {
  Json many = deck({{1, 8.0}, {2, 6.0}, {3, 9.0}, {4, 5.0}, {5, 7.0}, {6, 7.5}, {7, 6.5}, {8, 8.5}, {9, 5.5}});
  svc.on("GET", "/svc/api/games/higher-lower/deck").json(many);
  mount();
  start();
  t.tap(ui::find::byKey(ui::Key("hl-higher")));  // 6.0 after 8.0: wrong
  t.clock().advance(1400);
  ASSERT_TRUE(shows("You said higher"));
  EXPECT_TRUE(t.exists(ui::find::text("Play again")));
  EXPECT_FALSE(t.exists(ui::find::text("New best")));
  EXPECT_EQ(svc.requests("GET", "/svc/api/games/higher-lower/deck").size(), 1u);
}

// The text a run first shows after its start (the best once beaten, the end's figures and missed
// pair) finds its faces matched already: no answer's frame pays for that.
TEST_F(HigherLowerTest, AnswersShowNoTextWhoseFacesAreNotMatchedYet) {
  svc.on("GET", "/svc/api/games/higher-lower/deck").json(deck({{1, 5.0}, {2, 8.0}, {3, 6.0}, {4, 9.0}}));
  mount();
  start();
  ASSERT_TRUE(until([] { return !ui::IdleWork::pending(); }));
  const int matched = ui::fontStylesMatched();
  EXPECT_TRUE(t.sendKey("Up"));  // 8.0 after 5.0: right
  t.clock().advance(1400);
  ASSERT_TRUE(shows("Best 1"));
  EXPECT_TRUE(t.sendKey("Up"));  // 6.0 after 8.0: wrong
  t.clock().advance(1400);
  ASSERT_TRUE(shows("You said higher"));
  EXPECT_EQ(ui::fontStylesMatched(), matched);
}

// Chips changed in quick turns ask for one count, of the last mix, once the changes rest.
TEST_F(HigherLowerTest, MixCountsWaitForTheLastChange) {
  svc.on("GET", "/svc/api/games/higher-lower/mix").json({{"count", 400}, {"kinds", {{"MOVIE", 300}, {"SERIES", 100}}}});
  mount();
  ASSERT_TRUE(shows("400 titles in this mix"));
  ASSERT_TRUE(exchangesEnd());
  const auto counted = [&] { return svc.requests("GET", "/svc/api/games/higher-lower/mix"); };
  const std::size_t before = counted().size();
  t.tap(ui::find::text("Movies"));
  t.clock().advance(100);
  t.pump(16);
  t.tap(ui::find::text("Series"));
  t.clock().advance(100);
  t.pump(16);
  ASSERT_TRUE(exchangesEnd());
  EXPECT_EQ(counted().size(), before);
  t.clock().advance(60);
  t.pump(16);
  ASSERT_TRUE(reached("GET", "/svc/api/games/higher-lower/mix", int(before) + 1));
  ASSERT_TRUE(exchangesEnd());
  t.clock().advance(500);
  t.pump(16);
  ASSERT_TRUE(exchangesEnd());
  ASSERT_EQ(counted().size(), before + 1);
  EXPECT_EQ(counted().back().param("kind"), "SERIES");
}

// A deck whose card holds a mistyped field is the deal's failure: back to the start with a retry.
TEST_F(HigherLowerTest, AMistypedDeckIsTheDealsFailure) {
  svc.on("GET", "/svc/api/games/higher-lower/deck")
      .json(base::parseJsonOrThrow(R"({"items":[{"card":{"content_id":1,"title":5},"rating":7}]})"))
      .then()
      .json(deck({{1, 7.0}, {2, 6.0}}));
  mount();
  ASSERT_TRUE(shows("400 titles in this mix"));
  t.tap(ui::find::byKey(ui::Key("hl-start")));
  ASSERT_TRUE(reached("GET", "/svc/api/games/higher-lower/deck", 1));
  ASSERT_TRUE(exchangesEnd());
  ASSERT_TRUE(shows("400 titles in this mix"));  // the start face again
  t.tap(ui::find::byKey(ui::Key("hl-start")));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("hl-higher"))); }));
}

}  // namespace
}  // namespace bl
