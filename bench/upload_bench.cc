// Our HTTP client uploading a 1 GiB attachment as a multipart body to a loopback
// reader, against curl uploading the same file to the same reader in the same run.
// The reader runs on a thread of its own with plain sockets, so it shares no loop.
// Goal: ratio (curl seconds / client seconds) at least 0.9, and resident memory
// growing by under 64 MiB while the client uploads (the file is read in chunks).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/async/run_until.h"
#include "platform/http/http_client.h"

namespace {

// BL_UPLOAD_MB picks another size for a quick look.
const std::int64_t kSize = [] {
  const char* mb = std::getenv("BL_UPLOAD_MB");
  // The shift turns MiB into bytes: 100 gives 104 857 600, and an unset variable gives 1 GiB. Text
  // that isn't a number reads as 0.
  return (mb ? std::atoll(mb) : 1024) << 20;
}();

// The process id in the folder's name keeps runs at the same time apart. The file's path is built
// from dir, so dir must stay declared first.
struct Fixture {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-bench-up-" + std::to_string(getpid()));
  std::filesystem::path file = dir / "attachment.bin";
  Fixture() {
    std::filesystem::create_directories(dir);
    int fd = open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    // One 8 MiB block is written over and over, 128 times for 1 GiB, so the fixture never holds
    // the whole file in memory.
    std::string block(8 << 20, 'u');
    for (std::int64_t at = 0; at < kSize; at += static_cast<std::int64_t>(block.size()))
      (void)!write(fd, block.data(), block.size());
    close(fd);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

// Reads each request's body to its length and answers 200; one connection at a time.
class Reader {
 public:
  Reader() {
    _fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(_fd, 4);
    socklen_t len = sizeof a;
    // The port was left at 0, so the kernel picked a free one at bind; this reads back which.
    getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
    _port = ntohs(a.sin_port);
    // Started last, because serve() uses the listening socket as soon as it runs.
    _thread = std::thread([this] { serve(); });
  }
  ~Reader() {
    _stop = true;
    // Wakes the thread if it is blocked in accept, which then fails and ends serve(); without that
    // the join below would wait forever.
    shutdown(_fd, SHUT_RDWR);
    close(_fd);
    _thread.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/upload"; }

 private:
  void serve() {
    // One buffer serves every read and the body is dropped. This thread shares the process whose
    // memory is measured, so keeping the body would count against the client.
    std::string buf(1 << 20, '\0');
    while (!_stop) {
      int c = accept(_fd, nullptr, nullptr);
      if (c < 0) return;
      std::string head;
      // A length of -1 means that the end of the request head hasn't been seen yet.
      std::int64_t length = -1, got = 0;
      for (ssize_t n; (n = read(c, buf.data(), buf.size())) > 0;) {
        if (length < 0) {
          head.append(buf.data(), static_cast<std::size_t>(n));
          const auto end = head.find("\r\n\r\n");
          // The head may arrive in several reads, so it is gathered until the blank line turns up.
          if (end == std::string::npos) continue;
          // Leaving out the first letter matches the header with a large or a small C. The 15
          // added below is the length of the searched text.
          auto at = head.find("ontent-Length: ");
          if (at == std::string::npos) at = head.find("ontent-length: ");
          length = at == std::string::npos ? 0 : std::stoll(head.substr(at + 15));
          // The read that ends the head often brings body bytes along. With 1 000 bytes gathered
          // and the blank line at 196, 1 000 - 196 - 4 = 800 of them are body.
          got = static_cast<std::int64_t>(head.size() - end - 4);
        } else {
          got += n;
        }
        // Stops by length, not at the end of the stream: the sender keeps its side open while it
        // waits for the answer.
        if (got >= length) break;
      }
      const char* ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      (void)!write(c, ok, std::strlen(ok));
      close(c);
    }
  }
  int _fd = -1;
  int _port = 0;
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Resident and peak resident memory in bytes (VmRSS, VmHWM).
std::pair<std::int64_t, std::int64_t> residentBytes() {
  std::ifstream in("/proc/self/status");
  std::int64_t rss = 0, hwm = 0;
  for (std::string line; std::getline(in, line);) {
    // Skips the six characters of the label; the kernel gives kB, so 2048 becomes 2 097 152 bytes.
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atoll(line.c_str() + 6) << 10;
    if (line.rfind("VmHWM:", 0) == 0) hwm = std::atoll(line.c_str() + 6) << 10;
  }
  return {rss, hwm};
}

// Hands over the file's path, not its bytes, and drives the loop on this thread until the full
// answer is in. The time therefore covers building the request, sending it and reading the reply.
double clientSeconds(platform::HttpClient& client, const std::string& url, const std::string& file) {
  platform::Multipart m{.files = {{.field = "attachments", .filename = "attachment.bin", .path = file}}};
  auto start = std::chrono::steady_clock::now();
  auto sent = client.fetch({.method = "POST", .url = url, .body = platform::Body::multipart(m)});
  platform::FullResponse r = base::runUntil(sent, 600'000);
  if (r.status != 200) throw std::runtime_error("upload refused");
  return seconds(start);
}

// The time includes starting the curl process, a small cost beside a 1 GiB upload but a larger
// share with a small BL_UPLOAD_MB.
double curlSeconds(const std::string& url, const std::string& file) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    const std::string form = "attachments=@" + file;
    // The empty "Expect:" stops curl from asking for a 100 Continue, which the reader never sends;
    // curl would otherwise pause before the body.
    execlp("curl", "curl", "-s", "-o", "/dev/null", "-H", "Expect:", "-F", form.c_str(), url.c_str(),
           static_cast<char*>(nullptr));
    // Reached only if curl couldn't be started. _exit leaves without running the parent's exit
    // handlers in the child, and 127 makes the parent throw.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  return seconds(start);
}

void BM_Upload1GiB_ClientVsCurl(benchmark::State& state) {
  Fixture fx;
  Reader reader;
  platform::HttpClient client;
  curlSeconds(reader.url(), fx.file.string());  // warm the page cache
  double bestClient = 1e9, bestCurl = 1e9;
  std::int64_t growth = 0;
  for (auto _ : state) {
    // Uploads alternate and the best of three counts, so a passing slowdown of the machine is less
    // likely to hit just one side.
    for (int round = 0; round < 3; ++round) {
      bestCurl = std::min(bestCurl, curlSeconds(reader.url(), fx.file.string()));
      const auto before = residentBytes();
      bestClient = std::min(bestClient, clientSeconds(client, reader.url(), fx.file.string()));
      const auto after = residentBytes();
      // Compares the peak after with the resident size before, so memory taken and given back
      // during the upload still shows. The peak covers the whole life of the process, so an
      // earlier high can only make the figure larger.
      growth = std::max(growth, std::max<std::int64_t>(0, after.second - before.first));
    }
  }
  const double mb = static_cast<double>(kSize) / (1 << 20);
  state.counters["client_MBps"] = mb / bestClient;
  state.counters["curl_MBps"] = mb / bestCurl;
  state.counters["ratio"] = bestCurl / bestClient;
  state.counters["rss_growth_MiB"] = static_cast<double>(growth) / (1 << 20);
  std::fprintf(stderr, "client %.0f MB/s, curl %.0f MB/s, ratio %.2f, resident growth %.1f MiB\n", mb / bestClient,
               mb / bestCurl, bestCurl / bestClient, static_cast<double>(growth) / (1 << 20));
  // Curl at 1.0 s and the client at 1.1 s give 0.91 and pass; a client at 1.2 s gives 0.83 and
  // fails.
  if (bestCurl / bestClient < 0.9) state.SkipWithError("client below 0.9 of curl");
  if (growth >= (64 << 20)) state.SkipWithError("resident memory grew by 64 MiB or more");
}
BENCHMARK(BM_Upload1GiB_ClientVsCurl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
