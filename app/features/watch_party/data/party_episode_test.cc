// Finding a season and episode number in a title's stream catalogue.
#include "features/watch_party/data/party_episode.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_exception.h"
#include "core/api/api_test_fixture.h"

namespace bl {
namespace {

using base::Json;

TEST(EpisodeNumberOfLabel, ReadsTheMarkedNumberElseATrailingOne) {
  // "E12x" fails both patterns: it has no season mark, and its digits are not at the end. In "s2
  // e12 The Return" the mark is enough, whatever the case of its letters and the text after it.
  // Trailing spaces are allowed, as in "Part 3  ".
  const struct {
    const char* label;
    std::optional<std::int64_t> number;
  } cases[] = {
      {"S01E05", 5},
      {"s2 e12 The Return", 12},
      {"Kingdom S00E07 ", 7},
      {"Episode 12", 12},
      {"12", 12},
      {"Part 3  ", 3},
      {"Pilot", std::nullopt},
      {"E12x", std::nullopt},
      {"Episode 12345", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(episodeNumberOfLabel(c.label), c.number) << c.label;
}

class PartyEpisodeTest : public ApiClientTest {
 protected:
  // Runs the search to its end; an exception from it comes out of this call.
  std::optional<std::pair<std::string, std::int64_t>> find(std::int64_t season, std::int64_t episode,
                                                           std::int64_t contentId = 7) {
    return base::runUntil(partyEpisode(contentId, season, episode));
  }
};

TEST_F(PartyEpisodeTest, FindsTheVariantOfTheSeasonAndTheEpisodesIndexByNumberOrLabel) {
  // Season 2 has two variants, and the two arcs have no season, so they can match only a search
  // for season 0. The first arc ends at 10 and the second is open from 11 on.
  svc.on("GET", "/svc/api/premium/stream/7").json(base::parseJsonOrThrow(R"J({
    "kind": "episodic", "seasons": [
      {"key": "s1", "label": "Season 1", "season": 1},
      {"key": "s2", "label": "Season 2", "season": 2},
      {"key": "s2am", "label": "Season 2 (Amharic)", "season": 2, "amharic": true},
      {"key": "arc1", "label": "Kingdom / Part one", "arc": {"name": "Kingdom", "from": 1, "to": 10}},
      {"key": "arc2", "label": "Kingdom / Part two", "arc": {"name": "Kingdom", "from": 11}}]})J"));
  // "Bonus" carries no number in its label, so this entry can be found only by its showEpisode of
  // 9.
  svc.on("GET", "/svc/api/premium/stream/7/season/s2").json(base::parseJsonOrThrow(R"J({"episodes": [
    {"channelId": 1, "messageId": 1, "label": "S02E01"},
    {"channelId": 1, "messageId": 2, "label": "Bonus", "showEpisode": 9}]})J"));
  svc.on("GET", "/svc/api/premium/stream/7/season/s2am").json(base::parseJsonOrThrow(R"J({"episodes": [
    {"channelId": 1, "messageId": 3, "label": "Episode 4"}]})J"));
  svc.on("GET", "/svc/api/premium/stream/7/season/arc2").json(base::parseJsonOrThrow(R"J({"episodes": [
    {"channelId": 1, "messageId": 4, "label": "S00E11"}, {"channelId": 1, "messageId": 5, "label": "S00E12"}]})J"));

  EXPECT_EQ(find(2, 1), std::make_pair(std::string("s2"), std::int64_t{0}));
  EXPECT_EQ(find(2, 9), std::make_pair(std::string("s2"), std::int64_t{1}));     // its own number wins over the label
  EXPECT_EQ(find(2, 4), std::make_pair(std::string("s2am"), std::int64_t{0}));   // the next variant of the season
  EXPECT_EQ(find(0, 12), std::make_pair(std::string("arc2"), std::int64_t{1}));  // the arc that covers it
  // Both variants of season 2 are read here and neither has an episode 8. Season 3 in the next
  // check has no variant at all, so no list is read for it.
  EXPECT_EQ(find(2, 8), std::nullopt);
  EXPECT_EQ(find(3, 1), std::nullopt);
  // Episode 12 lies outside the first arc, and no search asked for season 1, so neither list may
  // have been requested: variants that cannot match cost no request.
  EXPECT_TRUE(svc.requests("GET", "/svc/api/premium/stream/7/season/arc1").empty());
  EXPECT_TRUE(svc.requests("GET", "/svc/api/premium/stream/7/season/s1").empty());
}

TEST_F(PartyEpisodeTest, AFailedCatalogueOrAFilmAnswersNoneAndAFailedEpisodeListReachesTheCaller) {
  svc.on("GET", "/svc/api/premium/stream/8").status(404).json(Json::object());
  EXPECT_EQ(find(1, 1, 8), std::nullopt);

  // The answer is a valid catalogue but not an episodic one, so the search ends with none before
  // any episode list is read.
  svc.on("GET", "/svc/api/premium/stream/9").json(base::parseJsonOrThrow(R"J({"candidates": []})J"));
  EXPECT_EQ(find(1, 1, 9), std::nullopt);

  svc.on("GET", "/svc/api/premium/stream/10")
      .json(base::parseJsonOrThrow(
          R"J({"kind": "episodic", "seasons": [{"key": "s1", "label": "Season 1", "season": 1}]})J"));
  // Here the catalogue succeeds and season 1 matches, so the failure comes from the episode list
  // and must not be turned into none.
  svc.on("GET", "/svc/api/premium/stream/10/season/s1").status(404).json(Json::object());
  EXPECT_THROW(find(1, 1, 10), ApiException);
}

}  // namespace
}  // namespace bl
