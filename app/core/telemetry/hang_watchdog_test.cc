// The hang watchdog: its arithmetic, a real blocked loop, and a process that
// died during a hang.
#include "core/telemetry/hang_watchdog.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/prefs_repair.h"
#include "core/storage/test_folders.h"
#include "core/app_lifecycle.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/telemetry/trail.h"
#include "testing/fake_service/fake_service.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using base::Json;

TEST(HangDetectorTest, CountsOnlyBeatlessTimeInFront) {
  // A block of 4.9 s is no hang; 7 s is one of 7 s.
  HangDetector d(5000, 0);
  // Ticks 250 ms apart, like the watcher's; the last one, at 4750, is under the threshold.
  for (std::int64_t t = 250; t <= 4900; t += 250) EXPECT_FALSE(d.onTick(t));
  EXPECT_FALSE(d.onBeat(4900));
  // Ticks run from 5150 to 11900. The one at 9900 is the first to see 5000 ms without a beat, and
  // it dates the hang back to 4900.
  for (std::int64_t t = 5150; t <= 11900; t += 250) d.onTick(t);
  EXPECT_EQ(d.hangStart(), 4900);
  EXPECT_EQ(d.onBeat(11900), 7000);

  // Paused (in the background) nothing counts, however long.
  d.onPause();
  for (std::int64_t t = 12000; t <= 30000; t += 250) EXPECT_FALSE(d.onTick(t));
  d.onResume(30000);
  EXPECT_FALSE(d.onTick(30250));

  // A machine that slept a minute: the tick gap resets the watch.
  EXPECT_FALSE(d.onTick(90250));
  // The tick before counted as a beat, so just 250 ms have passed here, and the beat that follows
  // ends no hang.
  EXPECT_FALSE(d.onTick(90500));
  EXPECT_FALSE(d.onBeat(90500));
}

TEST(HangDetectorTest, ReportThrottle) {
  base::ScopedFakeClock clock;
  HangWatchdog::resetForTest();
  QoeFault::resetForTest();
  clock->advance(1'000'000);
  EXPECT_TRUE(HangWatchdog::shouldReport(6000, clock->nowMs(), "Home"));
  clock->advance(60'000);
  // After 60 s the same screen is still quiet, while another screen, or none, has a key of its
  // own.
  EXPECT_FALSE(HangWatchdog::shouldReport(6000, clock->nowMs(), "Home"));
  EXPECT_TRUE(HangWatchdog::shouldReport(6000, clock->nowMs(), "Detail"));
  EXPECT_TRUE(HangWatchdog::shouldReport(6000, clock->nowMs(), std::nullopt));

  // A hung decoder explains a hang that began within 10 s after it.
  QoeFault::record("decoder_hung", "player");
  // The hang began 5 s after the fault. The advance of 6 s below moves that to 11 s, past the
  // limit, and "Player" has no earlier report because the refusal stored nothing.
  clock->advance(5'000 + 6'000);
  EXPECT_FALSE(HangWatchdog::shouldReport(6000, clock->nowMs(), "Player"));
  clock->advance(6'000);
  EXPECT_TRUE(HangWatchdog::shouldReport(6000, clock->nowMs(), "Player"));
  HangWatchdog::resetForTest();
  QoeFault::resetForTest();
}

// Runs the watchdog against real time, with its own folders and a fake service, and resets the
// process-wide state before and after each test. The helpers read the marker file and the pending
// reports.
class HangWatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_setenv("BL_SERVICE_ORIGIN", svc.origin().c_str(), TRUE);
    reset();
  }
  void TearDown() override { reset(); }
  static void reset() {
    // The watchdog goes first: its reset joins the watcher thread, so no hang is watched while the
    // rest is torn down.
    HangWatchdog::resetForTest();
    ErrorBox::resetForTest();
    Trail::resetForTest();
    QoeFault::resetForTest();
    TelemetryFlags::resetForTest();
    AppLifecycle::resetForTest();
    PrefsRepair::resetForTest();
    AppStorage::resetForTest();
    ApiClient::resetForTest();
  }
  fs::path marker() const { return folders.root / "support" / "error_box" / HangWatchdog::kMarkerName; }
  // Returns nullopt for a missing file, which is normal while polling for a marker.
  static std::optional<Json> readJson(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return base::parseJson(ss.str());
  }
  static std::vector<Json> reportsWith(const std::string& piece) {
    std::vector<Json> out;
    for (auto& e : ErrorBox::pending()) {
      if (e["message"].get<std::string>().find(piece) != std::string::npos) out.push_back(e);
    }
    return out;
  }

  test::TestFolders folders;
  fake::FakeService svc;
};

TEST_F(HangWatchdogTest, ARealSevenSecondBlockLeavesAMarkerWhileItLastsAndOneReportAfter) {
  ErrorBox::init();
  AppLifecycle::set("resumed");
  Trail::route("PlayerScreen");
  HangWatchdog::start();
  ASSERT_TRUE(base::runUntil([] { return HangWatchdog::running(); }, 5000));
  // Leaves time for at least one 500 ms beat before the block, so the watcher knows the screen.
  base::runUntil([] { return false; }, 800);  // beats carry the screen

  bool sawMarker = false;
  std::int64_t longest = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(7);
  // Sleeping on the loop's own thread is the block: no timer runs, so no beat goes out, while the
  // watcher thread goes on writing the marker.
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (auto j = readJson(marker()); j && j->is_object()) {
      sawMarker = true;
      longest = std::max<std::int64_t>(longest, (*j)["ms"].get<std::int64_t>());
      EXPECT_EQ((*j)["screen"], "PlayerScreen");
      EXPECT_EQ((*j)["app_version"], "2.5.0+2656");
    }
  }
  EXPECT_TRUE(sawMarker);
  EXPECT_GE(longest, 1000);

  ASSERT_TRUE(base::runUntil([] { return !reportsWith("UI froze").empty(); }, 3000));
  // Runs on after the first report, so a second one for the same hang would show up in the count.
  base::runUntil([] { return false; }, 600);
  auto reports = reportsWith("UI froze");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["message"], "hang: UI froze on PlayerScreen");
  EXPECT_EQ(reports[0]["severity"], 17);
  EXPECT_GE(reports[0]["hang_ms"].get<std::int64_t>(), 6000);
  // A busy machine wakes the loop late after the block; a doubled count would still fail.
  EXPECT_LE(reports[0]["hang_ms"].get<std::int64_t>(), 10000);
  // The watcher deletes the marker before it posts the report, so it is already gone here.
  EXPECT_FALSE(fs::exists(marker()));
  bool trailed = false;
  for (auto& e : Trail::snapshot()) trailed = trailed || e["k"] == "hang";
  EXPECT_TRUE(trailed);
}

TEST_F(HangWatchdogTest, AProcessKilledDuringAHangIsReportedAtTheNextStart) {
  ASSERT_TRUE(ErrorBox::spoolDirectoryPath());
  const std::string markerPath = marker().string();
  gchar* argv[] = {const_cast<gchar*>(BL_HANG_CHILD), const_cast<gchar*>(markerPath.c_str()),
                   const_cast<gchar*>("SettingsScreen"), nullptr};
  GPid pid = 0;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would reap the child itself and the waitpid below
  // couldn't collect it.
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(marker()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // SIGKILL can't be caught, so no destructor runs and the marker stays. Waiting for the exit
  // makes sure the child doesn't write it afterwards.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  ASSERT_TRUE(fs::exists(marker()));
  // Read now, because the next start deletes the file; the report is compared with it below.
  auto left = readJson(marker());
  ASSERT_TRUE(left);

  // The next start.
  ErrorBox::init();
  HangWatchdog::start();
  ASSERT_TRUE(base::runUntil([] { return HangWatchdog::running(); }, 5000));
  EXPECT_FALSE(fs::exists(marker()));
  auto reports = reportsWith("previous session");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["message"], "hang: previous session ended during a UI hang on SettingsScreen");
  EXPECT_EQ(reports[0]["severity"], 21);
  EXPECT_EQ(reports[0]["app_version"], "2.5.0");
  EXPECT_EQ(reports[0]["hang_ms"], (*left)["ms"]);
  EXPECT_FALSE(reports[0].contains("trail"));
  // The first 19 characters run to the seconds, as in 2026-01-01T00:00:00.
  EXPECT_EQ(reports[0]["at"].get<std::string>().substr(0, 19), (*left)["began"].get<std::string>().substr(0, 19));
}

TEST_F(HangWatchdogTest, SwitchedOffAtStartTheOldMarkerGoesUnreported) {
  fs::create_directories(marker().parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before
  // start().
  std::ofstream(marker()) << R"({"ms":6000,"screen":"Home","surface":"linux","began":"2026-01-01T00:00:00.000Z"})";
  const Json off = Json::object({{"hangWatchdog", false}});
  TelemetryFlags::applyFrom(&off);
  ErrorBox::init();
  HangWatchdog::start();
  // The file's disappearance is the sign that start-up got to the flag; running() is false before
  // and after.
  ASSERT_TRUE(base::runUntil([&] { return !fs::exists(marker()); }, 5000));
  EXPECT_FALSE(HangWatchdog::running());
  EXPECT_TRUE(reportsWith("previous session").empty());
}

}  // namespace
}  // namespace bl
