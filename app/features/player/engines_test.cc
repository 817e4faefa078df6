// The two engines: the native-video channel engine (missing on this desktop,
// and driven by a stand-in host) with its fall-back to libmpv, and the
// controls source over a real libmpv player on a clip made by ffmpeg.
#include <gtest/gtest.h>

#include <cmath>

#include "base/async/run_until.h"
#include "core/mac_window.h"
#include "features/player/controls_source.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/native_video.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "ui/channels/event_channel.h"
#include "ui/channels/method_channel.h"

namespace bl {
namespace {

// Follows the fall-back from both ends: opening the native engine with no handler on its channel
// throws, and a screen asking for the other engine gets the same file again with software
// decoding.
TEST(NativeVideoEngine, ThisDesktopServesNoChannelSoTheFileReopensOnLibmpvWithSoftwareDecoding) {
  // The launch gate and the closing flag are static state shared by the process, so both are reset
  // before a launch is tried.
  PlayerLaunchGate::resetForTest();
  AppClosing::resetForTest();
  auto opening = NativeVideo::open("/films/a.mkv", false, 0, {"eng"});
  EXPECT_THROW(base::runUntil(opening), ui::MissingHandlerError);

  // The screen asks for the other engine; the file reopens on libmpv with software decoding.
  std::vector<PlayerScreenConfig> shownConfigs;
  base::Subscription shown = PlayerPageHooks::present.fill([&](LaunchView, PlayerScreenConfig c) {
    shownConfigs.push_back(c);
    std::optional<PlayerRelaunch> relaunch;
    // Only the first presentation asks for a relaunch. The second returns no value, which lets
    // openPlayer finish instead of presenting again.
    if (shownConfigs.size() == 1) relaunch = PlayerRelaunch{.atMs = 4000, .otherEngine = true};
    return base::ready(std::move(relaunch));
  });
  base::AliveFlag alive;
  auto t = openPlayer(LaunchView(nullptr, alive.guard()), {.title = "A", .localPath = std::string("/films/a.mkv")});
  base::runUntil(t);
  shown.reset();
  ASSERT_EQ(shownConfigs.size(), 2u);
  EXPECT_FALSE(shownConfigs[0].softwareDecode);
  // The relaunch must carry the path and the 4000 ms position over, with startOver unset, so that
  // the viewer continues where the first engine stopped.
  EXPECT_EQ(shownConfigs[1].localPath, "/films/a.mkv");
  EXPECT_TRUE(shownConfigs[1].softwareDecode);
  EXPECT_EQ(shownConfigs[1].atMs, 4000);
  EXPECT_FALSE(shownConfigs[1].startOver);
}

// A host that serves both channels, recording the commands it gets. The
// engine's event subscription lasts for the process, so the host does too.
class NativeHost : public ::testing::Test {
 protected:
  // Runs once for all the tests of this fixture. The channels are held by static pointers and are
  // not deleted at the end of the suite.
  static void SetUpTestSuite() {
    ui::BinaryMessenger& host = ui::Messenger::instance().host();
    commands = new ui::MethodChannel(host, NativeVideo::kChannel);
    commands->setMethodCallHandler([](const ui::MethodCall& call, ui::MethodResult result) {
      calls.push_back(call);
      // The id 7 given here is the one that event() stamps on its events, which ties them to the
      // engine under test.
      if (call.method == "create") return result.success(ui::EncodableMap{{"id", 7}});
      // Refused on purpose, so that setMaxHeight has to take its other route. Commands not named
      // here simply succeed.
      if (call.method == "maxHeight") return result.notImplemented();
      result.success();
    });
    events = new ui::EventChannel(host, NativeVideo::kEvents);
    events->setStreamHandler({.onListen = [](const ui::Encodable&, std::shared_ptr<ui::EventSink> s) { sink = s; }});
  }
  void SetUp() override {
    // Cleared before opening, so calls[0] is the create command in each test.
    calls.clear();
    auto opening = NativeVideo::open("https://x/master.m3u8", true, 1500, {"eng"});
    engine = base::runUntil(opening);
    // The sink arrives through onListen, so this confirms that the engine has subscribed; raw()
    // would otherwise dereference a null pointer.
    ASSERT_TRUE(sink);
  }
  void TearDown() override {
    // A test may dispose of and reset the engine itself, in which case nothing is left to do here.
    if (engine) base::runUntil(engine->dispose());
  }
  void event(ui::EncodableMap e) {
    e.insert(e.begin(), {"id", 7});
    raw(std::move(e));
  }
  void raw(ui::EncodableMap e) {
    sink->success(ui::Encodable(std::move(e)));
    // Draining the loop lets the engine handle the event before the call returns, so tests can
    // check the result on the next line.
    base::drainLoop();
  }
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.method);
    return out;
  }

  static inline ui::MethodChannel* commands = nullptr;
  static inline ui::EventChannel* events = nullptr;
  static inline std::shared_ptr<ui::EventSink> sink;
  static inline std::vector<ui::MethodCall> calls;
  std::shared_ptr<NativeVideo> engine;
};

// Feeds state events one after another and compares what the listeners heard, which shows both the
// filtering of repeats and the rule about the first frame.
TEST_F(NativeHost, StateEventsPublishOnlyChangesAndBufferingWaitsForTheFirstFrame) {
  ASSERT_EQ(engine->id, 7);
  EXPECT_EQ(calls[0].arguments.find("startMs")->asInt(), 1500);
  std::vector<std::int64_t> positions;
  std::vector<bool> buffering;
  int completed = 0;
  auto p = engine->positionStream().connect([&](std::int64_t v) { positions.push_back(v); });
  auto b = engine->bufferingStream().connect([&](bool v) { buffering.push_back(v); });
  auto c = engine->completedEvents.connect([&] { ++completed; });

  event({{"type", "state"}, {"position", 1000}, {"playing", true}, {"buffering", false}});
  EXPECT_TRUE(engine->buffering());    // no first frame yet
  EXPECT_TRUE(engine->playWhenReady);  // absent: the playing flag
  // Identical to the previous event, so position 1000 must appear once in the list checked below.
  event({{"type", "state"}, {"position", 1000}, {"playing", true}, {"buffering", false}});
  event({{"type", "firstFrame"}});
  EXPECT_FALSE(engine->buffering());
  event({{"type", "state"}, {"position", 2000}, {"playing", true}, {"ended", true}});
  // A repeated ended flag is not a second completion. The next event lacks the flag, which re-arms
  // it, so the one after that brings the count to 2.
  event({{"type", "state"}, {"position", 2000}, {"playing", true}, {"ended", true}});
  event({{"type", "state"}, {"position", 2000}, {"playing", true}});
  event({{"type", "state"}, {"position", 2000}, {"playing", true}, {"ended", true}});
  raw({{"id", 8}, {"type", "state"}, {"position", 9000}});  // another instance's
  EXPECT_EQ(positions, (std::vector<std::int64_t>{1000, 2000}));
  // Buffering was already reported as true before the first frame, so the single change the
  // listener hears is the switch to false.
  EXPECT_EQ(buffering, std::vector<bool>{false});
  EXPECT_EQ(completed, 2);

  int textures = 0;
  auto t = engine->textureEvents.connect([&](std::int64_t) { ++textures; });
  event({{"type", "texture"}, {"texture", 7}});
  event({{"type", "texture"}, {"texture", 9}});
  // Two texture events may cause only one notification. 7 is the number the host answered create
  // with, and 9 is a new one.
  EXPECT_EQ(textures, 1);
  std::vector<NativeTrack> audios;
  auto tr = engine->tracksEvents.connect([&](const NativeTracks& t) { audios = t.audios; });
  // The second list entry is a number rather than a map and must be skipped. The first has no
  // index and gets -1.
  event({{"type", "tracks"}, {"audios", ui::EncodableList{ui::EncodableMap{{"language", "eng"}}, ui::Encodable(3)}}});
  ASSERT_EQ(audios.size(), 1u);
  EXPECT_EQ(audios[0].index, -1);
}

// Checks how commands in libmpv's style are translated into channel calls, and what happens when
// the host refuses one or the engine is gone.
TEST_F(NativeHost, CommandsVolumeAndFallbacks) {
  base::runUntil(engine->boost().send({"set", "volume", "50.00"}));
  base::runUntil(engine->boost().send({"set", "volume", "loud"}));
  EXPECT_THROW(base::runUntil(engine->boost().send({"af", "add", "x"})), std::runtime_error);
  base::runUntil(engine->setMaxHeight(720, 480));
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[1].method, "volume");
  // Volume is passed on as the cube of the fraction: 50 percent is 0.5, and 0.5 * 0.5 * 0.5 is
  // 0.125. A text that is not a number gives full volume.
  EXPECT_DOUBLE_EQ(calls[1].arguments.find("volume")->asDouble(), 0.125);
  EXPECT_DOUBLE_EQ(calls[2].arguments.find("volume")->asDouble(), 1.0);
  // The audio filter command threw without reaching the host, so it leaves no entry. The refused
  // maxHeight is followed by quality.
  EXPECT_EQ(methods(), (std::vector<std::string>{"create", "volume", "volume", "maxHeight", "quality"}));
  EXPECT_TRUE(base::runUntil(engine->seekSafely(3000)));
  EXPECT_EQ(engine->position(), 3000);
  base::runUntil(engine->dispose());
  // After dispose, seeking and grabbing a frame report failure instead of throwing. The last
  // command seen by the host is still dispose, so neither of them was sent.
  EXPECT_FALSE(base::runUntil(engine->seekSafely(1000)));
  EXPECT_FALSE(base::runUntil(engine->grabFrame(320)));
  EXPECT_EQ(methods().back(), "dispose");
  // Leaves TearDown without an engine, so it does not dispose of it a second time.
  engine.reset();
}

TEST(MpvControls, ReadsTheRealPlayerSharesItsBoostAndSeeksSafely) {
  auto player = std::make_unique<platform::video::Player>();
  // Selects libmpv's null audio output, so the test needs no sound device.
  base::runUntil(player->setProperty("ao", "null"));
  MpvControlsSource a(*player), b(*player);
  // Both sources must return the same boost object, since they stand over one player.
  EXPECT_EQ(&a.boost(), &b.boost());
  EXPECT_EQ(a.duration(), 0);
  std::vector<std::int64_t> durations;
  auto sub = a.durationStream().connect([&](std::int64_t d) { durations.push_back(d); });
  base::runUntil(player->open(testing_media::barsClip(), {.play = false}));
  // The duration becomes known some time after open returns, so the test waits for it instead of
  // reading it at once.
  ASSERT_TRUE(base::runUntil([&] { return a.duration() > 0; }));
  EXPECT_NEAR(a.duration(), 4000, 100);
  ASSERT_FALSE(durations.empty());
  EXPECT_TRUE(base::runUntil(a.seekSafely(2000)));
  // The position also follows the seek with a delay, and the bound leaves 100 ms for where the
  // seek lands.
  ASSERT_TRUE(base::runUntil([&] { return a.position() >= 1900; }));
  EXPECT_FALSE(a.playing());
  // The source outlives the player's dispose here, and a later seek through it must return false.
  player->dispose();
  EXPECT_FALSE(base::runUntil(a.seekSafely(1000)));
  player.reset();
  // The core may still be shutting down after the player object is gone, so the count of live
  // cores is polled until it reaches zero.
  EXPECT_TRUE(base::runUntil([] { return platform::video::Player::liveCores() == 0; }, 10000));
}

}  // namespace
}  // namespace bl
