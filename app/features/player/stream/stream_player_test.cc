// The stream player screen from a page of a navigator, on a fake
// native-video engine: opening, events, the first frame, the connection,
// progress, keys and the carried sleep timer.
#include "features/player/stream/stream_test_host.h"

#include "core/edition.h"
#include "features/amharic/data/am_stats.h"
#include "features/player/player_control.h"

namespace bl {
namespace {

using testing::StreamScreen;

// Runs the stream player screen through whole visits: a test presents it with stream arguments,
// feeds it engine events as maps, moves the fake clock with pump and reads the exit it leaves
// with. The host fixture gathers what the screen causes on the way: calls and seeks on the engine,
// requests to the service, and progress as "position/duration" strings. Playback events mean
// little until the screen has opened, so tests with an engine call opened() before sending them.
// The free-episode place and the Amharic switch live outside the fixture, so the tests that set
// them also put them back.
TEST_F(StreamScreen, WithoutAnEngineHostItLeavesAtOnceAsFailedToOpenAndLeavesNothingBehind) {
  engine.serve(false);
  auto leaving = present(hls());
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "failed");
  EXPECT_EQ(exit->error, "open");
  EXPECT_EQ(exit->positionMs, 0);
  EXPECT_FALSE(exit->firstFrame);
  EXPECT_TRUE(progress.empty());
  EXPECT_FALSE(MacWindow::playerAttached());
  EXPECT_EQ(t.clock().pendingTimers(), 0u);
}

TEST_F(StreamScreen, AFirstFramePlaybackAndTheEndCloseWithEndedAtTheEnginesPlace) {
  auto leaving = present(hls());
  opened();
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 4'000}, {"duration", 9'000}, {"playing", true}});
  EXPECT_TRUE(screen().started());
  // The state event alone hands on no progress. The tick after 10 s does, with the position last
  // told, which gives the single entry 4000/9000.
  t.pump(10'000);  // one progress tick while playing
  EXPECT_EQ(progress, std::vector<std::string>{"4000/9000"});
  // A size without a width must give no aspect at all, since a ratio of 0 would collapse the
  // picture's box.
  engine.send({{"type", "size"}, {"width", 0}, {"height", 1080}});
  EXPECT_FALSE(screen().aspect());
  engine.send({{"type", "size"}, {"width", 1920}, {"height", 1080}, {"ratio", 1.0}});
  EXPECT_NEAR(*screen().aspect(), 16.0 / 9, 1e-9);
  // With the 10 s above, 40 s have now passed since opening, beyond the 30 s within which a first
  // frame must come.
  t.pump(30'000);  // the watchdog after a first frame does nothing
  EXPECT_TRUE(showing());

  engine.send({{"type", "state"}, {"position", 9'000}, {"duration", 9'000}, {"playing", true}, {"ended", true}});
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "ended");
  EXPECT_EQ(exit->positionMs, 9'000);
  EXPECT_EQ(exit->durationMs, 9'000);
  EXPECT_TRUE(exit->firstFrame);
  EXPECT_EQ(progress.back(), "9000/9000");  // handed on as it left
  // The engine is let go asynchronously, so the call may come after the exit has been delivered
  // and has to be waited for.
  EXPECT_TRUE(base::runUntil([&] { return engine.called("dispose"); }));
}

TEST_F(StreamScreen, NoFirstFrameInTimeFailsButABackgroundTripRestartsTheWatchdog) {
  auto leaving = present(hls());
  opened();
  t.pump(20'000);
  t.setLifecycle(ui::AppLifecycle::hidden);  // the watchdog waits while away
  t.pump(20'000);
  EXPECT_TRUE(showing());
  EXPECT_TRUE(engine.called("pause"));
  t.setLifecycle(ui::AppLifecycle::resumed);  // playback and the full time-out again
  t.pump(16);
  EXPECT_TRUE(base::runUntil([&] { return engine.called("play"); }));
  t.pump(29'000);
  EXPECT_TRUE(showing());
  t.pump(1'100);
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "failed");
  EXPECT_EQ(exit->error, "no_first_frame");
}

TEST_F(StreamScreen, EngineErrorsFailBeforeTheFirstFrameAndAfterItOnlyOnceTheConnectionChecksGiveUp) {
  {
    auto leaving = present(hls());
    opened();
    // Before a first frame there is no playback to rescue, so the engine's code becomes the exit's
    // error unchanged.
    engine.send({{"type", "error"}, {"code", "http_403"}});
    const std::optional<StreamPlayerExit> exit = exitOf(leaving);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->reason, "failed");
    EXPECT_EQ(exit->error, "http_403");
  }
  // After the first frame of a stream, an error is a lost connection; a service that answers all along gives up at
  // once.
  svc.on("GET", "/svc/healthz").body("ok");
  auto leaving = present(hls());
  opened();
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "error"}, {"code", "net_reset"}, {"firstFrame", true}});
  // The screen must outlive the error itself: the health check has to be asked and answered before
  // it may give up.
  EXPECT_TRUE(showing());
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "failed");
  EXPECT_EQ(exit->error, "net_reset");
  EXPECT_TRUE(reached("GET", "/svc/healthz", 1));
}

// Escape and Ctrl+W take different paths. Escape with full screen on only switches that off, while
// Ctrl+W leaves with "back". The fake clock is never pumped here by the test for a 10 s tick, so
// the one progress entry comes from leaving.
TEST_F(StreamScreen, EscapeLeavesFullScreenFirstAndCtrlWLeavesWithBackAndTheLastPositionHandedOn) {
  auto leaving = present(hls());
  opened();
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 2'000}, {"duration", 9'000}, {"playing", true}});
  ASSERT_TRUE(screen().fullscreen());
  EXPECT_TRUE(t.sendKey("Escape"));
  // The flag changes during the key press, without waiting for the window to finish its switch.
  EXPECT_FALSE(screen().fullscreen());
  EXPECT_TRUE(showing());
  EXPECT_TRUE(t.sendKey("w", {.control = true}));
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "back");
  EXPECT_EQ(exit->positionMs, 2'000);
  EXPECT_EQ(progress, std::vector<std::string>{"2000/9000"});
}

// Each press adds 10 s and starts the half-second wait anew. Presses fall at 0, 300 and 600 ms,
// and the pumps end at 1,100 ms, just 500 ms after the last. The target is 50,000 + 3 × 10,000 =
// 80,000, cut to the duration of 75,000. A seek sent for each press would show up as extra entries
// in engine.seeks.
TEST_F(StreamScreen, KeySeeksWithinHalfASecondAddUpToOneSeekWithinTheTitle) {
  auto leaving = present(hls());
  opened();
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 50'000}, {"duration", 75'000}, {"playing", true}});
  for (int i = 0; i < 3; ++i) {
    windowCommand("seekForward");
    t.pump(300);
  }
  t.pump(200);
  EXPECT_TRUE(base::runUntil([&] { return !engine.seeks.empty(); }));
  EXPECT_EQ(engine.seeks, std::vector<std::int64_t>{75'000});  // 30 s ahead, kept within the title
  windowCommand("close");
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "back");
}

TEST_F(StreamScreen, ACarriedSleepTimerThatRanOutWaitsForTheFirstFrameThenPauses) {
  StreamPlayerArgs args = hls();
  // A deadline 1 ms in the past means the timer is already due when the screen opens, as when it
  // runs out between two items.
  args.sleep = ArmedSleepTimer{.choice = SleepTimerChoice::minutes15, .deadlineMs = t.clock().nowMs() - 1};
  auto leaving = present(std::move(args));
  opened();
  engine.send({{"type", "state"}, {"position", 3'000}, {"duration", 9'000}, {"playing", true}});
  t.pump(16);
  // Playing has been reported but no frame shown, so the due timer must still hold back.
  EXPECT_FALSE(engine.called("pause"));
  engine.send({{"type", "firstFrame"}});
  t.pump(16);
  EXPECT_TRUE(base::runUntil([&] { return engine.called("pause"); }));
  t.pump(300);
  EXPECT_TRUE(t.exists(ui::find::text("Sleep timer")));
  EXPECT_TRUE(t.exists(ui::find::text("Paused. Press play to carry on.")));
  // The pause hands on the position at once; no 10 s tick has passed that could have done it.
  EXPECT_EQ(progress, std::vector<std::string>{"3000/9000"});
  windowCommand("close");
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_FALSE(exit->sleep);  // it fired: nothing left to carry on
}

TEST_F(StreamScreen, TheEndWithTheEndOfItemSleepChoiceRecordsTheEndAndStaysPaused) {
  StreamPlayerArgs args = hls();
  // This choice carries no deadline: it is the ended event that sets it off. Without it, the same
  // event would close the screen with "ended".
  args.sleep = ArmedSleepTimer{.choice = SleepTimerChoice::endOfItem};
  auto leaving = present(std::move(args));
  opened();
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 9'000}, {"duration", 9'000}, {"ended", true}});
  t.pump(300);
  EXPECT_TRUE(showing());
  EXPECT_EQ(progress, std::vector<std::string>{"9000/9000"});
  EXPECT_TRUE(t.exists(ui::find::text("The film finished.")));
  windowCommand("close");
  // The exit is not examined; waiting for it lets the screen finish leaving before the test ends.
  exitOf(leaving);
}

TEST_F(StreamScreen, TheHeadingNamesTheEpisodeByItsOwnTitleFromTheGuide) {
  // The answer must be in place before the screen is presented, because the screen asks for the
  // guide by itself.
  svc.on("GET", "/svc/api/content/77/episode-guide")
      .json({{"episodes", {{{"season_number", 1}, {"episode_number", 2}, {"title", "The Return"}}}}});
  StreamPlayerArgs args = hls();
  args.contentId = 77;
  args.title = "Show";
  args.episodeLabel = "S01E02";
  auto leaving = present(std::move(args));
  opened();
  // The guide arrives asynchronously, so each round pumps a frame to let the heading be rebuilt
  // with the name.
  EXPECT_TRUE(base::runUntil([&] {
    t.pump(16);
    return t.exists(ui::find::text("Show · S01E02 · The Return"));
  }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/content/77/episode-guide")[0].param("season"), "1");
  windowCommand("close");
  exitOf(leaving);
}

TEST_F(StreamScreen, AFreeEpisodeIsCappedAtItsHeightOnAnEngineWithoutAMaximum) {
  // Set before presenting, so that the cap already holds when the track list arrives.
  FreeEpisode::current = FreePlace{.contentId = 77, .season = 1, .episode = 1, .maxHeight = 540};
  auto leaving = present(hls());
  opened();
  const auto video = [](std::int64_t height) { return ui::Encodable(ui::EncodableMap{{"height", height}}); };
  // Of 1080, 480, 720 and 480, the cap of 540 removes 1080 and 720, and the repeated 480 is
  // merged, so one height is left to offer and to choose.
  engine.send({{"type", "tracks"}, {"videos", ui::EncodableList{video(1080), video(480), video(720), video(480)}}});
  EXPECT_TRUE(base::runUntil([&] { return !engine.qualities.empty(); }));
  EXPECT_EQ(engine.qualities, std::vector<std::int64_t>{480});  // the highest height within the cap
  EXPECT_EQ(screen().heights(), std::vector<std::int64_t>{480});
  FreeEpisode::resetForTest();
  windowCommand("close");
  exitOf(leaving);
}

TEST_F(StreamScreen, TheControlFaceSteersTheEngineAndTellsItsState) {
  StreamPlayerArgs args = hls();
  args.contentId = 77;
  auto leaving = present(std::move(args));
  opened();
  PlayerControl* face = PlayerControl::shown().get();
  // The control face is the screen itself, not a copy, so the pointer must not be used once the
  // screen has left.
  ASSERT_EQ(face, &screen());
  std::vector<PlaybackState> heard;
  // The connection is kept in a local so that it lasts through the checks below.
  auto sub = face->stateChanged().connect([&](const PlaybackState& s) { heard.push_back(s); });
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 4'000}, {"duration", 9'000}, {"playing", true}});
  ASSERT_FALSE(heard.empty());
  EXPECT_TRUE(heard.back().playing);
  EXPECT_EQ(heard.back().durationMs, 9'000);
  EXPECT_EQ(heard.back().item.contentId, 77);

  auto seeking = face->seek(6'000);
  EXPECT_TRUE(base::runUntil([&] { return seeking.done(); }));
  EXPECT_EQ(engine.seeks, std::vector<std::int64_t>{6'000});
  auto pausing = face->pause();
  EXPECT_TRUE(base::runUntil([&] { return pausing.done() && engine.called("pause"); }));
  auto speeding = face->setRate(1.5);
  EXPECT_TRUE(base::runUntil([&] { return speeding.done() && engine.called("rate"); }));
  EXPECT_EQ(heard.back().rate, 1.5);
  windowCommand("close");
  exitOf(leaving);
  // Leaving withdraws the face, so a later caller finds null instead of a screen that is gone.
  EXPECT_EQ(PlayerControl::shown().get(), nullptr);
}

// In the Amharic edition (its switch set here; the desktop never starts that edition) the
// progress ticks while playing count one play, then a beat for every 60 s of playing.
TEST_F(StreamScreen, InTheAmharicEditionPlayingCountsOnePlayAndABeatEachMinute) {
  AppEdition::amharic = true;
  // Starts from an empty queue, as the checks below compare its whole content.
  AmStats::resetForTest();
  StreamPlayerArgs args = hls();
  args.contentId = 101;
  auto leaving = present(args);
  opened();
  const auto audio = [](const char* language, bool selected) {
    return ui::Encodable(ui::EncodableMap{{"language", std::string(language)}, {"selected", selected}});
  };
  engine.send({{"type", "tracks"}, {"audios", ui::EncodableList{audio("eng", false), audio("amh", true)}}});
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 4'000}, {"duration", 900'000}, {"playing", true}});
  const auto kinds = [] {
    std::vector<std::string> out;
    for (const base::Json& e : AmStats::queued()) out.push_back(e["t"]);
    return out;
  };
  t.pump(10'000);
  // The play is counted at the first tick while playing. Its "a" is the language of the selected
  // audio track, not of the first one listed, and season and episode are null as no place was
  // given.
  EXPECT_EQ(AmStats::queued(), (std::vector<base::Json>{
                                   {{"t", "play"}, {"c", 101}, {"s", nullptr}, {"e", nullptr}, {"a", "amh"}}}));
  // Five more ticks bring the playing time to 6 × 10 s = 60 s, which makes the first beat.
  for (int i = 0; i < 5; ++i) t.pump(10'000);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"play", "beat"}));
  EXPECT_EQ(AmStats::queued().back()["n"], 60);
  // Paused, the ticks count nothing; playing again, another minute is another beat.
  engine.send({{"type", "state"}, {"position", 64'000}, {"duration", 900'000}, {"playing", false}});
  // Twelve paused ticks are 120 s, enough for two beats if the clock alone were counted.
  for (int i = 0; i < 12; ++i) t.pump(10'000);
  EXPECT_EQ(kinds().size(), 2u);
  engine.send({{"type", "state"}, {"position", 64'000}, {"duration", 900'000}, {"playing", true}});
  // Only 50 s of playing since the last beat, so the count must stand until the sixth tick.
  for (int i = 0; i < 5; ++i) t.pump(10'000);
  EXPECT_EQ(kinds().size(), 2u);
  t.pump(10'000);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"play", "beat", "beat"}));
  // The switch is global and would otherwise carry over into whichever test runs next in this
  // process.
  AppEdition::amharic = false;
  AmStats::resetForTest();
  windowCommand("close");
  exitOf(leaving);
}

}  // namespace
}  // namespace bl
