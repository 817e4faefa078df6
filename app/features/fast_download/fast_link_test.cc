/*
 * Checks the stored form of a link and its renewal. The JSON tests compare exact text, so the
 * order of keys counts as well as their values. The renewal tests run on a fake clock and count
 * the posts for links to tell a stored address from a renewed one.
 */
#include "features/fast_download/fast_link.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_exception.h"
#include "core/api/api_test_fixture.h"

namespace bl::test {
namespace {

constexpr const char* kLinks = "/svc/api/fast-download/42/links";

TEST(FastLinkJson, ALinkReadsBackAsWrittenAndStrictly) {
  FastLink movie{.url = "https://cdn/m.mkv", .expiresAtMs = 5, .contentId = 42, .quality = 1080, .audio = "en"};
  EXPECT_EQ(movie.toJson().dump(), R"({"url":"https://cdn/m.mkv","exp":5,"cid":42,"q":1080,"a":"en"})");
  FastLink back = FastLink::fromJson(movie.toJson());
  EXPECT_EQ(back.season, std::nullopt);
  EXPECT_EQ(back.episode, std::nullopt);
  EXPECT_TRUE(back.subtitles.empty());

  // Covers the lenient readings: a number written as a double and a subtitle entry that is not a
  // string.
  auto stored = base::Json::parse(R"({"url":"u","exp":1.9e3,"cid":42,"s":1,"e":2,"q":720,"a":"ru","subs":["en",3]})");
  FastLink episode = FastLink::fromJson(stored);
  EXPECT_EQ(episode.expiresAtMs, 1900);
  EXPECT_EQ(episode.subtitles, (std::vector<std::string>{"en", "3"}));

  // In turn: no url, exp as text, an optional season as text, and subs that is not a list.
  for (const char* bad : {R"({"exp":1,"cid":1,"q":1,"a":"x"})", R"({"url":"u","exp":"1","cid":1,"q":1,"a":"x"})",
                          R"({"url":"u","exp":1,"cid":1,"q":1,"a":"x","s":"1"})",
                          R"({"url":"u","exp":1,"cid":1,"q":1,"a":"x","subs":"en"})"})
    EXPECT_THROW(FastLink::fromJson(base::Json::parse(bad)), base::JsonTypeError) << bad;
}

class FastLinkRenewal : public ApiClientTest {
 protected:
  // Holds the time still, so the minutes left are exact at the 30 minute limit.
  base::ScopedFakeClock clock;
  FastLink episodeLink(std::int64_t minutesLeft) const {
    return {.url = "https://cdn/old.mkv",
            .expiresAtMs = base::clock().wallMs() + minutesLeft * 60'000,
            .contentId = 42,
            .season = 1,
            .episode = 2,
            .quality = 1080,
            .audio = "en",
            .subtitles = {"am"}};
  }
  // Runs the task to its end and passes on what it throws.
  std::string current(const FastLink& link, bool force = false) { return base::runUntil(link.current(force)); }
  std::size_t asks() const { return svc.requests("POST", kLinks).size(); }
};

TEST_F(FastLinkRenewal, AStoredAddressServesWhileMoreThanThirtyMinutesAreLeft) {
  svc.on("POST", kLinks)
      .json({{"files",
              {{{"episode", 1}, {"url", "https://cdn/e1.mkv"}}, {{"episode", 2}, {"url", "https://cdn/e2.mkv"}}}}});
  // 31 minutes are 1,860,000 ms, above the limit of 1,800,000, so nothing is asked. Exactly 30
  // minutes is not above it and renews, and force renews even at 31.
  EXPECT_EQ(current(episodeLink(31)), "https://cdn/old.mkv");
  EXPECT_EQ(asks(), 0u);
  // Episode 1 comes first in the answer, so this also shows that the file is matched by episode.
  EXPECT_EQ(current(episodeLink(30)), "https://cdn/e2.mkv");
  EXPECT_EQ(current(episodeLink(31), true), "https://cdn/e2.mkv");
  ASSERT_EQ(asks(), 2u);
  EXPECT_EQ(svc.requests("POST", kLinks)[0].body,
            R"({"season":1,"episodes":[2],"quality":1080,"audio":"en","subtitles":["am"]})");
}

TEST_F(FastLinkRenewal, AnEpisodeNoLongerOfferedOrASeasonWithoutEpisodeIsGone) {
  // The answer holds episode 1 only, while the link is for episode 2.
  svc.on("POST", kLinks).json({{"files", {{{"episode", 1}, {"url", "https://cdn/e1.mkv"}}}}});
  struct Case {
    FastLink link;
    const char* message;
    // Counts the posts since the test began: the first case makes one, and the second adds none
    // because it is turned away before asking.
    std::size_t asks;
  } cases[] = {{episodeLink(5), "This title is no longer on the store", 1},
               {[&] {
                  FastLink l = episodeLink(5);
                  l.episode.reset();
                  return l;
                }(),
                "This episode is no longer on the store", 1}};
  for (const auto& c : cases) {
    try {
      current(c.link, true);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << c.message;
    } catch (const ApiException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos);
      EXPECT_EQ(e.status(), 404);
    }
    EXPECT_EQ(asks(), c.asks);
  }
}

}  // namespace
}  // namespace bl::test
