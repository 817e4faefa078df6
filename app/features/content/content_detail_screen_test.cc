// The title page mounted in the tester against the fake service: its loads,
// the error view and Retry, the mark tiles and the linked play.
#include "features/content/content_detail_screen.h"

#include <glib.h>

#include <filesystem>

#include "base/log/log.h"
#include "core/api/catalogue_cache.h"
#include "core/theme/app_theme.h"
#include "features/content/detail_actions.h"
#include "features/content/detail_links.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/launch/launch_services.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/shell/desktop_shell.h"
#include "testing/big_inputs.h"
#include "testing/pictures.h"
#include "ui/focus/focus.h"
#include "ui/semantics_checks.h"
#include "ui/focus_checks.h"
#include "ui/input/input_hub.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// A well-formed series with id 42. Tests copy it and change a field, or answer with it after a bad
// reply. Being a series, it sends the page down the paths for episodes and the free first episode.
Json seriesJson() {
  return {{"content_id", 42},
          {"title", "Night Rails"},
          {"content_type", "SERIES"},
          {"release_date", "2021-03-04"},
          {"mean_rating", 7.8},
          {"genres", {"Drama", "Mystery"}},
          {"plot_summary", "A night train that never stops."},
          {"season_number", 2},
          {"episode_count", 16}};
}

// Mounts the page over a fake service whose default answers describe one healthy series. A test
// changes a route by registering the same path again before it opens the page, and reads results
// from the page's state, the widgets on screen or the requests the service recorded.
class DetailScreenTest : public WatchProgressTest {
 protected:
  // The base fixture goes first because the service's origin is needed right after it. The stores
  // and gates are shared by the whole process, so they are reset here, or marks and remembered
  // answers from one test would show in the next.
  void SetUp() override {
    WatchProgressTest::SetUp();
    g_setenv("BL_CDN_ORIGIN", svc.origin().c_str(), TRUE);  // pictures fail quickly
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    PlayerLaunchGate::resetForTest();
    FreeEpisode::resetForTest();
    svc.on("GET", "/svc/api/content/42").json(seriesJson());
    svc.on("GET", "/svc/api/content/42/similar").json({{"similar", {{{"title", "Arrival"}, {"content_id", 7}}}}});
    svc.on("GET", "/svc/api/reviews/content/42").json({{"items", Json::array()}});
    svc.on("GET", "/svc/api/reviews/content/42/me").json(Json::object());
    // A non-empty list of ids is what makes inLists() true, so tests that sign in can wait on that
    // as proof that the membership answer arrived.
    svc.on("GET", "/svc/api/lists/content/42").json({{"listIds", {3}}});
    // Title 42 starts on the watchlist, which the tests of the watched mark need in order to see
    // it leave.
    svc.on("GET", "/svc/api/interactions").json({{"watchlist", {42}}});
    svc.on("POST", "/svc/api/interactions/*").json(Json::object());
    svc.on("DELETE", "/svc/api/interactions/*").json(Json::object());
  }
  // The order matters: the page is unmounted first so its listeners end, then the hooks are
  // released, and then the loop runs while requests finish. Resetting the stores earlier would let
  // a late answer write into the fresh ones.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    hooks.clear();
    base::runUntil([] { return false; }, 150);  // requests still out (free episode, warm-ups) end first
    InteractionsStore::resetForTest();
    g_unsetenv("BL_CDN_ORIGIN");
    WatchProgressTest::TearDown();
  }
  // The store is touched before the sign-in so that it exists when the viewer changes, and the
  // helper returns once the viewer's marks have loaded. The ASSERT ends only this helper on
  // failure, not the test that called it.
  void signedIn() {
    InteractionsStore::instance();
    signIn("A");
    ASSERT_TRUE(base::runUntil([] { return InteractionsStore::instance().loaded(); }, 5000));
  }
  // Mounts the page as the first route of a new navigator, with the desktop layout unless told
  // otherwise. Calling it twice in a test gives a second page with new state, while the client's
  // remembered answers stay.
  void open(ContentDetailScreen::Args args, bool wide = true) {
    t.mount(ui::Nothing());  // a fresh navigator each time
    t.pump();
    auto route = ui::pageRoute({.builder = [args](ui::Context&) { return ui::make<ContentDetailScreen>(args); }});
    t.mount(
        Themed(AppTheme::dark(), ui::make<DesktopShell>(wide, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                                  ui::NavigatorOptions{.initialRoutes = {route}})))));
    t.pump();
  }
  // Belongs to the page mounted now; take it again after open() instead of keeping the reference.
  ContentDetailScreenState& page() {
    return t.state<ContentDetailScreenState>(ui::find::byType<ContentDetailScreen>());
  }
  // Reads the values the page last handed to its action tiles, so a test sees what is drawn rather
  // than what a store holds. Call it again after a pump, since a rebuild makes a new view.
  const DetailActions::Fields& tiles() {
    return static_cast<const DetailActions&>(*t.one(ui::find::byType<DetailActions>()).viewRef()).f;
  }
  // Alternates the event loop, where answers arrive, with frames, where they become widgets;
  // running just one of them would not get a reply onto the screen. It gives up after 400 rounds,
  // so a condition that stays false ends in a failed assertion rather than a hang. The condition
  // runs once more for the result and should have no side effects.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      base::runUntil([] { return false; }, 5);
      t.pump(16);
    }
    return done();
  }
  // Counts the GET requests that reached the service, so an answer served from the client's memory
  // does not add to it.
  std::size_t asked(const char* path) { return svc.requests("GET", path).size(); }

  // Tall enough that the sections under the lede are on screen and can be tapped without
  // scrolling.
  ui::Tester t{{.size = {1280, 2400}}};
  // Holds the replaced launch and link functions for the length of one test; TearDown clears it so
  // the next test starts without them.
  base::Subscriptions hooks;
};

// Proves the loads do not queue behind the detail: its answer is kept back, and the other four
// requests still have to arrive. Signing in comes first because the list membership is not
// requested for a signed-out viewer.
TEST_F(DetailScreenTest, TheLoadsGoOutTogetherWhileTheDetailIsHeldBack) {
  signedIn();
  auto& held = svc.on("GET", "/svc/api/content/42").json(seriesJson()).hold();
  open({.contentId = 42, .title = "Night Rails"});
  // held() == 1 shows that the detail request is out and unanswered at the moment the others are
  // counted.
  ASSERT_TRUE(pumpUntil([&] {
    return held.held() == 1 && asked("/svc/api/content/42/similar") && asked("/svc/api/reviews/content/42") &&
           asked("/svc/api/reviews/content/42/me") && asked("/svc/api/lists/content/42");
  }));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("detail-skeleton"))));
  EXPECT_TRUE(t.exists(ui::find::text("Night Rails")));  // the opener's title shows at once
  held.release();
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value() && page().inLists(); }));
  // The sections below the lede follow in the next frames.
  EXPECT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("More like this")); }));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("detail-episode-guide"))));
}

// The second open() is followed by no waiting, so the label has to be there after its single pump.
// That works only if both the detail and the free episode come from memory, and the request count
// of 1 confirms it for the latter.
TEST_F(DetailScreenTest, AFreeEpisodeIsAskedOnceAndOnceKnownShowsOnThePagesFirstFrame) {
  svc.on("GET", "/svc/api/free-episode/42").json({{"free", {{"season", 1}, {"episode", 1}}}});
  open({.contentId = 42, .title = "Night Rails"});
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Free first episode")); }));
  open({.contentId = 42, .title = "Night Rails"});
  EXPECT_TRUE(t.exists(ui::find::text("Free first episode")));
  EXPECT_EQ(asked("/svc/api/free-episode/42"), 1u);
}

// The rating arrives as a string where a number belongs, so reading the detail fails although the
// request itself succeeded. The second answer in the chain is well formed and serves the Retry.
TEST_F(DetailScreenTest, AWronglyTypedDetailShowsTheErrorAndRetryAsksEverythingAgain) {
  std::vector<std::string> lines;
  base::setLogSink([&](const std::string& line) { lines.push_back(line); });
  svc.on("GET", "/svc/api/content/42").json({{"content_id", 42}, {"mean_rating", "7.8"}}).then().json(seriesJson());
  open({.contentId = 42});
  ASSERT_TRUE(pumpUntil([&] { return page().failed(); }));
  // The sink captures a local vector by reference, so it is removed as soon as the failure has
  // been seen.
  base::setLogSink({});
  EXPECT_TRUE(t.exists(ui::find::text("Couldn't load this title.")));
  EXPECT_TRUE(t.exists(ui::find::text("Check your connection and try again.")));
  // The failure stands where the viewer looks, in a window of 1280 x 720 as in a tall one.
  for (ui::Size window : {ui::Size{1280, 720}, ui::Size{1280, 2400}}) {
    t.setWindow(window);
    t.pump();
    const ui::Rect face = t.rect(ui::find::text("Couldn't load this title."));
    const ui::Rect retry = t.rect(ui::find::byKey(ui::Key("detail-retry")));
    EXPECT_LT(retry.bottom(), window.height) << window.height;
    // Measures the middle of the block from the message's top to the button's bottom. In a window
    // 720 high it must lie between 280 and 440.
    EXPECT_NEAR((face.top() + retry.bottom()) / 2, window.height / 2, 80) << window.height;
    EXPECT_LT(retry.width, 200) << "a button the size of its label, centred";
    EXPECT_NEAR(retry.center().x, face.center().x, 1);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("[detail] fetch failed for 42: ")) << lines.back();
  // Similar titles and reviews load even though the detail failed; they must be in before Retry,
  // which unsets them and asks again.
  ASSERT_TRUE(pumpUntil([&] { return page().similar() && page().reviews(); }));
  EXPECT_EQ(asked("/svc/api/lists/content/42"), 0u);  // signed out
  // Signing in makes the page ask for the lists by itself, and Retry asks as well. That is why the
  // list count below is at least 1, while detail and similar must be exactly 2.
  signedIn();
  clock->advance(121'000);  // past the client's memory of the answers
  t.tap(ui::find::byKey(ui::Key("detail-retry")));
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value() && page().inLists(); }));
  EXPECT_EQ(asked("/svc/api/content/42"), 2u);
  EXPECT_EQ(asked("/svc/api/content/42/similar"), 2u);
  EXPECT_GE(asked("/svc/api/lists/content/42"), 1u);
  EXPECT_FALSE(t.exists(ui::find::text("Couldn't load this title.")));
}

// Unlike the test above, the clock is not moved, so a remembered bad answer would be served again
// and Retry would fail. The count goes to 2 with Retry and stays there on the second open(), which
// shows that the good answer is remembered.
TEST_F(DetailScreenTest, ARefusedDetailIsNotKeptSoRetryReachesTheServiceAtOnce) {
  svc.on("GET", "/svc/api/content/42").json({{"content_id", 42}, {"mean_rating", "7.8"}}).then().json(seriesJson());
  open({.contentId = 42});
  ASSERT_TRUE(pumpUntil([&] { return page().failed(); }));
  ASSERT_TRUE(pumpUntil([&] { return page().similar() && page().reviews(); }));
  t.tap(ui::find::byKey(ui::Key("detail-retry")));
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value(); }));
  EXPECT_EQ(asked("/svc/api/content/42"), 2u);
  EXPECT_FALSE(t.exists(ui::find::text("Couldn't load this title.")));
  open({.contentId = 42});  // the good answer is the one kept
  EXPECT_TRUE(pumpUntil([&] { return page().detail().has_value(); }));
  EXPECT_EQ(asked("/svc/api/content/42"), 2u);
}

// Covers both halves of the mark. The tiles change while the POST is still held, before the
// service has agreed, and the DELETE for the watchlist goes out only after the POST has been
// answered.
TEST_F(DetailScreenTest, WatchedOnAWatchlistedTitleClearsItsWatchlistTileAtOnce) {
  signedIn();
  auto& held = svc.on("POST", "/svc/api/interactions/watched").hold();
  open({.contentId = 42});
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value(); }));
  EXPECT_TRUE(tiles().inWatchlist);
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  t.tap(ui::find::byKey(ui::Key("detail-watched")));
  t.pump();
  EXPECT_TRUE(tiles().watched);
  EXPECT_FALSE(tiles().inWatchlist);
  ASSERT_TRUE(pumpUntil([&] { return held.held() == 1; }));
  // Checked while the POST is held: a DELETE sent this early would lose the watchlist entry if the
  // watched call then failed.
  EXPECT_TRUE(svc.requests("DELETE", "/svc/api/interactions/watchlist/42").empty());
  held.release();
  ASSERT_TRUE(pumpUntil([&] { return svc.requests("DELETE", "/svc/api/interactions/watchlist/42").size() == 1; }));
  EXPECT_FALSE(t.exists(ui::find::text("That didn't save")));
}

// The counterpart of the test above: with the POST refused, the watchlist tile comes back, the
// watched tile goes off, and no DELETE is sent, so the page again matches what the service holds.
TEST_F(DetailScreenTest, AFailedWatchedCallRestoresBothTilesAndSaysSo) {
  signedIn();
  svc.on("POST", "/svc/api/interactions/watched").status(500);
  open({.contentId = 42});
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value(); }));
  t.tap(ui::find::byKey(ui::Key("detail-watched")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("That didn't save")); }));
  EXPECT_TRUE(t.exists(ui::find::text("Check your connection and try again.")));
  EXPECT_TRUE(tiles().inWatchlist);
  EXPECT_FALSE(tiles().watched);
  EXPECT_TRUE(svc.requests("DELETE", "/svc/api/interactions/watchlist/42").empty());
}

TEST_F(DetailScreenTest, AMarkWhileSignedOutAsksToSignInAndSendsNothing) {
  open({.contentId = 42});
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value(); }));
  for (const char* tile : {"detail-watchlist", "detail-like"}) {
    t.tap(ui::find::byKey(ui::Key(tile)));
    t.pump();
    EXPECT_TRUE(t.exists(ui::find::text("Sign in first"))) << tile;
    EXPECT_TRUE(t.exists(ui::find::text("Your watchlist lives with your account."))) << tile;
    // Moves time on between the two tiles, so the message found for the second is not the one left
    // over from the first.
    t.pump(3500);
  }
  t.tap(ui::find::byKey(ui::Key("detail-list")));
  EXPECT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Your lists live with your account.")); }));
  EXPECT_FALSE(tiles().inWatchlist);
  // Loading the page sends GET requests alone, so any other method would be a mark sent without an
  // account.
  for (const auto& r : svc.requests()) EXPECT_EQ(r.method, "GET") << r.path;
}

// Follows a link for season 2, episode 3 at 600 seconds through playLinked. The replaced lookup
// turns it into key "s2" and index 2 (3 - 1), the launch receives both, and the position is stored
// under the same pair.
TEST_F(DetailScreenTest, ALinkedPlayStartsTheEpisodeAtItsTimeOnceOnly) {
  std::vector<CastRequest> launches;
  hooks += LaunchHooks::castStream.fill([&](LaunchView, CastRequest r) {
    launches.push_back(r);  // a TV takes each launch, so it settles at once
    return base::ready(true);
  });
  hooks += DetailLinks::partyEpisode.fill([](std::int64_t id, std::int64_t season, std::int64_t episode) {
    return base::ready(
        std::optional<std::pair<std::string, std::int64_t>>(std::pair("s" + std::to_string(season), episode - 1)));
  });
  open({.contentId = 42, .play = WatchPlace{.season = 2, .episode = 3, .seconds = 600}});
  // Waiting for streaming() to drop as well shows that playLinked ran to its end and released the
  // buttons.
  ASSERT_TRUE(pumpUntil([&] { return launches.size() == 1 && !page().streaming(); }));
  EXPECT_EQ(launches[0].seasonKey, "s2");
  EXPECT_EQ(launches[0].episodeIndex, 2);
  EXPECT_EQ(cw().positionFor(42, 2, "s2"), 600);
  clock->advance(121'000);  // the reload asks the service again
  // Announcing the detail's path makes the page load it a second time, which passes the place
  // where the linked play starts. The launch count must stay at 1 through that.
  CatalogueUpdates::instance().announce("/api/content/42");
  ASSERT_TRUE(pumpUntil([&] { return asked("/svc/api/content/42") == 2; }));
  // Gives an unwanted second launch time to appear; checking right after the request would pass
  // too early.
  t.pump(500);
  EXPECT_EQ(launches.size(), 1u);
}

// The link names an episode that the lookup does not give, so the page plays the title itself: the
// launch carries no season key, and the link's 30 seconds are not stored, as they belonged to
// another episode.
TEST_F(DetailScreenTest, ALinkToAnEpisodeNotFoundPlaysTheTitleWithoutAHandOver) {
  std::vector<CastRequest> launches;
  hooks += LaunchHooks::castStream.fill([&](LaunchView, CastRequest r) {
    launches.push_back(r);
    return base::ready(true);
  });
  open({.contentId = 42, .play = WatchPlace{.season = 9, .episode = 1, .seconds = 30}});
  ASSERT_TRUE(pumpUntil([&] { return launches.size() == 1 && !page().streaming(); }));
  EXPECT_FALSE(launches[0].seasonKey);
  EXPECT_EQ(cw().positionFor(42), 0);
}

// Two changes of viewer in one test. Moving from A to B must clear A's marks at once, before B's
// answers come; signing B out while B's list answer is held must keep that answer from being
// shown.
TEST_F(DetailScreenTest, AnotherViewersListsAndReviewAreDroppedWhenTheViewerChanges) {
  signedIn();
  // The first reply gives A a rating to lose; the next one has no review, so a rating seen later
  // could only be left over from A.
  svc.on("GET", "/svc/api/reviews/content/42/me").json({{"review", {{"rating", 9}}}}).then().json(Json::object());
  open({.contentId = 42});
  ASSERT_TRUE(pumpUntil([&] { return page().inLists() && page().myReview().rating; }));
  auto& lists = svc.on("GET", "/svc/api/lists/content/42").json({{"listIds", {5}}}).hold();
  // Empties the client's memory so that B's requests reach the service, where the list answer is
  // being held.
  api().clearCache();
  signIn("B");
  t.pump();
  EXPECT_FALSE(page().inLists());
  EXPECT_FALSE(page().myReview().rating);
  ASSERT_TRUE(pumpUntil([&] { return lists.held() == 1; }));
  AuthService::instance().setUser(nullptr);
  // The released answer names list 5 and would set the mark if loadListMembership did not compare
  // the viewer before and after its wait.
  lists.release();
  t.pump(100);
  base::runUntil([&] { return svc.held() == 0; }, 2000);
  t.pump();
  EXPECT_FALSE(page().inLists());
}

// Names the reviews R1 to Rn in order, so a test can tell from the text on screen how many are
// shown.
Json reviews(int n, bool more) {
  Json items = Json::array();
  for (int i = 1; i <= n; ++i) items.push_back({{"id", i}, {"name", "R" + std::to_string(i)}});
  return {{"items", items}, {"hasMore", more}};
}

// Checks the edge of the collapse rule and then walks the button through its two steps. With 7
// loaded only two would be hidden, so all are shown; with 8 three are hidden, so five are shown;
// with 10 and a further page, five are shown.
TEST_F(DetailScreenTest, ReviewsCollapseOnlyWhenEnoughWouldBeHiddenAndShowMoreAsksTheNextPage) {
  struct Case {
    int loaded;
    bool more;
    std::size_t shown;
    bool showMore;
  } cases[] = {{7, false, 7, false}, {8, false, 5, true}, {10, true, 5, true}};
  t.setWindow({1280, 6000});  // ten reviews and their "Show more" on screen
  for (const Case& c : cases) {
    svc.on("GET", "/svc/api/reviews/content/42").json(reviews(c.loaded, c.more));
    // All cases use the same address, so without this the second case would be answered with the
    // first one's reviews.
    api().clearCache();
    open({.contentId = 42});
    ASSERT_TRUE(pumpUntil([&] { return page().reviews() && page().detail() && t.exists(ui::find::text("R1")); }))
        << c.loaded;
    EXPECT_EQ(t.count(ui::find::text("R1")), 1u) << c.loaded;
    EXPECT_EQ(t.exists(ui::find::text("R" + std::to_string(c.shown))), true) << c.loaded;
    // The review after the last one shown must be absent, which catches a list that is cut too
    // late.
    EXPECT_EQ(t.exists(ui::find::text("R" + std::to_string(c.shown + 1))), false) << c.loaded;
    EXPECT_EQ(t.exists(ui::find::byKey(ui::Key("reviews-show-more"))), c.showMore) << c.loaded;
  }
  // Ten shown as five: the first "Show more" uncovers the rest, the next asks for the page at 10.
  t.tap(ui::find::byKey(ui::Key("reviews-show-more")));
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::text("R10")));
  // The latest request still has no offset, so uncovering the loaded reviews did not go to the
  // service.
  EXPECT_EQ(svc.requests("GET", "/svc/api/reviews/content/42").back().param("offset"), std::nullopt);
  svc.on("GET", "/svc/api/reviews/content/42").status(500);
  t.tap(ui::find::byKey(ui::Key("reviews-show-more")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Couldn't load more reviews")); }));
  // The offset counts all ten loaded reviews, not the five shown at first. The failed request must
  // also leave those ten in place.
  EXPECT_EQ(svc.requests("GET", "/svc/api/reviews/content/42").back().param("offset"), "10");
  EXPECT_EQ(page().reviews()->size(), 10u);
  // "Newest" starts again from the first page, collapsed.
  svc.on("GET", "/svc/api/reviews/content/42").json(reviews(10, true));
  t.tap(ui::find::byKey(ui::Key("reviews-sort-newest")));
  ASSERT_TRUE(pumpUntil([&] { return page().reviews() && t.exists(ui::find::text("R5")); }));
  t.pump();
  const auto last = svc.requests("GET", "/svc/api/reviews/content/42").back();
  EXPECT_EQ(last.param("sort"), "new");
  EXPECT_EQ(last.param("offset"), std::nullopt);
  // The list was expanded before the sort changed, so R6 being hidden shows that the new order
  // starts collapsed.
  EXPECT_FALSE(t.exists(ui::find::text("R6")));
}

// A plot of megabytes costs what its three lines show, shut or open.
TEST_F(DetailScreenTest, AHugePlotIsLaidOutOnlyAsFarAsItsLinesShow) {
  Json title = seriesJson();
  std::string plot;
  while (plot.size() < (4 << 20)) plot += "A night train that never stops, and the riders who wait for it. ";
  title["plot_summary"] = plot;
  svc.on("GET", "/svc/api/content/42").json(title);
  // Created after the text and the route's answer are built, so their memory is not counted as
  // growth caused by the page.
  bl::test::PeakResident peak;
  open({.contentId = 42});
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value(); }));
  // Of the 4 MiB sent, the detail keeps the first 65,536 bytes. The text is plain ASCII, so the
  // cut cannot fall inside a character.
  EXPECT_EQ(page().detail()->plotSummary, plot.substr(0, 64 << 10));  // more than any page shows
  for (int i = 0; i < 5; ++i) t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("Read More")));
  t.tap(ui::find::byKey(ui::Key("detail-read-more")));
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::text("Show less")));
  EXPECT_LT(peak.grownBytes(), 96 << 20);
}

// Pictures of the page against docs/pictures/detail/.
TEST_F(DetailScreenTest, GalleryPaintsFilmSeriesSkeletonsAndTheFailureFace) {
  // Compares four faces of the page with stored pictures at two window sizes. Each face has its
  // own id: 42 the series, 43 the film, 44 a title the service does not have, and 45 one whose
  // detail is held so the skeleton stays.
  signedIn();
  Json film = seriesJson();
  film["content_id"] = 43;
  film["title"] = "The Long Quiet";
  film["content_type"] = "MOVIE";
  film["runtime_minutes"] = 128;
  film["trailer_url"] = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
  svc.on("GET", "/svc/api/content/43").json(film);
  svc.on("GET", "/svc/api/content/43/similar").json({{"similar", Json::array()}});
  // The wildcard answers both the list of reviews and the viewer's own review for the film.
  svc.on("GET", "/svc/api/reviews/content/43*").json(Json::object());
  svc.on("GET", "/svc/api/content/44").status(404);
  const std::string dir = "docs/pictures/detail/";
  for (ui::Size size : {ui::Size{1280, 720}, ui::Size{1920, 1080}}) {
    const std::string at = std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    t.setWindow(size);
    for (auto [id, name] : {std::pair<std::int64_t, const char*>{42, "series"}, {43, "film"}}) {
      open({.contentId = id});
      // Waits for all three loads, since a picture taken earlier could catch a section still
      // loading.
      ASSERT_TRUE(pumpUntil([&] { return page().detail() && page().similar() && page().reviews(); })) << name;
      for (int i = 0; i < 5; ++i) t.pump(16);  // the sections below the lede come a frame after another
      t.pump(600);
      EXPECT_EQ(t.exists(ui::find::byKey(ui::Key("detail-trailer"))), id == 43) << name;  // only the film has one
      EXPECT_TRUE(testing_pictures::matches(t, dir + name + "-" + at + ".png"));
    }
    svc.on("GET", "/svc/api/content/45").json(seriesJson()).hold();
    open({.contentId = 45, .title = "Night Rails"});
    t.pump(300);
    EXPECT_TRUE(testing_pictures::matches(t, dir + "loading-" + at + ".png"));
    // Lets the held detail go before the next page opens, so it is not left waiting through the
    // rest of the run.
    svc.releaseAll();
    open({.contentId = 44});
    ASSERT_TRUE(pumpUntil([&] { return page().failed(); }));
    EXPECT_TRUE(testing_pictures::matches(t, dir + "failed-" + at + ".png"));
  }
}

}  // namespace
}  // namespace bl
namespace bl {
namespace {
// Every stop Tab reaches shows its ring: the selectable plot, which shows none, is passed by.
TEST_F(DetailScreenTest, TabGoesFromTheBackButtonToTheActions) {
  svc.on("GET", "/svc/api/content/42").json(seriesJson());
  open({.contentId = 42, .title = "Night Rails"});
  ASSERT_TRUE(pumpUntil([&] { return page().detail().has_value(); }));
  // Lets the sections finish appearing before the first Tab, so the order of stops is that of the
  // complete page.
  for (int k = 0; k < 60; ++k) t.pump(16);
  ui::FocusManager& focus = t.stage().input().focus();
  auto focusedIn = [&](const ui::Finder& f) { return ui::focusWithin(t, f); };
  t.sendKey("Tab");
  t.pump(16);
  // Stops the test when nothing has focus or the focused node has no place on screen, because the
  // next line dereferences both.
  ASSERT_TRUE(focus.primaryFocus() && focus.primaryFocus()->rect());
  EXPECT_LT(focus.primaryFocus()->rect()->y, 100) << "the back button first";
  t.sendKey("Tab");
  t.pump(16);
  EXPECT_TRUE(focusedIn(ui::find::byType<DetailActions>())) << focus.primaryFocus()->debugLabel;
}
}  // namespace
}  // namespace bl
