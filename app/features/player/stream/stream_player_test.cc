// The stream player screen from a page of a navigator, on a fake
// native-video engine: a host that serves the engine's two channels, answers
// its calls and sends its events. Time goes through the fake clock.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/mac_window.h"
#include "core/theme/app_theme.h"
#include "features/player/stream/stream_player_state.h"
#include "ui/channels/event_channel.h"
#include "ui/channels/method_channel.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

class Page : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PageState : public ui::State<Page> {
 public:
  LaunchView view() { return LaunchView(&context(), _alive.guard()); }
  ui::Ref build(ui::Context&) override { return ui::Nothing(); }

 private:
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> Page::createState() const { return std::make_unique<PageState>(); }

// The engine's host: "create" answers id 7; every call is recorded. The
// engine listens to its events for the whole process, so the host lives as
// long; serve(false) takes its method handler away, as on this desktop.
class FakeEngineHost {
 public:
  static FakeEngineHost& instance() {
    static auto* host = new FakeEngineHost();
    return *host;
  }
  void serve(bool on) {
    calls.clear();
    seeks.clear();
    qualities.clear();
    if (!on) return commands->setMethodCallHandler(nullptr);
    commands->setMethodCallHandler([this](const ui::MethodCall& call, ui::MethodResult result) {
      calls.push_back(call.method);
      if (call.method == "seek") seeks.push_back(call.arguments.find("ms")->asInt());
      if (call.method == "maxHeight") return result.notImplemented();
      if (call.method == "quality") qualities.push_back(call.arguments.find("height")->asInt());
      if (call.method == "create") return result.success(ui::EncodableMap{{"id", 7}});
      result.success();
    });
  }
  void send(ui::EncodableMap e) {
    e.insert(e.begin(), {"id", 7});
    ASSERT_TRUE(sink);
    sink->success(ui::Encodable(std::move(e)));
    base::drainLoop();
  }
  bool called(const std::string& method) const { return std::find(calls.begin(), calls.end(), method) != calls.end(); }

  std::unique_ptr<ui::MethodChannel> commands;
  std::unique_ptr<ui::EventChannel> events;
  std::shared_ptr<ui::EventSink> sink;
  std::vector<std::string> calls;
  std::vector<std::int64_t> seeks;
  std::vector<std::int64_t> qualities;

 private:
  FakeEngineHost() {
    ui::BinaryMessenger& host = ui::Messenger::instance().host();
    commands = std::make_unique<ui::MethodChannel>(host, NativeVideo::kChannel);
    events = std::make_unique<ui::EventChannel>(host, NativeVideo::kEvents);
    events->setStreamHandler(
        {.onListen = [this](const ui::Encodable&, std::shared_ptr<ui::EventSink> s) { sink = std::move(s); }});
  }
};

class StreamScreen : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    engine.serve(true);
    auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<Page>(); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}))));
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump(16);
    ApiClientTest::TearDown();
  }
  PageState& page() { return t.state<PageState>(ui::find::byType<Page>()); }
  bool showing() { return t.exists(ui::find::byType<StreamPlayerScreen>()); }
  StreamPlayerScreenState& screen() { return t.state<StreamPlayerScreenState>(ui::find::byType<StreamPlayerScreen>()); }

  base::Task<std::optional<StreamPlayerExit>> present(StreamPlayerArgs args) {
    args.onProgress = [this](std::int64_t at, std::int64_t of) {
      progress.push_back(std::to_string(at) + "/" + std::to_string(of));
    };
    return presentStreamPlayer(page().view(), std::move(args));
  }
  // Frames and the loop until the screen has its engine.
  void opened() {
    ASSERT_TRUE(base::runUntil([&] {
      t.pump(16);
      return showing() && screen()._video;
    }));
  }
  std::optional<StreamPlayerExit> exitOf(base::Task<std::optional<StreamPlayerExit>>& task) {
    EXPECT_TRUE(base::runUntil([&] {
      t.pump(16);
      return task.done();
    }));
    t.pump(200);  // the fade out
    EXPECT_FALSE(showing());
    return task.result();
  }
  // The host window's player command, as the window host sends it.
  static void windowCommand(const std::string& command) {
    ui::MethodChannel window(ui::Messenger::instance().host(), "brisalune/window");
    auto sending = window.invokeMethod("player", ui::Encodable(command));
    base::runUntil(sending);
  }
  static StreamPlayerArgs hls() {
    return {.address = "https://cdn/master.m3u8",
            .hls = true,
            .title = "Film",
            .startMs = 1'500,
            .firstFrameLimitMs = 30'000};
  }

  ui::Tester t{{.size = {1280, 720}}};
  FakeEngineHost& engine = FakeEngineHost::instance();
  std::vector<std::string> progress;
};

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
  EXPECT_TRUE(screen()._started);
  t.pump(10'000);  // one progress tick while playing
  EXPECT_EQ(progress, std::vector<std::string>{"4000/9000"});
  engine.send({{"type", "size"}, {"width", 0}, {"height", 1080}});
  EXPECT_FALSE(screen()._aspect);
  engine.send({{"type", "size"}, {"width", 1920}, {"height", 1080}, {"ratio", 1.0}});
  EXPECT_NEAR(*screen()._aspect, 16.0 / 9, 1e-9);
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
  EXPECT_TRUE(showing());
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "failed");
  EXPECT_EQ(exit->error, "net_reset");
  EXPECT_TRUE(reached("GET", "/svc/healthz", 1));
}

TEST_F(StreamScreen, EscapeLeavesWithBackAndTheLastPositionHandedOn) {
  auto leaving = present(hls());
  opened();
  engine.send({{"type", "firstFrame"}});
  engine.send({{"type", "state"}, {"position", 2'000}, {"duration", 9'000}, {"playing", true}});
  t.sendKey("Escape");
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->reason, "back");
  EXPECT_EQ(exit->positionMs, 2'000);
  EXPECT_EQ(progress, std::vector<std::string>{"2000/9000"});
}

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
  args.sleep = ArmedSleepTimer{.choice = SleepTimerChoice::minutes15, .deadlineMs = t.clock().nowMs() - 1};
  auto leaving = present(std::move(args));
  opened();
  engine.send({{"type", "state"}, {"position", 3'000}, {"duration", 9'000}, {"playing", true}});
  t.pump(16);
  EXPECT_FALSE(engine.called("pause"));
  engine.send({{"type", "firstFrame"}});
  t.pump(16);
  EXPECT_TRUE(base::runUntil([&] { return engine.called("pause"); }));
  t.pump(300);
  EXPECT_TRUE(t.exists(ui::find::text("Sleep timer")));
  EXPECT_TRUE(t.exists(ui::find::text("Paused. Press play to carry on.")));
  EXPECT_EQ(progress, std::vector<std::string>{"3000/9000"});
  windowCommand("close");
  const std::optional<StreamPlayerExit> exit = exitOf(leaving);
  ASSERT_TRUE(exit);
  EXPECT_FALSE(exit->sleep);  // it fired: nothing left to carry on
}

TEST_F(StreamScreen, TheEndWithTheEndOfItemSleepChoiceRecordsTheEndAndStaysPaused) {
  StreamPlayerArgs args = hls();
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
  exitOf(leaving);
}

TEST_F(StreamScreen, TheHeadingNamesTheEpisodeByItsOwnTitleFromTheGuide) {
  svc.on("GET", "/svc/api/content/77/episode-guide")
      .json({{"episodes", {{{"season_number", 1}, {"episode_number", 2}, {"title", "The Return"}}}}});
  StreamPlayerArgs args = hls();
  args.contentId = 77;
  args.title = "Show";
  args.episodeLabel = "S01E02";
  auto leaving = present(std::move(args));
  opened();
  EXPECT_TRUE(base::runUntil([&] {
    t.pump(16);
    return t.exists(ui::find::text("S01E02 · The Return"));
  }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/content/77/episode-guide")[0].param("season"), "1");
  windowCommand("close");
  exitOf(leaving);
}

TEST_F(StreamScreen, AFreeEpisodeIsCappedAtItsHeightOnAnEngineWithoutAMaximum) {
  FreeEpisode::current = FreePlace{.contentId = 77, .season = 1, .episode = 1, .maxHeight = 540};
  auto leaving = present(hls());
  opened();
  const auto video = [](std::int64_t height) { return ui::Encodable(ui::EncodableMap{{"height", height}}); };
  engine.send({{"type", "tracks"}, {"videos", ui::EncodableList{video(1080), video(480), video(720), video(480)}}});
  EXPECT_TRUE(base::runUntil([&] { return !engine.qualities.empty(); }));
  EXPECT_EQ(engine.qualities, std::vector<std::int64_t>{480});  // the highest height within the cap
  EXPECT_EQ(screen().heights(), std::vector<std::int64_t>{480});
  FreeEpisode::resetForTest();
  windowCommand("close");
  exitOf(leaving);
}

}  // namespace
}  // namespace bl
