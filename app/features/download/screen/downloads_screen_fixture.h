/*
 * Surrounds one screen with what it needs to run: stored tasks and records come from JSON, a shell
 * with a navigator and snack bars holds the screen, and player launches are caught in `played`
 * instead of being shown. A test builds entries with task() and meta() under the same ids, hands
 * them to seed(), sets the service's answers and then calls open(). From there it acts through the
 * tester or screen() and waits with pumpUntil(), which turns both the event loop and the frames.
 */
#pragma once
// The Downloads screen on the real download engine, against the fake service,
// on the fake clock: seeded engine tasks and records, the screen in a shell,
// and helpers that pump until the screen shows something.
#include <glib.h>

#include "core/theme/app_theme.h"
#include "features/download/download_test_fixture.h"
#include "features/download/screen/downloads_screen.h"
#include "features/player/launch/open_player.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl::test {

namespace fs = std::filesystem;
using base::Json;

constexpr std::int64_t kMiB = 1'048'576;

class DownloadsScreenTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    g_setenv("BL_CDN_ORIGIN", svc.origin().c_str(), TRUE);  // posters fail quickly
    // Stands in for the player page: the config is kept and an empty answer returned at once, so
    // no page covers the list and a test can press the next button.
    hooks += PlayerPageHooks::present.fill([this](LaunchView, PlayerScreenConfig config) {
      played.push_back(std::move(config));
      return base::ready(std::optional<PlayerRelaunch>());
    });
  }
  // The order matters: the screen is unmounted while engine and service still exist, then held
  // answers are released, and the loop runs its full 200 because its condition is never true. The
  // hook goes after that, as it captures this fixture.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    svc.releaseAll();
    base::runUntil([] { return false; }, 200);  // reads and transfers still out end before the engine goes
    hooks.clear();
    g_unsetenv("BL_CDN_ORIGIN");
    DownloadTest::TearDown();
  }

  // A stored engine task; a finished one gets its file, a paused or failed one a ".part" of partBytes.
  Json task(const std::string& id, TransferStatus status, const std::string& name, std::int64_t at,
            std::int64_t partBytes = 0, int progress = 0) {
    // A finished file holds one byte whatever size its record gives, so tests of finished rows
    // must not count bytes on disk.
    const fs::path file = root() / name;
    fs::create_directories(root());
    if (status == TransferStatus::complete) writeAll(file, "x");
    if (partBytes > 0) {
      // The empty write creates the file, since resize_file works only on an existing one.
      writeAll(file.string() + ".part", "");
      fs::resize_file(file.string() + ".part", static_cast<std::uintmax_t>(partBytes));  // sparse
    }
    return {{"id", id},
            {"url", fileUrl(id)},
            {"dir", root().string()},
            {"name", name},
            {"status", transferStatusCode(status)},
            {"progress", progress},
            {"t", at}};
  }
  static Json meta(std::int64_t contentId, const std::string& title, std::int64_t bytes, bool series = false,
                   std::optional<std::string> ep = std::nullopt) {
    // The message id follows from the content id, so a test can predict it: content 71 gives
    // message 7100.
    return DownloadMeta{.contentId = contentId,
                        .title = title,
                        .isSeries = series,
                        .episodeLabel = std::move(ep),
                        .sizeBytes = bytes,
                        .channelId = 7,
                        .messageId = contentId * 100}
        .toJson();
  }
  // Replaces both stores whole, so one call must carry everything a test wants listed.
  void seed(const Json& tasks, const Json& records) {
    auto prefs = AppStorage::prefs();
    prefs->setString(DesktopDownloadEngine::kPrefsKey, tasks.dump());
    prefs->setString(DownloadMetaStore::kKey, records.dump());
    // Work left over from the test before may have loaded the engine already: it reads the seed afresh.
    DesktopDownloadEngine::resetForTest();
    base::drainLoop();
    DownloadManager::resetForTest();
    DownloadQueue::resetForTest();
  }
  // Unmounts any earlier screen first, so a test may open twice. A failed wait ends only this
  // helper, not the test that called it.
  void open(bool wide = true, ui::Size size = {1280, 720}) {
    t.mount(ui::Nothing());
    t.pump();
    t.setWindow(size);
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<DownloadsScreen>(); }});
    t.mount(
        Themed(AppTheme::dark(), ui::make<DesktopShell>(wide, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                                  ui::NavigatorOptions{.initialRoutes = {route}})))));
    ASSERT_TRUE(pumpUntil([&] { return !screen().loading(); }));
  }
  DownloadsScreenState& screen() { return t.state<DownloadsScreenState>(ui::find::byType<DownloadsScreen>()); }
  // Gives up after 600 rounds, 600 × 16 = 9,600 ms of pumped frames, which spans ten of the
  // screen's 900 ms polls. The condition is asked again at the end, so it must have no side
  // effects.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) {
      base::runUntil([] { return false; }, 5);
      t.pump(16);
    }
    return done();
  }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  // Searches inside the task's row, because several rows carry a button with the same label.
  ui::Finder button(const std::string& taskId, const std::string& label) {
    return ui::find::descendant(ui::find::byKey(ui::Key("task:" + taskId)), ui::find::byKey(ui::Key(label)));
  }
  std::string dump() {
    std::string s;
    for (auto& x : screen().tasks()) s += x.id + "=" + screen().factsOf(x).statusLabel() + " ";
    return s;
  }
  std::vector<std::string> listed() {
    std::vector<std::string> ids;
    for (const TransferTask& x : screen().tasks()) ids.push_back(x.id);
    return ids;
  }
  void paint(const std::string& name) {
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/downloads/" + name + ".png"));
  }

  ui::Tester t{{.size = {1280, 720}}};
  base::Subscriptions hooks;
  std::vector<PlayerScreenConfig> played;
};

}  // namespace bl::test
