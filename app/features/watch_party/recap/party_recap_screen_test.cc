// The recap screen over the fake service on the fake clock: its tries and waits, its views,
// its buttons and saving the cards.
#include "features/watch_party/recap/party_recap_screen.h"

#include "features/watch_party/recap/party_card_message.h"

#include <filesystem>
#include <fstream>

#include "core/api/premium_status.h"
#include "core/theme/app_theme.h"
#include "features/circle/data/circle_test_fixture.h"
#include "ui/image/decode.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl::party {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Two people stopped at `to` seconds of a film of `runtimeMin` minutes. The defaults give 3000 of
// 6000 s, half the film; without a running time the key is left out, not set to null.
json recapWith(int moments, std::optional<int> runtimeMin = 100, double to = 3000) {
  json r = {{"code", "K7Q2"},
            {"item", {{"contentId", 9}, {"title", "The Matrix"}, {"season", 1}, {"episode", 2}, {"label", "S01E02"}}},
            {"startedAt", 1766000000000},
            {"film", {{"to", to}}},
            {"people", json::array({{{"id", "me"}, {"name", "Ann"}, {"watchMs", 600000}},
                                    {{"id", "u2"}, {"name", "Bo"}, {"watchMs", 500000}}})},
            {"totals", {{"reactions", 3}}},
            {"topEmojis", json::array({{{"emoji", "🔥"}, {"n", 3}}})},
            {"moments", json::array()}};
  if (runtimeMin) r["runtimeMin"] = *runtimeMin;
  for (int i = 0; i < moments; ++i) {
    r["moments"].push_back({{"pos", 60 * (i + 1)},
                            {"cue", "Line " + std::to_string(i)},
                            {"reactors", json::array({{{"userId", "u2"}, {"name", "Bo"}, {"emoji", "😂"}, {"n", 2}}})},
                            {"chat", json::array({{{"name", "Bo"}, {"body", "look"}, {"userId", "u2"}}})}});
  }
  return r;
}

// Paths under /svc/api/ answer 404 until a test scripts them, so a test states only the answers it
// is about. Waits are stepped through by pumping the tester's clock.
class RecapScreenTest : public CircleTest {
 protected:
  static constexpr const char* kRecap = "/svc/api/watch-party/K7Q2/recap";
  // PremiumStatus is one shared instance, so it is reset here and again in TearDown: a grant
  // adopted by one test must not reach the next.
  void SetUp() override {
    CircleTest::SetUp();
    signIn("me");
    PremiumStatus::resetForTest();
    svc.on("*", "/svc/api/*").status(404);
  }
  // The screen goes first, so the held answers released next find no recap on show; the exchanges
  // then settle before the base fixture is torn down.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    PremiumStatus::resetForTest();
    CircleTest::TearDown();
  }
  // Puts the recap on top of a plain page, so closing it has something to return to.
  void open(bool justEnded = false, std::optional<std::int64_t> circleId = std::nullopt, std::string code = "K7Q2") {
    auto below = ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("Below"); }});
    auto route = ui::pageRoute({.builder = [=](ui::Context&) {
      return ui::make<PartyRecapScreen>(code, justEnded, circleId);
    }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                         ui::NavigatorOptions{.initialRoutes = {below, route}}))));
  }
  std::size_t tries() { return svc.requests("GET", kRecap).size(); }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  bool says(const std::string& label) { return t.dumpSemantics().find(label) != std::string::npos; }
  // Runs the loop without moving the clock until cond holds.
  bool settle(const std::function<bool()>& cond) { return t.pumpUntil(cond, 0); }
  // The deck is up once its save button shows. A failing ASSERT leaves only this helper, so the
  // calling test still runs on.
  void ready() { ASSERT_TRUE(settle([&] { return shows("Save image"); })) << t.dumpSemantics(); }

  ui::Tester t{{.size = {1280, 720}}};
};

// A 404 is tried again only when the party has just ended. A 409 at that time and a 503 from a
// card are tried again too; a 401 or 403 is not. `tries` counts the first request as well.
TEST_F(RecapScreenTest, TheLoadTriesAsItsAnswersSay) {
  struct Case {
    const char* what;
    bool justEnded;
    int status;
    std::size_t tries;
  };
  const Case cases[] = {
      {"no recap, from a card", false, 404, 1},    {"no recap yet, just ended", true, 404, 5},
      {"not yet, just ended", true, 409, 5},        {"a failing service, from a card", false, 503, 5},
      {"signed out", true, 401, 1},                 {"refused", false, 403, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    svc.on("GET", kRecap).status(c.status);
    open(c.justEnded);
    ASSERT_TRUE(reached("GET", kRecap, 1));
    EXPECT_TRUE(settle([&] { return ApiClient::exchangesUnderWay() == 0; }));
    // The waits are 0.9, 1.8, 2.7 and 3.6 s: each try comes only once its wait is over.
    for (std::size_t n = 2; n <= c.tries; ++n) {
      // Stops 1 ms short of the wait, then crosses it: 899 ms and 1 ms for the second try, 3599 ms
      // and 1 ms for the fifth. A try that came early would already show in the count.
      t.pump(PartyRecapScreen::kTryStepMs * std::int64_t(n - 1) - 1);
      exchangesEnd();
      EXPECT_EQ(tries(), n - 1);
      t.pump(1);
      ASSERT_TRUE(reached("GET", kRecap, n));
      exchangesEnd();
    }
    EXPECT_TRUE(settle([&] { return shows("That's a wrap"); }));
    EXPECT_TRUE(shows("There's no recap for this party."));
    // One more wait in the same steps would be 4.5 s, so 20 s is enough for an unwanted extra try
    // to show up.
    t.pump(20000);
    exchangesEnd();
    EXPECT_EQ(tries(), c.tries);
    t.mount(ui::Nothing());
    svc.clearRequests();
  }
}

TEST_F(RecapScreenTest, AScreenClosedDuringAWaitTriesNoMore) {
  svc.on("GET", kRecap).status(404);
  open(true);
  ASSERT_TRUE(reached("GET", kRecap, 1));
  exchangesEnd();
  EXPECT_TRUE(shows("Putting your party together…"));
  t.mount(ui::Nothing());
  // The four waits together last 9 s, so 20 s covers every try that could still have come.
  t.pump(20000);
  exchangesEnd();
  EXPECT_EQ(tries(), 1u);
}

// startedAt comes as a string where a number belongs. The screen gives up after that one request
// even though the party has just ended, and the error reaches the uncaught handler once.
TEST_F(RecapScreenTest, AnAnswerThatIsNoRecapEndsInTheNoneViewAndIsStillReported) {
  std::vector<std::string> reported;
  auto before = base::setUncaughtHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      reported.push_back(x.what());
    }
  });
  svc.on("GET", kRecap).json({{"recap", {{"startedAt", "1766000000000"}}}});
  open(true);
  EXPECT_TRUE(settle([&] { return shows("That's a wrap"); }));
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(tries(), 1u);
  // The handler refers to the local list, so it has to be replaced before the test returns; the
  // checks above are EXPECTs, which let a failing run reach this line.
  base::setUncaughtHandler(before);
}

TEST_F(RecapScreenTest, ACodeThePartyScreensWouldRefuseIsNeverAsked) {
  open(false, std::nullopt, "..");
  EXPECT_TRUE(settle([&] { return shows("That's a wrap"); }));
  // The wildcard matters: kRecap names K7Q2 alone, so tries() would be 0 whatever was asked for
  // this code.
  EXPECT_TRUE(svc.requests("GET", "/svc/api/watch-party/*").empty());
}

TEST_F(RecapScreenTest, TheDeckPagesWithItsArrows) {
  svc.on("GET", kRecap).json({{"recap", recapWith(3)}});
  open();
  ready();
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  // The deck's column is 560 wide in the middle; the arrows stand 8 inside its edges.
  const std::pair<bool, bool> arrows[] = {{false, true}, {true, true}, {true, true}, {true, false}};
  // Three moments and the party card make four pages, 0 to 3. The first has no way back and the
  // last none onward, so the last is checked without a tap.
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(says("Previous card"), arrows[page].first);
    EXPECT_EQ(says("Next card"), arrows[page].second);
    if (page == 3) break;
    // 640 + 280 - 8 - 20 = 892: from the window's middle to the column's right edge, then back
    // over the margin and 20 more to land on the arrow.
    t.tapAt({1280.0 / 2 + 280 - 8 - 20, 350});
    t.pumpAndSettle();
  }
}

TEST_F(RecapScreenTest, FinishItTogetherNeedsAnUnfinishedCircleParty) {
  struct Case {
    const char* what;
    json recap;
    std::optional<std::int64_t> circle;
    bool premium;
    bool shown;
  };
  // The first row meets the conditions and each other row breaks one of them. 3000 of 6000 s is
  // half the film; 5400 of 6000 is 0.9, which already counts as finished.
  const Case cases[] = {
      {"unfinished, circle, Premium", recapWith(0), 4, true, true},
      {"no running time", recapWith(0, std::nullopt), 4, true, false},
      {"reached 90 %", recapWith(0, 100, 5400), 4, true, false},
      {"no circle", recapWith(0), std::nullopt, true, false},
      {"not Premium", recapWith(0), 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PremiumStatus::resetForTest();
    if (c.premium) PremiumStatus::instance().adoptGrant(std::nullopt);
    svc.on("GET", kRecap).json({{"recap", c.recap}});
    open(false, c.circle);
    ready();
    EXPECT_EQ(shows("Finish it together"), c.shown);
    t.mount(ui::Nothing());
  }
}

// The answer to the POST takes 500 ms, so both taps fall before it and the second has to be
// ignored by the screen itself.
TEST_F(RecapScreenTest, StartingAgainOpensTheNewPartyOnceWhateverThePresses) {
  PremiumStatus::instance().adoptGrant(std::nullopt);
  svc.on("GET", kRecap).json({{"recap", recapWith(0)}});
  svc.on("POST", "/svc/api/watch-party/").delay(500).json({{"code", "NEW1"}});
  std::vector<std::string> opened;
  auto fill = RecapDoors::openWatchParty.fill([&](ui::NavigatorState&, std::string code) -> base::Task<> {
    opened.push_back(code);
    co_return;
  });
  open(false, 4);
  ready();
  t.tap(ui::find::text("Finish it together"));
  t.tap(ui::find::text("Finish it together"));  // busy: does nothing
  ASSERT_TRUE(reached("POST", "/svc/api/watch-party/", 1));
  t.pump(600);
  ASSERT_TRUE(settle([&] { return !opened.empty(); })) << t.dumpSemantics();
  EXPECT_EQ(opened, std::vector<std::string>{"NEW1"});
  const auto posts = svc.requests("POST", "/svc/api/watch-party/");
  ASSERT_EQ(posts.size(), 1u);
  const json body = json::parse(posts[0].body);
  EXPECT_EQ(body.value("contentId", 0), 9);
  EXPECT_EQ(body.value("circleId", 0), 4);
  // The new party starts where the old one stopped, at the recap's `to` of 3000 s.
  EXPECT_EQ(body.value("pos", 0.0), 3000);
  t.pumpAndSettle();
  EXPECT_FALSE(shows("Save image"));  // the recap closed
}

TEST_F(RecapScreenTest, SavingNeverReplacesAnEarlierCard) {
  svc.on("GET", kRecap).json({{"recap", recapWith(1)}});
  open();
  ready();
  const fs::path downloads = folders->root / "Downloads";
  const fs::path first = downloads / "brisalune-the-matrix-party.png";
  const fs::path second = downloads / "brisalune-the-matrix-party-2.png";
  t.tap(ui::find::text("Save image"));
  ASSERT_TRUE(settle([&] { return shows(first.string()); })) << t.dumpSemantics();
  // The snack goes before the button is pressed again.
  ASSERT_TRUE(t.pumpUntil([&] { return !shows(first.string()); }, 100));
  t.tap(ui::find::text("Save image"));
  // The second save finds the first name taken and writes -2; the first file must still be there
  // beside it.
  ASSERT_TRUE(settle([&] { return fs::exists(second); })) << t.dumpSemantics();
  ASSERT_TRUE(fs::exists(first));
  EXPECT_TRUE(settle([&] { return shows(second.string()); }));  // the snack names the file written
  EXPECT_TRUE(fs::exists(folders->root / "tmp" / "brisalune-the-matrix-party-2.png"));
  std::ifstream in(first, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ui::ImageRef party = ui::decodeImage(bytes);
  EXPECT_EQ(party->width(), 1080);
  EXPECT_EQ(party->height(), 1620);
}

// The save still leaves a PNG in tmp, and the snack gives its path. The card after the party card
// is moment 1, so the moments' file names count from 1.
TEST_F(RecapScreenTest, AMomentSavesAt1080By1920AndWithoutDownloadsTheCopyIsNamed) {
  folders->haveDownloads = false;
  svc.on("GET", kRecap).json({{"recap", recapWith(1)}});
  open();
  ready();
  t.tapAt({1280.0 / 2 + 280 - 8 - 20, 350});  // the next card
  t.pumpAndSettle();
  t.tap(ui::find::text("Save image"));
  const fs::path copy = folders->root / "tmp" / "brisalune-the-matrix-moment-1.png";
  ASSERT_TRUE(settle([&] { return shows("A copy is at " + copy.string()); })) << t.dumpSemantics();
  EXPECT_TRUE(shows("There's no Downloads folder"));
  std::ifstream in(copy, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ui::ImageRef moment = ui::decodeImage(bytes);
  EXPECT_EQ(moment->width(), 1080);
  EXPECT_EQ(moment->height(), 1920);
}

// Only a readable recap gives the drawn card. Of the failures, just the malformed answer reaches
// the uncaught handler; a 404, a 503 and a refused code end in the plain card with nothing
// reported.
TEST_F(RecapScreenTest, TheCardMessageFallsBackToItsPlainCard) {
  struct Case {
    const char* what;
    const char* code;
    std::optional<std::string> title;
    std::function<void()> answer;
    bool plain;
    int reported;
  };
  const Case cases[] = {
      {"a recap", "K7Q2", "Salt", [&] { svc.on("GET", kRecap).json({{"recap", recapWith(0)}}); }, false, 0},
      {"no recap, no title", "K7Q2", std::nullopt, [&] { svc.on("GET", kRecap).status(404); }, true, 0},
      {"a failing service", "K7Q2", "Salt", [&] { svc.on("GET", kRecap).status(503); }, true, 0},
      {"an answer that is no recap", "K7Q2", "Salt",
       [&] { svc.on("GET", kRecap).json({{"recap", {{"people", "x"}}}}); }, true, 1},
      {"a code the party screens refuse", "../x", "Salt", [] {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int reported = 0;
    auto before = base::setUncaughtHandler([&](std::exception_ptr) { ++reported; });
    svc.clearRequests();
    c.answer();
    t.mount(Themed(AppTheme::dark(), ui::Center(ui::make<PartyCardMessage>(c.code, c.title, std::nullopt, 7))));
    const std::string title = c.title.value_or("Watch party");
    // Checked straight after mounting: the label is there before the test has waited for an
    // answer, with a stock title where none was given.
    EXPECT_TRUE(says("The party's card, " + title));
    if (c.plain) {
      EXPECT_TRUE(settle([&] { return shows("THE PARTY'S CARD"); }));
    } else {
      ASSERT_TRUE(reached("GET", kRecap, 1));
      exchangesEnd();
      // Five frames, 80 ms in all, give the answer time to show; the absence of the plain card
      // would mean little if checked before that.
      for (int i = 0; i < 5; ++i) t.pump(16);
      EXPECT_FALSE(shows("THE PARTY'S CARD"));
      EXPECT_TRUE(t.exists(ui::find::byType<PartyCard>()));
    }
    EXPECT_EQ(reported, c.reported);
    base::setUncaughtHandler(before);
    t.mount(ui::Nothing());
  }
}

}  // namespace
}  // namespace bl::party
