// The partial-download relay serving a fully downloaded 1 GiB file, against
// nginx serving the same file on loopback, measured in the same run. One reader
// on its own thread asks both for the file in 16 MiB ranges (the most the relay
// answers at once) over one kept-alive connection. The figure is `ratio`: the
// relay's throughput over nginx's; it should stay at 0.8 or more.
//
// nginx comes from Debian's package and runs as this user on a loopback port
// with a configuration of its own; without it the benchmark skips.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/async/run_until.h"
#include "features/player/relay/partial_download_server.h"
#include "platform/server/http_server.h"

// posix_spawn below takes the environment from here. The declaration stays outside the unnamed
// namespace so that it names the C library's variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;
// The size is a whole number of ranges, 1024 MiB / 16 MiB = 64, so one read of the file is 64
// requests of equal length.
constexpr std::int64_t kSize = 1LL << 30;
constexpr std::int64_t kRange = 16LL << 20;
constexpr const char* kNginx = "/usr/sbin/nginx";

// The process id in the name keeps runs at the same time apart. The benchmark declares this before
// Nginx, so the folder is removed after nginx has ended and no longer uses its files.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("bl-bench-relay-" + std::to_string(getpid()));
  Folder() {
    fs::create_directories(dir / "www");
    // Sparse: the same bytes for both servers without 1 GiB of disk.
    int fd = ::open((dir / "www" / "film.mkv").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    (void)!ftruncate(fd, kSize);
    ::close(fd);
  }
  ~Folder() { fs::remove_all(dir); }
  fs::path file() const { return dir / "www" / "film.mkv"; }
};

// The server is opened just to be given a port, and is closed before the number is returned
// because nginx has to bind that port itself.
int freePort() {
  platform::HttpServer s;
  int port = s.port();
  s.close();
  return port;
}

// Owns the nginx process: the constructor writes the configuration and spawns it, the destructor
// ends it and waits, so that no zombie is left.
class Nginx {
 public:
  Nginx(const fs::path& dir, int port) : _port(port) {
    const fs::path conf = dir / "nginx.conf";
    // With no daemon and no master, the spawned process is the one that serves, so the signal to
    // _pid reaches it. The pid file, log and temporary paths lie in the folder because an ordinary
    // user may not write to the default ones. The stream is a temporary, so the file is flushed
    // and closed before nginx reads it.
    std::ofstream(conf) << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                        << "pid " << (dir / "nginx.pid").string() << ";\n"
                        << "error_log " << (dir / "error.log").string() << " error;\n"
                        << "events { worker_connections 64; }\n"
                        << "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n"
                        << "  client_body_temp_path " << dir.string() << "/t1;\n"
                        << "  proxy_temp_path " << dir.string() << "/t2;\n"
                        << "  fastcgi_temp_path " << dir.string() << "/t3;\n"
                        << "  uwsgi_temp_path " << dir.string() << "/t4;\n"
                        << "  scgi_temp_path " << dir.string() << "/t5;\n"
                        << "  server { listen 127.0.0.1:" << port << "; root " << (dir / "www").string() << "; }\n}\n";
    // These strings must outlive the spawn, as argv holds pointers into them.
    std::string p = dir.string(), c = conf.string(), e = (dir / "error.log").string();
    const char* argv[] = {kNginx, "-p", p.c_str(), "-c", c.c_str(), "-e", e.c_str(), nullptr};
    // posix_spawn returns an error number and may leave the pid unspecified, so a failure is
    // stored as -1, the value that started() and the destructor test for.
    if (posix_spawn(&_pid, kNginx, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) _pid = -1;
  }
  ~Nginx() {
    if (_pid > 0) {
      ::kill(_pid, SIGTERM);
      ::waitpid(_pid, nullptr, 0);
    }
  }
  // True once the process exists, which is before it listens; the benchmark polls the port for
  // that.
  bool started() const { return _pid > 0; }
  int port() const { return _port; }

 private:
  pid_t _pid = -1;
  int _port;
};

// Gives a connected socket that the caller closes, or -1, which the benchmark also uses to tell
// that nginx is not listening yet.
int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads the whole file in ranges over one connection; answers the bytes read, or -1.
std::int64_t readAll(int port, const std::string& path) {
  int fd = connectTo(port);
  if (fd < 0) return -1;
  std::vector<char> buf(1 << 20);
  std::int64_t total = 0;
  std::string pending;
  for (std::int64_t at = 0; at < kSize;) {
    // The end of a byte range is inclusive, hence the - 1: the first request is 0-16777215, the
    // last 1056964608-1073741823. HTTP/1.1 keeps the connection open without a header for it.
    std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=" + std::to_string(at) + "-" +
                      std::to_string(std::min(at + kRange, kSize) - 1) + "\r\n\r\n";
    if (write(fd, req.data(), req.size()) != static_cast<ssize_t>(req.size())) break;
    std::size_t headEnd;
    // The head may come in pieces, and a read may also bring the start of the body.
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = read(fd, buf.data(), buf.size());
      if (n <= 0) {
        ::close(fd);
        return -1;
      }
      pending.append(buf.data(), static_cast<std::size_t>(n));
    }
    std::string head = pending.substr(0, headEnd);
    // Header names have no fixed case, so the two servers may write them differently.
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t cl = head.find("content-length:");
    if (head.compare(0, 12, "http/1.1 206") != 0 || cl == std::string::npos) break;
    // 15 is the length of "content-length:"; stoll skips the space after it and stops at the
    // line's end.
    std::int64_t length = std::stoll(head.substr(cl + 15));
    // Body bytes that came along with the head count too: with 1000 bytes pending and the head
    // ending at 200, 796 are already here.
    std::int64_t have = static_cast<std::int64_t>(pending.size() - headEnd - 4);
    pending.clear();
    while (have < length) {
      // The body is thrown away into the same buffer. The cap keeps a read within this answer.
      ssize_t n = read(fd, buf.data(), static_cast<std::size_t>(std::min<std::int64_t>(buf.size(), length - have)));
      if (n <= 0) break;
      have += n;
    }
    if (have != length) break;
    total += length;
    at += length;
  }
  ::close(fd);
  // After a break this is the sum of the complete ranges, so callers compare it with kSize.
  return total;
}

// Seconds for one whole read, with the main loop running meanwhile (the relay lives on it).
double timedRead(int port, const std::string& path, std::int64_t* bytes) {
  // Set on the reader's thread and polled by the main loop. The byte count is stored first, and
  // join comes before the caller reads it.
  std::atomic<bool> done = false;
  auto t0 = std::chrono::steady_clock::now();
  std::thread reader([&] {
    *bytes = readAll(port, path);
    done = true;
  });
  base::runUntil([&] { return done.load(); }, 600'000);
  reader.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RelayAgainstNginx1GiB(benchmark::State& state) {
  if (access(kNginx, X_OK) != 0) {
    state.SkipWithError("nginx is not installed (apt-get install nginx); skipped");
    return;
  }
  Folder folder;
  Nginx nginx(folder.dir, freePort());
  if (!nginx.started()) {
    state.SkipWithError("nginx did not start; skipped");
    return;
  }
  // Wait until nginx listens.
  for (int i = 0; i < 200; ++i) {
    // Up to 200 tries with 10 ms between them, about 2 seconds. If nginx never listens, the first
    // read gives -1 and the size check below ends the run.
    int fd = connectTo(nginx.port());
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Together with the bind below this describes a finished download: nothing is transferring and
  // the expected size is the file's own.
  auto upstream = bl::PartialUpstream::create(
      {.channelId = 1, .messageId = 1, .title = "bench", .sizeBytes = kSize, .fixedUrl = "http://127.0.0.1:1/none"});
  auto relay = bl::PartialDownloadServer::bind(
      {.path = folder.file().string(), .transferring = false, .expectedBytes = kSize, .upstream = upstream});
  if (!relay) {
    state.SkipWithError("the relay did not start");
    return;
  }
  const std::string url = relay->url();
  const std::string relayPath = url.substr(url.rfind('/'));
  const int relayPort = std::stoi(url.substr(17, url.rfind('/') - 17));

  double nginxSeconds = 0, relaySeconds = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::int64_t a = 0, b = 0;
    nginxSeconds += timedRead(nginx.port(), "/film.mkv", &a);
    double r = timedRead(relayPort, relayPath, &b);
    relaySeconds += r;
    if (a != kSize || b != kSize) {
      state.SkipWithError("a reader did not get the whole file");
      break;
    }
    bytes += b;
    // The benchmark's reported time is the relay's alone, which needs UseManualTime in the
    // registration.
    state.SetIterationTime(r);
  }
  relay->close();
  const double gib = static_cast<double>(bytes) / static_cast<double>(1LL << 30);
  state.SetBytesProcessed(bytes);
  state.counters["relay_GiBps"] = relaySeconds > 0 ? gib / relaySeconds : 0;
  state.counters["nginx_GiBps"] = nginxSeconds > 0 ? gib / nginxSeconds : 0;
  // Both read the same bytes, so throughputs compare as inverse times: 0.5 s for nginx and 0.6 s
  // for the relay give 0.83.
  state.counters["ratio"] = relaySeconds > 0 ? nginxSeconds / relaySeconds : 0;
}
BENCHMARK(BM_RelayAgainstNginx1GiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
