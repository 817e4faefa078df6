// The detective screen against the fake service: the stored free case on each
// of its roads, a finished daily case, and the demo's case of the day.
#include "features/games/detective/detective_screen.h"

#include <gtest/gtest.h>

#include "core/storage/app_storage.h"
#include "features/games/data/detective_api.h"
#include "features/games/games_screen_fixture.h"
#include "platform/prefs/prefs.h"
#include "testing/fake_service/guess_routes.h"
#include "ui/media.h"

namespace bl {
namespace {

using base::Json;

Json freeCase(std::vector<int> guesses, bool finished = false) {
  Json list = Json::array();
  for (int id : guesses) {
    list.push_back({{"id", id}, {"title", "Guess " + std::to_string(id)}, {"tiles", {{"year", {{"mark", "near"}}}}}});
  }
  Json j = {{"day", 0}, {"run", "r1"}, {"nextAt", 1}, {"max", 10}, {"guesses", list}, {"finished", finished}};
  if (finished) j["answer"] = {{"content_id", 77}, {"title", "The Answer"}, {"poster", ""}};
  return j;
}

class DetectiveScreenTest : public test::GamesScreenFixture {
 protected:
  void SetUp() override {
    GamesScreenFixture::SetUp();
    svc.on("GET", "/svc/api/games/detective/mix").json({{"count", 300}});
  }
  void mount(bool free) {
    t.setMedia(ui::MediaData{.size = {1280, 720}, .disableAnimations = true});
    mountPage([free] { return DetectiveScreen(free); });
  }
  void storeFree(std::string run) {
    AppStorage::prefs()->setString(DetectiveLocal::kFree,
                                   R"({"run":")" + run + R"(","mix":{"kind":"movie"},"guesses":[5,6]})");
  }
  std::optional<std::string> storedFree() { return AppStorage::prefs()->getString(DetectiveLocal::kFree); }
};

// The free tab's three roads: nothing stored, a stored run the service forgot, a stored run that resumes.
TEST_F(DetectiveScreenTest, NoStoredFreeCaseShowsThePicker) {
  mount(true);
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("detective-open"))); }));
  EXPECT_TRUE(svc.requests("POST", "/svc/api/games/detective/free/play").empty());
}

TEST_F(DetectiveScreenTest, AStoredRunTheServiceForgotIsRemovedAndThePickerShown) {
  storeFree("gone");
  svc.on("POST", "/svc/api/games/detective/free/play").status(404).json({{"error", "no_run"}});
  mount(true);
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("detective-open"))); }));
  EXPECT_FALSE(storedFree());
}

TEST_F(DetectiveScreenTest, AStoredRunResumesWithItsGuessesSentAgain) {
  storeFree("r1");
  svc.on("POST", "/svc/api/games/detective/free/play").json(freeCase({5, 6, 7}));
  mount(true);
  ASSERT_TRUE(shows("7 of 10 guesses left"));
  const auto sent = svc.requests("POST", "/svc/api/games/detective/free/play");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), Json({{"run", "r1"}, {"guesses", {5, 6}}}));
  EXPECT_TRUE(t.exists(ui::find::text("Change mix")));
  EXPECT_TRUE(t.exists(ui::find::text("Guess 7")));
}

// "Next case" tapped twice while the first opening is on its way opens one case.
TEST_F(DetectiveScreenTest, NextCaseTwiceOpensOneCase) {
  storeFree("r1");
  svc.on("POST", "/svc/api/games/detective/free/play").json(freeCase({5, 77}, true));
  svc.on("POST", "/svc/api/games/detective/free").hold().json(freeCase({}));
  mount(true);
  ASSERT_TRUE(shows("The Answer"));
  t.tap(ui::find::byKey(ui::Key("detective-next")));
  t.tap(ui::find::byKey(ui::Key("detective-next")));
  ASSERT_TRUE(reached("POST", "/svc/api/games/detective/free", 1));
  svc.releaseAll();
  ASSERT_TRUE(shows("Name any film or show. Each guess shows how close it is to the hidden title."));
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/detective/free").size(), 1u);
}

TEST_F(DetectiveScreenTest, AFinishedDailyCaseOfASignedOutViewerShowsTheCountdownAndSignIn) {
  Json c = {{"day", 12},
            {"nextAt", base::clock().wallMs() + 3'600'000 * 2 + 30'000},
            {"max", 10},
            {"guesses", {{{"id", 77}, {"title", "The Answer"}}}},
            {"solved", true},
            {"finished", true},
            {"answer", {{"content_id", 77}, {"title", "The Answer"}}}};
  svc.on("GET", "/svc/api/games/detective/today").json(c);
  mount(false);
  ASSERT_TRUE(shows("Solved on the first guess!"));
  EXPECT_TRUE(t.exists(ui::find::text("The next case opens in 2h 0m")));
  EXPECT_TRUE(t.exists(ui::find::text("Sign in")));
  EXPECT_TRUE(t.exists(ui::find::text("Share result")));
  EXPECT_TRUE(svc.requests("GET", "/svc/api/games/detective/stats").empty());
}

// The demo judges each guess against the day's case, tile by tile, and keeps the day's plays.
TEST_F(DetectiveScreenTest, TheDemosCaseOfTheDayJudgesGuessesAndKeepsThem) {
  svc.loadFixtures(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/service");
  const fake::GameDays days = fake::GameDays::from("2026-12-14");
  const std::int64_t day = days.today();
  AppStorage::prefs()->setString(DetectiveLocal::kToday, R"({"day":)" + std::to_string(day) + R"(,"guesses":[102]})");
  mount(false);
  ASSERT_TRUE(shows("Case #" + std::to_string(day) + " · " + days.dateOf(day)));
  ASSERT_TRUE(shows("9 of 10 guesses left"));
  const auto played = svc.requests("POST", "/svc/api/games/detective/play");
  ASSERT_EQ(played.size(), 1u);
  // Its row is judged: the year tile shows the guess's year.
  EXPECT_TRUE(t.exists(ui::find::text("Salt and Cedar")));
  EXPECT_TRUE(t.exists(ui::find::text("2019")));

  // The service kept the play: with nothing on the device, today's case still reads it.
  AppStorage::prefs()->remove(DetectiveLocal::kToday);
  t.mount(ui::Nothing());
  settleExchanges();
  mount(false);
  ASSERT_TRUE(shows("9 of 10 guesses left"));
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/detective/play").size(), 1u);
}

// A guess picked from the suggestions is sent with the day and kept on the device for a signed-out viewer.
TEST_F(DetectiveScreenTest, AGuessPickedFromTheSuggestionsIsJudgedAndKept) {
  Json open = {{"day", 14}, {"nextAt", 1}, {"max", 10}, {"guesses", Json::array()}};
  Json judged = open;
  judged["guesses"] = {{{"id", 102}, {"title", "Salt and Cedar"}, {"tiles", {{"year", {{"mark", "near"}, {"arrow", "up"}}}}}}};
  svc.on("GET", "/svc/api/games/detective/today").json(open);
  svc.on("GET", "/svc/api/search")
      .json({{"results", {{{"content_id", 102}, {"title", "Salt and Cedar"}, {"content_type", "MOVIE"}}}}});
  svc.on("POST", "/svc/api/games/detective/play").json(judged);
  mount(false);
  ASSERT_TRUE(shows("Case #14"));
  t.enterText(ui::find::byKey(ui::Key("guess-box")), "Salt");
  t.clock().advance(200);
  ASSERT_TRUE(shows("Salt and Cedar"));
  t.tap(ui::find::text("Salt and Cedar"));
  ASSERT_TRUE(shows("9 of 10 guesses left"));
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/detective/play")[0].json(),
            Json({{"day", 14}, {"guesses", {102}}}));
  EXPECT_EQ(DetectiveLocal(AppStorage::prefs()).today(14), std::vector<std::int64_t>{102});
}

// A mistyped field leaves the game on its failure face with a retry.
TEST_F(DetectiveScreenTest, AMalformedCaseIsTheGamesFailure) {
  svc.on("GET", "/svc/api/games/detective/today")
      .json(base::parseJsonOrThrow(R"({"day":3,"nextAt":1,"max":10,"finished":true,"answer":{"content_id":1,"title":5}})"));
  mount(false);
  ASSERT_TRUE(shows("The game did not load."));
  EXPECT_TRUE(t.exists(ui::find::text("Try again")));
}

}  // namespace
}  // namespace bl
