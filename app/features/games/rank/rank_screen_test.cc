// The taste-ranking screen and its favourites sheet against the fake service.
#include "features/games/rank/rank_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "features/auth/auth_service.h"
#include "features/content/data/interactions_store.h"
#include "features/games/games_screen_fixture.h"
#include "features/games/games_screen.h"
#include "features/games/rank/favourites_sheet.h"
#include "ui/media.h"
#include "ui/navigation/snack_bar.h"

namespace bl {
namespace {

using base::Json;

// The poster name is the same for each item, so the tests tell titles apart by id and by title:
// item(3) is "T3".
Json item(int id) { return {{"content_id", id}, {"title", "T" + std::to_string(id)}, {"poster", "p.jpg"}}; }
// One answer of the running game: the two titles to choose between and how many picks have been
// made so far.
Json pair(int a, int b, int asked) { return {{"pair", {item(a), item(b)}}, {"asked", asked}}; }

// Each test starts signed in, with an empty interactions store and the two shared routes set. A
// test adds its own answers first and then calls mount(), since the screen starts asking as soon
// as it is up.
class RankScreenTest : public test::GamesScreenFixture {
 protected:
  // The store is a single instance for the whole process, so marks left by an earlier test would
  // carry over into this one without the reset.
  void SetUp() override {
    GamesScreenFixture::SetUp();
    InteractionsStore::resetForTest();
    signIn();
    routes();
  }
  // Kept apart from SetUp because the table of start cases resets the service for each case and
  // has to set these two routes again.
  void routes() {
    svc.on("GET", "/svc/api/taste/status").json({{"eligible", false}});
    svc.on("GET", "/svc/api/taste/top").json({{"items", Json::array({item(9)})}, {"total", 1}});
  }
  // Undoes SetUp in reverse: the store goes first, while the base fixture is still standing.
  void TearDown() override {
    InteractionsStore::resetForTest();
    GamesScreenFixture::TearDown();
  }
  // With 2 watched of 6 needed the intro asks for 6 - 2 = 4 more favourites when ready is false. A
  // ranked count above 0 is what makes the screen ask for the top list.
  void overview(bool ready, int ranked = 0) {
    svc.on("GET", "/svc/api/taste/overview")
        .json({{"ready", ready},
               {"reason", "need_watched"},
               {"watched", 2},
               {"watchedNeeded", 6},
               {"ranked", ranked},
               {"themes", Json::array({{{"key", "feel_good"}}})}});
  }
  // Animations are off, so the waits below are for answers and not for transitions. The messenger
  // around the screen is what shows the snack bar texts that the start cases look for.
  void mount() {
    t.setMedia({.size = {1280, 900}, .disableAnimations = true});
    mountPage([] { return ui::make<ui::SnackBarMessenger>(RankScreen()); });
  }
  bool has(const char* key) { return t.exists(ui::find::byKey(ui::Key(key))); }
};

TEST_F(RankScreenTest, ASignedOutViewerIsAskedToSignInWithoutARequest) {
  // SetUp has already signed in, so the viewer is taken away before the mount; later, the screen
  // would have sent its first requests.
  AuthService::instance().setUser(nullptr);
  mount();
  ASSERT_TRUE(until([&] { return has("rank-sign-in"); }));
  EXPECT_TRUE(svc.requests("GET", "/svc/api/taste/overview").empty());
  EXPECT_TRUE(svc.requests("GET", "/svc/api/taste/status").empty());
}

// Picks by keyboard through a round; the ranking is read before the round is closed, and the
// picks are asked for the first ranked title.
TEST_F(RankScreenTest, ARoundOfPicksEndsOnTheRankingAndClosesAfterIt) {
  // Ready, with three titles ranked, so the intro offers a round and also reads the top list.
  overview(true, 3);
  svc.on("POST", "/svc/api/taste/start")
      .json({{"eligible", true}, {"items", Json::array({item(1), item(2), item(3)})}, {"theme", "feel_good"}});
  // The round is scripted: the pair route opens it with 1 against 2, the first compare answers
  // with 2 against 3, and the second answers with a null pair and "complete", which ends it.
  svc.on("GET", "/svc/api/taste/pair").json(pair(1, 2, 0));
  svc.on("POST", "/svc/api/taste/compare").json(pair(2, 3, 1)).then().json({{"pair", nullptr}, {"asked", 2}, {"complete", true}});
  svc.on("GET", "/svc/api/taste/ranking").json({{"items", Json::array({item(3), item(1)})},
                                               {"learned", {{"genres", Json::array({{{"key", "drama"}, {"weight", 2}}})}}}});
  svc.on("GET", "/svc/api/taste/picks").json({{"winner", {{"title", "T3"}}}, {"fromWinner", Json::array()}});
  svc.on("POST", "/svc/api/taste/done").json(Json::object());
  mount();
  ASSERT_TRUE(shows("Start a round"));
  EXPECT_TRUE(reached("GET", "/svc/api/taste/top", 1));  // something is ranked
  t.tap(ui::find::byKey(ui::Key("rank-start")));
  ASSERT_TRUE(until([&] { return has("rank-left"); }));
  EXPECT_TRUE(t.exists(ui::find::text("Feel good")));  // the round's theme under the heading
  // Left with Control held must stay unhandled, so that it remains free for other uses; the plain
  // key is taken as a pick.
  EXPECT_FALSE(t.sendKey("Left", {.control = true}));
  EXPECT_TRUE(t.sendKey("Left"));
  ASSERT_TRUE(reached("POST", "/svc/api/taste/compare", 1));
  // The opening pair is (1, 2), so picking the left side names title 1 as the winner.
  EXPECT_EQ(svc.requests("POST", "/svc/api/taste/compare")[0].json()["winnerId"], 1);
  // T3 is in the second pair and not in the first. Waiting for it makes sure the next key answers
  // the new pair and not the one already decided.
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("T3")); }));
  EXPECT_TRUE(t.sendKey("Right"));
  // The learned weight for "drama" is positive and is told as "More Drama", which shows that the
  // ranking has arrived.
  ASSERT_TRUE(shows("More Drama"));
  ASSERT_TRUE(reached("POST", "/svc/api/taste/done", 1));
  ASSERT_TRUE(reached("GET", "/svc/api/taste/picks", 1));
  // The ranking came back as 3, then 1, so its first title, 3, is the winner the picks are asked
  // for.
  EXPECT_EQ(svc.requests("GET", "/svc/api/taste/picks")[0].param("winner"), "3");
  // The count matches the "asked" of 2 in the last compare answer, and the theme key feel_good is
  // written as words.
  EXPECT_TRUE(shows("From 2 picks · Feel good. Your recommendations are being updated with it."));
}

// One way a start can end at once. With startStatus 200 the round opens and firstPair answers the
// pair request; with another status the start itself is refused and firstPair is not used.
struct StartCase {
  const char* name;
  int startStatus;
  Json firstPair;
  const char* snack;  // none: no message
};

// A start refused with 409 reads the overview again in silence; a round with nothing picked
// says so and posts no done.
TEST_F(RankScreenTest, StartsThatEndAtOnceLandOnTheIntro) {
  // A conflict and a refusal stop at the start request. The empty case starts well, but its first
  // pair is null with 0 asked, so the round is over before a pick.
  const StartCase cases[] = {
      {"conflict", 409, Json(), nullptr},
      {"refused", 500, Json(), "The round did not start. Try again."},
      {"empty", 200, Json{{"pair", nullptr}, {"asked", 0}}, "Nothing picked this round."},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so each one resets the service and sets up its answers again.
    svc.reset();
    routes();
    overview(true);
    if (c.startStatus == 200) {
      svc.on("POST", "/svc/api/taste/start").json({{"eligible", true}, {"items", Json::array()}});
      svc.on("GET", "/svc/api/taste/pair").json(c.firstPair);
    } else {
      svc.on("POST", "/svc/api/taste/start").status(c.startStatus);
    }
    mount();
    ASSERT_TRUE(shows("Start a round"));
    // Mounting already reads the overview, so a second read can be told only by comparing with the
    // count taken before the tap.
    const std::size_t before = svc.requests("GET", "/svc/api/taste/overview").size();
    t.tap(ui::find::byKey(ui::Key("rank-start")));
    ASSERT_TRUE(reached("POST", "/svc/api/taste/start", 1));
    // The checks below include requests that must not have been sent, so they wait until the
    // exchanges are over.
    ASSERT_TRUE(exchangesEnd());
    ASSERT_TRUE(shows("Start a round"));
    if (c.snack) {
      EXPECT_TRUE(shows(c.snack));
    }
    // A conflict and an empty round must read the overview again; for the 500 nothing is required
    // either way.
    if (c.startStatus != 500) {
      EXPECT_GT(svc.requests("GET", "/svc/api/taste/overview").size(), before);
    }
    EXPECT_TRUE(svc.requests("POST", "/svc/api/taste/done").empty());
    // Takes the page down and lets its exchanges finish, so that nothing from this case reaches
    // the next one.
    t.mount(ui::Nothing());
    settleExchanges();
  }
}

// Not ready: the favourites sheet pages its candidates without repeats, and a pick marks the
// title watched and liked.
TEST_F(RankScreenTest, TheFavouritesSheetPagesWithoutRepeatsAndMarksAPick) {
  overview(false);
  // Nothing is marked at first, so each candidate starts unpicked.
  svc.on("GET", "/svc/api/interactions").json({{"watched", Json::array()}, {"liked", Json::array()}, {"watchlist", Json::array()}});
  // The pages overlap on purpose: 1, 2, 3 and then 3, 4. Title 3 comes twice and must be shown
  // once.
  Json first = Json::array(), second = Json::array();
  for (int i = 1; i <= 3; ++i) first.push_back(item(i));
  for (int i = 3; i <= 4; ++i) second.push_back(item(i));
  // The third page is empty yet still claims hasMore, so paging has to stop on the empty list and
  // not on the flag.
  svc.on("GET", "/svc/api/me/onboarding-titles")
      .json({{"items", first}, {"hasMore", true}})
      .then()
      .json({{"items", second}, {"hasMore", true}})
      .then()
      .json({{"items", Json::array()}, {"hasMore", true}});
  svc.on("POST", "/svc/api/interactions/watched").json(Json::object());
  svc.on("POST", "/svc/api/interactions/liked").json(Json::object());
  mount();
  ASSERT_TRUE(shows("Pick 4 more favourites to play: the game pairs titles you love."));
  t.tap(ui::find::byKey(ui::Key("rank-pick-favourites")));
  // A short page in a tall sheet loads the next without any scrolling, and paging stops on an
  // empty one.
  ASSERT_TRUE(until([&] { return svc.requests("GET", "/svc/api/me/onboarding-titles").size() >= 3; }))
      << t.dumpSemantics();
  ASSERT_TRUE(exchangesEnd());
  ASSERT_TRUE(until([&] { return has("favourite-4"); }));
  // The second page is asked from offset 3, the number of titles the first page brought.
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/onboarding-titles")[1].param("offset"), "3");
  t.tap(ui::find::byKey(ui::Key("favourite-2")));
  ASSERT_TRUE(reached("POST", "/svc/api/interactions/watched", 1));
  // One tap sends two posts, watched and liked, both for the same title.
  ASSERT_TRUE(reached("POST", "/svc/api/interactions/liked", 1));
  EXPECT_EQ(svc.requests("POST", "/svc/api/interactions/liked")[0].json()["contentId"], 2);
  ASSERT_TRUE(exchangesEnd());
  EXPECT_TRUE(InteractionsStore::instance().has(Interaction::watched, 2));
  // One mark leaves 9 to go and the title found by search below leaves 8: each newly marked title
  // lowers the count by one.
  EXPECT_TRUE(shows("9 more to go"));

  // A title found by name comes first and is marked; one already marked is only moved.
  std::vector<std::string> asked;
  // Stands in for the title picker: it notes the texts it was opened with and answers title 9 at
  // once, so the search needs no dialog.
  auto picking = GamesDoors::pickTitle.fill([&](ui::Context&, std::string title, std::string emptyHint) {
    asked = {title, emptyHint};
    return base::launch([]() -> base::Task<std::optional<ApiContent>> {
      co_return ApiContent{.contentId = 9, .title = "Found", .poster = "/p/9.jpg"};
    });
  });
  t.tap(ui::find::byKey(ui::Key("favourites-search")));
  // The first watched post was for title 2, so the found title makes the second.
  ASSERT_TRUE(reached("POST", "/svc/api/interactions/watched", 2));
  ASSERT_TRUE(exchangesEnd());
  EXPECT_EQ(asked, (std::vector<std::string>{"Add a favourite", "Search for a favourite that isn't here."}));
  EXPECT_EQ(svc.requests("POST", "/svc/api/interactions/watched")[1].json()["contentId"], 9);
  ASSERT_TRUE(until([&] { return has("favourite-9"); }));
  // Coming first means in the same row or higher, and further left. The extra 1 lets two tiles of
  // one row pass, since their tops are equal.
  EXPECT_LT(t.rect(ui::find::byKey(ui::Key("favourite-9"))).top(), t.rect(ui::find::byKey(ui::Key("favourite-1"))).top() + 1);
  EXPECT_LT(t.rect(ui::find::byKey(ui::Key("favourite-9"))).left(), t.rect(ui::find::byKey(ui::Key("favourite-1"))).left());
  EXPECT_TRUE(shows("8 more to go"));
  // The picker answers title 9 again. It is already marked, so the count of watched posts has to
  // stay at 2.
  t.tap(ui::find::byKey(ui::Key("favourites-search")));
  ASSERT_TRUE(exchangesEnd());
  t.pump();
  EXPECT_EQ(svc.requests("POST", "/svc/api/interactions/watched").size(), 2u);
  t.tap(ui::find::byKey(ui::Key("favourites-skip")));
  ASSERT_TRUE(until([&] { return !has("favourites-skip"); }));
  // Still three page requests: neither the picks nor the searches started the paging again after
  // the empty page.
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/onboarding-titles").size(), 3u);
}

// "Next: rank them" waits for the marks on their way before the sheet closes.
TEST_F(RankScreenTest, TheFavouritesSheetClosesOnceItsMarksAreWritten) {
  overview(false);
  svc.on("GET", "/svc/api/interactions").json({{"watched", Json::array()}, {"liked", Json::array()}, {"watchlist", Json::array()}});
  Json items = Json::array();
  for (int i = 1; i <= 6; ++i) items.push_back(item(i));
  svc.on("GET", "/svc/api/me/onboarding-titles").json({{"items", items}, {"hasMore", false}});
  svc.on("POST", "/svc/api/interactions/liked").json(Json::object());
  // The watched posts are held while the liked ones are answered at once, so the marks are still
  // incomplete when the button is tapped.
  svc.on("POST", "/svc/api/interactions/watched").hold().json(Json::object());
  mount();
  ASSERT_TRUE(shows("Pick 4 more favourites to play: the game pairs titles you love."));
  t.tap(ui::find::byKey(ui::Key("rank-pick-favourites")));
  ASSERT_TRUE(until([&] { return has("favourite-6"); }));
  // Six picks are enough here for the button to read "Next: rank them".
  for (int i = 1; i <= 6; ++i) t.tap(ui::find::byKey(ui::Key("favourite-" + std::to_string(i))));
  ASSERT_TRUE(shows("Next: rank them"));
  t.tap(ui::find::byKey(ui::Key("favourites-done")));
  ASSERT_TRUE(reached("POST", "/svc/api/interactions/watched", 6));
  // Ten frames of 16 ms give the sheet 160 ms in which it would close if it did not wait for the
  // marks.
  for (int i = 0; i < 10; ++i) t.pump(16);
  EXPECT_TRUE(has("favourites-done"));  // still open: the writes are on their way
  svc.releaseAll();
  ASSERT_TRUE(until([&] { return !has("favourites-done"); }));
}

// Between frames, within the stage's budget, the grid builds its tiles two rows past each edge:
// the frames of a wheel step that brings a row into view build none.
TEST_F(RankScreenTest, AWheelStepThroughTheFavouritesFindsItsTilesBuilt) {
  overview(false);
  svc.on("GET", "/svc/api/interactions")
      .json({{"watched", Json::array()}, {"liked", Json::array()}, {"watchlist", Json::array()}});
  Json items = Json::array();
  // Sixty titles make twelve rows of five, so there are tiles left to build ahead of each step.
  for (int i = 1; i <= 60; ++i) items.push_back(item(i));
  svc.on("GET", "/svc/api/me/onboarding-titles").json({{"items", items}, {"hasMore", false}});
  t.stage().setLazyBuildBudget(ui::Stage::kLazyBuildBudgetMs);  // as the program's stage has it
  mount();
  ASSERT_TRUE(shows("Pick 4 more favourites to play: the game pairs titles you love."));
  t.tap(ui::find::byKey(ui::Key("rank-pick-favourites")));
  ASSERT_TRUE(until([&] { return has("favourite-1"); }));
  ASSERT_TRUE(exchangesEnd());
  // Measured before the first step: its centre is where the wheel turns, and its top is what the
  // last check compares with.
  const ui::Rect first = t.rect(ui::find::byKey(ui::Key("favourite-1")));
  // Tiles are built between frames, so the loop is drained between two rounds of frames; the
  // second round draws what the drained work produced.
  auto settle = [&] {
    t.pumpAndSettle();
    base::drainLoop();
    t.pumpAndSettle();
  };
  settle();
  // The ids whose tiles exist in the tree, on screen or not.
  auto built = [&] {
    std::set<int> ids;
    for (int i = 1; i <= 60; ++i) {
      if (has(("favourite-" + std::to_string(i)).c_str())) ids.insert(i);
    }
    return ids;
  };
  // Counts additions only; tiles that were dropped after scrolling away do not matter here.
  auto newTiles = [&](const std::set<int>& before) {
    std::vector<int> fresh;
    for (int id : built()) {
      if (!before.count(id)) fresh.push_back(id);
    }
    return fresh;
  };
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE("wheel step " + std::to_string(step));
    // Taken after the last settle, so tiles built in the pause between two steps count as already
    // there.
    const std::set<int> before = built();
    t.scroll(first.center(), {0, 1});
    EXPECT_EQ(newTiles(before), std::vector<int>{});
    // At most 60 frames of 16 ms, just under a second, and fewer once the stage asks for no more.
    // The check runs after each frame, so a tile built in any of them is caught.
    for (int f = 0; f < 60 && t.stage().needsFrame(); ++f) {
      t.pump(16);
      EXPECT_EQ(newTiles(before), std::vector<int>{});
    }
    // The pause in which the next rows are built, ready for the next step.
    settle();
  }
  // The steps went past more than a row of five.
  EXPECT_LT(t.rect(ui::find::byKey(ui::Key("favourite-6"))).y, first.y);
}

}  // namespace
}  // namespace bl
