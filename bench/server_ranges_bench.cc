// The loopback server answering byte ranges to 32 concurrent clients: each
// client asks for random 1 MiB ranges of a 256 MiB file, one after another.
// The server runs in its own process (fake-service, which serves files with serveFile).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "base/async/run_until.h"
#include "base/async/when_all.h"
#include "platform/http/http_client.h"
#include "testing/fake_service/standalone.h"

namespace {

constexpr std::int64_t kSize = 256LL << 20;
// Also the step at which the fixture writes its blocks, so the block size there has to match.
constexpr std::int64_t kRange = 1 << 20;

// Fills the file with 256 real blocks of 1 MiB and removes the folder at the end. It is declared
// before the service, so it outlives the process that serves from it.
struct Fixture {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-bench-rg-" + std::to_string(getpid()));
  Fixture() {
    std::filesystem::create_directories(dir);
    int fd = open((dir / "film.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    std::string block(1 << 20, 'r');
    for (std::int64_t at = 0; at < kSize; at += kRange) (void)!write(fd, block.data(), block.size());
    close(fd);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

// The url is taken by value because the coroutine runs on after the call that made it; the client
// and the counter must outlive it.
base::Task<void> oneClient(platform::HttpClient& client, std::string url, int requests, unsigned seed,
                           std::int64_t* bytes) {
  // Seeded with the client's number, so every iteration asks for the same ranges.
  std::mt19937_64 rng(seed);
  for (int i = 0; i < requests; ++i) {
    // The start stays below kSize - kRange, so a full 1 MiB always fits before the file's end.
    std::int64_t start = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(kSize - kRange));
    platform::Request req{.url = url, .range = platform::ByteRange{start, start + kRange - 1}};
    platform::FullResponse r = co_await client.fetch(req);
    if (r.status != 206 || static_cast<std::int64_t>(r.body.size()) != kRange)
      throw std::runtime_error("bad range answer");
    *bytes += kRange;
  }
}

void BM_ServerRanges32Clients(benchmark::State& state) {
  Fixture fx;
  bl::fake::StandaloneFakeService svc(BL_FAKE_SERVICE_BIN, fx.dir.string());
  std::string url = svc.origin() + "/film.bin";
  constexpr int kClients = 32;
  constexpr int kEach = 16;
  std::int64_t bytes = 0;
  std::int64_t answered = 0;
  for (auto _ : state) {
    // Both limits equal the number of clients, so no request has to queue for a connection.
    platform::HttpClient client({.maxConnections = kClients, .maxConnectionsPerHost = kClients});
    std::vector<base::Task<void>> all;
    // 32 clients with 16 requests each make 512 answers, or 512 MiB, an iteration.
    for (int c = 0; c < kClients; ++c) all.push_back(oneClient(client, url, kEach, static_cast<unsigned>(c), &bytes));
    base::runUntil(base::whenAll(std::move(all)), 600'000);
    answered += kClients * kEach;
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(answered);
}
// Real time, because the server's work happens in another process.
BENCHMARK(BM_ServerRanges32Clients)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
