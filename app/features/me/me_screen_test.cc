// The Me screen against the fake service on the fake clock: tab requests, the
// figures kept in step with mark writes, paging of both list views, the plan
// lines, the statistics cards and the ring.
#include "features/me/me_screen.h"

#include <gtest/gtest.h>

#include <numbers>

#include "base/async/run_until.h"

#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/theme/app_theme.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/home_test_fixture.h"
#include "features/me/data/me_test_fixture.h"
#include "features/me/me_library.h"
#include "features/me/me_stats.h"
#include "features/me/me_subscription.h"
#include "features/me/milestones.h"
#include "ui/semantics_checks.h"
#include "ui/decoration.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

using base::Json;

// Just the two watched figures vary. The tests count from the fixed ones: a watchlist of 4 shows 5
// after a mark, and 2 liked show 3. The date is what the hero prints as Member since Mar 2021.
Json statsAnswer(int watched, int thisYear) {
  return {{"totals", {{"watched", watched}, {"watchedThisYear", thisYear}, {"watchlist", 4}, {"liked", 2},
                      {"lists", 3}, {"ratingsAndReviews", 1}}},
          {"memberSince", "2021-03-04"}};
}

// Starts from a zero-based offset but numbers ids and names from one, so listsPage(12, 12, 30)
// holds List 13 to List 24. hasMore compares the end of the page with the total: 24 < 30 is true,
// while listsPage(24, 6, 30) ends at 30 and gives false.
Json listsPage(int from, int n, int total) {
  Json items = Json::array();
  for (int i = from; i < from + n; ++i) items.push_back({{"id", i + 1}, {"name", "List " + std::to_string(i + 1)}});
  return {{"items", items}, {"total", total}, {"hasMore", from + n < total}};
}

// Runs the screen on a fake service with default answers that a test can replace by naming the
// route again. The stores, the events and the tab request are shared by the whole process, so they
// are reset around each test.
class MeScreenTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    PremiumStatus::resetForTest();
    MeScreen::requestedTab().set(std::nullopt);
    // The catch-all comes first and the routes named after it take precedence. A call that a test
    // forgot to provide for therefore fails with 404.
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/me/stats").json(statsAnswer(10, 2));
    svc.on("GET", "/svc/api/lists").json(listsPage(0, 12, 30));
    svc.on("GET", "/svc/api/interactions/watched").json({{"items", Json::array()}});
    // No marks to begin with, so the first toggle of a title adds a mark and the figures step up.
    svc.on("GET", "/svc/api/interactions").json({{"watched", Json::array()}, {"watchlist", Json::array()},
                                                 {"liked", Json::array()}});
  }
  // The order matters. The screen is unmounted first, so its listeners are gone before the stores
  // they listen to are reset, and held answers are released and settled while the service still
  // exists.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    MeScreen::requestedTab().set(std::nullopt);
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    HomeDataTest::TearDown();
  }
  // Gives the page what it expects above it: a theme, a place for snack bars and a navigator. The
  // pump then draws the first frame.
  void mount(ui::Ref page) {
    t.mount(Themed(AppTheme::dark(),
                   ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                       .initialRoutes = {ui::pageRoute({.builder = [page](ui::Context&) { return page; }})}}))));
    t.pump();
  }
  bool until(const std::function<bool()>& done) { return t.pumpUntil(done); }
  // Looks the state up afresh at each call, because a reference kept from before a second mount
  // would point to the old state.
  MeScreenState& me() { return t.state<MeScreenState>(ui::find::byType<MeScreen>()); }
  std::vector<fake::RecordedRequest> asked(std::string_view method, std::string_view path) const {
    return svc.requests(method, path);
  }

  // Tall enough for much of the page to be laid out at once, so the tests can find their texts
  // without scrolling.
  ui::Tester t{{.size = {1280, 2400}}};
};

TEST_F(MeScreenTest, ATabRequestSwitchesAnOpenScreenAndStartsALaterOne) {
  // Signed in before the mount, so the loads start from initState and not from the sign-in
  // listener.
  signIn("v1", "Viewer", "viewer");
  mount(ui::make<MeScreen>());
  ASSERT_TRUE(until([&] { return me().figures().has_value(); }));
  EXPECT_EQ(me().tab(), MeTab::library);
  MeScreen::requestedTab().set(MeTab::stats);
  t.pump();
  EXPECT_EQ(me().tab(), MeTab::stats);
  EXPECT_EQ(MeScreen::requestedTab().get(), std::nullopt);
  MeScreen::requestedTab().set(MeTab::stats);  // the tab shown: nothing changes, the request still goes
  EXPECT_EQ(MeScreen::requestedTab().get(), std::nullopt);

  // With the screen gone nobody listens to the slot. The request below has to wait there until the
  // next screen's initState takes it.
  t.mount(ui::Nothing());
  MeScreen::requestedTab().set(MeTab::subscription);
  mount(ui::make<MeScreen>());
  EXPECT_EQ(me().tab(), MeTab::subscription);
  EXPECT_EQ(MeScreen::requestedTab().get(), std::nullopt);
}

TEST_F(MeScreenTest, SignedOutTheScreenOffersSignInAndEveryControlIsNamed) {
  // Restoring must have ended first, as the screen shows a progress ring instead of the invitation
  // while it runs.
  base::runUntil(AuthService::instance().restore());
  mount(ui::make<MeScreen>());
  EXPECT_TRUE(t.exists(ui::find::text("Sign in")));
  EXPECT_TRUE(t.exists(ui::find::text("Sign in for your watchlist, your lists and your stats.")));
  // Proves that a signed-out screen sends no statistics request, not just that it hides the
  // figures.
  EXPECT_TRUE(asked("GET", "/svc/api/me/stats").empty());
  // Signing in under an open screen goes through onSignIn, which must start the loads itself. The
  // figures and the lists come from separate requests, so the wait names both.
  signIn("v1", "Viewer", "viewer");
  ASSERT_TRUE(until([&] { return me().figures().has_value() && t.exists(ui::find::text("List 1")); }));
  EXPECT_TRUE(t.exists(ui::find::text("Member since Mar 2021")));
  // The check returns the controls that lack a name as text, so an empty string means none. The
  // semantics tree is printed when it fails.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

// A mark shows at once, its confirmed read never counts it twice, a failure puts it back,
// and a read while another kind's write runs keeps that kind's step.
TEST_F(MeScreenTest, FiguresFollowMarksWithoutCountingTwice) {
  signIn("v1", "Viewer", "viewer");
  // The write is held unanswered, so the figures can be read while it is still under way.
  auto& post = svc.on("POST", "/svc/api/interactions/watched").hold();
  svc.on("DELETE", "/svc/api/interactions/watchlist/*").json({{"ok", true}});
  mount(ui::make<MeScreen>());
  ASSERT_TRUE(until([&] { return me().figures().has_value(); }));
  EXPECT_EQ(me().figures()->watched, 10);

  // One mark moves two figures before the service has answered: 10 to 11 watched, and 2 to 3 for
  // this year.
  auto toggling = InteractionsStore::instance().toggle(Interaction::watched, 7);
  t.pump();
  EXPECT_EQ(me().figures()->watched, 11);
  EXPECT_EQ(me().figures()->thisYear, 3);
  // Set before the write is released, so the read that follows already includes the mark. If the
  // step stayed as well, the screen would show 12 instead of 11.
  svc.on("GET", "/svc/api/me/stats").json(statsAnswer(11, 3));  // the service counts it now
  // The request must have reached the service before it can be released, so the test waits for it.
  ASSERT_TRUE(until([&] { return post.held() == 1; }));
  post.release();
  ASSERT_TRUE(until([&] { return toggling.done(); }));
  // Waits for the second read and for the steps to be empty. Without the latter, the 11 below
  // could still be the old 10 plus a step.
  ASSERT_TRUE(until([&] { return asked("GET", "/svc/api/me/stats").size() >= 2 && me().deltas().deltas().empty(); }));
  EXPECT_EQ(me().figures()->watched, 11);
  EXPECT_EQ(me().figures()->thisYear, 3);

  // The refused write first shows 2 + 1 = 3 liked, then has to fall back to 2. The error also
  // reaches the caller, when the toggle's task is awaited.
  svc.on("POST", "/svc/api/interactions/liked").status(409).json({{"message", "refused"}});
  auto failing = InteractionsStore::instance().toggle(Interaction::liked, 8);
  t.pump();
  EXPECT_EQ(me().figures()->liked, 3);
  ASSERT_TRUE(until([&] { return failing.done(); }));
  EXPECT_THROW(base::runUntil(failing), ApiException);
  // The result of this wait is not checked; the next line reports the actual figure if the step
  // was not taken back.
  until([&] { return me().figures()->liked == 2; });
  EXPECT_EQ(me().figures()->liked, 2);

  auto& held = svc.on("POST", "/svc/api/interactions/watchlist").hold();
  auto adding = InteractionsStore::instance().toggle(Interaction::watchlist, 9);
  t.pump();
  EXPECT_EQ(me().figures()->watchlist, 5);
  Json later = statsAnswer(11, 3);
  // A changed liked figure serves as the sign that this read has been taken. The answer still has
  // 4 on the watchlist, so a 5 on screen can come just from the step that was kept.
  later["totals"]["liked"] = 5;
  svc.on("GET", "/svc/api/me/stats").json(later);
  InteractionEvents::instance().wholesale();  // a read while the watchlist write runs
  ASSERT_TRUE(until([&] { return me().figures()->liked == 5; }));
  EXPECT_EQ(me().figures()->watchlist, 5) << "the step of a kind still in flight stays";
  ASSERT_TRUE(until([&] { return held.held() == 1; }));
  // Released before the end, so the write finishes inside the test that started it.
  held.release();
  ASSERT_TRUE(until([&] { return adding.done(); }));
}

TEST_F(MeScreenTest, TheCreatedSectionGrowsByFiveAndPagesByOffset) {
  svc.on("GET", "/svc/api/lists").json(listsPage(0, 12, 30)).then().json(listsPage(12, 12, 30));
  // The section is handed its first page directly, so it has no need to ask the service when it
  // opens.
  auto page = std::make_shared<const MyListsPage>(parseMyListsPage(listsPage(0, 12, 30)));
  mount(ui::make<MyListsSection>(page));
  auto& s = t.state<MyListsSectionState>(ui::find::byType<MyListsSection>());
  EXPECT_EQ(s.shown(), 5u);
  EXPECT_TRUE(t.exists(ui::find::text("Show all 30")));
  EXPECT_TRUE(t.exists(ui::find::text("30 lists")));
  // The page holds twelve lists and ten are wanted, so growing from 5 to 10 needs no request.
  base::runUntil(s.showMore());
  EXPECT_EQ(s.shown(), 10u);
  EXPECT_TRUE(asked("GET", "/svc/api/lists").empty()) << "the first page held ten";
  // Fifteen are more than the twelve at hand, so this step asks for a page from offset 12. The
  // task is kept unfinished for one pump, to see the loading text before the answer.
  auto more = s.showMore();
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Loading…")));
  base::runUntil(more);
  EXPECT_EQ(s.shown(), 15u);
  ASSERT_EQ(asked("GET", "/svc/api/lists").size(), 1u);
  EXPECT_EQ(asked("GET", "/svc/api/lists")[0].param("offset"), "12");
  EXPECT_EQ(asked("GET", "/svc/api/lists")[0].param("limit"), "12");
}

TEST_F(MeScreenTest, MyListsPagesByTwentyFourAndDropsADeletedList) {
  svc.on("GET", "/svc/api/lists").json(listsPage(0, 24, 30)).then().json(listsPage(24, 6, 30));
  mount(ui::make<MyListsScreen>());
  auto& s = t.state<MyListsScreenState>(ui::find::byType<MyListsScreen>());
  // Waits for the loading flag as well as for the size, so the next fetchMore does not meet a load
  // still running.
  ASSERT_TRUE(until([&] { return s.lists().size() == 24 && !s.loading(); }));
  // The second page brings the remaining six, 24 + 6 = 30, and its hasMore is false. That is why
  // the next call sends nothing and two requests remain the total.
  s.fetchMore();
  ASSERT_TRUE(until([&] { return s.lists().size() == 30 && !s.loading(); }));
  s.fetchMore();  // no more pages: nothing is asked
  t.pump();
  const auto pages = asked("GET", "/svc/api/lists");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].param("limit"), "24");
  EXPECT_EQ(pages[0].param("offset"), "0");
  EXPECT_EQ(pages[1].param("offset"), "24");
  // A dropped list leaves both the loaded lists and the total, so each goes from 30 to 29.
  s.dropped(3);
  EXPECT_EQ(s.lists().size(), 29u);
  EXPECT_EQ(s.total(), 29);
}

TEST_F(MeScreenTest, EachMembershipGivesItsPlanLine) {
  struct Case {
    Json answer;
    std::string title, line;
  };
  // The cases differ in the fields that choose the line. A family plan that renews names no date,
  // and one that does not gives its end. Outside a family, the same expiry date is shown just when
  // the plan is extendable.
  const Case cases[] = {
      {{{"premium", false}}, "Free", "Streaming and fast downloads need Premium."},
      {{{"premium", true}, {"source", "family"}, {"familyRenews", true}, {"expiresAt", "2030-01-05T12:00:00Z"}},
       "Premium", "Through a family plan."},
      {{{"premium", true}, {"source", "family"}, {"expiresAt", "2030-01-05T12:00:00Z"}}, "Premium",
       "Family plan, until 5 January 2030."},
      {{{"premium", true}, {"extendable", true}, {"expiresAt", "2030-01-05T12:00:00Z"}}, "Premium",
       "Runs until 5 January 2030."},
      {{{"premium", true}, {"expiresAt", "2030-01-05T12:00:00Z"}}, "Premium",
       "Direct streaming and downloads are unlocked."},
  };
  // Before a status has been read there is no plan to describe, so planLines gives nothing rather
  // than Free.
  EXPECT_FALSE(planLines(PremiumStatus::instance()));
  for (const Case& c : cases) {
    svc.on("GET", "/svc/api/premium/download/status").json(c.answer);
    // The client remembers the answer to this path. Unless it is forgotten, the next case would be
    // judged on the previous case's answer.
    api().forgetAnswer("/api/premium/download/status");
    PremiumStatus::resetForTest();
    base::runUntil(PremiumStatus::instance().refresh());
    const auto lines = planLines(PremiumStatus::instance());
    ASSERT_TRUE(lines) << c.answer.dump();
    EXPECT_EQ(lines->title, c.title) << c.answer.dump();
    EXPECT_EQ(lines->line, c.line) << c.answer.dump();
  }
}

TEST_F(MeScreenTest, StatsCardsFromAFullAnswerAndTheEmptyValue) {
  svc.on("GET", "/svc/api/me/milestones").json({{"milestones", Json::array()}});
  svc.on("GET", "/svc/api/me/taste").json(Json::object());
  // The tab is mounted by itself with the empty value, so these cards appear without a sign-in or
  // a statistics request.
  mount(ui::make<MeStatsTab>(MeStats::empty()));
  for (int i = 0; i < 16; ++i) t.pump(16);  // the cards below the first screen come a frame apart
  EXPECT_TRUE(t.exists(ui::find::text("0% · 0")));
  EXPECT_GE(t.count(ui::find::text("Fills in as you watch")), 8);
  EXPECT_FALSE(t.exists(ui::find::textContaining("avg ·")));

  // MOVIE comes twice and the later count replaces the earlier one. The total is then 126 + 50 +
  // 20 = 196, giving 64% for 126 and 26% for 50; adding the two would have given 246.
  const auto bars = contentTypeBars({{"MOVIE", 120}, {"SERIES", 50}, {"OTHER", 20}, {"MOVIE", 126}});
  EXPECT_EQ(bars[0].valueText, "64% · 126");
  EXPECT_EQ(bars[1].valueText, "26% · 50");
  EXPECT_EQ(bars[3].valueText, "0% · 0");
  // The week begins with Monday, so Saturday and Sunday are columns 5 and 6. They tie for the
  // highest count and both are highlighted.
  const auto week = weekColumns({{"Sat", 4}, {"Sun", 4}, {"Mon", 1}});
  EXPECT_TRUE(week[5].highlight && week[6].highlight);
  EXPECT_FALSE(week[0].highlight);
  // With nothing watched, zero is the highest count, yet no column may be highlighted for it.
  for (const auto& c : weekColumns({{"Mon", 0}})) EXPECT_FALSE(c.highlight);
  // Twelve months that end with the current one: seen from March 2025 they run from April 2024,
  // and they are there even without data.
  const auto months = monthColumns({}, 1741348800000);  // March 2025
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months.front().label, "Apr");
  EXPECT_EQ(months.back().label, "Mar");
  EXPECT_EQ(ratingsCountLine(1), "avg · 1 rating");
  EXPECT_EQ(ratingsCountLine(2), "avg · 2 ratings");
  EXPECT_EQ(ratingsAverage(3.5), "3.5");
  EXPECT_EQ(inSentence("Dark"), "dark");
  EXPECT_EQ(inSentence("Sci-Fi"), "Sci-Fi");
  // The number of columns follows the width given: 2 at 100 and 3 at 474.
  EXPECT_EQ(tastePickColumns(100), 2);
  EXPECT_EQ(tastePickColumns(474), 3);
  // The highest column fills 0.85 of the height. One of a hundred would be almost invisible and is
  // raised to 0.06, while a true zero stays at nothing.
  EXPECT_DOUBLE_EQ(statColumnFraction(3, 3), 0.85);
  EXPECT_DOUBLE_EQ(statColumnFraction(1, 100), 0.06);
  EXPECT_DOUBLE_EQ(statColumnFraction(0, 3), 0);
  // Bars have the same least fill of 0.06, and a share above one is cut to a full bar.
  EXPECT_DOUBLE_EQ(statBarFill(0.01), 0.06);
  EXPECT_DOUBLE_EQ(statBarFill(1.7), 1);
  EXPECT_EQ(filmsText(1), "1 film");
  EXPECT_EQ(filmsText(0), "0 films");
}

// A card is built again only when what it shows changes: the milestones' answer and a show-more
// leave the other cards' views as they were.
TEST_F(MeScreenTest, AStatsLoadOrShowMoreBuildsItsOwnCardAlone) {
  auto& milestones = svc.on("GET", "/svc/api/me/milestones").json({{"milestones", Json::array()}}).hold();
  svc.on("GET", "/svc/api/me/taste").json(Json::object());
  mount(ui::make<MeStatsTab>(MeStats::fromJson(fullStatsAnswer())));
  ASSERT_TRUE(until([&] { return milestones.held() == 1; }));
  // Lets the remaining cards appear before their views are noted, since a card that is not there
  // yet has no view to compare.
  for (int i = 0; i < 16; ++i) t.pump(16);
  // Returns the address of the view behind a text. The same address later means that the card was
  // not built again.
  auto viewOf = [&](const char* text) { return t.one(ui::find::text(text)).viewRef().get(); };
  const ui::View* ratings = viewOf("Your ratings");
  const ui::View* cast = viewOf("Cast you watch most");
  const ui::View* week = viewOf("Your week");
  milestones.release();
  auto& s = t.state<MeStatsTabState>(ui::find::byType<MeStatsTab>());
  ASSERT_TRUE(until([&] { return s.milestones().has_value(); }));
  t.pump(16);
  EXPECT_EQ(viewOf("Your ratings"), ratings);
  EXPECT_EQ(viewOf("Cast you watch most"), cast);
  EXPECT_EQ(viewOf("Your week"), week);

  // Eleven actors: the cast card shows ten and a button that shows them all.
  t.tap(ui::find::byKey("cast-more"));
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("Actor 11")));
  // The tapped card must have a new view, which also shows that the comparison can tell a rebuilt
  // card from one left alone.
  EXPECT_NE(viewOf("Cast you watch most"), cast);
  EXPECT_EQ(viewOf("Your ratings"), ratings);
  EXPECT_EQ(viewOf("Your week"), week);
}

// The cards after the first come one a frame, and a frame that an answer has already given
// work brings no card besides.
TEST_F(MeScreenTest, AStatsAnswerTakesItsFrameFromTheNextCard) {
  auto& milestones = svc.on("GET", "/svc/api/me/milestones").json({{"milestones", Json::array()}}).hold();
  svc.on("GET", "/svc/api/me/taste").json(Json::object());
  mount(ui::make<MeStatsTab>(MeStats::fromJson(fullStatsAnswer())));
  // Runs the event loop without drawing frames. The fixture's until pumps, and each pump could
  // bring another card and upset the count.
  ASSERT_TRUE(base::runUntil([&] { return milestones.held() == 1; }, 5000));
  // Counts the titles on screen, so a card counts once it has been built.
  auto cards = [&] {
    int n = 0;
    for (const char* title : {"Milestones", "Your ratings", "Your watching rhythm", "Genres · Countries · Languages",
                              "Cast you watch most", "Directors you watch most", "What you watch",
                              "Across the decades", "Your week", "Watchlist growth", "Your taste fingerprint",
                              "Top tags"})
      n += t.exists(ui::find::text(title));
    return n;
  };
  const int first = cards();
  // Two more cards are expected below, so at least that many of the twelve must still be missing.
  ASSERT_LT(first, 10);
  t.pump(16);
  EXPECT_EQ(cards(), first + 1);
  // The answer arrives between two frames. The next pump spends its frame on the rings and adds no
  // card, and the one after it brings the next card as usual.
  milestones.release();
  auto& s = t.state<MeStatsTabState>(ui::find::byType<MeStatsTab>());
  ASSERT_TRUE(base::runUntil([&] { return s.milestones().has_value(); }, 5000));
  EXPECT_FALSE(t.exists(ui::find::byKey("me-row-liked")));
  t.pump(16);
  EXPECT_EQ(cards(), first + 1);
  t.pump(16);
  EXPECT_EQ(cards(), first + 2);
}

// A skeleton takes the room of the ring it stands for: the answer changes the cells and leaves
// the cards below where they were, until the show-more pill comes with the last rings.
TEST_F(MeScreenTest, MilestoneRingsTakeTheirSkeletonsPlaces) {
  auto& milestones = svc.on("GET", "/svc/api/me/milestones").json(milestonesAnswer(8, 10)).hold();
  svc.on("GET", "/svc/api/me/taste").json(Json::object());
  mount(ui::make<MeStatsTab>(MeStats::fromJson(fullStatsAnswer())));
  ASSERT_TRUE(until([&] { return milestones.held() == 1; }));
  for (int i = 0; i < 16; ++i) t.pump(16);
  // Measures the top of the card under the milestones; it moves if the rings take more or less
  // room than their skeletons did.
  auto below = [&] { return t.rect(ui::find::text("Your ratings")).y; };
  const double before = below();
  milestones.release();
  auto& s = t.state<MeStatsTabState>(ui::find::byType<MeStatsTab>());
  ASSERT_TRUE(until([&] { return s.milestones().has_value(); }));
  // At this point some rings have come but not the last row: 30% is there and 50% is not. The
  // equal position shows that this half-finished state moves nothing.
  ASSERT_TRUE(t.exists(ui::find::text("30%")));
  EXPECT_FALSE(t.exists(ui::find::text("50%")));
  EXPECT_FALSE(t.exists(ui::find::byKey("rings-more")));
  EXPECT_EQ(below(), before);
  // The next frame brings the last rings and the pill. The pill had no skeleton, so the card below
  // moves down now.
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("50%")));
  EXPECT_TRUE(t.exists(ui::find::byKey("rings-more")));
  EXPECT_GT(below(), before);
}

// While another tab shows, the Stats tab's type and every tab's icon are warmed in idle turns:
// opening it, its cards match no face of their own and no icon is parsed or rastered, and the
// frame that shows the rings rasters none of them; the hero and the figures stay as built.
TEST_F(MeScreenTest, OpeningStatsFindsItsFacesWarmed) {
  svc.on("GET", "/svc/api/me/stats").json(fullStatsAnswer());
  svc.on("GET", "/svc/api/me/milestones").json(milestonesAnswer(8, 10));
  svc.on("GET", "/svc/api/me/taste").json(Json::object());
  signIn("v1", "Viewer", "viewer");
  mount(ui::make<MeScreen>());
  ASSERT_TRUE(until([&] { return me().figures().has_value(); }));
  // The counters below are read once the idle queue is empty; otherwise warm-up still running
  // would count against the opening of the tab.
  ASSERT_TRUE(base::runUntil([] { return !ui::IdleWork::pending(); }, 10000));
  // These are running totals, so the test compares them with later readings and does not expect a
  // particular number.
  const int faces = ui::fontStylesMatched(), icons = ui::svgDocumentsParsed(), rasters = ui::svgRastersRendered();
  auto viewOf = [&](const char* text) { return t.one(ui::find::text(text)).viewRef().get(); };
  // One text from the hero and one from the figures. Both belong to the part kept across a tab
  // switch, so their views must be the same objects afterwards.
  const ui::View* name = viewOf("Viewer");
  const ui::View* watched = viewOf("WATCHED");
  ASSERT_TRUE(t.exists(ui::find::byKey("me-row-liked")));
  me().select(MeTab::stats);
  t.pump(16);
  // The opening frame builds the milestones card alone, and leaves the library to an idle turn.
  EXPECT_TRUE(t.exists(ui::find::text("Milestones")));
  EXPECT_FALSE(t.exists(ui::find::text("Your ratings")));
  EXPECT_TRUE(t.exists(ui::find::byKey("me-row-liked")));
  EXPECT_EQ(ui::svgDocumentsParsed(), icons);
  EXPECT_EQ(ui::svgRastersRendered(), rasters);
  EXPECT_EQ(viewOf("Viewer"), name);
  EXPECT_EQ(viewOf("WATCHED"), watched);
  auto& s = t.state<MeStatsTabState>(ui::find::byType<MeStatsTab>());
  // Waits without drawing a frame, which leaves room for the idle turn that takes the library
  // down, as the next line checks.
  ASSERT_TRUE(base::runUntil([&] { return s.milestones().has_value(); }, 5000));
  EXPECT_FALSE(t.exists(ui::find::byKey("me-row-liked")));
  // The rings' arcs were rastered ahead, and their track while the library showed. Two rows come
  // in the answer's frame, the third in the next.
  const int pictures = ui::keptPaintersRastered();
  t.pump(16);
  ASSERT_TRUE(t.exists(ui::find::text("30%")));
  EXPECT_FALSE(t.exists(ui::find::text("40%")));
  t.pump(16);
  ASSERT_TRUE(t.exists(ui::find::text("50%")));
  EXPECT_EQ(ui::keptPaintersRastered(), pictures);
  // Lets the remaining cards appear before the last comparison, so the count of matched faces
  // covers the whole tab and not just its first card.
  for (int i = 0; i < 20; ++i) t.pump(16);
  ASSERT_TRUE(t.exists(ui::find::text("Top tags")));
  EXPECT_EQ(ui::fontStylesMatched(), faces);
}

TEST_F(MeScreenTest, ThirteenMilestonesShowSixThenTwelveThenAllAndTheRingsArcs) {
  Json ms = Json::array();
  // Thirteen is one more than two steps of six, so the pill counts down 13 - 6 = 7 and then 13 -
  // 12 = 1.
  for (int i = 0; i < 13; ++i) ms.push_back({{"key", "k" + std::to_string(i)}, {"title", "M" + std::to_string(i)}});
  svc.on("GET", "/svc/api/me/milestones").json({{"milestones", ms}});
  svc.on("GET", "/svc/api/me/taste").json(Json::object());
  mount(ui::make<MeStatsTab>(MeStats::empty()));
  auto& s = t.state<MeStatsTabState>(ui::find::byType<MeStatsTab>());
  ASSERT_TRUE(until([&] { return s.milestones().has_value(); }));
  t.pump(16);  // the last rings and the pill
  t.tap(ui::find::text("Show more (7 left)"));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Show more (1 left)")));
  t.tap(ui::find::text("Show more (1 left)"));
  t.pump();
  // The number shown grows by whole steps and is not cut to the thirteen that exist, hence 18.
  EXPECT_EQ(s.ringsShown(), 18);
  t.tap(ui::find::text("Show less"));
  t.pump();
  EXPECT_EQ(s.ringsShown(), 6);

  // The radius is half of the size less 9: (116 - 9) / 2 = 53.5 and (96 - 9) / 2 = 43.5. A quarter
  // done sweeps a quarter of the circle, more than 100 stops at a full turn, and zero or less
  // draws no arc.
  const struct {
    std::int64_t pct;
    double size, radius, sweep;
    bool drawn;
  } rings[] = {{25, 116, 53.5, std::numbers::pi / 2, true},
               {100, 96, 43.5, 2 * std::numbers::pi, true},
               {140, 116, 53.5, 2 * std::numbers::pi, true},
               {0, 116, 53.5, 0, false},
               {-5, 116, 53.5, 0, false}};
  for (const auto& r : rings) {
    const RingArc a = ringArc(r.pct, r.size);
    EXPECT_DOUBLE_EQ(a.radius, r.radius) << r.pct;
    EXPECT_DOUBLE_EQ(a.sweep, r.sweep) << r.pct;
    EXPECT_EQ(a.drawn, r.drawn) << r.pct;
  }
}

}  // namespace
}  // namespace bl
