// The episode steps on a real libmpv player, with seasons and claims from the
// fake service: next and previous across a season's edge (the next season
// asked for once), a run of downloaded files, and the steps that must not move.
#include "features/player/screen/episode_steps.h"

#include <gtest/gtest.h>

#include <memory>

#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

// The fields StreamEpisode::fromJson is given for an episode. The first test's season answer is
// built from it too, so listed and served episodes have one form. The message id is what step()
// reads back from a claim.
base::Json epJson(std::int64_t message, const std::string& label) {
  return {{"channelId", 5}, {"messageId", message}, {"label", label}, {"sizeBytes", 10}};
}
StreamEpisode ep(std::int64_t message, const std::string& label) {
  return StreamEpisode::fromJson(epJson(message, label));
}

class EpisodeStepsTest : public ScreenTest {
 protected:
  // Every claim leads to the same clip, so a step really opens the player and tests tell episodes
  // apart by message id and token. The tokens queued here start at tok-2 because the first step's
  // session is expected to be tok-1, as the closes in the first test show.
  void SetUp() override {
    ScreenTest::SetUp();
    env.svc.on("GET", "/media/*").file(testing_media::longSmallClip(), "video/x-matroska");
    for (int i = 2; i <= 8; ++i) nextClaim("tok-" + std::to_string(i), "/media/a.mkv");
    auto catalogue = std::make_shared<SeriesCatalogue>(
        SeriesCatalogue::fromJson({{"seasons",
                                    {{{"key", "s1"}, {"label", "Season 1"}, {"season", 1}},
                                     {{"key", "s2"}, {"label", "Season 2"}, {"season", 2}}}}}));
    // The screen and its episode steps are both told of the series, at index 0 of season s1
    // (message 70). The table test below builds its own screens and has to repeat both.
    screen->series = SeriesPlayback{catalogue, "s1", {ep(70, "S01E01"), ep(71, "S01E02")}, 0};
    screen->episodes.playSeries(screen->series);
  }
  // Steps and waits; the claimed message, or 0 when nothing was claimed.
  std::int64_t step(bool next) {
    // Claims add up over the whole test. Without this count, a step that claimed nothing would
    // return the message of the step before it.
    const std::size_t before = claimCount();
    auto stepping = next ? screen->episodes.next() : screen->episodes.prev();
    EXPECT_TRUE(base::runUntil([&] { return stepping.done(); }, 15'000));
    stepping.result();
    const auto claimed = env.calls("POST", "/api/premium/stream/claim");
    return claimed.size() > before ? claimed.back().json().value("messageId", std::int64_t{0}) : 0;
  }
  // Counts all asks for s2 since the test began, so an unchanged count after a second crossing
  // shows that the season was not read again.
  std::size_t seasonAsks() const { return env.calls("GET", "/api/premium/stream/77/season/s2").size(); }
};

TEST_F(EpisodeStepsTest, NextAndPreviousCrossTheSeasonsEdgeAndTheNextSeasonIsAskedForOnce) {
  // The route is registered under /svc, while seasonAsks() counts the same request by its path
  // without that prefix.
  env.svc.on("GET", "/svc/api/premium/stream/77/season/s2")
      .json({{"episodes", {epJson(80, "S02E01"), epJson(81, "S02E02")}}});
  EXPECT_TRUE(screen->episodes.hasNext());
  EXPECT_FALSE(screen->episodes.hasPrev());

  // Index 0 to 1 inside s1, message 70 to 71: the next season is not needed yet, so it must not
  // have been asked for.
  EXPECT_EQ(step(true), 71);
  EXPECT_EQ(seasonAsks(), 0u);
  EXPECT_TRUE(screen->episodes.arrivedByNext());
  // 71 is the last episode of s1, so this step has to read s2 before it can claim its first
  // episode, 80.
  EXPECT_EQ(step(true), 80);
  EXPECT_EQ(screen->episodes.seasonKey(), "s2");
  EXPECT_EQ(step(false), 71);  // back to the last episode of the season before
  EXPECT_FALSE(screen->episodes.arrivedByNext());
  EXPECT_EQ(step(true), 80);
  EXPECT_EQ(step(true), 81);
  EXPECT_FALSE(screen->episodes.hasNext());  // the last season's last episode
  // Nothing comes after 81: the step ends with no claim and adds no entry to the log compared
  // below.
  EXPECT_EQ(step(true), 0);
  EXPECT_EQ(seasonAsks(), 1u);
  // Five of the six steps moved, and each logs its choice as season/index before it leaves the old
  // episode.
  EXPECT_EQ(screen->steps, (std::vector<std::string>{"chose s1/1", "leave episode", "chose s2/0", "leave episode",
                                                     "chose s1/1", "leave episode", "chose s2/0", "leave episode",
                                                     "chose s2/1", "leave episode"}));
  // Each step closes the session of the episode it leaves (the first left none: it was not started here).
  ASSERT_TRUE(base::runUntil([&] { return closes().size() == 4; }));
  // The five moves claimed tok-1 to tok-5. The last one still plays, so only four sessions are
  // closed.
  EXPECT_EQ(closes(), (std::vector<std::string>{"tok-1:episode-switch", "tok-2:episode-switch",
                                                "tok-3:episode-switch", "tok-4:episode-switch"}));
}

TEST_F(EpisodeStepsTest, ARunOfDownloadedFilesStepsAlongItsFilesAndStopsAtItsEnds) {
  // Without the series the screen plays a plain file, and the run of two files starts at index 0.
  screen->series.reset();
  screen->localPath = testing_media::longSmallClip();
  screen->episodes.playLocalRun(
      LocalEpisodeRun({{"S01E01", testing_media::longSmallClip(), ""}, {"S01E02", testing_media::longClip(), ""}}, 0));
  EXPECT_TRUE(screen->episodes.hasNext());
  EXPECT_FALSE(screen->episodes.hasPrev());
  EXPECT_EQ(step(false), 0);
  EXPECT_TRUE(screen->steps.empty());

  // The returned message is ignored here: local files make no claim, so step() gives 0 whether it
  // moved or not. The path tells the difference.
  step(true);
  EXPECT_EQ(screen->localPath, testing_media::longClip());
  EXPECT_EQ(screen->episodes.localIdentity()->episode, 2);
  EXPECT_FALSE(screen->episodes.hasNext());
  step(true);
  EXPECT_EQ(screen->localPath, testing_media::longClip());
  step(false);
  EXPECT_EQ(screen->localPath, testing_media::longSmallClip());
  // Of the four steps tried, the previous at the first file and the next at the last did nothing.
  // The other two each left a file and started one.
  EXPECT_EQ(screen->steps, (std::vector<std::string>{"leave file", "leave file"}));
  EXPECT_EQ(screen->starts, 2);
  EXPECT_EQ(claimCount(), 0u);
}

TEST_F(EpisodeStepsTest, AStepThatCannotMoveLeavesTheEpisodePlaying) {
  // One row per reason not to move: setUp puts the new screen in that state, stepping makes the
  // attempt, and steps and progress are the exact logs expected afterwards.
  struct Case {
    const char* name;
    std::function<void(TestScreen&, fake::FakeService&)> setUp;
    std::function<base::Task<>(EpisodeSteps&)> stepping;
    std::vector<std::string> steps;
    std::vector<std::string> progress;
  };
  // Index 1 is the last of the two episodes, so next() must read s2. From index 0 it would simply
  // move on to message 71.
  const auto atSeasonEnd = [](TestScreen& s) {
    s.episodes.playSeries(SeriesPlayback{s.series->catalogue, "s1", s.series->episodes, 1});
  };
  // The first row still expects one "place" in the progress log although the step is refused, and
  // the last expects a hand-off instead of a move. The other rows must leave both logs empty.
  const Case cases[] = {
      {"the route is being left", [](TestScreen& s, fake::FakeService&) { s.leaving = true; },
       [](EpisodeSteps& e) { return e.next(); }, {}, {"place"}},
      {"the next season cannot be read",
       [&](TestScreen& s, fake::FakeService& svc) {
         atSeasonEnd(s);
         svc.on("GET", "/svc/api/premium/stream/77/season/s2").status(500).json(base::Json::object());
       },
       [](EpisodeSteps& e) { return e.next(); }, {}, {}},
      {"the next season is empty",
       [&](TestScreen& s, fake::FakeService& svc) {
         atSeasonEnd(s);
         svc.on("GET", "/svc/api/premium/stream/77/season/s2").json({{"episodes", base::Json::array()}});
       },
       [](EpisodeSteps& e) { return e.next(); }, {}, {}},
      {"a pick of a season not read yet", [](TestScreen&, fake::FakeService&) {},
       [](EpisodeSteps& e) { return e.play("s2", 0); }, {}, {}},
      {"a pick of the episode that plays", [](TestScreen&, fake::FakeService&) {},
       [](EpisodeSteps& e) { return e.play("s1", 0); }, {}, {}},
      {"next hands off to the queue's next title", [](TestScreen& s, fake::FakeService&) { s.onEnded = true; },
       [](EpisodeSteps& e) { return e.next(); }, {"hand-off"}, {}},
  };
  for (const Case& c : cases) {
    // A new screen for each case, so that a flag such as leaving or onEnded does not reach the
    // next one. The fake service is shared by all of them.
    screen = std::make_unique<TestScreen>();
    screen->series = SeriesPlayback{
        std::make_shared<SeriesCatalogue>(SeriesCatalogue::fromJson(
            {{"seasons",
              {{{"key", "s1"}, {"label", "Season 1"}, {"season", 1}},
               {{"key", "s2"}, {"label", "Season 2"}, {"season", 2}}}}})),
        "s1",
        {ep(70, "S01E01"), ep(71, "S01E02")},
        0};
    screen->episodes.playSeries(screen->series);
    c.setUp(*screen, env.svc);
    // Read after setUp, because the two rows that use atSeasonEnd play index 1 and the others
    // index 0.
    const std::size_t playing = screen->episodes.index();
    auto stepping = c.stepping(screen->episodes);
    // A failed read is retried after a wait on the fake clock.
    ASSERT_TRUE(base::runUntil(
        [&] {
          clock->advance(1'000);
          return stepping.done();
        },
        15'000))
        << c.name;
    stepping.result();
    EXPECT_EQ(screen->steps, c.steps) << c.name;
    EXPECT_EQ(screen->progress, c.progress) << c.name;
    EXPECT_EQ(screen->episodes.seasonKey(), "s1") << c.name;
    EXPECT_EQ(screen->episodes.index(), playing) << c.name;
    EXPECT_EQ(screen->starts, 0) << c.name;
  }
  EXPECT_FALSE(screen->episodes.hasPrev());  // the queue's next title has nothing before it
}

}  // namespace
}  // namespace bl::testing
