/*
 * Checks the fast download calls against a scripted service and a fake clock. The availability
 * tests advance time to the exact ends of the 120 s and 60 s periods and count the requests that
 * reached the service, since a remembered answer shows in a count that does not grow. The options
 * and links tests feed odd JSON through the full request path and check what is kept, replaced or
 * refused. The last two tests call toJson and pickCopy directly, without a service.
 */
#include "features/fast_download/fast_download_api.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_exception.h"
#include "core/api/api_test_fixture.h"

namespace bl::test {
namespace {

constexpr const char* kProbe = "/svc/api/fast-download/42";

class FastDownload : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    // The memory is static and these tests share title 42, so a yes left by one test would keep
    // the next from asking at all.
    resetFastDownloadMemoryForTest();
  }
  bool available(std::int64_t id = 42) { return base::runUntil(fastDownloadAvailable(id)); }
  std::size_t probes() const { return svc.requests("GET", kProbe).size(); }
  base::ScopedFakeClock clock;
};

TEST_F(FastDownload, AnswersAreRememberedAsLongAsTheirKindAllows) {
  // A no: false for 120 s, then unknown and asked again.
  svc.on("GET", kProbe).json({{"available", false}, {"onStore", true}, {"kind", "film"}});
  // onStore alone is not enough: the title is a film, so this is a no. The second call must be
  // answered from memory.
  EXPECT_FALSE(available());
  EXPECT_FALSE(available());
  EXPECT_EQ(probes(), 1u);
  // At 119,999 ms the no still holds; the next millisecond makes it unknown, but a request goes
  // out only with the next available call.
  clock->advance(119'999);
  EXPECT_EQ(fastDownloadKnown(42), false);
  clock->advance(1);
  EXPECT_EQ(fastDownloadKnown(42), std::nullopt);

  // A store-only series is a yes, kept for the process; native follows each answer.
  svc.on("GET", kProbe).json({{"available", false}, {"onStore", true}, {"kind", "series"}, {"native", true}});
  EXPECT_TRUE(available());
  EXPECT_EQ(probes(), 2u);
  EXPECT_TRUE(fastDownloadNative(42));
  // Ten minutes is well past both periods, so a yes that aged like a no would be asked again here.
  clock->advance(10 * 60'000);
  EXPECT_EQ(fastDownloadKnown(42), true);
  EXPECT_TRUE(available());
  EXPECT_EQ(probes(), 2u);
}

TEST_F(FastDownload, AFailedProbeAnswersNoForSixtySecondsAndASuccessClearsIt) {
  svc.on("GET", kProbe).status(403);
  EXPECT_FALSE(available());
  EXPECT_EQ(probes(), 1u);
  clock->advance(59'999);
  EXPECT_EQ(fastDownloadKnown(42), false);
  // The blocked call must not restart the period, which runs from the failure itself, so one more
  // millisecond frees the title.
  EXPECT_FALSE(available());
  EXPECT_EQ(probes(), 1u) << "blocked for 60 s";
  clock->advance(1);
  svc.on("GET", kProbe).json({{"available", true}});
  EXPECT_TRUE(available());
  EXPECT_EQ(probes(), 2u);
  EXPECT_EQ(fastDownloadKnown(42), true);
  EXPECT_FALSE(fastDownloadNative(42)) << "an answer without native removes it";
}

TEST_F(FastDownload, ConcurrentProbesShareOneRequestAndBadIdsAskNothing) {
  auto& route = svc.on("GET", kProbe).json({{"available", true}}).hold();
  auto a = fastDownloadAvailable(42);
  auto b = fastDownloadAvailable(42);
  // Both calls are made before the reply is released, so a single held request shows that the
  // second joined the first.
  ASSERT_TRUE(base::runUntil([&] { return route.held() == 1; }));
  route.release();
  EXPECT_TRUE(base::runUntil(a));
  EXPECT_TRUE(base::runUntil(b));
  EXPECT_EQ(probes(), 1u);
  // Ids below 1 are refused before the memory or the service is touched, so the total stays at the
  // one request from above.
  for (std::int64_t id : {0, -3}) {
    EXPECT_FALSE(available(id));
    EXPECT_EQ(fastDownloadKnown(id), false);
  }
  EXPECT_EQ(svc.requests().size(), 1u);
}

TEST_F(FastDownload, OptionsAreAskedAfreshAndReadLeniently) {
  // Mixes good and odd values: contentId and one season are numbers as text, the second season has
  // no total, one height key is not a number and one episode is a plain text.
  svc.on("GET", "/svc/api/fast-download/42/options")
      .json({{"contentId", "42"},
             {"kind", "series"},
             {"seasons", {{{"season", 1}, {"total", 8}}, {{"season", "2"}}}},
             {"releaseBusy", true},
             {"season", 1},
             {"episodes",
              {{{"episode", 3},
                {"videoBytes", {{"1080", 900}, {"x", 5}}},
                {"audioBytes", {{"en", "12"}}},
                {"source", "release"},
                {"copies", {{{"id", "c1"}, {"height", 720}, {"codec", "x265"}, {"tenBit", "true"}}}}},
               "not an object"}},
             {"qualities", {{{"height", 1080}, {"label", "1080p"}}}},
             {"audios", {{{"language", "eng"}, {"label", "English"}, {"original", true}}}},
             {"defaults", nullptr}});
  for (int round = 0; round < 2; ++round) {
    FastOptions o = base::runUntil(FastDownloadApi::options(42, 1));
    EXPECT_EQ(o.contentId, 42);
    EXPECT_TRUE(o.series);
    EXPECT_EQ(o.seasons, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(o.seasonTotals.at(2), 0);
    ASSERT_EQ(o.episodes.size(), 1u);
    const FastEpisode& e = o.episodes[0];
    // The key "x" cannot be read as a number and lands on 0, which the map sorts ahead of 1080.
    EXPECT_EQ(e.videoBytes, (std::map<std::int64_t, std::int64_t>{{0, 5}, {1080, 900}}));
    EXPECT_EQ(e.audioBytes.at("en"), 12);
    EXPECT_TRUE(e.fromRelease);
    ASSERT_EQ(e.copies.size(), 1u);
    EXPECT_FALSE(e.copies[0].tenBit) << "only the value true";
    ASSERT_EQ(o.audios.size(), 1u);
    EXPECT_EQ(o.audios[0].key, std::nullopt) << "a missing audio key stays missing, never \"null\"";
    EXPECT_EQ(o.defaults.quality, 0);
  }
  auto asks = svc.requests("GET", "/svc/api/fast-download/42/options");
  ASSERT_EQ(asks.size(), 2u) << "never from the answer cache";
  EXPECT_NE(asks[0].query.find("season=1"), std::string::npos);
  EXPECT_NE(asks[0].query.find("blend=1"), std::string::npos);
}

TEST_F(FastDownload, OddOrMistypedAnswersFailTheCall) {
  const char* path = "/svc/api/fast-download/42/options";
  // The list is refused by objectAnswer and the other three by the field checks, with different
  // exception types, hence the broad std::exception below.
  for (const nlohmann::json& answer :
       {nlohmann::json::array(), nlohmann::json{{"defaults", "x"}}, nlohmann::json{{"episodes", {{{"name", 5}}}}},
        nlohmann::json{{"episodes", {{{"copies", {{{"codec", 265}}}}}}}}}) {
    svc.on("GET", path).json(answer);
    EXPECT_THROW(base::runUntil(FastDownloadApi::options(42)), std::exception) << answer.dump();
  }
  svc.on("GET", path).json("text");
  try {
    base::runUntil(FastDownloadApi::options(42));
    ADD_FAILURE() << "a text answer must fail";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.failure(), ApiFailure::malformed);
    EXPECT_NE(std::string(e.what()).find("Unexpected reply"), std::string::npos);
  }
}

TEST_F(FastDownload, LinksKeepHttpsFilesAndExpireInThreeDaysWithoutADate) {
  // One file of three survives: the second has an http address and the third has none. expiresAt
  // is a number, not a date text, so the three-day fallback applies.
  svc.on("POST", "/svc/api/fast-download/42/links")
      .json({{"expiresAt", 17},
             {"files",
              {{{"episode", 1}, {"url", "https://cdn.example/1.mkv"}, {"file", {{"channelId", 5}, {"messageId", 6}}}},
               {{"episode", 2}, {"url", "http://cdn.example/2.mkv"}},
               {{"episode", 3}}}},
             {"skipped", {{{"label", "S01E04"}, {"reason", "busy"}}}}});
  FastChoice choice{.season = 1, .episodes = std::vector<std::int64_t>{1, 2, 3}, .quality = 1080, .audio = "en"};
  FastLinks links = base::runUntil(FastDownloadApi::links(42, choice));
  ASSERT_EQ(links.files.size(), 1u);
  EXPECT_EQ(links.files[0].channelId, 5);
  EXPECT_EQ(links.expiresAtMs, base::clock().wallMs() + 259'200'000);
  ASSERT_EQ(links.skipped.size(), 1u);
  EXPECT_EQ(links.skipped[0].reason, "busy");
  EXPECT_EQ(svc.requests("POST", "/svc/api/fast-download/42/links").at(0).body,
            R"({"season":1,"episodes":[1,2,3],"quality":1080,"audio":"en","subtitles":[]})");
}

TEST(FastChoiceBody, BlendAndCopiesAreWrittenOnlyWhenTheyMean) {
  // In order: copies without blend are left out, blend without copies adds only blend, and with
  // both the episode number becomes a text key, 3 to "3".
  struct Case {
    FastChoice choice;
    const char* body;
  } cases[] = {
      {{.quality = 720, .audio = "ru", .copies = {{1, "c"}}},
       R"({"season":null,"episodes":null,"quality":720,"audio":"ru","subtitles":[]})"},
      {{.quality = 720, .audio = "ru", .blend = true},
       R"({"season":null,"episodes":null,"quality":720,"audio":"ru","subtitles":[],"blend":true})"},
      {{.season = 2, .quality = 720, .audio = "ru", .subtitles = {"en"}, .blend = true, .copies = {{3, "c3"}}},
       R"({"season":2,"episodes":null,"quality":720,"audio":"ru","subtitles":["en"],"blend":true,"copies":{"3":"c3"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.choice.toJson().dump(), c.body);
}

TEST(PickCopy, TheWantedHeightThenLowerThenHigherThenUnstatedWithTvPlayableFirst) {
  auto copy = [](std::string id, std::int64_t height, std::optional<std::string> codec = std::nullopt,
                 std::int64_t order = 0, std::vector<std::string> languages = {}) {
    return FastCopy{.id = std::move(id),
                    .height = height,
                    .codec = std::move(codec),
                    .languages = std::move(languages),
                    .order = order};
  };
  // With 1080 wanted the rows show in turn: lower beats higher, higher beats unstated, a playable
  // codec beats an earlier order, height beats playability, a language match beats height, and an
  // unmatched language brings all copies back.
  struct Case {
    std::vector<FastCopy> copies;
    std::string language;
    std::string picked;
  } cases[] = {
      {{copy("uhd", 2160), copy("hd", 720), copy("none", 0)}, "", "hd"},
      {{copy("uhd", 2160), copy("none", 0)}, "", "uhd"},
      {{copy("hevc", 1080, "x265", 0), copy("avc", 1080, "h264", 9)}, "", "avc"},
      {{copy("tv720", 720), copy("hevc1080", 1080, "x265")}, "", "hevc1080"},
      {{copy("en", 1080, {}, 0, {"en"}), copy("am", 720, {}, 0, {"am"})}, "  AM ", "am"},
      {{copy("en", 1080, {}, 0, {"en"}), copy("fr", 720, {}, 0, {"fr"})}, "am", "en"},
  };
  for (const auto& c : cases) {
    auto picked = pickCopy(c.copies, 1080, c.language);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, c.picked);
  }
  EXPECT_EQ(pickCopy({}, 1080, ""), std::nullopt);
}

}  // namespace
}  // namespace bl::test
