// Our HTTP client downloading 1 GiB from the loopback server, against curl
// fetching the same file from the same server in the same run. The server runs
// in its own process (fake-service) so that neither side shares its loop.
// Goal: client_MBps / curl_MBps ("ratio") at least 0.8.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "base/async/run_until.h"
#include "platform/http/http_client.h"
#include "testing/fake_service/standalone.h"

namespace {

// BL_DOWNLOAD_MB picks another size for a quick look.
const std::int64_t kSize = [] {
  const char* mb = std::getenv("BL_DOWNLOAD_MB");
  return (mb ? std::atoll(mb) : 1024) << 20;
}();

struct Fixture {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-bench-dl-" + std::to_string(getpid()));
  Fixture() {
    std::filesystem::create_directories(dir);
    // Written, not sparse, so that both sides read real pages from the cache.
    int fd = open((dir / "film.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    std::string block(8 << 20, 'f');
    for (std::int64_t at = 0; at < kSize; at += static_cast<std::int64_t>(block.size()))
      (void)!write(fd, block.data(), block.size());
    close(fd);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double clientSeconds(platform::HttpClient& client, const std::string& url) {
  auto start = std::chrono::steady_clock::now();
  auto task = base::launch([&]() -> base::Task<std::int64_t> {
    platform::Request req{.url = url, .chunkBytes = 1 << 20};
    platform::Response r = co_await client.send(req);
    std::int64_t got = 0;
    while (auto chunk = co_await r.next()) got += static_cast<std::int64_t>(chunk->size());
    co_return got;
  });
  std::int64_t got = base::runUntil(task, 600'000);
  if (got != kSize) throw std::runtime_error("short download");
  return seconds(start);
}

double curlSeconds(const std::string& url) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("curl", "curl", "-s", "-o", "/dev/null", url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  return seconds(start);
}

void BM_Download1GiB_ClientVsCurl(benchmark::State& state) {
  Fixture fx;
  bl::fake::StandaloneFakeService svc(BL_FAKE_SERVICE_BIN, fx.dir.string());
  std::string url = svc.origin() + "/film.bin";
  platform::HttpClient client({.decompress = false});
  curlSeconds(url);  // warm the page cache
  double bestClient = 1e9, bestCurl = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      bestCurl = std::min(bestCurl, curlSeconds(url));
      bestClient = std::min(bestClient, clientSeconds(client, url));
    }
  }
  double mb = static_cast<double>(kSize) / (1 << 20);
  state.counters["client_MBps"] = mb / bestClient;
  state.counters["curl_MBps"] = mb / bestCurl;
  state.counters["ratio"] = bestCurl / bestClient;
  if (bestCurl / bestClient < 0.8) state.SkipWithError("client below 0.8 of curl");
}
BENCHMARK(BM_Download1GiB_ClientVsCurl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
