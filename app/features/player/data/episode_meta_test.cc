/*
 * Drives the episode lookups end to end against a fake service and a fake title API, then checks
 * the text helpers. The lookups remember answers in state shared by the whole process, so MetaEnv
 * clears it before and after each test. Counting the recorded requests is the main tool: an
 * unchanged count proves that an answer was remembered or shared, a higher one that a failure was
 * asked again. One test swaps the fake client for the platform's and talks to a loopback server to
 * check what is really sent.
 */
#include "features/player/data/episode_meta.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "features/player/data/playback_test_env.h"
#include "testing/fake_service/fake_service.h"

namespace bl {
namespace {

using base::Json;

// Stands in for the episode-title API: answers by path and records requests.
class FakeTvmaze : public PlainHttp {
 public:
  struct Request {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    HttpLimits limits;
  };
  std::vector<Request> requests;
  std::map<std::string, HttpReply> replies;
  bool offline = false;
  // The request is recorded before the offline check, so failed attempts count too. A URL without
  // a prepared reply gets a 404, which the lookup treats as a failure.
  base::Task<HttpReply> get(std::string url, std::vector<std::pair<std::string, std::string>> headers,
                            HttpLimits limits) override {
    requests.push_back({url, headers, limits});
    if (offline) throw std::runtime_error("offline");
    auto it = replies.find(url);
    co_return it == replies.end() ? HttpReply{404, "{}"} : it->second;
  }
};

struct MetaEnv : testing::ScopedEnv {
  std::shared_ptr<FakeTvmaze> tv = std::make_shared<FakeTvmaze>();
  // One item per client requested, which shows whether the search and the episode list share a
  // client.
  std::vector<HttpLimits> clientsMade;
  base::Subscription http;
  MetaEnv() {
    // The resolver and both sources each keep their own memory, so all three must be cleared or an
    // earlier test's answers would hide requests.
    EpisodeMetaResolver::_reset();
    BrisaluneEpisodeApi::_reset();
    TvMazeApi::_reset();
    // The replies are keyed by full URL, so this origin must match the one used in darkShow and
    // the tests.
    setenv("BL_TVMAZE_ORIGIN", "http://127.0.0.1:9", 1);
    http = playbackEnv().httpFor.fill([this](HttpLimits l) -> std::shared_ptr<PlainHttp> {
      clientsMade.push_back(l);
      return tv;
    });
  }
  ~MetaEnv() {
    EpisodeMetaResolver::_reset();
    BrisaluneEpisodeApi::_reset();
    TvMazeApi::_reset();
    unsetenv("BL_TVMAZE_ORIGIN");
  }
  // "Dark Matter" has the higher weight, so choosing "Dark" shows that the exact name wins. Of the
  // four episode items only two are usable: one has no season and one is not an object.
  void darkShow() {
    tv->replies["http://127.0.0.1:9/search/shows?q=Dark"] = {
        200,
        R"([{"score":1,"show":{"id":17861,"name":"Dark","weight":90}},{"show":{"id":5,"name":"Dark Matter","weight":99}}])"};
    tv->replies["http://127.0.0.1:9/shows/17861/episodes"] = {
        200, R"([{"season":1,"number":1,"name":" Secrets ","runtime":61,"summary":"<p>Tom &amp; Jerry&hellip;</p>",
                 "image":{"medium":"https://static.tvmaze.com/m.jpg","original":"https://static.tvmaze.com/o.jpg"}},
                {"season":1,"number":2,"runtime":0},{"number":3},"x"])"};
  }
};

TEST(EpisodeMeta, ServiceGuideIsCachedPerSeason) {
  MetaEnv env;
  env.svc.on("GET", "/svc/api/content/812/episode-guide")
      .json(Json::parse(R"({"episodes":[{"season_number":2,"episode_number":1.0,"title":" One ","still":
        "https://static.tvmaze.com/uploads/original_untouched/1.jpg","still_blurhash":"LK","duration_seconds":2700.5,
        "coming_soon":true},{"season_number":2},{"season_number":2,"episode_number":2,"still_blurhash":"x"}]})"));
  auto map = base::runUntil(EpisodeMetaResolver::resolve(812, 2, "The Office"));
  // The item without an episode number is dropped, while the number 1.0 is accepted as episode 1.
  ASSERT_EQ(map.size(), 2u);
  const auto& one = map.at("2:1");
  EXPECT_EQ(one.title, "One");
  // The guide gave no thumbnail; it is derived from the still's address by changing the size part
  // of the path.
  EXPECT_EQ(one.stillThumb, "https://static.tvmaze.com/uploads/medium_landscape/1.jpg");
  EXPECT_EQ(one.stillBlurhash, "LK");
  // The fraction is cut off: 2700.5 becomes 2700.
  EXPECT_EQ(one.durationSeconds, 2700);
  EXPECT_TRUE(one.comingSoon);
  // A blurhash without a still is ignored.
  EXPECT_EQ(map.at("2:2").stillBlurhash, std::nullopt);
  auto asked = env.calls("GET", "/api/content/812/episode-guide");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params, (testing::Query{{"season", "2"}}));
  // Clears only the resolver's memory, so the next call reaches the guide lookup and shows that
  // this one remembers by itself.
  EpisodeMetaResolver::_reset();
  base::runUntil(EpisodeMetaResolver::resolve(812, 2, "The Office"));
  EXPECT_EQ(env.svc.requests().size(), 1u);  // the guide's own cache answered
  EXPECT_TRUE(env.tv->requests.empty());
}

TEST(EpisodeMeta, EmptyGuideFallsBackToTvmazeWithItsClient) {
  MetaEnv env;
  env.darkShow();
  // An empty list is a valid answer, but one without episodes, so the lookup moves on to the title
  // API.
  env.svc.on("GET", "/svc/api/content/9/episode-guide").json(Json::parse(R"({"episodes":[]})"));
  auto map = base::runUntil(EpisodeMetaResolver::resolve(9, 1, "Dark"));
  ASSERT_EQ(map.size(), 2u);
  const auto& first = map.at("1:1");
  EXPECT_EQ(first.title, "Secrets");
  EXPECT_EQ(first.overview, "Tom & Jerry…");
  // The API gives minutes: 61 times 60 is 3660 seconds.
  EXPECT_EQ(first.durationSeconds, 3660);
  EXPECT_EQ(first.runtimeLabel(), "1h 1m");
  EXPECT_EQ(first.still, "https://static.tvmaze.com/o.jpg");
  EXPECT_EQ(first.stillThumb, "https://static.tvmaze.com/m.jpg");
  // A running time of 0 is read as unknown.
  EXPECT_EQ(map.at("1:2").durationSeconds, std::nullopt);
  // One request for the search and one for the chosen show's episodes.
  ASSERT_EQ(env.tv->requests.size(), 2u);
  for (const auto& r : env.tv->requests) {
    EXPECT_EQ(r.headers, (std::vector<std::pair<std::string, std::string>>{{"accept", "application/json"},
                                                                           {"User-Agent", "brisalune-app/1.0"}}));
    EXPECT_EQ(r.limits.connectMs, 8000);
    EXPECT_EQ(r.limits.headMs, 8000);
  }
  ASSERT_EQ(env.clientsMade.size(), 1u);
  EXPECT_EQ(env.clientsMade[0].connectMs, 8000);
  EXPECT_EQ(env.clientsMade[0].idleMs, 20000);
  // Without a content id the service is not asked.
  base::runUntil(EpisodeMetaResolver::resolve(std::nullopt, 1, "Dark"));
  EXPECT_EQ(env.svc.requests().size(), 1u);
  EXPECT_EQ(env.tv->requests.size(), 2u);  // the title's answer is kept
}

TEST(EpisodeMeta, ConcurrentCallersShareOneLookup) {
  MetaEnv env;
  env.svc.on("GET", "/svc/api/content/5/episode-guide")
      .json(Json::parse(R"({"episodes":[{"season_number":1,"episode_number":1}]})"));
  auto a = EpisodeMetaResolver::resolve(5, 1, "X");
  // The title differs in case and outer spaces only, so both calls must end up on the same lookup.
  auto b = EpisodeMetaResolver::resolve(5, 1, " x ");  // asked while the first is on its way
  EXPECT_EQ(base::runUntil(a).size(), 1u);
  EXPECT_EQ(base::runUntil(b).size(), 1u);
  EXPECT_EQ(env.svc.requests().size(), 1u);
}

// A failed lookup must not hide a season's titles for the rest of the run.
TEST(EpisodeMeta, FailedLookupsAreAskedAgain) {
  MetaEnv env;
  env.darkShow();
  env.tv->offline = true;
  env.svc.on("GET", "/svc/api/content/9/episode-guide").status(503);
  // Both sources fail here: the service answers 503 and the title API is offline. The caller sees
  // an empty map, not an exception.
  EXPECT_TRUE(base::runUntil(EpisodeMetaResolver::resolve(9, 1, "Dark")).empty());
  EXPECT_EQ(env.svc.requests().size(), 1u);  // sent once: the guide is never retried
  env.tv->offline = false;
  env.svc.on("GET", "/svc/api/content/9/episode-guide")
      .json(Json::parse(R"({"episodes":[{"season_number":1,"episode_number":1,"title":"Secrets"}]})"));
  auto map = base::runUntil(EpisodeMetaResolver::resolve(9, 1, "Dark"));
  // Had the earlier failure been remembered, this map would still be empty.
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(env.svc.requests().size(), 2u);
  // A status other than 200 from the title API is a failure too.
  env.tv->replies["http://127.0.0.1:9/search/shows?q=Lost+Show"] = {503, "busy"};
  EXPECT_TRUE(base::runUntil(EpisodeMetaResolver::resolve(std::nullopt, 1, "Lost Show")).empty());
  // The same title again must cause a new request, as the total below shows.
  base::runUntil(EpisodeMetaResolver::resolve(std::nullopt, 1, "Lost Show"));
  EXPECT_EQ(env.tv->requests.size(), 3u);  // the offline try, then both asks of the failing title
}

TEST(TvMaze, ShowChoiceAndAnswersThatEndEmpty) {
  MetaEnv env;
  auto chosen = TvMazeApi::_choose(Json::parse(R"([{"show":{"id":1,"name":"Dark","weight":50}},
      {"show":{"id":2,"name":"Dark Side","weight":100}}])"),
                                   "Dark");
  ASSERT_TRUE(chosen);
  EXPECT_EQ((*chosen)["id"], 1);
  // Two shows with the same name, apart from case, and equal weight cannot be told apart, so none
  // is chosen.
  EXPECT_FALSE(TvMazeApi::_choose(Json::parse(R"([{"show":{"id":1,"name":"Dark","weight":50}},
      {"show":{"id":2,"name":"DARK","weight":50}}])"),
                                  "Dark"));
  EXPECT_FALSE(TvMazeApi::_choose(Json::parse(R"([{"show":{"id":1,"name":"Other"}}])"), "Dark"));
  // Accents, apostrophes and case are dropped, so spelling variants of a title compare equal.
  EXPECT_EQ(TvMazeApi::_normalise("Amélie's Café"), "amelies cafe");
  // Markup that leaves no text gives none instead of an empty string.
  EXPECT_EQ(TvMazeApi::_stripHtml("<p></p>"), std::nullopt);
  // An ambiguous title is an answer: kept as empty, not asked again.
  env.tv->replies["http://127.0.0.1:9/search/shows?q=Twin"] = {
      200, R"([{"show":{"id":1,"name":"Twin"}},{"show":{"id":2,"name":"Twin"}}])"};
  EXPECT_TRUE(base::runUntil(TvMazeApi::episodeMeta("Twin")).empty());
  // Differs from the first title in case and a trailing space, yet finds the remembered empty
  // answer.
  EXPECT_TRUE(base::runUntil(TvMazeApi::episodeMeta("twin ")).empty());
  EXPECT_EQ(env.tv->requests.size(), 1u);
  // A blank title ends empty without any request.
  EXPECT_TRUE(base::runUntil(TvMazeApi::episodeMeta("  ")).empty());
  EXPECT_EQ(env.tv->requests.size(), 1u);
  // Malformed UTF-8 fails the request.
  env.tv->replies["http://127.0.0.1:9/search/shows?q=Bad"] = {200, "[\"\xff\"]"};
  EXPECT_TRUE(base::runUntil(TvMazeApi::episodeMeta("Bad")).empty());
  base::runUntil(TvMazeApi::episodeMeta("Bad"));
  // One request for "Twin" and two for "Bad": the unreadable answer was not remembered.
  EXPECT_EQ(env.tv->requests.size(), 3u);
}

// The real HTTP client against the loopback stand-in of the episode-title API.
TEST(TvMaze, LoopbackLookupWithTheExactUserAgent) {
  MetaEnv env;
  env.http.reset();  // the platform's client
  fake::FakeService svc;
  // Replaces the origin set by MetaEnv, whose destructor later unsets it.
  setenv("BL_TVMAZE_ORIGIN", svc.origin().c_str(), 1);
  svc.on("GET", "/search/shows").json(nlohmann::json::parse(R"([{"show":{"id":7,"name":"Dark Matter"}}])"));
  svc.on("GET", "/shows/7/episodes").json(nlohmann::json::parse(R"([{"season":1,"number":1,"name":"One"}])"));
  auto map = base::runUntil(TvMazeApi::episodeMeta(" Dark Matter "));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at("1:1").title, "One");
  auto searches = svc.requests("GET", "/search/shows");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].param("q"), "Dark Matter");
  // The title is trimmed before sending, and its inner space is encoded as a plus sign.
  EXPECT_EQ(searches[0].query, "q=Dark+Matter");
  for (const auto& r : svc.requests()) {
    EXPECT_EQ(r.header("user-agent"), "brisalune-app/1.0");
    EXPECT_EQ(r.header("accept"), "application/json");
  }
  // A status other than 200 ends empty and is not kept.
  svc.on("GET", "/search/shows").status(500).body("down");
  EXPECT_TRUE(base::runUntil(TvMazeApi::episodeMeta("Other")).empty());
  EXPECT_TRUE(base::runUntil(TvMazeApi::episodeMeta("Other")).empty());
  // The successful search plus two for "Other", since a failed one is asked again.
  EXPECT_EQ(svc.requests("GET", "/search/shows").size(), 3u);
}

TEST(EpisodeMeta, TextsAndHeading) {
  EpisodeMeta m;
  EXPECT_EQ(m.runtimeLabel(), std::nullopt);
  // Labels work in rounded minutes and leave out a zero part: 5376 seconds is 89.6 minutes,
  // rounded to 90 and shown as "1h 30m", while 7200 is just "2h".
  const std::pair<std::int64_t, const char*> labels[] = {
      {2700, "45m"}, {7200, "2h"}, {3900, "1h 5m"}, {5376, "1h 30m"}};
  for (auto [seconds, label] : labels) {
    m.durationSeconds = seconds;
    EXPECT_EQ(m.runtimeLabel(), label) << seconds;
  }
  m.still = "https://a/b.jpg";
  EXPECT_TRUE(m.hasStill());
  m.stillThumb = "/local.jpg";
  // A thumbnail that is not a web address makes this false even though the still itself is one.
  EXPECT_FALSE(m.hasStill());
  // Titles that only number the episode or act as placeholders count as no title, including forms
  // with "Ep.", "#" or a decimal number.
  for (const char* t : {"Episode 3", "Ep. 12", "Chapter #2", "part 1.5", "TBA", "Untitled", "  "}) {
    EXPECT_EQ(meaningfulEpisodeTitle(t), std::nullopt) << t;
  }
  EXPECT_EQ(meaningfulEpisodeTitle(" Secrets "), "Secrets");
  EXPECT_EQ(episodeHeading("Dark", "S01E01", "Episode 1"), "Dark  ·  S01E01");
  EXPECT_EQ(episodeHeading("Dark", "S01E01", "Secrets"), "Dark  ·  S01E01  ·  Secrets");
  // For an untitled special in season 0 the heading shows the episode number in words instead of
  // the label.
  EXPECT_EQ(episodeHeading("Dark", "S00E02", std::nullopt), "Dark  ·  Episode 2");
  // A title that merely repeats the label, whatever its case, is not shown twice.
  EXPECT_EQ(episodeHeading("Dark", "S01E01", "s01e01"), "Dark  ·  S01E01");
  EXPECT_EQ(episodeHeading("Film", "", std::nullopt), "Film");
}

}  // namespace
}  // namespace bl
