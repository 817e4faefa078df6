// The player screen with its controls: libmpv on clips made by ffmpeg, keys
// and pointer through the Tester, time through the fake clock kept in step
// with libmpv.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <filesystem>

#include "base/async/run_until.h"
#include "core/mac_window.h"
#include "core/theme/app_theme.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/controls/controls_state.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/screen/screen_state.h"
#include "host/window_channel.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "testing/media/real_time_pump.h"
#include "testing/pictures.h"
#include "testing/x11/private_display.h"
#include "ui/gestures/recognizers.h"
#include "ui/input/input_hub.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// The page under the player; it hears the keys the player leaves alone.
class Below : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class BelowState : public ui::State<Below> {
 public:
  LaunchView view() { return LaunchView(&context(), _alive.guard()); }
  ui::Ref build(ui::Context&) override { return ui::Text("Below"); }

 private:
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> Below::createState() const { return std::make_unique<BelowState>(); }

class ScreenControls : public WatchProgressTest {
 protected:
  void SetUp() override {
    WatchProgressTest::SetUp();
    PlayerLaunchGate::resetForTest();
    AppClosing::resetForTest();
    ClockPreference::_resetForTest();
    auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<Below>(); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}))));
  }
  void TearDown() override {
    testing_media::closeScreens(t);
    ClockPreference::_resetForTest();
    WatchProgressTest::TearDown();
  }

  // Opens a local clip and waits until it plays under its controls.
  void openPlaying(const std::string& path) {
    auto& below = t.state<BelowState>(ui::find::byType<Below>());
    opening.emplace(openPlayer(below.view(), {.title = "Bars", .localPath = path}));
    ASSERT_TRUE(pumpUntil([&] { return showing() && screen().player().state().playing && controlsShown(); }));
    ASSERT_TRUE(pumpUntil([&] { return screen().player().state().duration > 0; }));
  }
  bool pumpUntil(const std::function<bool()>& done, std::int64_t ms = 15000) {
    return testing_media::pumpInRealTime(t, done, ms);
  }
  bool showing() { return t.exists(ui::find::byType<PlayerScreen>()); }
  PlayerScreenState& screen() { return t.state<PlayerScreenState>(ui::find::byType<PlayerScreen>()); }
  bool controlsShown() { return t.exists(ui::find::byType<PlayerControls>()); }
  PlayerControlsState& controls() { return t.state<PlayerControlsState>(ui::find::byType<PlayerControls>()); }
  std::string af() { return base::runUntil(screen().player().getProperty("af")); }
  void close() {
    if (showing()) ui::Navigator::of(t.state<BelowState>(ui::find::byType<Below>()).context()).pop();
    ASSERT_TRUE(pumpUntil([&] { return opening->done() && !showing(); }));
    opening->result();
  }

  ui::Tester t{{.size = {1280, 720}}};
  std::optional<base::Task<>> opening;
};

TEST_F(ScreenControls, HideAfterTheirIdleTimeWithThePointerAndComeBackWhenItMoves) {
  openPlaying(testing_media::longSmallClip());
  t.hover({640, 360});
  EXPECT_TRUE(controls().chrome().visible());
  EXPECT_TRUE(t.exists(ui::find::byKey("player-pause")));
  t.pump(ControlsChrome::kHideMs + 50);
  EXPECT_FALSE(controls().chrome().visible());
  EXPECT_FALSE(screen().chromeShown());  // the captions move down with them
  t.pump(250);
  EXPECT_EQ(t.stage().input().cursor().get(), ui::MouseCursor::none);
  t.hover({700, 400});
  EXPECT_TRUE(controls().chrome().visible());
  EXPECT_TRUE(screen().chromeShown());
  EXPECT_NE(t.stage().input().cursor().get(), ui::MouseCursor::none);
  // A pointer held on the volume bar keeps them up (once faded in, they take the pointer).
  t.pump(250);
  const ui::Rect track = t.rect(ui::find::byKey("volume-track"));
  t.pointerDown({track.x + track.width / 2, track.y + track.height / 2});
  t.pump(ControlsChrome::kHideMs + 1800);
  EXPECT_TRUE(controls().chrome().visible());
  t.pointerUp();
  t.pump(ControlsChrome::kHideMs - 200);  // counted from the lift, not from the last check while held
  EXPECT_TRUE(controls().chrome().visible());
  t.pump(250);
  EXPECT_FALSE(controls().chrome().visible());
  close();
}

TEST_F(ScreenControls, EscapeLeavesFullScreenFirstAndIsThenLeftToTheAppsBack) {
  openPlaying(testing_media::barsClip());
  ASSERT_TRUE(screen().fullscreen());
  EXPECT_TRUE(t.sendKey("Escape"));
  EXPECT_FALSE(screen().fullscreen());
  EXPECT_FALSE(t.sendKey("Escape"));  // outside full screen the screen does not take it
  EXPECT_TRUE(showing());
  // Ctrl+W closes it; the window is left as the launch found it.
  EXPECT_TRUE(t.sendKey("w", {.control = true}));
  ASSERT_TRUE(pumpUntil([&] { return opening->done() && !showing(); }));
}

// The host's window on a display with a window manager, full screen before the player opens.
TEST_F(ScreenControls, APlayerOpenedInAFullScreenWindowLeavesItFullScreenWhenCtrlWClosesIt) {
  testing_support::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  host::attachWindowChannels(window, ui::Messenger::instance().host(), nullptr);
  gtk_widget_show(GTK_WIDGET(window));
  auto full = [&] {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  };
  gtk_window_fullscreen(window);
  ASSERT_TRUE(base::runUntil(full, 5000));
  openPlaying(testing_media::barsClip());
  EXPECT_TRUE(t.sendKey("w", {.control = true}));
  ASSERT_TRUE(pumpUntil([&] { return opening->done() && !showing(); }));
  opening->result();
  // Give a wrong "leave full screen" the time to reach the window manager.
  EXPECT_FALSE(base::runUntil([&] { return !full(); }, 1000));
  EXPECT_TRUE(MacWindow::fullscreen().get());
  gtk_widget_destroy(GTK_WIDGET(window));
  MacWindow::resetForTest();
}

TEST_F(ScreenControls, KeySeeksChainAndGoOutOnceAfterTheLastPress) {
  openPlaying(testing_media::longSmallClip());
  base::runUntil(screen().player().pause());
  const std::int64_t from = screen().player().state().position;
  for (int i = 0; i < 3; ++i) {
    t.sendKey("Right");
    t.pump(100);
  }
  EXPECT_LT(screen().player().state().position, from + 5000);  // nothing sent yet
  t.pump(480);
  ASSERT_TRUE(pumpUntil([&] { return std::abs(screen().player().state().position - (from + 30'000)) < 1500; }));
  EXPECT_TRUE(controls().chrome().visible());  // the keys woke them
  close();
}

TEST_F(ScreenControls, TheRightClockFlipsToTheTotalOnATapAndKeepsItAfterARestart) {
  openPlaying(testing_media::barsClip());
  base::runUntil(screen().player().pause());
  EXPECT_TRUE(t.exists(ui::find::textContaining("-0:0")));
  t.tap(ui::find::byKey("player-clock-right"));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("0:04")); }));
  close();
  ClockPreference::_resetForTest();
  base::runUntil(ClockPreference::load());
  EXPECT_TRUE(ClockPreference::showTotal().get());
}

TEST_F(ScreenControls, TheBoostTrackAtItsRightEndBoostsThroughTheFilterAndGoingDownRemovesIt) {
  openPlaying(testing_media::barsClip());
  base::runUntil(screen().player().pause());
  const ui::Rect track = t.rect(ui::find::byKey("volume-track"));
  const ui::Offset middle{track.x + track.width / 2, track.y + track.height / 2};
  t.dragFrom(middle, {track.width, 0}, ui::PointerDevice::mouse);
  ASSERT_TRUE(pumpUntil([&] { return af().find("level_in=2.00") != std::string::npos; }));
  EXPECT_NE(af().find("@bl-volume-boost"), std::string::npos);
  EXPECT_DOUBLE_EQ(controls().volume().volume(), 1.0);
  t.dragFrom({track.x + track.width - 2, middle.y}, {-track.width / 2, 0}, ui::PointerDevice::mouse);
  ASSERT_TRUE(pumpUntil([&] { return af().find("bl-volume-boost") == std::string::npos; }));
  EXPECT_LT(controls().volume().volume(), 1.0);
  close();
}

TEST_F(ScreenControls, AScrubBarTapSeeksThereAndLockedControlsLetOnlyEscapeThrough) {
  openPlaying(testing_media::longSmallClip());
  base::runUntil(screen().player().pause());
  const ui::Rect bar = t.rect(ui::find::byKey("player-scrub"));
  t.tapAt({bar.x + 6.5 + (bar.width - 13) * 0.75, bar.y + bar.height / 2});
  const std::int64_t want = screen().player().state().duration * 3 / 4;
  ASSERT_TRUE(pumpUntil([&] { return std::abs(screen().player().state().position - want) < 1500; }));
  t.hover({640, 360});  // on a slow machine the seek can outlast the controls' idle time
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey("player-lock")); }));

  t.tap(ui::find::byKey("player-lock"));
  t.pump(ui::kDoubleTapTimeoutMs);  // the picture's double tap lets the button's tap through once it times out
  EXPECT_TRUE(t.exists(ui::find::byKey("player-unlock")));
  EXPECT_TRUE(t.sendKey("space"));  // swallowed
  t.pump(100);
  EXPECT_FALSE(screen().player().state().playing);
  // Captions coming on under the controls leave them as they were.
  screen().cycleSubtitle();
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::byKey("player-unlock")));
  EXPECT_TRUE(t.sendKey("Escape"));
  EXPECT_FALSE(screen().fullscreen());
  close();
}

TEST_F(ScreenControls, HoldingThePictureDoublesTheSpeedAndTheSpeedPanelSetsTheRate) {
  openPlaying(testing_media::longSmallClip());
  auto speed = [&] { return std::stod(base::runUntil(screen().player().getProperty("speed"))); };
  t.pointerDown({300, 300});
  t.pump(600);
  EXPECT_TRUE(t.exists(ui::find::text("2x")));
  ASSERT_TRUE(pumpUntil([&] { return speed() == 2.0; }));
  t.pointerUp();
  ASSERT_TRUE(pumpUntil([&] { return speed() == 1.0; }));
  EXPECT_EQ(screen().rate(), 1.0);

  // The Speed action opens the panel in the player's panel frame; the row picked sets the rate.
  t.tap(ui::find::byKey("player-speed"));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey("speed-1.5x")); }));
  t.pump(300);
  EXPECT_TRUE(t.exists(ui::find::text("Playback speed")));
  EXPECT_EQ(screen().panelsOpen(), 1);
  t.tap(ui::find::byKey("speed-1.5x"));
  ASSERT_TRUE(pumpUntil([&] { return speed() == 1.5 && !t.exists(ui::find::byKey("speed-1.5x")); }));
  EXPECT_TRUE(t.exists(ui::find::text("Speed (1.5x)")));
  EXPECT_EQ(screen().panelsOpen(), 0);
  close();
}

TEST_F(ScreenControls, TheSleepTimerPausesWithANoticeAndOffClearsIt) {
  openPlaying(testing_media::barsClip());
  base::runUntil(screen().player().pause());
  screen().armSleep(SleepTimerChoice::minutes15);
  EXPECT_TRUE(screen().sleepChoice().has_value());
  screen().armSleep(std::nullopt);  // "Off"
  t.pump(900'000);
  EXPECT_FALSE(t.exists(ui::find::text("Sleep timer")));
  screen().armSleep(SleepTimerChoice::minutes15);
  t.pump(900'000);
  t.pump(300);
  EXPECT_TRUE(t.exists(ui::find::text("Sleep timer")));
  EXPECT_TRUE(t.exists(ui::find::text("Paused. Press play to carry on.")));
  EXPECT_FALSE(screen().sleepChoice().has_value());
  close();
}

TEST_F(ScreenControls, TheTrackButtonsOpenTheTracksPanelAndThePickPlays) {
  openPlaying(testing_media::barsClip());
  base::runUntil(screen().player().pause());  // the clip is short: keep it loaded
  auto property = [&](const char* name) { return base::runUntil(screen().player().getProperty(name)); };
  auto pick = [&](const char* button, const ui::Finder& row) {
    t.hover({640, 360});
    t.tap(ui::find::byKey(button));
    ASSERT_TRUE(pumpUntil([&] { return t.exists(row); }));
    t.pump(300);  // slid in
    EXPECT_EQ(screen().panelsOpen(), 1);
    t.tap(row);
    ASSERT_TRUE(pumpUntil([&] { return !t.exists(row) && screen().panelsOpen() == 0; }));
  };
  // Subtitles: "Off" hides the captions (the track stays selected hidden, ready to come back).
  pick("player-subtitles", ui::find::text("Off"));
  ASSERT_TRUE(pumpUntil([&] { return !screen().captionsOn(); }));
  EXPECT_FALSE(screen().panelCover().has_value());
  pick("player-subtitles", ui::find::textContaining("English"));
  ASSERT_TRUE(pumpUntil([&] { return property("sid") == "1"; }));
  EXPECT_TRUE(screen().captionsOn());
  // Audio: the French track becomes the viewer's language, first in libmpv's list. (Without a sound
  // device a loaded machine may drop the audio output, and with it "aid": the selection is not asserted.)
  pick("player-audio", ui::find::textContaining("Fr"));
  ASSERT_TRUE(pumpUntil([&] { return property("alang").starts_with("fre"); })) << property("alang");
  EXPECT_TRUE(screen().audioPickedByViewer());
  EXPECT_EQ(screen().audioLanguage(), "fre");
  close();
}

TEST_F(ScreenControls, TheSleepButtonArmsTheTimerFromItsPanelAndOffDisarmsIt) {
  openPlaying(testing_media::barsClip());
  auto choose = [&](const char* label) {
    t.hover({640, 360});
    t.tap(ui::find::byKey("player-sleep"));
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text(label)); }));
    t.pump(300);
    t.tap(ui::find::text(label));
    ASSERT_TRUE(pumpUntil([&] { return !t.exists(ui::find::text(label)); }));
  };
  choose("45 minutes");
  EXPECT_EQ(screen().sleepChoice(), SleepTimerChoice::minutes45);
  choose("Off");
  EXPECT_FALSE(screen().sleepChoice().has_value());
  // Disarmed: 45 minutes on, no notice.
  base::runUntil(screen().player().pause());
  t.pump(45 * 60'000 + 300);
  EXPECT_FALSE(t.exists(ui::find::text("Sleep timer")));
  close();
}

TEST_F(ScreenControls, ATouchDragUpOnTheRightHalfRaisesTheVolumeAndTheLeftHalfOrAMouseDoNothing) {
  openPlaying(testing_media::barsClip());
  base::runUntil(screen().player().pause());
  ASSERT_DOUBLE_EQ(controls().volume().volume(), 0.5);
  t.dragFrom({1000, 560}, {0, -360}, ui::PointerDevice::touch);  // half the height: a quarter of the range
  EXPECT_NEAR(controls().volume().volume(), 0.75, 1e-9);
  // Without a system output the player's own level carries it.
  ASSERT_TRUE(pumpUntil([&] { return base::runUntil(screen().player().getProperty("volume")) == "75.000000"; }));
  t.pump(ui::kDoubleTapTimeoutMs);
  t.dragFrom({300, 560}, {0, -360}, ui::PointerDevice::touch);
  t.pump(ui::kDoubleTapTimeoutMs);
  t.dragFrom({1000, 560}, {0, -360}, ui::PointerDevice::mouse);
  EXPECT_NEAR(controls().volume().volume(), 0.75, 1e-9);
  // Locked controls take no drag.
  t.pump(ui::kDoubleTapTimeoutMs);
  t.tap(ui::find::byKey("player-lock"));
  t.pump(ui::kDoubleTapTimeoutMs);
  t.dragFrom({1000, 560}, {0, 200}, ui::PointerDevice::touch);
  EXPECT_NEAR(controls().volume().volume(), 0.75, 1e-9);
  close();
}

TEST_F(ScreenControls, ATouchSlideSeeksTwoMinutesAcrossTheWidthAfterAPreview) {
  openPlaying(testing_media::longSmallClip());
  base::runUntil(screen().player().pause());
  const std::int64_t from = screen().player().state().position;
  // Out past a second and back under it: the preview stays, the lift seeks nothing.
  t.pointerDown({300, 400}, 1, ui::PointerDevice::touch);
  for (double x : {330.0, 360.0, 390.0}) {
    t.pointerMove({x, 400});
    t.pump(16);
  }
  ASSERT_TRUE(controls().slideTarget().has_value());
  EXPECT_TRUE(t.exists(ui::find::byKey("player-seek-pill")));
  EXPECT_FALSE(screen().chromeShown());  // the overlay fades for the preview
  t.pointerMove({304, 400});
  t.pump(16);
  EXPECT_TRUE(controls().slideTarget().has_value());
  t.pointerUp();
  t.pump(300);
  EXPECT_FALSE(controls().slideTarget().has_value());
  EXPECT_LT(std::abs(screen().player().state().position - from), 500);
  // A quarter of the width is 30 s.
  t.dragFrom({300, 400}, {320, 0}, ui::PointerDevice::touch);
  ASSERT_TRUE(pumpUntil([&] { return std::abs(screen().player().state().position - (from + 30'000)) < 1000; }));
  ASSERT_TRUE(pumpUntil([&] { return !controls().slideTarget().has_value(); }));
  // After a vertical drag that began at the very top, slides stay off until one begins lower.
  const std::int64_t at = screen().player().state().position;
  t.pump(ui::kDoubleTapTimeoutMs);
  t.dragFrom({300, 20}, {0, 100}, ui::PointerDevice::touch);
  t.pump(ui::kDoubleTapTimeoutMs);
  t.dragFrom({300, 400}, {320, 0}, ui::PointerDevice::touch);
  t.pump(300);
  EXPECT_LT(std::abs(screen().player().state().position - at), 500);
  close();
}

TEST_F(ScreenControls, AVolumeChangeWakesTheLevelColumnAndShowsTheReadoutWhileTheControlsAreHidden) {
  openPlaying(testing_media::longSmallClip());  // playing, so the controls hide on time
  t.hover({640, 360});
  // A key change wakes the column for 1.4 s; while it shows, its track takes a tap.
  EXPECT_TRUE(t.sendKey("Up"));
  t.pump(300);
  const ui::Rect track = t.rect(ui::find::byKey("level-track"));
  t.tapAt({track.x + track.width / 2, track.y + 2}, 1, ui::PointerDevice::mouse);
  EXPECT_GT(controls().volume().volume(), 0.98);
  EXPECT_FALSE(t.exists(ui::find::byKey("player-level-readout")));  // the column already shows it
  t.pump(1400 + 300);
  t.tapAt({track.x + track.width / 2, track.y + track.height - 2}, 1, ui::PointerDevice::mouse);
  EXPECT_GT(controls().volume().volume(), 0.98);  // faded out: the pointer went through
  // Hidden controls: a wheel notch shows the readout with its number for 700 ms, and they stay hidden.
  t.pump(ControlsChrome::kHideMs + 50);
  ASSERT_FALSE(controls().chrome().visible());
  const double before = controls().volume().volume();
  t.scroll({640, 360}, {0, 1}, ui::PointerDevice::mouse);  // one notch down
  t.pump(16);
  EXPECT_NEAR(controls().volume().volume(), before - 0.05, 1e-9);
  EXPECT_TRUE(t.exists(ui::find::byKey("player-level-readout")));
  EXPECT_TRUE(t.exists(ui::find::text(std::to_string(std::lround((before - 0.05) * 100)))));
  EXPECT_FALSE(controls().chrome().visible());
  t.pump(700);
  EXPECT_FALSE(t.exists(ui::find::byKey("player-level-readout")));
  close();
}

TEST(RateLabel, DropsTrailingZerosOfTwoDecimals) {
  for (auto [rate, text] : std::vector<std::pair<double, std::string>>{
           {2.0, "2x"}, {1.5, "1.5x"}, {1.25, "1.25x"}, {0.25, "0.25x"}, {1.10, "1.1x"}, {0.75, "0.75x"}}) {
    EXPECT_EQ(rateLabel(rate), text) << rate;
  }
  EXPECT_TRUE(isNormalRate(1.005));
  EXPECT_FALSE(isNormalRate(1.25));
}

TEST(SpeedPanel, ATapOnARowAnswersItsSpeed) {
  ui::Tester t({.size = {400, 600}});
  std::optional<double> picked;
  t.mount(Themed(AppTheme::dark(), SpeedPanelBody(1.25, [&](double s) { picked = s; })));
  t.tap(ui::find::byKey("speed-0.75x"));
  EXPECT_EQ(picked, 0.75);
}

// Gallery: the controls over a playing clip, and paused, at the window sizes users have.
TEST_F(ScreenControls, GalleryPictures) {
  // The clip's frame and clock move with real time: these are pictures to look at, compared with none.
  const auto dir = testing_pictures::galleryDir() / "player";
  std::filesystem::create_directories(dir);
  for (ui::Size size : {ui::Size{1280, 720}, ui::Size{1920, 1080}}) {
    const std::string at = std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    t.setWindow(size);
    openPlaying(testing_media::fullHdClip());
    t.hover({size.width / 2, size.height / 3});
    ASSERT_TRUE(pumpUntil([&] { return screen().player().state().position > 1500; }));
    EXPECT_TRUE(t.paintPng((dir / ("player-controls-" + at + ".png")).string()));
    base::runUntil(screen().player().pause());
    t.hoverOut();
    t.pump(300);
    EXPECT_TRUE(t.paintPng((dir / ("player-controls-paused-" + at + ".png")).string()));
    close();
  }
  // The audio tracks of a clip in two languages, over its picture.
  t.setWindow({1280, 720});
  openPlaying(testing_media::barsClip());
  base::runUntil(screen().player().pause());
  t.hover({640, 240});
  t.sendKey("Down");  // the volume column beside the picture
  t.pump(300);
  EXPECT_TRUE(t.paintPng((dir / "player-level-column-1280x720.png").string()));
  t.tap(ui::find::byKey("player-audio"));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::textContaining("Fr")); }));
  t.pump(400);
  EXPECT_TRUE(t.paintPng((dir / "player-tracks-two-languages-1280x720.png").string()));
  ui::Navigator::of(t.state<BelowState>(ui::find::byType<Below>()).context()).pop();  // the panel
  ASSERT_TRUE(pumpUntil([&] { return screen().panelsOpen() == 0; }));
  close();
}

}  // namespace
}  // namespace bl
