// The guessing games' day numbers, puzzle reads, device record and driver.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "features/games/data/guess_api.h"
#include "features/games/data/guessing_game.h"
#include "features/games/guess/guess_player.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;
using base::parseJsonOrThrow;

// 2026-12-06 21:00 UTC.
constexpr std::int64_t kFilmFirst = 1796590800000;
constexpr std::int64_t kDay = 86'400'000;

// The last millisecond before the next midnight still belongs to day 1. Scene starts a day after
// film, so film's day 2 is scene's day 1. One millisecond before the opening must give 0 or less,
// where a division rounding toward zero would give 1.
TEST(GuessDay, TurnsAtMidnightInUtcPlusThree) {
  EXPECT_EQ(guessPuzzleToday(kFilmFirst, GuessingGame::film), 1);
  EXPECT_EQ(guessPuzzleToday(kFilmFirst + kDay - 1, GuessingGame::film), 1);
  EXPECT_EQ(guessPuzzleToday(kFilmFirst + kDay, GuessingGame::film), 2);
  EXPECT_EQ(guessPuzzleToday(kFilmFirst + kDay, GuessingGame::scene), 1);
  EXPECT_LE(guessPuzzleToday(kFilmFirst - 1, GuessingGame::film), 0);
  base::FakeClock clock(kFilmFirst + 9 * kDay + 5);
  // The installed clock is global and points at a local, so it has to be taken out again before
  // the test returns.
  base::Clock::install(&clock);
  EXPECT_EQ(guessToday(GuessingGame::film), 10);
  base::Clock::install(nullptr);
}

// Beyond day, max and nextAt, film needs a frame with both texts and scene needs clip and seconds
// together. The sixth case shows that numbers may come as text or with a fraction, here "1" and
// 5.5.
TEST(GuessGameRead, UsableOnlyWithWhatItsGameShows) {
  const struct {
    const char* json;
    GuessingGame game;
    bool usable;
  } cases[] = {
      {R"({"day":1,"max":6,"nextAt":5})", GuessingGame::film, false},
      {R"({"day":1,"max":6,"nextAt":5,"frames":[{"s":"a"}]})", GuessingGame::film, false},
      {R"({"day":1,"max":6,"nextAt":5,"frames":[{"s":"a","l":"b"}]})", GuessingGame::film, true},
      {R"({"day":1,"max":6,"nextAt":5,"clip":"x.m3u8"})", GuessingGame::scene, false},
      {R"({"day":1,"max":6,"nextAt":5,"seconds":2})", GuessingGame::scene, false},
      {R"({"day":"1","max":6,"nextAt":5.5,"clip":"x.m3u8","seconds":2})", GuessingGame::scene, true},
      {R"([1])", GuessingGame::scene, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuessGame::fromJson(parseJsonOrThrow(c.json), c.game).has_value(), c.usable) << c.json;
  }
}

// The guess without an id is dropped, so four entries give three tries, while id 0 with a skip
// mark stays. Lists lose only their mistyped elements: [1,"Lem"] leaves Lem. The flag finished
// holds the text "true", not a boolean, and reads as false.
TEST(GuessGameRead, ReadsTriesCluesAndAnswerAndRefusesMistypedTexts) {
  const auto g = GuessGame::fromJson(parseJsonOrThrow(R"({"day":4,"max":6,"nextAt":9,"frames":[{"s":"a","l":"b"}],
    "hints":{"year":"1999","genres":["Drama",3],"star":"Ayu"},
    "guesses":[{"id":"42","mark":"miss","title":"Forty-two","clue":{"notKind":"ANIME","year":{"answer":"earlier","close":true},
      "genres":["Drama"],"people":[1,"Lem"]}},{"id":0,"mark":"skip"},{"mark":"hit"},{"id":7,"mark":"hit"}],
    "solved":true,"finished":"true","answer":{"content_id":7,"title":"Seven","year":2001},"token":"t"})"),
                                     GuessingGame::film);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->tries.size(), 3u);
  EXPECT_EQ(g->tries[0].id, 42);
  EXPECT_EQ(g->tries[0].clue->year, GuessYear::earlier);
  EXPECT_TRUE(g->tries[0].clue->close);
  EXPECT_EQ(g->tries[0].clue->people, std::vector<std::string>{"Lem"});
  EXPECT_EQ(g->tries[1].mark, GuessMark::skip);
  EXPECT_EQ(g->tries[2].mark, GuessMark::hit);
  EXPECT_EQ(g->hints.year, 1999);
  EXPECT_EQ(g->hints.genres, std::vector<std::string>{"Drama"});
  EXPECT_TRUE(g->solved);
  EXPECT_FALSE(g->finished);
  EXPECT_EQ(g->answer->contentType, "MOVIE");
  EXPECT_EQ(g->token, "t");

  // Each fragment puts a number into one text field of a puzzle that is usable without it, so the
  // throw comes from that field. A mistyped text fails the whole read, unlike a mistyped list
  // element.
  for (const char* bad : {R"("date":3)", R"("token":1)", R"("hints":{"star":2})", R"("guesses":[{"id":1,"title":5}])",
                          R"("answer":{"content_id":1,"poster":2})"}) {
    const std::string text = std::string(R"({"day":1,"max":6,"nextAt":5,"frames":[{"s":"a","l":"b"}],)") + bad + "}";
    EXPECT_THROW(GuessGame::fromJson(parseJsonOrThrow(text), GuessingGame::film), base::JsonTypeError) << bad;
  }
}

// An archive entry needs only its day: the one with just a date is dropped, and "4" becomes day 4
// with an empty date. Statistics need played.
TEST(GuessArchiveAndStats, ReadLeniently) {
  const auto days = parseGuessArchive(parseJsonOrThrow(R"({"days":[{"day":3,"date":"9 Dec","finished":true,
    "solved":true,"attempts":"2"},{"date":"x"},{"day":"4"}]})"));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].attempts, 2);
  EXPECT_EQ(days[1].date, "");
  EXPECT_THROW(parseGuessArchive(parseJsonOrThrow(R"({"days":[{"day":1,"date":4}]})")), base::JsonTypeError);
  EXPECT_FALSE(GuessStats::fromJson(parseJsonOrThrow(R"({"solved":1})")));
  const auto s = GuessStats::fromJson(parseJsonOrThrow(R"({"played":"5","streak":2,"spread":[1,"x",2.5]})"));
  EXPECT_EQ(s->spread, (std::vector<std::int64_t>{1, 0, 2}));
  EXPECT_EQ(s->best, 0);
}

// Each guess is the same id 1, because the statistics look at how many guesses there are and not
// at which.
GuessLocalPlay solvedPlay(int guesses) {
  return {.guesses = std::vector<std::int64_t>(std::size_t(guesses), 1),
          .finished = true,
          .solved = true,
          .onItsDay = true};
}

// Days 3 and 4 make a run of two, day 5 is missing, and day 6 starts again at one. Nine guesses
// land in the sixth slot of spread. On day 7 the streak still stands because day 6 was yesterday;
// on day 8 it is 0.
TEST(GuessLocalStats, RebuildStreaksFromPlaysMadeOnTheirDay) {
  std::map<std::int64_t, GuessLocalPlay> plays{{3, solvedPlay(1)}, {4, solvedPlay(2)}, {6, solvedPlay(9)}};
  auto s = guessLocalStats(plays, 7);
  EXPECT_EQ(s.played, 3);
  EXPECT_EQ(s.solved, 3);
  EXPECT_EQ(s.best, 2);
  EXPECT_EQ(s.streak, 1);
  EXPECT_EQ(s.spread, (std::vector<std::int64_t>{1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(guessLocalStats(plays, 8).streak, 0);

  plays[7] = solvedPlay(1);
  plays[7].onItsDay = false;  // played from the archive later
  // The lost day 5 counts as played, but day 7 is left out completely, so played goes from 3 to 4
  // and not to 5.
  plays[5] = {.guesses = {1, 2, 3, 4, 5, 6}, .finished = true, .solved = false, .onItsDay = true};
  s = guessLocalStats(plays, 7);
  EXPECT_EQ(s.played, 4);
  EXPECT_EQ(s.best, 2);
  EXPECT_EQ(s.streak, 1);
  EXPECT_EQ(guessLocalStats({}, 7).streak, 0);
}

class GuessDataTest : public ApiClientTest {
 protected:
  void serve(const char* route, const std::string& body) { svc.on("*", route).json(parseJsonOrThrow(body)); }
  // Builds a small body that film accepts. The text in more goes in before the closing brace, so
  // it has to begin with a comma.
  static std::string puzzle(int day, const std::string& more = "") {
    return R"({"day":)" + std::to_string(day) + R"(,"max":6,"nextAt":5,"frames":[{"s":"a","l":"b"}])" + more + "}";
  }
};

// Of the stored entries only day 2 survives: x is no number, 3 has no guess list and 4 is not an
// object. Its list loses -3 and ends after six ids, so 7 and 8 are cut.
TEST_F(GuessDataTest, DeviceRecordKeepsItsLimitsAndReadsWhatParses) {
  auto prefs = AppStorage::prefs();
  prefs->setString("games.guess.plays",
                   R"({"2":{"g":[1,-3,2,0,4,5,6,7,8],"f":true,"s":"true"},"x":{"g":[]},"3":{"f":true},"4":[1]})");
  GuessLocalPlays plays(prefs, GuessingGame::film);
  auto read = plays.read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[2].guesses, (std::vector<std::int64_t>{1, 2, 0, 4, 5, 6}));
  EXPECT_FALSE(read[2].solved);

  // 500 days after the opening is day 501, so of the saved days only 501 is played on its day.
  // Saving 401 pushes out day 1 and saving 501 pushes out day 2, which leaves 400 days beginning
  // with 3.
  base::FakeClock clock(kFilmFirst + 500 * kDay);
  base::Clock::install(&clock);
  const auto p =
      GuessGame::fromJson(parseJsonOrThrow(puzzle(1, R"(,"guesses":[{"id":5}],"finished":true)")), GuessingGame::film);
  for (std::int64_t day = 1; day <= 401; ++day) plays.save(day, *p);
  plays.save(501, *p);
  base::Clock::install(nullptr);
  read = plays.read();
  EXPECT_EQ(read.size(), 400u);
  EXPECT_EQ(read.begin()->first, 3);  // the lowest days went first
  EXPECT_FALSE(read[401].onItsDay);
  EXPECT_TRUE(read[501].onItsDay);
  EXPECT_FALSE(read.count(2));

  prefs->setStringList("games.guess.practiceSeen", {"12", "x", "40"});
  EXPECT_EQ(plays.practiceSeen(), (std::vector<std::int64_t>{12, 40}));
  // Sixty new ids push out the stored texts and 100 to 109. Noting 120 again moves it to the end
  // without making the list longer.
  for (int id = 100; id < 160; ++id) plays.notePractice(id);
  plays.notePractice(120);
  const auto seen = plays.practiceSeen();
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(seen.back(), 120);
}

// Today's puzzle comes without guesses, so the two tries must be from the answer to the POST,
// which carries the whole stored list in order with the skip as 0.
TEST_F(GuessDataTest, SignedOutPlayIsJudgedAgainOnLoadAndGuessesGoOnce) {
  serve("/svc/api/games/guess/today", puzzle(7));
  serve("/svc/api/games/guess/play", puzzle(7, R"(,"guesses":[{"id":4},{"id":0,"mark":"skip"}])"));
  AppStorage::prefs()->setString("games.guess.plays", R"({"7":{"g":[4,0],"d":true}})");
  GuessPlayer player(GuessingGame::film);
  const auto out = base::runUntil(player.load(std::nullopt, false, GameMix(), false));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->tries.size(), 2u);
  ASSERT_EQ(svc.requests("POST", "/svc/api/games/guess/play").size(), 1u);
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"day":7,"guesses":[4,0]})"));
  EXPECT_EQ(svc.requests("GET", "/svc/api/games/guess/today")[0].query, "");

  svc.clearRequests();
  base::runUntil(player.load(std::nullopt, true, GameMix(), false));
  EXPECT_TRUE(svc.requests("POST", "/svc/api/games/guess/play").empty());  // the service holds it

  // A failing guess is not sent again.
  svc.on("POST", "/svc/api/games/guess/play").status(503);
  EXPECT_THROW(base::runUntil(sendGuesses(7, {4}, GuessingGame::film)), ApiException);
  EXPECT_EQ(svc.requests("POST", "/svc/api/games/guess/play").size(), 1u);
}

// The puzzle is usable with day 0, as presence counts and not the value. The seen ids are stored
// as texts but have to go out as numbers.
TEST_F(GuessDataTest, PracticeSendsTheMixAndTheSeenAnswers) {
  serve("/svc/api/games/scene/practice", R"({"day":0,"max":6,"nextAt":5,"clip":"c.m3u8","seconds":1,"token":"tk"})");
  AppStorage::prefs()->setStringList("games.scene.practiceSeen", {"3", "8"});
  GuessPlayer player(GuessingGame::scene);
  const auto out = base::runUntil(player.load(std::nullopt, false, GameMix().withKind(MixKind::anime), true));
  EXPECT_EQ(out->token, "tk");
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"kind":"ANIME","seen":[3,8]})"));
}

// Day 5 has no result from the service, so solved and the 2 attempts come from the stored play;
// day 6 has no stored play and keeps the service's 3.
TEST_F(GuessDataTest, SideOfASignedOutViewerShowsTheDevicesPlays) {
  serve("/svc/api/games/guess/archive", R"({"days":[{"day":5,"date":"5"},{"day":6,"date":"6","attempts":3}]})");
  AppStorage::prefs()->setString("games.guess.plays", R"({"5":{"g":[1,2],"f":true,"s":true,"d":true}})");
  GuessPlayer player(GuessingGame::film);
  const auto side = base::runUntil(player.side(false, {}));
  ASSERT_EQ(side.archive.size(), 2u);
  EXPECT_TRUE(side.archive[0].solved);
  EXPECT_EQ(side.archive[0].attempts, 2);
  EXPECT_EQ(side.archive[1].attempts, 3);
  EXPECT_EQ(side.stats->played, 1);
  EXPECT_TRUE(svc.requests("GET", "/svc/api/games/guess/stats").empty());

  // The second argument is the archive already at hand, and it is what remains when the call
  // fails.
  svc.on("GET", "/svc/api/games/guess/archive").status(404);
  const auto kept = base::runUntil(player.side(false, side.archive));
  EXPECT_EQ(kept.archive.size(), 2u);
}

}  // namespace
}  // namespace bl
