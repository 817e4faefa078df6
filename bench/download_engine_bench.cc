// The desktop transfer engine downloading 1 GiB into a file from the loopback
// server, against curl writing the same file from the same server in the same
// run. The server runs in its own process (fake-service).
// Goal: engine_MBps / curl_MBps ("ratio") at least 0.9.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "base/async/run_until.h"
#include "features/download/engine/desktop_download_engine.h"
#include "platform/prefs/prefs.h"
#include "testing/fake_service/standalone.h"

namespace {

// BL_DOWNLOAD_MB picks another size for a quick look.
const std::int64_t kSize = [] {
  // The count is in MiB: shifting by 20 turns the default 1024 into 1,073,741,824 bytes, and
  // BL_DOWNLOAD_MB=64 into 67,108,864. It is worked out once, before main, so the served file, the
  // size check and the MB/s figures share one value.
  const char* mb = std::getenv("BL_DOWNLOAD_MB");
  return (mb ? std::atoll(mb) : 1024) << 20;
}();

// The process id in the folder's name keeps two runs at the same time apart. The benchmark builds
// this before it first asks for the engine, so XDG_DATA_HOME already points here by then.
struct Fixture {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-bench-engine-" + std::to_string(getpid()));
  Fixture() {
    std::filesystem::create_directories(dir / "served");
    std::filesystem::create_directories(dir / "data");
    // The engine's preferences stay inside the fixture.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    int fd = open((dir / "served" / "film.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    // The file is made of whole 8 MiB blocks, 128 of them by default, so kSize has to be a
    // multiple of 8 MiB to match the size engineSeconds checks.
    std::string block(8 << 20, 'f');
    for (std::int64_t at = 0; at < kSize; at += static_cast<std::int64_t>(block.size()))
      (void)!write(fd, block.data(), block.size());
    close(fd);
  }
  ~Fixture() {
    // The preferences live under dir, so they are closed before the folder is removed.
    platform::Prefs::closeAll();
    std::filesystem::remove_all(dir);
  }
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double engineSeconds(const std::string& url, const std::filesystem::path& into) {
  auto& engine = bl::DesktopDownloadEngine::instance();
  std::string id;
  std::optional<bl::TransferStatus> end;
  // The lambda reads id by reference and matches once enqueue's answer is stored in it. Any status
  // but running or enqueued ends the wait, so a failed transfer does not sit out the ten minutes.
  auto sub = engine.events().connect([&](const bl::DesktopDownloadEvent& e) {
    if (e.taskId == id && e.status != bl::TransferStatus::running && e.status != bl::TransferStatus::enqueued)
      end = e.status;
  });
  auto start = std::chrono::steady_clock::now();
  id = base::runUntil(engine.enqueue("film.bin", into.string(), url));
  base::runUntil([&] { return end.has_value(); }, 600'000);
  double s = seconds(start);
  // After a timeout end is still empty, which compares unequal to complete, so this throws without
  // asking for the size of a file that may not exist.
  if (end != bl::TransferStatus::complete || std::filesystem::file_size(into / "film.bin") != std::uintmax_t(kSize))
    throw std::runtime_error("the engine's download did not complete");
  // Removed after s is taken, so the clean-up is not timed and the next round can enqueue the same
  // name.
  base::runUntil(engine.remove(id, true));
  return s;
}

double curlSeconds(const std::string& url, const std::filesystem::path& into) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("curl", "curl", "-s", "-o", (into / "curl.bin").c_str(), url.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit leaves the parent's copied stdio buffers and exit
    // handlers alone, and the 127 makes the parent throw.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  double s = seconds(start);
  std::filesystem::remove(into / "curl.bin");
  return s;
}

void BM_EngineDownload1GiB_VsCurl(benchmark::State& state) {
  Fixture fx;
  bl::fake::StandaloneFakeService svc(BL_FAKE_SERVICE_BIN, (fx.dir / "served").string());
  std::string url = svc.origin() + "/film.bin";
  const auto into = fx.dir / "downloads";
  std::filesystem::create_directories(into);
  curlSeconds(url, into);  // warm the page cache
  // The best of three counts for each side, and the two take turns so that a slow spell on the
  // machine is less likely to hit just one.
  double bestEngine = 1e9, bestCurl = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      bestCurl = std::min(bestCurl, curlSeconds(url, into));
      bestEngine = std::min(bestEngine, engineSeconds(url, into));
    }
  }
  double mb = static_cast<double>(kSize) / (1 << 20);
  state.counters["engine_MBps"] = mb / bestEngine;
  state.counters["curl_MBps"] = mb / bestCurl;
  // Speeds are inverse to times, so the size cancels out: curl at 1.0 s and the engine at 1.25 s
  // give 0.8, which fails the check below.
  state.counters["ratio"] = bestCurl / bestEngine;
  if (bestCurl / bestEngine < 0.9) state.SkipWithError("engine below 0.9 of curl");
}
BENCHMARK(BM_EngineDownload1GiB_VsCurl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
