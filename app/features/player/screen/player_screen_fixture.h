#pragma once
// The full player screen's test fixture: openPlayer from a page of a navigator,
// libmpv on clips made by ffmpeg, the loopback fake service for stream
// sessions and the fake clock for the screen's timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/async/run_until.h"
#include "core/api/stream_api.h"
#include "core/mac_window.h"
#include "core/theme/app_theme.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/data/episode_meta.h"
#include "features/player/data/playback_env.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/launch/external_video.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/player_control.h"
#include "features/player/screen/screen_hooks.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "features/player/screen/track_rules.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "testing/media/real_time_pump.h"
#include "ui/focus/focus.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl::screen_testing {

using base::Json;

// The page the viewer pressed Play on; it keeps the key focus until the player takes it.
class Shell : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ShellState : public ui::State<Shell> {
 public:
  LaunchView view() { return LaunchView(&context(), _alive.guard()); }
  ui::Ref build(ui::Context&) override {
    return ui::Focus({.autofocus = true,
                      .onKey =
                          [this](const ui::KeyEvent& e) {
                            if (e.down) heard.push_back(e.key);
                            return ui::KeyResult::handled;
                          }},
                     ui::Text("Shell"));
  }
  std::vector<std::string> heard;

 private:
  base::AliveFlag _alive;
};

inline std::unique_ptr<ui::StateBase> Shell::createState() const { return std::make_unique<ShellState>(); }

inline std::string isoAt(std::int64_t ms) {
  const std::time_t s = ms / 1000;
  std::tm tm{};
  gmtime_r(&s, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return out;
}

class Screen : public WatchProgressTest {
 protected:
  void SetUp() override {
    WatchProgressTest::SetUp();
    PlayerLaunchGate::resetForTest();
    AppClosing::resetForTest();
    StreamApi::resetForTest();
    svc.on("POST", "/svc/api/premium/stream/close").json(Json::object());
    svc.on("GET", "/media/bars.mkv").file(testing_media::barsClip(), "video/x-matroska");
    auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<Shell>(); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}))));
  }
  void TearDown() override {
    hooks.clear();
    testing_media::closeScreens(t);
    StreamApi::resetForTest();
    WatchProgressTest::TearDown();
  }

  ShellState& shell() { return t.state<ShellState>(ui::find::byType<Shell>()); }
  PlayerScreenState& screen() { return t.state<PlayerScreenState>(ui::find::byType<PlayerScreen>()); }
  bool showing() { return t.exists(ui::find::byType<PlayerScreen>()); }

  base::Task<> open(OpenPlayerArgs args) { return openPlayer(shell().view(), std::move(args)); }
  // Frames with the fake clock kept in step with real time (libmpv plays in real time), until done holds.
  bool pumpUntil(const std::function<bool()>& done, std::int64_t ms = 15000) {
    return testing_media::pumpInRealTime(t, done, ms);
  }
  bool playing() { return showing() && screen().player().state().playing; }
  void closeScreen() { ui::Navigator::of(shell().context()).pop(); }
  // Closes the screen and waits until it is gone (its fade out over) and the launch has ended.
  void closeAndWait(base::Task<>& opening) {
    if (showing()) closeScreen();
    ASSERT_TRUE(pumpUntil([&] { return opening.done() && !showing(); }));
    opening.result();
  }

  fake::Route& serveClaim(std::string token, std::int64_t expiresInMs = 600'000) {
    return svc.on("POST", "/svc/api/premium/stream/claim")
        .json({{"url", svc.origin() + "/media/bars.mkv"},
               {"sessionToken", token},
               {"expiresAt", isoAt(wallNow() + expiresInMs)}});
  }
  std::vector<std::string> closeReasons() {
    std::vector<std::string> out;
    for (const auto& r : svc.requests("POST", "/svc/api/premium/stream/close")) out.push_back(r.json()["reason"]);
    return out;
  }
  std::size_t claimCount() { return svc.requests("POST", "/svc/api/premium/stream/claim").size(); }
  // An opening whose file never loads asks for playback once its wait for the tracks is over.
  void waitForPlayAsked() {
    t.pump(6'100);
    ASSERT_TRUE(pumpUntil([&] {
      return screen().player().state().buffering && base::runUntil(screen().player().getProperty("pause")) == "no";
    }));
  }
  // Health ticks of the recovery ladder, each with the loop run until its reads came back.
  void healthTicks(int n) {
    for (int i = 0; i < n; ++i) {
      t.pump(RecoveryLadder::kTickMs);
      base::runUntil(screen().player().getProperty("pause"));
    }
  }
  static OpenPlayerArgs film() {
    return {.contentId = 77, .title = "Bars", .options = {StreamOption::bare(5, 50, "Bars.2020.720p.mkv", 1000)}};
  }

  ui::Tester t{{.size = {1280, 720}}};
  base::Subscriptions hooks;
};

}  // namespace bl::screen_testing
