// The games' pictures, against their committed ones: the lobby, Higher or Lower
// (start, a pair, the answer, the end), the detective (open, part-way, solved,
// failed), the taste-ranking steps and the favourites sheet, at 1280x720 and
// below 900 wide.
#include <gtest/gtest.h>

#include "features/auth/auth_service.h"
#include "features/content/data/interactions_store.h"
#include "features/games/detective/detective_screen.h"
#include "features/games/games_gallery_fixture.h"
#include "features/games/games_screen.h"
#include "features/games/higher_lower/higher_lower_screen.h"
#include "features/games/rank/rank_screen.h"
#include "ui/navigation/snack_bar.h"

namespace bl {
namespace {

using base::Json;

// Picture routes go up in SetUp, before a test mounts a page, so the posters named in the demo's
// answers and in title() are already served when a page asks for them.
class GamesGallery : public test::GamesGalleryFixture {
 protected:
  void SetUp() override {
    GamesGalleryFixture::SetUp();
    servePictures();
  }
  // The id has to be one that servePictures() serves, 101 to 110 or 201 and 202, or the poster has
  // no answer. title(109, ...) points at poster-109.jpg, a plain picture in colour 109 % 8 = 5 of
  // the fixture's list.
  Json title(int id, const char* name) {
    return {{"content_id", id}, {"title", name}, {"poster", svc.origin() + "/media/pictures/poster-" + std::to_string(id) + ".jpg"}};
  }
};

// The four answers are set before show(), because the lobby starts its load as soon as it is
// mounted. The viewer is signed out, so no ranking overview is asked for and none is served.
// resize() keeps the same mounted page, so the second picture shows the first load's data laid out
// again at 800 wide.
TEST_F(GamesGallery, TheLobby) {
  svc.on("GET", "/svc/api/games/lobby").json(demo("games/lobby.json"));
  svc.on("GET", "/svc/api/games/guess/today").json(demo("games/guess/today.json"));
  svc.on("GET", "/svc/api/games/scene/today").json(demo("games/scene/today.json"));
  svc.on("GET", "/svc/api/games/detective/today").json(demo("games/detective/today.json"));
  show({1280, 720}, [] { return GamesScreen(); });
  EXPECT_TRUE(picture("lobby-1280x720.png"));
  resize({800, 1400});
  EXPECT_TRUE(picture("lobby-800x1400.png"));
}

TEST_F(GamesGallery, HigherOrLowerFromStartToEnd) {
  svc.on("GET", "/svc/api/games/higher-lower/mix").json(demo("games/higher-lower/mix.json"));
  svc.on("GET", "/svc/api/games/higher-lower/deck").json(demo("games/higher-lower/deck.json"));
  show({1280, 720}, [] { return HigherLowerScreen(); });
  EXPECT_TRUE(picture("higher-lower-start-1280x720.png"));
  resize({800, 720});
  EXPECT_TRUE(picture("higher-lower-start-800x720.png"));

  t.tap(ui::find::byKey(ui::Key("hl-start")));
  // The pair comes up some frames after the tap, so the test waits for its button first. settle()
  // then lets the pair's posters decode before the comparison.
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("hl-higher"))); }));
  settle();
  EXPECT_TRUE(picture("higher-lower-pair-800x720.png"));
  resize({600, 900});
  EXPECT_TRUE(picture("higher-lower-pair-600x900.png"));
  resize({1280, 720});
  EXPECT_TRUE(picture("higher-lower-pair-1280x720.png"));

  // The Lantern Keeper (7.8) against Salt and Cedar (6.9): lower is right.
  resize({1280, 1000});
  // Down answers "lower". It is asserted, since each later picture depends on the game having
  // taken the answer.
  ASSERT_TRUE(t.sendKey("Down"));
  // Held still on purpose: a plain settle() moves the clock at least 40 x 50 = 2000 ms, which
  // would run past the timed step that shows the answer. Only the loop and the frames run here.
  settle(true);
  EXPECT_TRUE(picture("higher-lower-answer-1280x1000.png"));
  // Now the clock may move, and the game goes on from the answer to the next pair before the
  // second key is sent.
  t.clock().advance(700);
  settle();
  // Salt and Cedar (6.9) against Night Ferry to Massawa (8.1): lower is wrong.
  ASSERT_TRUE(t.sendKey("Down"));
  // The end also comes on a timed step after the wrong answer, so the clock is moved first and the
  // "Play again" text is awaited before settling.
  t.clock().advance(1400);
  ASSERT_TRUE(shows("Play again"));
  settle();
  EXPECT_TRUE(picture("higher-lower-end-1280x1000.png"));
  resize({800, 900});
  EXPECT_TRUE(picture("higher-lower-end-800x900.png"));
}

// Each phase is a new mount: show() takes the old page down first, so the next page asks for
// today's case again and reads the answer set just before it. The JSON is built up step by step,
// from c to solved to failed, so a change to an earlier value carries into the later phases.
TEST_F(GamesGallery, TheDetectiveInEachPhase) {
  svc.on("GET", "/svc/api/games/detective/mix").json(demo("games/detective/mix.json"));
  Json c = demo("games/detective/today.json");
  // 7,200,000 ms is two hours. Counting from the clock instead of using the stored value keeps the
  // time left the same whichever day the test runs.
  c["nextAt"] = base::clock().wallMs() + 7'200'000;
  svc.on("GET", "/svc/api/games/detective/today").json(c);
  show({1280, 720}, [] { return DetectiveScreen(false); });
  EXPECT_TRUE(picture("detective-open-1280x720.png"));
  resize({800, 720});
  EXPECT_TRUE(picture("detective-open-800x720.png"));

  // One guess with a mark for each of the six tiles. The arrow points from the guess towards the
  // hidden year: the answer further down is from 2022, so 2019 is "near" with "up", and the second
  // guess, 2023, is "near" with "down".
  const Json judged = {{"id", 102}, {"title", "Salt and Cedar"}, {"poster", svc.origin() + "/media/pictures/poster-102.jpg"},
                       {"tiles", {{"kind", {{"mark", "hit"}, {"kind", "Movie"}}},
                                  {"year", {{"mark", "near"}, {"year", 2019}, {"arrow", "up"}}},
                                  {"genres", {{"mark", "near"}, {"shared", {"Drama"}}}},
                                  {"country", {{"mark", "miss"}}},
                                  {"rating", {{"mark", "near"}, {"rating", 7.4}}},
                                  {"people", {{"mark", "miss"}}}}}};
  // A copy of the first guess, so genres, rating and people keep their marks. Only the title's
  // identity, the year and the country differ.
  Json near = judged;
  near["id"] = 105;
  near["title"] = "The Last Cartographer";
  near["poster"] = svc.origin() + "/media/pictures/poster-105.jpg";
  near["tiles"]["year"] = {{"mark", "near"}, {"year", 2023}, {"arrow", "down"}};
  near["tiles"]["country"] = {{"mark", "hit"}};
  c["guesses"] = {judged, near};
  svc.on("GET", "/svc/api/games/detective/today").json(c);
  show({1280, 1000}, [] { return DetectiveScreen(false); });
  EXPECT_TRUE(picture("detective-part-way-1280x1000.png"));
  resize({800, 1000});
  EXPECT_TRUE(picture("detective-part-way-800x1000.png"));

  Json hit = near;
  hit["id"] = 103;
  hit["title"] = "Night Ferry to Massawa";
  hit["poster"] = svc.origin() + "/media/pictures/poster-103.jpg";
  // Only the mark of each tile changes, so details such as the shared genre and the rating stay.
  // The year is then replaced whole, which drops the "down" arrow copied from the second guess.
  for (const char* tile : {"kind", "year", "genres", "country", "rating", "people"}) hit["tiles"][tile]["mark"] = "hit";
  hit["tiles"]["year"] = {{"mark", "hit"}, {"year", 2022}};
  Json solved = c;
  solved["guesses"] = {judged, near, hit};
  solved["solved"] = true;
  solved["finished"] = true;
  solved["answer"] = {{"content_id", 103}, {"title", "Night Ferry to Massawa"},
                      {"poster", svc.origin() + "/media/pictures/poster-103.jpg"}, {"content_type", "MOVIE"}, {"year", 2022}};
  svc.on("GET", "/svc/api/games/detective/today").json(solved);
  show({1280, 1400}, [] { return DetectiveScreen(false); });
  EXPECT_TRUE(picture("detective-solved-1280x1400.png"));

  // Starts from the solved case, so "finished" stays true and the answer stays filled in. With max
  // at 2 and two wrong guesses none are left, which makes this a lost case and not an open one.
  Json failed = solved;
  failed["max"] = 2;
  failed["guesses"] = {judged, near};
  failed["solved"] = false;
  svc.on("GET", "/svc/api/games/detective/today").json(failed);
  show({800, 1400}, [] { return DetectiveScreen(false); });
  EXPECT_TRUE(picture("detective-failed-800x1400.png"));
}

// Signs in for the ranking pages and clears the interactions store before and after each test, so
// nothing one test leaves there reaches the next.
class RankGallery : public GamesGallery {
 protected:
  void SetUp() override {
    // Must come first: the base SetUp resets the auth service, which would undo a sign-in made
    // before it.
    GamesGallery::SetUp();
    InteractionsStore::resetForTest();
    signIn();
    svc.on("GET", "/svc/api/taste/status").json({{"eligible", false}});
    svc.on("GET", "/svc/api/interactions").json({{"watched", Json::array()}, {"liked", Json::array()}, {"watchlist", Json::array()}});
  }
  void TearDown() override {
    InteractionsStore::resetForTest();
    GamesGallery::TearDown();
  }
  // The messenger is wrapped round the screen inside the route, so the ranking page has a
  // SnackBarMessenger above it in the tree.
  void mount(ui::Size size) {
    show(size, [] { return ui::make<ui::SnackBarMessenger>(RankScreen()); });
  }
};

TEST_F(RankGallery, ARoundFromTheIntroToItsResult) {
  svc.on("GET", "/svc/api/taste/overview").json(demo("taste/overview.json"));
  svc.on("GET", "/svc/api/taste/top")
      .json({{"items", {title(109, "Blue Nile Dawn"), title(103, "Night Ferry to Massawa"), title(101, "The Lantern Keeper")}},
             {"total", 9}});
  mount({1280, 720});
  ASSERT_TRUE(shows("Start a round"));
  settle();
  EXPECT_TRUE(picture("rank-intro-1280x720.png"));
  resize({800, 1000});
  EXPECT_TRUE(picture("rank-intro-800x1000.png"));

  // The round's answers are set after the intro pictures but before the tap on "rank-start", since
  // that tap sets the round going.
  svc.on("POST", "/svc/api/taste/start")
      .json({{"eligible", true}, {"items", {title(101, "The Lantern Keeper"), title(102, "Salt and Cedar")}}, {"theme", "anime"}});
  svc.on("GET", "/svc/api/taste/pair")
      .json({{"pair", {title(101, "The Lantern Keeper"), title(102, "Salt and Cedar")}}, {"asked", 3}});
  // A null pair with complete true ends the round after a single pick, with asked going from 3 to
  // 4. That is why one key press below is enough to reach the result.
  svc.on("POST", "/svc/api/taste/compare").json({{"pair", nullptr}, {"asked", 4}, {"complete", true}});
  svc.on("GET", "/svc/api/taste/ranking")
      .json({{"items", {title(101, "The Lantern Keeper"), title(102, "Salt and Cedar")}},
             {"learned", {{"genres", {{{"key", "drama"}, {"weight", 3}}, {{"key", "romance"}, {"weight", 1}}}}}}});
  svc.on("GET", "/svc/api/taste/picks")
      .json({{"winner", {{"title", "The Lantern Keeper"}}},
             {"fromWinner", {title(104, "Paper Kites"), title(106, "Ember Street"), title(108, "Quiet Engines")}}});
  svc.on("POST", "/svc/api/taste/done").json(Json::object());
  t.tap(ui::find::byKey(ui::Key("rank-start")));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("rank-left"))); }));
  settle();
  EXPECT_TRUE(picture("rank-round-800x1000.png"));
  resize({1280, 720});
  EXPECT_TRUE(picture("rank-round-1280x720.png"));

  // Picks the left title by key. The wait for "More Drama" holds the picture back until the result
  // is up; drama is the heavier of the two learned genres, 3 against 1.
  ASSERT_TRUE(t.sendKey("Left"));
  ASSERT_TRUE(shows("More Drama"));
  settle();
  EXPECT_TRUE(picture("rank-result-1280x720.png"));
  resize({800, 1400});
  EXPECT_TRUE(picture("rank-result-800x1400.png"));
}

TEST_F(RankGallery, TheSignInAndTheFavouritesSheet) {
  // RankGallery's SetUp has signed a viewer in, so the user is taken away before the mount to get
  // the sign-in page.
  AuthService::instance().setUser(nullptr);
  mount({1280, 720});
  EXPECT_TRUE(picture("rank-sign-in-1280x720.png"));

  signIn();
  // Two watched of six needed leaves 6 - 2 = 4, the number in the sentence awaited below.
  svc.on("GET", "/svc/api/taste/overview")
      .json({{"ready", false}, {"reason", "need_watched"}, {"watched", 2}, {"watchedNeeded", 6}, {"ranked", 0},
             {"themes", Json::array()}});
  Json items = Json::array();
  const char* names[] = {"The Lantern Keeper", "Salt and Cedar", "Night Ferry to Massawa", "Paper Kites",
                         "The Last Cartographer", "Ember Street", "Hollow Orchard", "Quiet Engines",
                         "Blue Nile Dawn", "Clockwork Heron"};
  // Names and ids go by position: i = 0 gives 101 and i = 9 gives 110, the last id in the served
  // run. Reordering the names would break the match with the titles used in the other tests.
  for (int i = 0; i < 10; ++i) items.push_back(title(101 + i, names[i]));
  svc.on("GET", "/svc/api/me/onboarding-titles").json({{"items", items}, {"hasMore", false}});
  mount({1280, 720});
  ASSERT_TRUE(shows("Pick 4 more favourites to play: the game pairs titles you love."));
  settle();
  EXPECT_TRUE(picture("rank-not-ready-1280x720.png"));
  t.tap(ui::find::byKey(ui::Key("rank-pick-favourites")));
  // 110 is the last title in the list, so its key shows that the sheet has been built down to its
  // end.
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("favourite-110"))); }));
  settle();
  EXPECT_TRUE(picture("favourites-1280x720.png"));
  resize({800, 720});
  EXPECT_TRUE(picture("favourites-800x720.png"));
}

}  // namespace
}  // namespace bl
