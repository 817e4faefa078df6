// The progress recorder on a real libmpv player with a 60 s clip, writing into
// the real continue-watching list: the guards that keep a good place from being
// overwritten, and the hold while a step to another item still shows the old one.
#include "features/player/screen/progress_recorder.h"

#include <gtest/gtest.h>

#include <functional>

#include "features/home/data/continue_watching.h"
#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

class ProgressRecorderTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ContinueWatching::resetForTest();
    platform::video::OpenOptions at{.play = false};
    base::runUntil(screen->main->open(testing_media::longSmallClip(), at), 30'000);
    ASSERT_TRUE(base::runUntil([&] { return screen->main->state().duration >= 59'000; })) << "the clip did not open";
  }
  void TearDown() override {
    ContinueWatching::resetForTest();
    ScreenTest::TearDown();
  }
  // The recorded place of the title in seconds, none when nothing was recorded.
  std::optional<std::int64_t> placeOf(std::int64_t content) {
    base::drainLoop();
    base::runUntil([&] { return ContinueWatching::instance().entryFor(content).has_value(); }, 500);
    const std::optional<ContinueEntry> e = ContinueWatching::instance().entryFor(content);
    if (!e) return std::nullopt;
    return e->position;
  }
};

TEST_F(ProgressRecorderTest, APlaceIsKeptUnlessItWouldOverwriteABetterOne) {
  struct Case {
    const char* name;
    std::function<void(TestScreen&)> setUp;
    std::int64_t atMs;
    std::optional<std::int64_t> kept;
  };
  const Case cases[] = {
      {"mid-film", [](TestScreen&) {}, 20'000, 20},
      {"before a resume point not reached yet", [](TestScreen& s) { s.resumePoint = 30'000; }, 20'000, {}},
      {"past a resume point", [](TestScreen& s) { s.resumePoint = 30'000; }, 31'000, 31},
      {"a screen that records nothing", [](TestScreen& s) { s.recording = false; }, 20'000, {}},
      {"a downloaded episode of unknown number", [](TestScreen& s) { s.item.unplaced = true; }, 20'000, {}},
  };
  std::int64_t content = 200;
  for (const Case& c : cases) {
    screen->content = ++content;
    screen->resumePoint = 0;
    screen->recording = true;
    screen->item = {.title = "T"};
    c.setUp(*screen);
    screen->recorder.record(c.atMs);
    EXPECT_EQ(placeOf(content), c.kept) << c.name;
  }
}

TEST_F(ProgressRecorderTest, AStepHoldsTheOldItemsPlaceUntilTheNewFilesFirstTick) {
  screen->item = {.title = "Series", .seasonKey = "s1", .episodeIndex = 2, .episodic = true, .film = false};
  screen->recorder.leaveItem();
  screen->recorder.record(20'000);
  EXPECT_FALSE(screen->recorder.tickAccepted());  // the old item's position, still shown
  screen->recorder.fileOpened();
  screen->recorder.record(20'000);
  EXPECT_EQ(placeOf(77), std::nullopt);

  EXPECT_TRUE(screen->recorder.tickAccepted());  // the new file's first tick
  screen->recorder.record(21'000);
  EXPECT_EQ(placeOf(77), 21);
  const std::optional<EpisodeMark> mark = ContinueWatching::instance().markFor(77, 2, "s1");
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->position, 21);
}

}  // namespace
}  // namespace bl::testing
