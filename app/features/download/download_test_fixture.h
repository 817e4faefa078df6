#pragma once
// Tests of the download manager: folders and preferences of their own, the
// fake clock, and the fake service answering claims and serving the files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/data/download_meta.h"
#include "features/download/data/download_queue.h"
#include "features/download/download_count.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/download_prefs.h"
#include "features/download/engine/desktop_download_engine.h"
#include "platform/prefs/prefs.h"

namespace bl::test {

inline void resetDownloads() {
  DesktopDownloadEngine::resetForTest();
  base::drainLoop();
  DownloadManager::resetForTest();
  DownloadCount::resetForTest();
  DownloadQueue::resetForTest();
  DownloadLocation::resetForTest();
  DownloadPrefs::resetForTest();
  QoeFault::resetForTest();
  ErrorBox::clearRecorded();
  AppStorage::resetForTest();
}

inline std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeAll(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DownloadTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    resetDownloads();
    source = folders.root / "source.bin";
    content = std::string(300'000, 'x');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
    writeAll(source, content);
  }
  void TearDown() override {
    EXPECT_TRUE(settleDownloads()) << DownloadManager::tasksUnderWay() << " download tasks still under way";
    resetDownloads();
    ApiClientTest::TearDown();
  }
  // Runs the loop until the manager's tasks have ended, the fake clock moving on meanwhile so
  // that time limits end: a task resumed after its state was reset would use what went with it.
  // The transfers are the engine's; its reset stops them.
  bool settleDownloads() {
    for (int step = 0; step < 600; ++step) {
      if (base::runUntil([] { return DownloadManager::tasksUnderWay() == 0; }, 10)) return true;
      clock->advance(100);
    }
    return false;
  }

  std::filesystem::path root() const { return folders.root / "Downloads" / "Brisalune"; }
  std::string fileUrl(const std::string& name) const { return svc.origin() + "/files/" + name; }
  // Claims of message m answer the address of "/files/f<m>".
  void serveClaims() {
    svc.on("POST", "/svc/api/premium/download/claim").json({{"url", fileUrl("f")}});
    svc.on("GET", "/files/*").file(source.string());
  }
  static DownloadRequest request(std::int64_t message, std::string name = "Film.mkv") {
    return DownloadRequest{.channelId = 7,
                           .messageId = message,
                           .contentId = 42,
                           .fileName = std::move(name),
                           .posterUrl = "https://img/p.jpg",
                           .size = 300'000,
                           .title = "Film"};
  }
  DownloadResult start(DownloadRequest r) { return base::runUntil(DownloadManager::start(std::move(r))); }
  std::size_t claims() const { return svc.requests("POST", "/svc/api/premium/download/claim").size(); }
  std::vector<TransferTask> engineTasks() { return base::runUntil(DesktopDownloadEngine::instance().loadTasks()); }
  bool taskReaches(TransferStatus status, std::size_t count = 1) {
    return base::runUntil(
        [&] {
          auto tasks = engineTasks();
          return std::count_if(tasks.begin(), tasks.end(), [&](const TransferTask& t) { return t.status == status; }) >=
                 static_cast<long>(count);
        },
        8000);
  }
  bool faultRecorded(std::string_view text) const {
    for (const auto& r : ErrorBox::recorded())
      if (r.error.find(text) != std::string::npos) return true;
    return false;
  }

  // Declared first so its timers go last.
  base::ScopedFakeClock clock;
  TestFolders folders;
  std::filesystem::path source;
  std::string content;
};

}  // namespace bl::test
