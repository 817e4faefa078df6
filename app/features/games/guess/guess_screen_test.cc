// The guessing screen against the fake service: a signed-out viewer's kept
// guesses judged again and each new one kept, the faces of a failed load, a
// finished day with its archive, and free play's seen answers.
#include "features/games/guess/guess_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/storage/app_storage.h"
#include "core/theme/app_theme.h"
#include "features/games/guess/guess_stage.h"
#include "features/games/guess/guess_views.h"
#include "features/games/games_screen_fixture.h"
#include "platform/images/network_image.h"
#include "platform/prefs/prefs.h"
#include "ui/image/image_provider.h"
#include "ui/image/png.h"
#include "ui/image/raster_image.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

using base::Json;

Json filmPuzzle(std::int64_t day, std::vector<std::int64_t> guesses, bool finished = false) {
  Json tries = Json::array();
  Json frames = Json::array();
  for (std::size_t i = 0; i <= guesses.size() && i < 6; ++i)
    frames.push_back({{"s", "http://127.0.0.1:9/s" + std::to_string(i)}, {"l", "http://127.0.0.1:9/l" + std::to_string(i)}});
  for (auto id : guesses) {
    Json t = {{"id", id}, {"mark", id == 0 ? "skip" : id == 77 ? "hit" : "miss"}};
    if (id != 0) t["title"] = "Title " + std::to_string(id);
    tries.push_back(t);
  }
  Json j = {{"day", day}, {"date", "20 December 2026"}, {"nextAt", 1}, {"max", 6}, {"frames", frames},
            {"guesses", tries}, {"solved", finished}, {"finished", finished}};
  if (finished) j["answer"] = {{"content_id", 77}, {"title", "The Answer"}, {"content_type", "MOVIE"}};
  return j;
}

class GuessScreenTest : public test::GamesScreenFixture {
 protected:
  // Judges like the service: 77 is the answer.
  void judgePlays() {
    svc.on("POST", "/svc/api/games/guess/play").handle([](const fake::RecordedRequest& r) {
      const Json body = r.json();
      const auto ids = body["guesses"].get<std::vector<std::int64_t>>();
      const bool solved = std::find(ids.begin(), ids.end(), 77) != ids.end();
      return fake::jsonAnswer(filmPuzzle(body["day"].get<std::int64_t>(), ids, solved));
    });
  }
  void mount(GuessingGame game = GuessingGame::film) {
    // Tall enough that the board's controls are on screen.
    t.setWindow({1280, 2400});
    t.setMedia(ui::MediaData{.size = {1280, 2400}, .disableAnimations = true});
    mountPage([game] { return GuessScreen(game); });
  }
  bool reached(const char* method, const std::string& path, std::size_t n) {
    return until([&] { return svc.requests(method, path).size() >= n; });
  }
  GuessLocalPlays plays() { return GuessLocalPlays(AppStorage::prefs(), GuessingGame::film); }
};

// The kept guesses go back with the day on load; a skip sends them all again, once, and is kept.
TEST_F(GuessScreenTest, ASignedOutViewersGuessesAreJudgedAgainAndEachNewOneKept) {
  AppStorage::prefs()->setString("games.guess.plays", R"({"9":{"g":[102,0],"f":false,"s":false,"d":true}})");
  svc.on("GET", "/svc/api/games/guess/today").json(filmPuzzle(9, {}));
  judgePlays();
  mount();
  ASSERT_TRUE(shows("4 of 6 tries left"));
  EXPECT_TRUE(t.exists(ui::find::text("Title 102")));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/guess/play")[0].json(), Json({{"day", 9}, {"guesses", {102, 0}}}));

  t.tap(ui::find::byKey(ui::Key("guess-skip")));
  t.tap(ui::find::byKey(ui::Key("guess-skip")));
  ASSERT_TRUE(shows("3 of 6 tries left"));
  const auto sent = svc.requests("POST", "/svc/api/games/guess/play");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].json(), Json({{"day", 9}, {"guesses", {102, 0, 0}}}));
  EXPECT_EQ(plays().read().at(9).guesses, (std::vector<std::int64_t>{102, 0, 0}));
  EXPECT_TRUE(plays().read().at(9).onItsDay);
}

// Suggestions stay while the focus moves onto them and go once it leaves the box.
TEST_F(GuessScreenTest, SuggestionsHideWhenTheFocusLeavesTheGuessBox) {
  svc.on("GET", "/svc/api/games/guess/today").json(filmPuzzle(9, {}));
  svc.on("GET", "/svc/api/search")
      .json({{"results", {{{"content_id", 102}, {"title", "Salt and Cedar"}, {"content_type", "MOVIE"}}}}});
  mount();
  ASSERT_TRUE(shows("6 of 6 tries left"));
  t.tap(ui::find::byKey(ui::Key("guess-box")));
  t.enterText(ui::find::byKey(ui::Key("guess-box")), "Salt");
  t.clock().advance(200);
  ASSERT_TRUE(shows("Salt and Cedar"));
  t.sendKey("Tab");
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("Salt and Cedar")));
  t.sendKey("Tab");
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::text("Salt and Cedar")));
}

// Today's puzzle not ready is its own face; a malformed answer is the game's failure, and its retry loads.
TEST_F(GuessScreenTest, AFailedLoadShowsItsFaceAndTryAgainLoads) {
  struct Case {
    int status;
    Json body;
    const char* face;
  } cases[] = {
      {503, Json({{"error", "not_ready"}}), "Today's film is not ready yet."},
      {200, base::parseJsonOrThrow(R"({"day":9,"date":20,"nextAt":1,"max":6,"frames":[{"s":"a","l":"b"}]})"),
       "The game did not load."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    auto mended = std::make_shared<bool>(false);
    svc.on("GET", "/svc/api/games/guess/today").handle([c, mended](const fake::RecordedRequest&) {
      return *mended ? fake::jsonAnswer(filmPuzzle(9, {})) : fake::jsonAnswer(c.body, c.status);
    });
    mount();
    settleExchanges();  // through the client's back-offs
    ASSERT_TRUE(shows(c.face));
    *mended = true;
    t.tap(ui::find::text("Try again"));
    ASSERT_TRUE(shows("6 of 6 tries left"));
    t.mount(ui::Nothing());
  }
}

// A finished day shows its answer and countdown; the archive carries the device's plays and opens a day.
TEST_F(GuessScreenTest, AFinishedDayShowsItsAnswerAndTheArchiveOpensAnotherDay) {
  AppStorage::prefs()->setString("games.guess.plays", R"({"8":{"g":[5,6,7],"f":true,"s":false,"d":true}})");
  svc.on("GET", "/svc/api/games/guess/today").json(filmPuzzle(9, {0, 77}, true));
  judgePlays();
  svc.on("GET", "/svc/api/games/guess/archive")
      .json({{"days", {{{"day", 9}, {"date", "20 December 2026"}}, {{"day", 8}, {"date", "19 December 2026"}}}}});
  svc.on("GET", "/svc/api/games/guess/day/8").json(filmPuzzle(8, {}));
  mount();
  ASSERT_TRUE(shows("Solved on frame 2."));
  EXPECT_TRUE(t.exists(ui::find::text("The Answer")));
  EXPECT_TRUE(t.exists(ui::find::text("A new film is ready.")));
  ASSERT_TRUE(shows("#8 · 19 December 2026"));
  EXPECT_TRUE(t.exists(ui::find::text("Not solved")));
  t.tap(ui::find::text("#8 · 19 December 2026"));
  ASSERT_TRUE(shows("3 of 6 tries left"));
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/guess/play").back().json(), Json({{"day", 8}, {"guesses", {5, 6, 7}}}));
}

// The archive shows a page of days at a time, the page asked for arriving over the next turns,
// and a day whose result changed shows it although its rows were built before.
TEST_F(GuessScreenTest, TheArchiveShowsMoreDaysAPageAtATimeAndTheirChanges) {
  std::vector<GuessDay> days;
  for (int d = 70; d >= 1; --d) days.push_back({.day = d, .date = "1 May"});
  ui::ScrollController scroll;  // the views let go of it at the end
  auto mountDays = [&] {
    t.mount(Themed(AppTheme::dark(),
                   ui::ScrollView({.controller = &scroll}, guess::ArchiveList(days, 0, [](std::int64_t) {}))));
  };
  auto more = [&] {
    scroll.jumpTo(1e6);
    t.pump(16);
    t.tap(ui::find::text("Show more days"));
  };
  mountDays();
  ASSERT_TRUE(shows("#41 · 1 May"));
  EXPECT_FALSE(t.exists(ui::find::text("#40 · 1 May")));
  more();
  ASSERT_TRUE(shows("#11 · 1 May"));
  EXPECT_FALSE(t.exists(ui::find::text("#10 · 1 May")));
  more();
  ASSERT_TRUE(shows("#1 · 1 May"));
  EXPECT_FALSE(t.exists(ui::find::text("Show more days")));
  days[69 - 20].solved = true;  // day 21, built with the second page
  mountDays();
  ASSERT_TRUE(shows("Solved"));
  EXPECT_TRUE(t.semanticsExists({.name = "#21 · 1 May, Solved"}));
  t.mount(ui::Nothing());
}

// Free play deals from the mix with the seen answers, and a finished one joins them.
TEST_F(GuessScreenTest, FreePlayDealsWithTheSeenAnswersAndNotesTheNewOne) {
  AppStorage::prefs()->setStringList("games.guess.practiceSeen", {"12", "40"});
  svc.on("GET", "/svc/api/games/guess/today").json(filmPuzzle(9, {}));
  svc.on("GET", "/svc/api/games/guess/mix").json({{"count", 300}});
  Json dealt = filmPuzzle(0, {});
  dealt["token"] = "tok";
  Json solved = filmPuzzle(0, {77}, true);
  solved["token"] = "tok";
  svc.on("POST", "/svc/api/games/guess/practice").json(dealt);
  svc.on("POST", "/svc/api/games/guess/practice/play").json(solved);
  mount();
  ASSERT_TRUE(shows("6 of 6 tries left"));
  t.tap(ui::find::text("Free play"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("guess-deal"))); }));
  ASSERT_TRUE(until([&] {
    return t.semanticsOne({.name = "Deal a puzzle", .role = ui::SemanticsRole::button}).data.flags.enabled != false;
  }));
  t.tap(ui::find::byKey(ui::Key("guess-deal")));
  ASSERT_TRUE(reached("POST", "/svc/api/games/guess/practice", 1));
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/guess/practice")[0].json()["seen"], Json({12, 40}));
  ASSERT_TRUE(shows("6 of 6 tries left"));
  t.tap(ui::find::byKey(ui::Key("guess-skip")));
  ASSERT_TRUE(shows("The Answer"));
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/guess/practice/play")[0].json(),
            Json({{"token", "tok"}, {"guesses", {0}}}));
  EXPECT_EQ(plays().practiceSeen(), (std::vector<std::int64_t>{12, 40, 77}));
}

std::string pngOf(int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0x80);
  std::vector<std::uint8_t> png = ui::encodePng(*ui::RasterImage::fromRgba(rgba, width, height));
  return std::string(png.begin(), png.end());
}

// The frame on show names itself until the next one has loaded; going back to it drops the load on its way.
TEST_F(GuessScreenTest, GoingBackToTheFrameOnShowKeepsItAndDropsTheLoadOnItsWay) {
  svc.on("GET", "/f/a.png").body(pngOf(32, 18), "image/png");
  auto& b = svc.on("GET", "/f/b.png").hold().body(pngOf(32, 18), "image/png");
  auto frame = [&](const char* path, int number) {
    t.mount(Themed(AppTheme::dark(), GuessFrameView({.address = svc.origin() + path, .number = number, .total = 6})));
  };
  auto named = [&](const char* label) { return t.semanticsExists({.name = label}); };
  // The picture has come (the view decodes at the window's width) and what waited for it has run.
  auto loaded = [&](const char* path) {
    const bool came = until([&] {
      return ui::cachedImage(platform::networkImage(svc.origin() + path), {.width = 1280}) != nullptr;
    });
    for (int i = 0; i < 10; ++i) {
      base::drainLoop();
      t.pump(50);
    }
    return came;
  };
  frame("/f/a.png", 1);
  ASSERT_TRUE(loaded("/f/a.png"));
  frame("/f/b.png", 2);
  ASSERT_TRUE(until([&] { return b.held() == 1; }));
  EXPECT_TRUE(named("Frame 1 of 6"));
  frame("/f/a.png", 1);
  b.release();
  ASSERT_TRUE(loaded("/f/b.png"));
  EXPECT_TRUE(named("Frame 1 of 6"));
  EXPECT_FALSE(named("Frame 2 of 6"));
  EXPECT_EQ(svc.requests("GET", "/f/a.png").size(), 1u);
}

}  // namespace
}  // namespace bl
