// The mix, the lobby's reads, the picks and the deck against the fake service.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/service_host.h"
#include "core/storage/app_storage.h"
#include "features/games/data/game_mix.h"
#include "features/games/data/games_api.h"
#include "features/games/data/higher_lower_api.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;
using base::parseJsonOrThrow;

// The JSON is compared as text, so this also pins the order in which toJson adds its keys. Reading
// the result back must give an equal mix, which covers every field at once.
TEST(GameMix, WritesOnlyWhatAppliesAndReadsLeniently) {
  EXPECT_EQ(GameMix().toJson(), Json::object());
  EXPECT_TRUE(GameMix().query().empty());
  EXPECT_EQ(GameMix().label(), "Everything");
  const GameMix mix = GameMix().withKind(MixKind::series).withFrom(MixSource::top).withDecade(1990).withGenre("Drama");
  EXPECT_EQ(mix.label(), "Series · Top rated · 1990s · Drama");
  EXPECT_EQ(base::dumpJson(mix.toJson()), R"({"kind":"SERIES","from":"top","decade":1990,"genre":"Drama"})");
  EXPECT_EQ(mix.query(), (QueryMap{{"kind", "SERIES"}, {"from", "top"}, {"decade", "1990"}, {"genre", "Drama"}}));
  EXPECT_EQ(GameMix().withFrom(MixSource::recent).query(), (QueryMap{{"from", "new"}}));
  EXPECT_EQ(GameMix::fromJson(mix.toJson()), mix);

  // Each row must read as the mix beside it. Wrong case in "movie" and "NEW" matches nothing, 1995
  // is no whole decade as number or text, 1990.7 is cut to 1990, and a genre that is blank or not
  // text counts as none. A bad field must not spoil a good one, as the row with genre 4 and kind
  // ANIME shows.
  const struct {
    const char* json;
    GameMix want;
  } cases[] = {
      {R"({"kind":"movie","from":"NEW"})", GameMix()},
      {R"({"decade":1995})", GameMix()},
      {R"({"decade":"1995"})", GameMix()},
      {R"({"decade":1990.7})", GameMix().withDecade(1990)},
      {R"({"decade":"1980"})", GameMix().withDecade(1980)},
      {R"({"genre":"  Drama "})", GameMix().withGenre("Drama")},
      {R"({"genre":"   "})", GameMix()},
      {R"({"genre":4, "kind":"ANIME"})", GameMix().withKind(MixKind::anime)},
      {R"([1,2])", GameMix()},
  };
  for (const auto& c : cases) EXPECT_EQ(GameMix::fromJson(parseJsonOrThrow(c.json)), c.want) << c.json;
}

// The first answer has kinds but no count, so it is refused whole. The second mixes types on
// purpose: "120" and "7" are read as numbers, 2.9 becomes 2, the row without a decade goes, the
// decade "2000" stays with 0, and signedIn as text is not true.
TEST(MixFacets, NeedsACountAndFillsEveryKindAndSource) {
  EXPECT_FALSE(MixFacets::fromJson(parseJsonOrThrow(R"({"kinds":{"MOVIE":3}})")));
  const auto f = MixFacets::fromJson(parseJsonOrThrow(R"({"count":"120","kinds":{"MOVIE":80,"ANIME":"7"},
    "sources":{"watched":2.9},"decades":[{"decade":1990,"count":4},{"count":3},{"decade":"2000"}],
    "genres":[{"genre":"Drama","count":9},{"genre":5}],"signedIn":"true"})"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->count, 120);
  EXPECT_EQ(f->kinds, (std::array<std::int64_t, 4>{80, 0, 7, 0}));
  EXPECT_EQ(f->sources, (std::array<std::int64_t, 4>{0, 0, 0, 2}));
  EXPECT_EQ(f->decades, (std::vector<std::pair<int, std::int64_t>>{{1990, 4}, {2000, 0}}));
  EXPECT_EQ(f->genres.size(), 1u);
  EXPECT_FALSE(f->signedIn);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class GamesDataTest : public ApiClientTest {};

TEST_F(GamesDataTest, StoresTheMixPerGameAndCountsItFresh) {
  auto prefs = AppStorage::prefs();
  ASSERT_TRUE(prefs);
  // The key is written out by hand here and below, so a change in how keys are built, which would
  // lose stored mixes, fails the test.
  prefs->setString("games.detective.mix", "{not json");
  EXPECT_EQ(readGameMix(*prefs, kDetectiveSlug), GameMix());
  saveGameMix(*prefs, kHigherLowerSlug, GameMix().withKind(MixKind::movie));
  EXPECT_EQ(*prefs->getString("games.higher-lower.mix"), R"({"kind":"MOVIE"})");
  EXPECT_EQ(readGameMix(*prefs, kHigherLowerSlug), GameMix().withKind(MixKind::movie));

  svc.on("GET", "/svc/api/games/guess/mix").json({{"count", 12}});
  // The same question is asked twice: a remembered answer would leave only one request at the
  // service.
  for (int i = 0; i < 2; ++i) {
    auto f = base::runUntil(fetchMixFacets(kGuessSlug, GameMix().withKind(MixKind::anime)));
    EXPECT_EQ(f->count, 12);
  }
  const auto asked = svc.requests("GET", "/svc/api/games/guess/mix");
  ASSERT_EQ(asked.size(), 2u);  // no answer memory
  EXPECT_EQ(asked[1].param("kind"), "ANIME");
}

TEST_F(GamesDataTest, LobbyWallKeepsTheUsableTitles) {
  svc.on("GET", "/svc/api/games/lobby").json(parseJsonOrThrow(R"({"titles":[
    {"content_id":"12","poster":"/p/12.jpg","title":"Twelve","rating":7},
    {"content_id":0,"poster":"/p/0.jpg"},{"content_id":3},{"content_id":4,"poster":5},
    {"content_id":5.8,"poster":"/p/5.jpg","title":3,"rating":"8.1"}]})"));
  const auto wall = base::runUntil(fetchGamesLobby());
  ASSERT_EQ(wall.size(), 2u);
  EXPECT_EQ(wall[0].contentId, 12);
  EXPECT_EQ(wall[0].rating, 7.0);
  EXPECT_EQ(wall[1].contentId, 5);
  EXPECT_EQ(wall[1].title, "");
  EXPECT_FALSE(wall[1].rating);
  EXPECT_TRUE(parseGamesLobby(parseJsonOrThrow("[1,2]")).empty());
}

// Of the four items only the one with id 9 is usable. The request must carry 5 and 7: the zero and
// the second 5 are gone before the body is built.
TEST_F(GamesDataTest, PicksSendTheKeptSeedsOrNothing) {
  svc.on("POST", "/svc/api/games/picks").json(parseJsonOrThrow(R"({"items":[{"content_id":9,"title":"Nine"},
    {"content_id":0},{"title":"none"}, 4]})"));
  const auto picks = base::runUntil(fetchGamePicks({5, 0, 5, 7}));
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].contentId, 9);
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"seeds":[5,7]})"));

  std::vector<std::int64_t> many;
  for (int i = 1; i <= 20; ++i) many.push_back(i);
  EXPECT_EQ(pickSeeds(many).size(), 12u);
  // Forgets the earlier request, so the empty list below proves that unusable seeds send nothing.
  svc.clearRequests();
  EXPECT_TRUE(base::runUntil(fetchGamePicks({0, -4})).empty());
  EXPECT_TRUE(svc.requests().empty());
}

// Cards 1 and 3 remain. Card 2 has its rating as text, one card has id 0 and one entry has no
// card, so deck[1] is the card rated 6.5.
TEST_F(GamesDataTest, DeckSendsTheLastAvoidedIdsAndKeepsRatedCards) {
  svc.on("GET", "/svc/api/games/higher-lower/deck").json(parseJsonOrThrow(R"({"items":[
    {"card":{"content_id":1,"title":"One"},"rating":7},{"card":{"content_id":2},"rating":"8.0"},
    {"card":{"content_id":0},"rating":5},{"rating":6},{"card":{"content_id":3},"rating":6.5}]})"));
  const auto deck = base::runUntil(dealHigherLower(GameMix().withKind(MixKind::movie), {}));
  ASSERT_EQ(deck.size(), 2u);
  EXPECT_EQ(deck[1].rating, 6.5);
  // With nothing dealt yet the parameter is left out, not sent empty.
  EXPECT_FALSE(svc.last()->param("avoid"));
  EXPECT_EQ(svc.last()->param("kind"), "MOVIE");

  std::vector<std::int64_t> dealt;
  for (int i = 1; i <= 310; ++i) dealt.push_back(i);
  base::runUntil(dealHigherLower(GameMix(), dealt));
  const std::string avoid = *svc.last()->param("avoid");
  EXPECT_EQ(avoid.substr(0, 6), "11,12,");
  // 299 commas separate 300 ids. From 310 dealt ids the oldest ten are cut, so the list starts at
  // 11.
  EXPECT_EQ(std::count(avoid.begin(), avoid.end(), ','), 299);

  auto prefs = AppStorage::prefs();
  // A best stored as text does not count and reads as 0; saving 12 then replaces it.
  prefs->setString(kHigherLowerBestKey, "9");
  EXPECT_EQ(readHigherLowerBest(*prefs), 0);
  saveHigherLowerBest(*prefs, 12);
  EXPECT_EQ(readHigherLowerBest(*prefs), 12);
  const std::string share = higherLowerShareText(GameMix().withKind(MixKind::movie), 12);
  EXPECT_EQ(share.substr(0, share.find('\n')), "Brisalune Higher or Lower · Movies · streak 12");
  EXPECT_EQ(share.substr(share.find('\n')), "\n" + siteRoot() + "/games/higher-lower");
}

// The day's puzzle answer holds a date as a number: that game's card fails on its own.
TEST_F(GamesDataTest, AMalformedPuzzleIsThatGamesFailureNotAnEscape) {
  svc.on("GET", "/svc/api/games/guess/today")
      .json(parseJsonOrThrow(R"({"day":3,"max":6,"nextAt":1,"date":20261209,"frames":[{"s":"a","l":"b"}]})"));
  svc.on("GET", "/svc/api/games/detective/today").json(parseJsonOrThrow(R"({"day":2,"max":10,"nextAt":1})"));
  // The numeric date makes the film answer unreadable. load must catch that and set failed, since
  // an exception escaping here would fail the test.
  const auto film = base::runUntil(GuessToday::load(true));
  EXPECT_TRUE(film.loaded);
  EXPECT_TRUE(film.failed);
  EXPECT_FALSE(film.game);
  EXPECT_EQ(film.status(), "Today's film did not load.");
  const auto kase = base::runUntil(DetectiveToday::load(true));
  ASSERT_TRUE(kase.kase);
  // The other game still loads; its answer lists no guesses, so it reads as new.
  EXPECT_EQ(kase.status(), "New today");
}

TEST_F(GamesDataTest, TodayStatusFollowsTheServiceFailures) {
  const struct {
    // 503 and 500 both count as not ready, while 404 is a plain failure to load.
    int status;
    bool notReady;
  } cases[] = {{503, true}, {500, true}, {404, false}};
  base::FakeClock clock;  // the client's back-off runs on it
  base::Clock::install(&clock);
  for (const auto& c : cases) {
    svc.on("GET", "/svc/api/games/scene/today").status(c.status);
    auto load = GuessToday::load(true, GuessingGame::scene);
    // Lets the exchanges, with any back-off between them, finish on the fake clock before the
    // result is collected.
    ASSERT_TRUE(settleExchanges());
    const auto t = base::runUntil(load);
    EXPECT_EQ(t.notReady, c.notReady) << c.status;
    EXPECT_EQ(t.status(), c.notReady ? "Today's scene is not ready yet." : "Today's scene did not load.");
  }
  // The fake clock is a local of this test, so it is taken out before it goes out of scope.
  base::Clock::install(nullptr);
}

TEST_F(GamesDataTest, SignedOutLobbyShowsTheDevicesPlayOfToday) {
  svc.on("GET", "/svc/api/games/guess/today")
      .json(parseJsonOrThrow(R"({"day":7,"max":6,"nextAt":1,"frames":[{"s":"a","l":"b"}]})"));
  // Stored under day 7 to match the answer's day. Its two guesses give 2 + 1, so 3 frames seen.
  AppStorage::prefs()->setString("games.guess.plays", R"({"7":{"g":[4,0],"f":false,"s":false,"d":true}})");
  const auto out = base::runUntil(GuessToday::load(false));
  ASSERT_TRUE(out.localPlay);
  EXPECT_EQ(out.status(), "3 of 6 frames seen");
  EXPECT_EQ(out.action(), "Carry on");
  // Signed in, the same stored play must be ignored: the service's game has no tries, so it reads
  // as new.
  const auto in = base::runUntil(GuessToday::load(true));
  EXPECT_FALSE(in.localPlay);
  EXPECT_EQ(in.status(), "New today");
}

// The first case drops its 5 seconds because hours are shown, the second needs the padded 9, and
// zero must still give a full text.
TEST(GuessCountdown, HoursAndMinutesElseMinutesAndSeconds) {
  EXPECT_EQ(guessCountdown((3 * 3600 + 12 * 60 + 5) * 1000), "3h 12m");
  EXPECT_EQ(guessCountdown((4 * 60 + 9) * 1000), "4m 09s");
  EXPECT_EQ(guessCountdown(0), "0m 00s");
}

}  // namespace
}  // namespace bl
