// The episode browser over a page against the loopback service: its season
// navigation on both layouts, the pick, stale season answers, watched marks
// and the download button.
#include "features/player/sheets/episode_browser.h"

#include <gtest/gtest.h>

#include <map>

#include "base/async/event.h"
#include "core/widgets/watched_toggle.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/sheets/episode_card.h"
#include "features/player/sheets/panel_test_host.h"
#include "features/player/sheets/player_panels.h"

namespace bl {
namespace {

using testing::PanelWindow;
using Answer = std::optional<EpisodePick>;

TEST(EpisodeBrowserRules, ColumnsOffsetsAndTexts) {
  EXPECT_EQ(episodeGridColumns(1100), 3);
  EXPECT_EQ(episodeGridColumns(500), 2);
  EXPECT_EQ(playingEpisodeOffset(true, 7, 10, 3, false), 552);
  EXPECT_EQ(playingEpisodeOffset(false, 7, 10, 1, false), 2394);
  EXPECT_EQ(playingEpisodeOffset(true, 0, 10, 3, false), std::nullopt);
  EXPECT_EQ(playingEpisodeOffset(true, 10, 10, 3, false), std::nullopt);
  EXPECT_EQ(episodeHeading(3, "Episode 3"), "Episode 3");
  EXPECT_EQ(episodeHeading(3, "Pilot"), "3. Pilot");
  // A title of blanks counts as missing and falls through to the label.
  EXPECT_EQ(episodeCardTitle({.name = "f.mkv", .label = "S01E02", .title = "  "}, std::nullopt), "S01E02");
  EXPECT_EQ(episodeCardTitle({.name = "f.mkv"}, EpisodeMeta{.title = "From the guide"}), "From the guide");
  // 2700 seconds read as 45m. A size of 0 gives no size text, which is why the last case ends up
  // empty.
  EXPECT_EQ(episodeCardSub({.sizeBytes = 0}, EpisodeMeta{.durationSeconds = 2700}, std::string("Dual audio")),
            "45m · Dual audio");
  EXPECT_EQ(episodeCardSub({.sizeBytes = 0}, std::nullopt, std::nullopt), "");
}

// Every variant has a season number, so row selection and showSeason() take their numbered path in
// these tests.
SeriesCatalogue threeSeasons() {
  SeriesCatalogue c;
  for (int s = 1; s <= 3; ++s)
    c.variants.push_back({.key = "s" + std::to_string(s), .label = "Season " + std::to_string(s), .season = s});
  return c;
}

// Titles and file names carry the season key, so a test can tell whose list is on screen. Message
// ids start at 100, which lets the download test recognise the first file.
std::vector<StreamEpisode> season(const std::string& key, int count) {
  std::vector<StreamEpisode> out;
  for (int i = 0; i < count; ++i)
    out.push_back({.channelId = 1,
                   .messageId = 100 + i,
                   .name = key + ".e" + std::to_string(i + 1) + ".mkv",
                   .label = "E" + std::to_string(i + 1),
                   .sizeBytes = 500'000'000,
                   .title = key + " episode " + std::to_string(i + 1),
                   .overview = "What happens in " + key + "."});
  return out;
}

class EpisodeBrowserTest : public WatchProgressTest {
 protected:
  // The second episode of s1 is the playing one in each test, whichever season opens first.
  void open(ui::Size size, std::string first = "s1") {
    w = std::make_unique<PanelWindow>(size);
    EpisodeBrowserInput in{.seriesTitle = "The Show",
                           .catalogue = threeSeasons(),
                           .contentId = 4,
                           .loadSeason = [this](std::string key) { return load(std::move(key)); },
                           .playingIndex = 1,
                           .playingSeasonKey = "s1",
                           .firstSeasonKey = std::move(first)};
    w->open<Answer>([in](ui::Context& cx) { return showEpisodeBrowser(cx, in); });
  }
  // Records the request before it can block, so asked shows the order of loads even for a held
  // season. s2 has two episodes and the others four.
  base::Task<std::vector<StreamEpisode>> load(std::string key) {
    asked.push_back(key);
    if (key == heldKey) co_await held.wait();
    co_return season(key, key == "s2" ? 2 : 4);
  }
  bool shows(const std::string& text) { return w->shows(text); }
  // For taps that should close the page. The window keeps the answer as std::any, so the cast must
  // name the page's exact result type, and it is attempted only once the page has closed.
  Answer tapped(const ui::Finder& f) {
    w->t.tap(f);
    w->t.pumpAndSettle();
    EXPECT_TRUE(w->closed());
    return w->closed() ? std::any_cast<Answer>(w->answer) : std::nullopt;
  }
  // The window goes before the base fixture is torn down, because the open page still listens to
  // the progress stores.
  void TearDown() override {
    w.reset();
    WatchProgressTest::TearDown();
  }

  std::unique_ptr<PanelWindow> w;
  std::vector<std::string> asked;
  std::string heldKey;
  base::Event held;
};

TEST_F(EpisodeBrowserTest, TheDesktopRailCrossesSeasonsAndACardAnswersItsEpisode) {
  open({1280, 720});
  ASSERT_TRUE(shows("2. s1 episode 2"));
  EXPECT_TRUE(w->t.exists(ui::find::text("Seasons")));
  for (const char* s : {"Season 1", "Season 2", "Season 3"}) EXPECT_TRUE(w->t.exists(ui::find::text(s)));
  // With the rail showing, the chip is only a label and does not carry the key of its tappable
  // form.
  EXPECT_FALSE(w->t.exists(ui::find::byKey(ui::Key("episode-browser-season"))));
  w->picture("episode-browser.png");
  // Its empty ground is no way out.
  w->t.tapAt({900, 650});
  w->t.pumpAndSettle();
  EXPECT_FALSE(w->closed());

  w->t.tap(ui::find::text("Season 2"));
  ASSERT_TRUE(shows("1. s2 episode 1"));
  EXPECT_FALSE(w->t.exists(ui::find::text("1. s1 episode 1")));
  const Answer a = tapped(ui::find::text("2. s2 episode 2"));
  ASSERT_TRUE(a);
  // The heading counts from 1 and the pick from 0, so "2." answers index 1.
  EXPECT_EQ(a->index, 1u);
  EXPECT_EQ(a->seasonKey, "s2");
}

TEST_F(EpisodeBrowserTest, ANarrowWindowPicksTheSeasonThroughTheOverlay) {
  open({800, 600});
  ASSERT_TRUE(shows("1. s1 episode 1"));
  EXPECT_FALSE(w->t.exists(ui::find::text("Seasons")));
  w->picture("episode-browser-narrow.png");
  w->t.tap(ui::find::byKey(ui::Key("episode-browser-season")));
  w->t.pumpAndSettle();
  w->t.tap(ui::find::text("Season 3"));
  ASSERT_TRUE(shows("1. s3 episode 1"));
  w->t.pumpAndSettle();
  // One load for the opening season and one for the pick; opening the overlay itself loads
  // nothing.
  EXPECT_EQ(asked, (std::vector<std::string>{"s1", "s3"}));
  // The back button answers nothing.
  EXPECT_FALSE(tapped(ui::find::byKey(ui::Key("episode-browser-back"))));
}

TEST_F(EpisodeBrowserTest, AnAnswerForASeasonNoLongerShownIsDropped) {
  // Must be set before open(), since the page asks for its first season as soon as it is created.
  heldKey = "s1";
  open({1280, 720});
  w->t.tap(ui::find::text("Season 2"));
  ASSERT_TRUE(shows("1. s2 episode 1"));
  // Releases the s1 answer after s2 is on screen. The pump gives it time to arrive, and the page
  // must drop it because its key is no longer the shown one.
  held.set();
  w->t.pump(100);
  EXPECT_TRUE(w->t.exists(ui::find::text("1. s2 episode 1")));
  EXPECT_FALSE(w->t.exists(ui::find::text("1. s1 episode 1")));
}

TEST_F(EpisodeBrowserTest, ASignedInViewerMarksAnEpisodeAndARefusalSaysSo) {
  // The account has to be there before the page is built: the season button and the toggles depend
  // on it.
  signIn("A");
  sync().start();
  settle();
  open({1280, 720});
  ASSERT_TRUE(shows("1. s1 episode 1"));
  EXPECT_TRUE(w->t.exists(ui::find::text("Mark season as watched")));
  // The playing episode (the second) has no toggle; the first has.
  EXPECT_EQ(w->t.count(ui::find::byType<WatchedToggleView>()), 3u);
  w->t.tap(ui::find::descendant(ui::find::byKey(ui::Key("episode-card-1")), ui::find::byType<WatchedToggleView>()));
  // The write goes to the loopback service, so frames are pumped until its request is seen there.
  ASSERT_TRUE(base::runUntil([&] {
    w->t.pump(16);
    return !svc.requests("PUT", "/svc/api/watch-progress/episodes/4").empty();
  }));
  // The card key uses the printed number 1, the mark uses index 0.
  EXPECT_TRUE(watched().isWatched(4, "s1", 0, "E1"));

  // From here the service refuses watched writes, so setSeasonWatched() gets false and the page
  // shows its error.
  progress->watchedWritesAnswer(500);
  w->t.tap(ui::find::text("Mark season as watched"));
  EXPECT_TRUE(shows("Couldn't save that"));
}

TEST_F(EpisodeBrowserTest, TheDownloadButtonStartsOnceAndLeavesAFileOnTheDeviceAlone) {
  std::set<std::string> onDevice = {"s1.e2.mkv"};
  std::vector<EpisodeDownloadAsk> started;
  base::Subscriptions hooks;
  hooks += EpisodeBrowserHooks::isOnDevice.fill(
      [&](std::string name, std::int64_t, std::string) -> base::Task<bool> { co_return onDevice.count(name) > 0; });
  hooks += EpisodeBrowserHooks::start.fill([&](EpisodeDownloadAsk ask) -> base::Task<EpisodeDownloadAnswer> {
    started.push_back(ask);
    co_return EpisodeDownloadAnswer{.id = "q_1"};
  });
  open({1280, 720});
  ASSERT_TRUE(shows("1. s1 episode 1"));
  const ui::Finder first = ui::find::byKey(ui::Key("episode-download-s1.e1.mkv"));
  // The second tap meets a button that is already busy or done, so just one start is recorded.
  w->t.tap(first);
  w->t.tap(first);
  w->t.pump(100);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].file.messageId, 100);
  EXPECT_EQ(started[0].seriesTitle, "The Show");
  EXPECT_EQ(started[0].contentId, 4);

  // Already on the device: marked done, nothing fetched again.
  w->t.tap(ui::find::byKey(ui::Key("episode-download-s1.e2.mkv")));
  w->t.pump(100);
  EXPECT_EQ(started.size(), 1u);

  // A start without an id says why.
  hooks.clear();
  hooks += EpisodeBrowserHooks::start.fill([](EpisodeDownloadAsk) -> base::Task<EpisodeDownloadAnswer> {
    co_return EpisodeDownloadAnswer{.message = "No space left."};
  });
  w->t.tap(ui::find::byKey(ui::Key("episode-download-s1.e3.mkv")));
  EXPECT_TRUE(shows("No space left."));
}

}  // namespace
}  // namespace bl
