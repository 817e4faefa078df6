// Skip markers from the fake service acting on a real libmpv player: the intro
// button's window, the automatic skips with their notice and undo, and the
// finish point with its auto-next prompt.
#include "features/player/screen/skip_markers.h"

#include <gtest/gtest.h>

#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

base::Json segment(std::int64_t start, std::int64_t end, double confidence = 0.9) {
  return {{"startMs", start}, {"endMs", end}, {"confidence", confidence}};
}

class SkipMarkersTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen->season = "s1";
    env.svc.on("GET", "/media/*").file(testing_media::longSmallClip(), "video/x-matroska");
  }
  void answer(base::Json markers) {
    markers["status"] = "ready";
    markers["durationMs"] = 60'000;
    env.svc.on("GET", "/svc/api/premium/stream/markers").json(markers);
  }
  void playAndLoad() {
    base::runUntil(screen->start());
    ASSERT_TRUE(base::runUntil([&] { return screen->main->state().playing && screen->main->state().duration > 0; }));
    base::runUntil(screen->skips.loadMarkers());
    ASSERT_TRUE(screen->skips.markers());
  }
  SkipMarkers& skips() { return screen->skips; }
};

TEST_F(SkipMarkersTest, TheIntroButtonShowsFromHalfASecondBeforeTheIntroUntilTwoSecondsBeforeItsEnd) {
  answer({{"intro", segment(1000, 7000)}});
  playAndLoad();
  const auto& q = env.calls("GET", "/api/premium/stream/markers");
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].param("c"), "5");
  EXPECT_EQ(q[0].param("m"), "70");
  EXPECT_EQ(q[0].param("season"), "s1");
  struct Case {
    std::int64_t at;
    bool offered;
  };
  for (const Case& c : {Case{400, false}, Case{500, true}, Case{4999, true}, Case{5000, false}}) {
    skips().markerTick(c.at);
    EXPECT_EQ(skips().introOffered(), c.offered) << c.at;
  }
  // Opened from the list, not by Next: nothing is skipped by itself.
  EXPECT_FALSE(skips().skipNotice());

  // The button skips from where the player stands to the intro's end, without a notice.
  base::runUntil(screen->main->seek(2000));
  ASSERT_TRUE(base::runUntil([&] { return screen->main->state().position >= 2000; }));
  skips().skipIntroNow();
  EXPECT_FALSE(skips().introOffered());
  EXPECT_EQ(screen->played.playhead, 7000);
  EXPECT_FALSE(skips().skipNotice());
}

TEST_F(SkipMarkersTest, AfterNextTheIntroIsSkippedWithANoticeThatUndoes) {
  answer({{"intro", segment(1000, 7000)}});
  screen->byNext = true;
  playAndLoad();
  skips().markerTick(1500);
  ASSERT_TRUE(skips().skipNotice());
  EXPECT_EQ(skips().skipNotice()->message, "Intro skipped");
  EXPECT_EQ(skips().skipNotice()->action, "Watch intro");
  EXPECT_EQ(screen->played.playhead, 7000);

  // Undo goes back to the intro's start; the intro is not skipped again, its button shows.
  skips().undoSkip();
  EXPECT_FALSE(skips().skipNotice());
  EXPECT_EQ(screen->played.playhead, 1000);
  skips().markerTick(1500);
  EXPECT_FALSE(skips().skipNotice());
  EXPECT_TRUE(skips().introOffered());

  // A new opening loads again and the notice lives 6 s.
  base::runUntil(skips().loadMarkers());
  skips().markerTick(1500);
  ASSERT_TRUE(skips().skipNotice());
  clock->advance(5999);
  EXPECT_TRUE(skips().skipNotice());
  clock->advance(1);
  EXPECT_FALSE(skips().skipNotice());
}

TEST_F(SkipMarkersTest, CreditsWithMoreStoryAreSkippedAndHaveNoFinishPoint) {
  answer({{"credits", segment(40'000, 50'000)}, {"afterCredits", true}});
  playAndLoad();
  skips().markerTick(41'000);
  ASSERT_TRUE(skips().skipNotice());
  EXPECT_EQ(skips().skipNotice()->message, "Credits skipped — there is more");
  EXPECT_EQ(skips().skipNotice()->action, "Watch credits");
  EXPECT_EQ(screen->played.playhead, 50'000);
  EXPECT_TRUE(screen->progress.empty());
  EXPECT_FALSE(skips().nextOffered());
}

TEST(EpisodeFinishPoint, OnlyMarkersMadeForThisCutFinishTheEpisode) {
  const base::Json credits = {{"startMs", 40'000}, {"endMs", 58'000}, {"confidence", 0.9}};
  struct Case {
    std::optional<std::int64_t> markersDuration;
    std::optional<std::int64_t> finish;
  } cases[] = {{std::nullopt, 40'000}, {60'000, 40'000}, {62'500, 40'000}, {100'000, std::nullopt}};
  for (const Case& c : cases) {
    base::Json answer = {{"status", "ready"}, {"finalCredits", credits}};
    if (c.markersDuration) answer["durationMs"] = *c.markersDuration;
    EXPECT_EQ(episodeFinishPoint(StreamMarkers::fromJson(answer), 60'000), c.finish)
        << c.markersDuration.value_or(-1);
  }
  EXPECT_EQ(episodeFinishPoint(std::nullopt, 60'000), std::nullopt);
}

TEST_F(SkipMarkersTest, TheFinishPointRecordsTheEndAndOffersTheNextEpisodeOnlyWhenPlayedUpToIt) {
  answer({{"finalCredits", segment(40'000, 58'000)}});
  playAndLoad();
  const std::int64_t duration = screen->main->state().duration;
  // The next button shows from half a second before the credits.
  skips().markerTick(39'400);
  EXPECT_FALSE(skips().nextButtonOffered());
  skips().markerTick(39'600);
  EXPECT_TRUE(skips().nextButtonOffered());

  // A seek straight into the credits does not count as watched to the end.
  skips().markerTick(41'000);
  EXPECT_TRUE(screen->progress.empty());
  EXPECT_FALSE(skips().nextOffered());

  // Played to within 5 s of them, it does: the end is recorded and the prompt offers credits.
  screen->played.observe(34'000);
  screen->played.observe(35'500);
  skips().markerTick(41'000);
  EXPECT_EQ(screen->progress, (std::vector<std::string>{std::to_string(duration) + " deliberate"}));
  EXPECT_TRUE(skips().nextOffered());
  EXPECT_TRUE(skips().creditsOffered());
  skips().cancelAutoNext();
  EXPECT_FALSE(skips().nextOffered());
  skips().markerTick(42'000);
  EXPECT_EQ(screen->progress.size(), 1u);
}

TEST_F(SkipMarkersTest, MarkersOfAnotherLengthOrOfLowConfidenceDoNothing) {
  answer({{"intro", segment(1000, 7000)}, {"finalCredits", segment(40'000, 58'000, 0.5)}});
  screen->byNext = true;
  playAndLoad();
  screen->played.observe(39'000);
  screen->played.observe(40'500);
  skips().markerTick(41'000);
  EXPECT_TRUE(screen->progress.empty());

  base::Json other = {{"intro", segment(1000, 7000)}, {"status", "ready"}, {"durationMs", 50'000}};
  env.svc.on("GET", "/svc/api/premium/stream/markers").json(other);
  base::runUntil(skips().loadMarkers());
  ASSERT_TRUE(skips().markers());
  skips().markerTick(1500);
  EXPECT_FALSE(skips().introOffered());
  EXPECT_FALSE(skips().skipNotice());
}

}  // namespace
}  // namespace bl::testing
