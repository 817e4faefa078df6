// The taste-ranking protocol's records and calls, and the detective's case and device record.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "features/games/data/detective_api.h"
#include "features/games/data/rank_api.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;
using base::parseJsonOrThrow;

// Pins how far each reader bends: numbers may arrive as text and bad list entries are dropped,
// while a missing flag or a wrongly typed title is not forgiven.
TEST(RankRecords, ReadLenientlyAndNeedTheirFlag) {
  // Three valid ids are still no pair; the reader does not take the first two.
  EXPECT_FALSE(
      RankPair::fromJson(parseJsonOrThrow(R"({"pair":[{"content_id":1},{"content_id":2},{"content_id":3}]})"))->pair);
  // An id of 0 voids the whole pair, since one item alone cannot be compared.
  EXPECT_FALSE(RankPair::fromJson(parseJsonOrThrow(R"({"pair":[{"content_id":1},{"content_id":0}]})"))->pair);
  // The second id and the count arrive as text, "2" and "4", and both are accepted.
  const auto p =
      RankPair::fromJson(parseJsonOrThrow(R"({"pair":[{"content_id":1,"title":"L"},{"content_id":"2"}],"asked":"4"})"));
  EXPECT_EQ(p->pair->first.title, "L");
  EXPECT_EQ(p->asked, 4);
  // A fraction is cut, not rounded: 4.9 becomes 4. The record exists although neither a pair nor a
  // complete flag was sent.
  EXPECT_EQ(RankPair::fromJson(parseJsonOrThrow(R"({"asked":4.9})"))->asked, 4);
  // An array at the top level is no record at all.
  EXPECT_FALSE(RankPair::fromJson(parseJsonOrThrow("[1]")));

  EXPECT_FALSE(RankOverview::fromJson(parseJsonOrThrow(R"({"ready":"true"})")));
  // Watched 9 with 5 needed would make a plain difference of -4; missing() still answers 1.
  const auto o = RankOverview::fromJson(parseJsonOrThrow(R"({"ready":false,"reason":"need_watched","watched":9,
    "watchedNeeded":"5","themes":[{"key":"anime"},{"key":2},"x"],"top":[{"content_id":4},{"content_id":-1}]})"));
  EXPECT_EQ(o->reason, RankNeed::watched);
  EXPECT_EQ(o->missing(), 1);
  // Of the three entries only "anime" stays: a numeric key and a bare string are skipped without
  // failing the record.
  EXPECT_EQ(o->themes.size(), 1u);
  EXPECT_EQ(o->top.size(), 1u);
  // A title of the wrong type throws, unlike a bad id, which only drops its entry. Callers have to
  // expect JsonTypeError besides an empty optional.
  EXPECT_THROW(RankOverview::fromJson(parseJsonOrThrow(R"({"ready":true,"top":[{"content_id":4,"title":5}]})")),
               base::JsonTypeError);
  // Without "eligible" there is no round, even though "asked" could be read.
  EXPECT_FALSE(RankRound::fromJson(parseJsonOrThrow(R"({"asked":2})")));

  // Six entries give five genres, because the one without a key is dropped. Unreadable weight "x"
  // counts as not liked, and " 0.5 " is read despite its spaces.
  const auto r = RankResult::fromJson(parseJsonOrThrow(R"({"learned":{"genres":[{"key":"a","weight":0},
    {"key":"b","weight":-2},{"key":"c","weight":"x"},{"key":"d","weight":" 0.5 "},{"key":"e","weight":3},{"weight":1}]}})"));
  std::vector<bool> liked;
  for (const auto& g : r.genres) liked.push_back(g.liked);
  EXPECT_EQ(liked, (std::vector<bool>{false, false, false, true, true}));
}

TEST(FavouriteChoices, NextPageCountsEveryEntry) {
  Json items = Json::array();
  // Entries 1 to 3 get no poster and are left out of the items, so 24 entries leave 21.
  for (int i = 1; i <= 24; ++i) {
    Json e = {{"content_id", i}};
    if (i > 3) e["poster"] = "/p.jpg";
    items.push_back(e);
  }
  const auto page = FavouriteChoices::fromJson({{"items", items}, {"hasMore", true}}, 48);
  EXPECT_EQ(page.items.size(), 21u);
  // 48 + 24 = 72. Counting only the 21 kept items would give 69 and ask again for three entries
  // already received.
  EXPECT_EQ(page.nextOffset, 72);
  // An empty page ends the paging even when hasMore is true; otherwise the next offset would equal
  // this one and the paging would never advance.
  EXPECT_FALSE(FavouriteChoices::fromJson(parseJsonOrThrow(R"({"items":[],"hasMore":true})"), 0).nextOffset);
  // hasMore must be a real boolean; the text "true" ends the paging.
  EXPECT_FALSE(FavouriteChoices::fromJson({{"items", items}, {"hasMore", "true"}}, 0).nextOffset);
}

class RankDataTest : public ApiClientTest {};

// Each call is checked through the last request the fake service saw, so every assertion on
// svc.last() has to follow its call directly.
TEST_F(RankDataTest, CallsReachTheirEndpointsWithTheirBodies) {
  svc.on("POST", "/svc/api/taste/start").json({{"eligible", true}, {"items", {{{"content_id", 3}}}}});
  svc.on("POST", "/svc/api/taste/compare").json({{"asked", 1}});
  svc.on("POST", "/svc/api/taste/skip").status(400);
  svc.on("POST", "/svc/api/taste/done").json(Json::object());
  svc.on("GET", "/svc/api/taste/top").json({{"items", Json::array()}, {"total", "7"}});
  svc.on("GET", "/svc/api/taste/picks").json(parseJsonOrThrow(R"({"winner":{"title":"W"},"fromWinner":[{"content_id":2},
    {"content_id":0}],"top":[{"title":"A"},{"title":1}],"fromTop":"x"})"));

  const auto round = base::runUntil(startRankRound(std::nullopt));
  EXPECT_EQ(round->items.size(), 1u);
  // Without a theme the body is an empty object, not a null theme.
  EXPECT_EQ(svc.last()->body, "{}");
  base::runUntil(startRankRound("anime"));
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"theme":"anime"})"));
  base::runUntil(sendRankPick(4, 9));
  // The arguments are loser 4, then winner 9; the body must not swap them.
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"winnerId":9,"loserId":4})"));
  try {
    // A 400 has to reach the caller as ApiException, not as an empty pair.
    base::runUntil(skipRankPair(1, 2));
    ADD_FAILURE() << "a refused skip passes its failure on";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.status(), 400);
  }
  EXPECT_EQ(svc.requests("POST", "/svc/api/taste/skip").size(), 1u);  // sent once
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"aId":1,"bId":2})"));
  base::runUntil(finishRankRound());
  // Finishing posts no body at all, unlike a start without a theme, which posts "{}".
  EXPECT_EQ(svc.last()->body, "");
  // The total comes from the service, here as the text "7", and not from the item list, which is
  // empty.
  EXPECT_EQ(base::runUntil(fetchRankTop(100, "ANIME")).total, 7);
  EXPECT_EQ(svc.last()->param("limit"), "100");
  EXPECT_EQ(svc.last()->param("type"), "ANIME");
  const auto picks = base::runUntil(fetchRankPicks(5));
  EXPECT_EQ(svc.last()->param("winner"), "5");
  EXPECT_EQ(picks.winnerTitle, "W");
  // The entry with id 0 is dropped, leaving one.
  EXPECT_EQ(picks.fromWinner.size(), 1u);
  // The numeric title is skipped here, where an item's own title of the wrong type would throw.
  EXPECT_EQ(picks.topTitles, std::vector<std::string>{"A"});
  // A string in place of the list reads as an empty list.
  EXPECT_TRUE(picks.fromTop.empty());
}

TEST(DetectiveRead, CasesGuessesAndTiles) {
  // Day 0 marks a free case, which is addressed by its run; without one there is no case to
  // continue.
  EXPECT_FALSE(DetectiveCase::fromJson(parseJsonOrThrow(R"({"day":0,"max":10,"nextAt":1})")));
  EXPECT_TRUE(DetectiveCase::fromJson(parseJsonOrThrow(R"({"day":0,"max":10,"nextAt":1,"run":"r"})")));
  // Four guesses are sent and two survive: id 0 and the entry without an id are dropped, while the
  // text id "8" is read as a number.
  const auto c = DetectiveCase::fromJson(parseJsonOrThrow(R"({"day":4,"max":10,"nextAt":1,"guesses":[
    {"id":0},{"title":"none"},{"id":"8","title":"Eight","tiles":{"year":{"mark":"near","arrow":"up","year":"1999"},
      "rating":{"mark":"hit","arrow":"sideways","rating":7.5},"country":{"names":["ET",3]}}},
    {"id":9,"tiles":{"kind":{"mark":"hit"},"year":{"mark":"hit"},"genres":{"mark":"hit"},"country":{"mark":"hit"},
      "rating":{"mark":"hit"},"people":{"mark":"hit"}}}],"solved":true,"finished":true})"));
  ASSERT_EQ(c->guesses.size(), 2u);
  const auto& g = c->guesses[0];
  EXPECT_EQ(g.poster, "");
  EXPECT_EQ(g.tiles.year.mark, DetectiveMark::near);
  EXPECT_EQ(g.tiles.year.arrow, DetectiveArrow::up);
  EXPECT_EQ(g.tiles.yearValue, 1999);
  // An unknown arrow word leaves the arrow empty and keeps the tile's mark and value.
  EXPECT_FALSE(g.tiles.rating.arrow);
  EXPECT_EQ(g.tiles.ratingValue, 7.5);
  // The country tile has no mark, yet its names are kept, without the number 3.
  EXPECT_EQ(g.tiles.countryNames, std::vector<std::string>{"ET"});
  // A tile that was not sent counts as a miss.
  EXPECT_EQ(g.tiles.people.mark, DetectiveMark::miss);
  EXPECT_FALSE(g.right());
  // All six tiles are hits, which makes the guess right.
  EXPECT_TRUE(c->guesses[1].right());

  const std::string text = detectiveShareText(*c, GameMix());
  // Day 4 gives "#4", and two guesses out of a maximum of ten give "2/10".
  EXPECT_EQ(text.substr(0, text.find('\n')), "Brisalune Detective #4 2/10");
  // Tiles run kind, year, genres, country, rating, people. The first guess has a near year and a
  // hit rating, so yellow stands second and green fifth.
  EXPECT_NE(text.find("\n⬛🟨⬛⬛🟩⬛\n🟩🟩🟩🟩🟩🟩\n"), std::string::npos);
  EXPECT_NE(text.find("/games/detective"), std::string::npos);
  DetectiveCase lost = *c;
  lost.solved = false;
  // Day 0 swaps the case number for the mix's label, and an unsolved case shows X in place of its
  // guess count.
  lost.day = 0;
  const std::string free = detectiveShareText(lost, GameMix().withKind(MixKind::movie));
  EXPECT_EQ(free.substr(0, free.find('\n')), "Brisalune Detective · Movies X/10");
}

class DetectiveDataTest : public ApiClientTest {};

// Covers what the device keeps between visits: today's guesses by day, the open free run, and the
// titles already seen.
TEST_F(DetectiveDataTest, DeviceRecordsAndTheDailyReplay) {
  auto prefs = AppStorage::prefs();
  DetectiveLocal local(prefs);
  prefs->setString(DetectiveLocal::kToday, R"({"day":41,"guesses":[5,0,"6",7]})");
  // The id 0 and the text "6" are dropped from the stored list; stored ids must be numbers, unlike
  // ids in an answer.
  EXPECT_EQ(local.today(41), (std::vector<std::int64_t>{5, 7}));
  svc.on("GET", "/svc/api/games/detective/today").json(parseJsonOrThrow(R"({"day":42,"max":10,"nextAt":1})"));
  base::runUntil(loadDetectiveToday(false));
  EXPECT_TRUE(svc.requests("POST", "/svc/api/games/detective/play").empty());  // yesterday's guesses stay home

  svc.on("POST", "/svc/api/games/detective/play").json(parseJsonOrThrow(R"({"day":42,"max":10,"nextAt":1,
    "guesses":[{"id":5}]})"));
  prefs->setString(DetectiveLocal::kToday, R"({"day":42,"guesses":[5]})");
  // The stored day now matches, so the guesses are posted again. The single guess comes from that
  // answer, as the GET answer had none.
  EXPECT_EQ(base::runUntil(loadDetectiveToday(false))->guesses.size(), 1u);
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"day":42,"guesses":[5]})"));

  prefs->setString(DetectiveLocal::kFree, R"({"run":"","guesses":[1]})");
  // A record with an empty run counts as no stored game.
  EXPECT_FALSE(local.free());
  const auto kase =
      DetectiveCase::fromJson(parseJsonOrThrow(R"({"day":0,"max":10,"nextAt":1,"run":"r1","guesses":[{"id":3}]})"));
  // Only the guess ids are stored; the run is enough to get the rest from the service again.
  local.saveFree(*kase, GameMix().withDecade(1980));
  const auto free = local.free();
  EXPECT_EQ(free->run, "r1");
  EXPECT_EQ(free->mix, GameMix().withDecade(1980));
  EXPECT_EQ(free->guesses, std::vector<std::int64_t>{3});
  local.clearFree();
  EXPECT_FALSE(local.free());

  svc.on("POST", "/svc/api/games/detective/free").json(parseJsonOrThrow(R"({"day":0,"max":10,"nextAt":1,"run":"r2"})"));
  local.noteSeen(11);
  local.noteSeen(12);
  local.noteSeen(11);
  // Noting 11 again moves it to the end and keeps no duplicate.
  EXPECT_EQ(local.seen(), (std::vector<std::int64_t>{12, 11}));
  EXPECT_EQ(base::runUntil(openDetectiveCase(GameMix().withKind(MixKind::anime), local.seen()))->run, "r2");
  // The mix travels in the query and the seen titles in the body.
  EXPECT_EQ(svc.last()->param("kind"), "ANIME");
  EXPECT_EQ(svc.last()->json(), parseJsonOrThrow(R"({"seen":[12,11]})"));
}

}  // namespace
}  // namespace bl
