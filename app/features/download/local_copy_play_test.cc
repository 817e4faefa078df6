// A continue-watching entry whose film is downloaded plays the file, not the
// stream, with every request to the service failing: the real player on a clip.
#include "core/api/stream_api.h"
#include "core/mac_window.h"
#include "core/theme/app_theme.h"
#include "features/download/download_test_fixture.h"
#include "features/download/local_copy.h"
#include "features/home/screen/home_actions.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/player_control.h"
#include "features/player/screen/player_screen.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "testing/media/real_time_pump.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl::test {
namespace {

// The home page sits at the bottom of a real navigator, so the player opens above it and popping
// the navigator closes the player again.
class OfflineResumePlay : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // These resets clear state that outlives a single test, so what an earlier test launched or
    // closed cannot decide this one.
    PlayerLaunchGate::resetForTest();
    AppClosing::resetForTest();
    StreamApi::resetForTest();
    // Resuming from the home screen reaches the download code through this hook. The fill is kept
    // in hooks so that TearDown can drop it.
    hooks += HomeActionHooks::resumeFromDownload.fill(resumeFromDownload);
    auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("Home"); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}))));
    t.pump(16);
  }
  void TearDown() override {
    // The order counts: the hook goes first, then open screens close and pending exchanges settle,
    // all before the base fixture takes down what they use.
    hooks.clear();
    testing_media::closeScreens(t);
    settleExchanges();
    StreamApi::resetForTest();
    DownloadTest::TearDown();
  }
  // The real player runs on the machine's clock, so waiting for it takes real time and not the 16
  // ms test frames of pump.
  bool pumpUntil(const std::function<bool()>& done) { return testing_media::pumpInRealTime(t, done); }
  bool showing() { return t.exists(ui::find::byType<PlayerScreen>()); }
  // Null while no player is shown, so a wait must test it before asking whether it plays.
  PlayerControl* face() { return PlayerControl::shown().get(); }

  ui::Tester t{{.size = {1280, 720}}};
  base::Subscriptions hooks;
  base::AliveFlag alive;
};

TEST_F(OfflineResumePlay, AResumedFilmPlaysItsDownloadWithTheServiceDown) {
  const std::filesystem::path file = root() / "Quiet.Harbour.2019.1080p.mkv";
  std::filesystem::create_directories(root());
  std::filesystem::copy_file(testing_media::barsClip(), file);
  // The id "dt_film" joins this task to the record stored below, and the record's contentId 77
  // joins both to the continue-watching entry.
  base::Json task = {{"id", "dt_film"},
                     {"url", fileUrl("f")},
                     {"dir", root().string()},
                     {"name", file.filename().string()},
                     {"status", transferStatusCode(TransferStatus::complete)},
                     {"progress", 100},
                     {"t", 10}};
  auto prefs = AppStorage::prefs();
  prefs->setString(DesktopDownloadEngine::kPrefsKey, base::Json::array({task}).dump());
  DownloadMeta record{.contentId = 77, .title = "Quiet Harbour", .posterUrl = "https://img/q.jpg", .sizeBytes = 4096};
  prefs->setString(DownloadMetaStore::kKey, base::Json{{"dt_film", record.toJson()}}.dump());
  // The engine and the manager are reset after the prefs are written, so that they start from the
  // stored task and record and not from what they held before.
  DesktopDownloadEngine::resetForTest();
  base::drainLoop();
  DownloadManager::resetForTest();
  svc.on("*", "/*").drop();  // the network is down

  ContinueEntry entry{.contentId = 77, .title = "Quiet Harbour", .position = 1, .duration = 4};
  // The task is kept and not awaited, since it stays open while the film plays; the wait after the
  // pop checks that closing the player ends it.
  auto resuming = resumeContinueEntry(t.one(ui::find::text("Home")), alive.guard(), entry);
  ASSERT_TRUE(pumpUntil([&] { return showing() && face() && face()->playing(); }));
  EXPECT_EQ(face()->item().localPath, file.string());
  EXPECT_EQ(face()->item().title, "Quiet Harbour");
  for (const fake::RecordedRequest& r : svc.requests())
    EXPECT_EQ(r.path.find("/stream"), std::string::npos) << r.path << ": no stream is asked";

  ui::Navigator::of(t.one(ui::find::text("Home"))).pop();
  ASSERT_TRUE(pumpUntil([&] { return resuming.done() && !showing(); }));
  resuming.result();
}

}  // namespace
}  // namespace bl::test
