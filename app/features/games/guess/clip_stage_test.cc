// The scene stage and its engine on a real libmpv, with a clip made by ffmpeg
// served by the fake service behind a playlist: where playback pauses, the
// failed face, and the halt before the dispose when the app closes.
#include "features/games/guess/clip_stage.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/mac_window.h"
#include "core/theme/app_theme.h"
#include "features/games/games_screen_fixture.h"
#include "features/games/guess/clip_engine.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

TEST(ClipStop, PausesOnceAtTheFirstPositionPastTheStopOfARunStartedBeforeIt) {
  ClipStop stop;
  stop.playTo(4);
  // A position left over from an earlier run is not this run's end.
  EXPECT_FALSE(stop.onPosition(6'000));
  EXPECT_FALSE(stop.onPosition(0));
  EXPECT_FALSE(stop.onPosition(3'960));
  EXPECT_TRUE(stop.onPosition(4'010));
  EXPECT_FALSE(stop.onPosition(4'050));
}

class ClipStageTest : public test::GamesScreenFixture {
 protected:
  void SetUp() override {
    GamesScreenFixture::SetUp();
    AppClosing::resetForTest();
    svc.on("GET", "/scenes/1/index.m3u8").body("#EXTM3U\n#EXT-X-MAP:URI=\"clip.m4s\"\n#EXTINF:16,\nclip.m4s\n");
    svc.on("GET", "/scenes/1/clip.m4s").file(testing_media::longSmallClip(), "video/mp4");
    svc.on("GET", "/scenes/2/index.m3u8").body("#EXTM3U\n#EXTINF:16,\nclip.m4s\n");
  }
  void TearDown() override {
    GamesScreenFixture::TearDown();
    AppClosing::resetForTest();
  }
  void mountStage(std::string path, std::int64_t open) {
    t.setMedia(ui::MediaData{.size = {1280, 720}, .disableAnimations = true});
    std::string clip = svc.origin() + path;
    t.mount(Themed(AppTheme::dark(), ui::Center(ui::Sized({.width = 640}, ClipStage({.clip = clip, .openSeconds = open},
                                                                                         ui::Key("stage"))))));
  }
  bool realUntil(const std::function<bool()>& seen) {
    return t.pumpUntil(seen, 0, 20'000);
  }
  double played() { return t.semanticsOne({.name = "Scene played"}).data.current.value_or(-1); }
  bool playable() {
    return t.semanticsOne({.name = "Play", .role = ui::SemanticsRole::button}).data.flags.enabled != false;
  }
  bool playing() { return t.exists(ui::find::text("Pause")); }
};

TEST_F(ClipStageTest, PlayPausesAtTheOpenSecondsAndAgainWhilePlayingPauses) {
  mountStage("/scenes/1/index.m3u8", 2);
  ASSERT_TRUE(realUntil([&] { return playable(); }));
  EXPECT_TRUE(t.exists(ui::find::text("2 of 16 seconds")));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  t.tap(ui::find::byKey(ui::Key("clip-play")));
  ASSERT_TRUE(realUntil([&] { return playing(); }));
  ASSERT_TRUE(realUntil([&] { return !playing(); }));
  EXPECT_GE(played(), 2.0);
  EXPECT_LT(played(), 2.6);

  // The same stop asked for while it plays pauses there and then.
  t.tap(ui::find::byKey(ui::Key("clip-play")));
  ASSERT_TRUE(realUntil([&] { return playing() && played() < 1.5 && played() > 0.2; }));
  t.tap(ui::find::byKey(ui::Key("clip-play")));
  ASSERT_TRUE(realUntil([&] { return !playing(); }));
  EXPECT_LT(played(), 1.9);
}

TEST_F(ClipStageTest, APlaylistWithoutAMapLineIsTheFailedFaceAndTryAgainOpensAgain) {
  mountStage("/scenes/2/index.m3u8", 1);
  ASSERT_TRUE(realUntil([&] { return t.exists(ui::find::text("The scene did not load.")); }));
  svc.on("GET", "/scenes/2/index.m3u8").body("#EXTM3U\n#EXT-X-MAP:URI=\"/scenes/1/clip.m4s\"\n");
  t.tap(ui::find::byKey(ui::Key("clip-retry")));
  ASSERT_TRUE(realUntil([&] { return playable(); }));
  EXPECT_EQ(svc.requests("GET", "/scenes/2/index.m3u8").size(), 2u);
}

// Leaving the stage while its scene downloads: the download ends with the engine it holds.
TEST_F(ClipStageTest, AStageLeftWhileItsSceneDownloadsLetsTheDownloadEnd) {
  auto& playlist = svc.on("GET", "/scenes/3/index.m3u8").hold().body("#EXTM3U\n#EXT-X-MAP:URI=\"/scenes/1/clip.m4s\"\n");
  mountStage("/scenes/3/index.m3u8", 1);
  ASSERT_TRUE(realUntil([&] { return playlist.held() == 1; }));
  t.mount(ui::Nothing());
  playlist.release();
  ASSERT_TRUE(realUntil([&] { return svc.requests("GET", "/scenes/1/clip.m4s").size() == 1; }));
  EXPECT_TRUE(exchangesEnd());
  ASSERT_TRUE(realUntil([&] { return platform::video::Player::liveCores() == 0; }));
}

TEST_F(ClipStageTest, ClosingTheAppHaltsLibmpvBeforeTheEngineLetsThePlayerGo) {
  std::vector<std::string> order;
  auto engine = std::make_shared<MpvClipEngine>(MpvClipEngineOptions{.halt = [&](platform::video::Player& p) -> base::Task<> {
    order.push_back(p.disposed() ? "halt after dispose" : "halt");
    co_return;
  }});
  base::runUntil(engine->open(svc.origin() + "/scenes/1/index.m3u8"));
  base::runUntil(engine->replay());
  AppClosing::closing().set(true);
  order.push_back(engine->disposed() ? "disposed" : "not disposed");
  EXPECT_EQ(order, (std::vector<std::string>{"halt", "disposed"}));
  EXPECT_TRUE(engine->player().disposed());
  // The stage's own dispose and its commands later do nothing more.
  engine->dispose();
  base::runUntil(engine->pause());
  EXPECT_TRUE(engine->disposed());
}

}  // namespace
}  // namespace bl
