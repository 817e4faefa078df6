/*
 * Gives each engine test a reset engine and storage, a served file and two recordings, the
 * engine's events and the log lines, which the helpers search. Coroutines are driven to their end
 * on the event loop, so a test body reads as plain sequential steps.
 */
#pragma once
// Tests of the desktop engine: its own folders and preferences, the fake
// clock, a loopback file server and the engine's events as they arrive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/download/engine/desktop_download_engine.h"
#include "features/download/engine/desktop_task.h"
#include "features/download/engine/loopback_file_server.h"

namespace bl::test {

// Bytes that repeat nowhere, so a doubled or shifted prefix shows.
inline std::string randomBytes(std::size_t n, unsigned seed = 7) {
  std::mt19937_64 gen(seed);
  std::string out(n, '\0');
  // Fills whole groups of eight only: for n = 20 the bytes 16 to 19 stay zero. The fixed seed
  // makes a failing run repeatable.
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::uint64_t v = gen();
    std::memcpy(out.data() + i, &v, 8);
  }
  return out;
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes can be read back right
  // after.
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class EngineTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kFileBytes = 3 << 20;

  void SetUp() override {
    AppStorage::resetForTest();
    DesktopDownloadEngine::resetForTest();
    base::setLogSink([this](const std::string& line) { logs.push_back(line); });
    sub = engine().events().connect([this](const DesktopDownloadEvent& e) { events.push_back(e); });
  }
  void TearDown() override {
    // The engine goes first and the loop is drained while the log sink is still set, so late work
    // can still log. The sink captures this fixture and must be removed before it dies.
    DesktopDownloadEngine::resetForTest();
    base::drainLoop();
    base::setLogSink({});
    AppStorage::resetForTest();
  }

  static DesktopDownloadEngine& engine() { return DesktopDownloadEngine::instance(); }
  std::filesystem::path dir() const { return folders.root / "Downloads" / "Brisalune"; }

  std::string enqueue(std::string name = "Film.mkv", EnqueueOptions options = {}) {
    return base::runUntil(engine().enqueue(std::move(name), dir().string(), server.url(), options));
  }
  std::optional<TransferStatus> statusOf(const std::string& id) const {
    // Searches from the newest event back, so the answer is the last announced status.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->taskId == id) return it->status;
    }
    return std::nullopt;
  }
  // The pointer leads into events and may dangle once another event arrives.
  const DesktopDownloadEvent* lastEvent(const std::string& id) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->taskId == id) return &*it;
    }
    return nullptr;
  }
  bool waitFor(const std::string& id, TransferStatus status) {
    return base::runUntil([&] { return statusOf(id) == status; }, 30000);
  }
  std::vector<TransferTask> tasks() { return base::runUntil(engine().loadTasks()); }
  std::optional<TransferTask> task(const std::string& id) {
    for (auto& t : tasks()) {
      if (t.id == id) return t;
    }
    return std::nullopt;
  }
  // Moves the fake clock on in one-second steps, letting the loop's I/O run between.
  void advance(std::int64_t ms) {
    // An advance of 2,500 ms runs as 1,000, 1,000 and 500, so one-second timers such as the
    // transfer's watchdog fire with I/O in between.
    for (std::int64_t t = 0; t < ms; t += 1000) {
      clock->advance(std::min<std::int64_t>(1000, ms - t));
      base::drainLoop();
    }
  }
  bool logged(std::string_view piece) const {
    return std::any_of(logs.begin(), logs.end(), [&](const auto& l) { return l.find(piece) != std::string::npos; });
  }

  // Order matters: members are destroyed from the last up, so the subscription ends before the
  // vector its callback appends to.
  base::ScopedFakeClock clock;
  TestFolders folders;
  LoopbackFileServer server{randomBytes(kFileBytes)};
  std::vector<DesktopDownloadEvent> events;
  std::vector<std::string> logs;
  base::Subscription sub;
};

}  // namespace bl::test
