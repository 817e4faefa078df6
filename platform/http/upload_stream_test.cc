// A file attachment is read in chunks as it uploads: a file cut short (or grown)
// meanwhile fails that upload with a message, where a mapped file would kill the
// process with SIGBUS. A child process uploads to a loopback reader here.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

// Each test writes a patterned 256 MiB file, spawns a child process that uploads it, and plays the
// server on its own thread through LoopbackReader. The reader listens before the child is spawned,
// and `serve` has to run before `wait`, since the child's upload moves on only while its bytes are
// taken. Callbacks from `serve` check the bytes or alter the file mid-transfer. The verdict then
// comes from the child's exit status and the first line it printed, so a crash in the child is a
// failed expectation and not the end of the test run.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Sixteen times the 16 MiB mark at which tests interfere, so the sender is still deep in the file
// by then.
constexpr std::int64_t kBig = 256LL << 20;
constexpr const char* kBoundary = "bl-test-boundary";

// The byte expected at offset i, computable without keeping a copy of the file: 0 gives 0, 1 gives
// 131, 2 gives 262 % 251 = 11. The i / 4096 term shifts the sequence at each 4 KiB block; without
// it the bytes would repeat every 251.
char patternAt(std::int64_t i) { return static_cast<char>((i * 131 + i / 4096) % 251); }

void writePattern(const fs::path& path, std::int64_t size) {
  // Opening truncates, so a second call brings a cut or grown file back to its full pattern.
  std::ofstream out(path, std::ios::binary);
  std::string chunk(1 << 20, '\0');
  for (std::int64_t at = 0; at < size; at += static_cast<std::int64_t>(chunk.size())) {
    for (std::size_t k = 0; k < chunk.size(); ++k) chunk[k] = patternAt(at + static_cast<std::int64_t>(k));
    // The last write is clipped to what remains, so a size that is no multiple of 1 MiB still
    // comes out exact.
    out.write(chunk.data(), static_cast<std::streamsize>(std::min<std::int64_t>(size - at, chunk.size())));
  }
}

// One connection on a loopback port: reads the head, then hands each body chunk
// (and how much came before it) to `onBody`; answers 200 when the whole body came.
class LoopbackReader {
 public:
  LoopbackReader() {
    _listen = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the kernel picks a free one; getsockname below learns which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(_listen, 1);
    socklen_t len = sizeof a;
    getsockname(_listen, reinterpret_cast<sockaddr*>(&a), &len);
    _port = ntohs(a.sin_port);
  }
  ~LoopbackReader() { close(_listen); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/upload"; }

  // Reads one request; answers the number of body bytes that came. With dropAfter, the
  // connection closes unanswered once that many body bytes came.
  std::int64_t serve(const std::function<void(const char*, std::size_t, std::int64_t)>& onBody,
                     std::int64_t dropAfter = -1) {
    // -1 means nobody connected in time, as distinct from 0 body bytes.
    if (!waitReadable(_listen)) return -1;
    int fd = accept(_listen, nullptr, nullptr);
    // A small receive buffer, read a little at a time: the sender stays mid-file.
    int small = 64 << 10;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string head;
    // A length of -1 marks the head as incomplete; bytes collect in `head` until the blank line is
    // found.
    std::int64_t length = -1, got = 0;
    char buf[16 << 10];
    while (true) {
      if (!waitReadable(fd)) break;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      std::size_t at = 0;
      if (length < 0) {
        head.append(buf, static_cast<std::size_t>(n));
        auto end = head.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        auto cl = head.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoll stops at the line's end. Without that
        // header the length is 0 and the answer goes out at once.
        length = cl == std::string::npos ? 0 : std::stoll(head.substr(cl + 16));
        // The read that completes the head may already hold body bytes; they must be passed on and
        // counted, or every later offset would be off.
        const std::string rest = head.substr(end + 4);
        onBody(rest.data(), rest.size(), got);
        got += static_cast<std::int64_t>(rest.size());
      } else {
        onBody(buf + at, static_cast<std::size_t>(n), got);
        got += n;
      }
      // Tested before the length, so a dropped connection never gets the 200.
      if (dropAfter >= 0 && got >= dropAfter) break;
      if (length >= 0 && got >= length) {
        const char* ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)!write(fd, ok, std::strlen(ok));
        break;
      }
    }
    close(fd);
    return got;
  }

 private:
  // A bounded wait, so a child that stops sending cannot hang the test.
  static bool waitReadable(int fd) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    // A timeout (0) and an error (-1) both count as not readable. A hangup counts as readable, and
    // the read that follows reports it.
    return poll(&p, 1, 60'000) == 1;
  }
  int _listen = -1;
  int _port = 0;
};

// `code` means something only after a normal exit, and `signal` is nonzero only when a signal
// ended the child.
struct ChildRun {
  bool exitedNormally = false;
  int code = -1;
  int signal = 0;
  std::string said;
};

class UploadChild {
 public:
  UploadChild(const std::string& url, const fs::path& file, const fs::path& said) : _said(said) {
    std::string program = BL_UPLOAD_CHILD;
    std::string u = url, f = file.string(), b = kBoundary;
    // posix_spawn takes mutable char pointers, hence the local copies, which must live until it
    // returns.
    std::vector<char*> argv{program.data(), u.data(), f.data(), b.data(), nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    // The child's standard output (descriptor 1) goes to the file that `wait` reads.
    posix_spawn_file_actions_addopen(&io, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(posix_spawn(&_pid, program.c_str(), &io, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&io);
  }
  ChildRun wait() {
    ChildRun r;
    int status = 0;
    // Blocks until the child is gone, so its output is complete when read below. Call once per
    // child, as this also reaps it.
    waitpid(_pid, &status, 0);
    r.exitedNormally = WIFEXITED(status);
    r.code = r.exitedNormally ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::ifstream in(_said);
    std::getline(in, r.said);
    return r;
  }

 private:
  fs::path _said;
  pid_t _pid = 0;
};

class UploadStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("bl-upload-" + std::to_string(getpid()));
    fs::create_directories(dir);
    file = dir / "big.bin";
    writePattern(file, kBig);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, file;
};

TEST_F(UploadStreamTest, AFileThatChangesLengthWhileItUploadsFailsThatUploadWithoutACrash) {
  const struct {
    bool cut;  // else it grows
    const char* said;
  } cases[] = {{true, "big.bin got shorter while it was being sent"}, {false, "big.bin grew while it was being sent"}};
  for (const auto& c : cases) {
    // The first case leaves only 8 MiB behind, so the second needs the file rebuilt.
    writePattern(file, kBig);
    LoopbackReader reader;
    UploadChild child(reader.url(), file, dir / "said.txt");
    bool changed = false;
    reader.serve([&](const char*, std::size_t, std::int64_t before) {
      // Acts once, after 16 MiB of body have arrived. The sender has then read past the 8 MiB cut,
      // so its next file read finds nothing; a grown file is noticed only after its measured
      // length, by the one-byte probe in `endsThere`.
      if (changed || before < (16 << 20)) return;
      if (c.cut) {
        // A failed ASSERT leaves only this lambda; `changed` then stays false and is caught after
        // the upload.
        ASSERT_EQ(truncate(file.c_str(), 8 << 20), 0);
      } else {
        std::ofstream(file, std::ios::binary | std::ios::app) << std::string(1 << 20, 'x');
      }
      changed = true;
    });
    ChildRun r = child.wait();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(r.exitedNormally) << "signal " << r.signal;
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.said.find("failed malformed"), std::string::npos) << r.said;
    EXPECT_NE(r.said.find(c.said), std::string::npos) << r.said;
  }
}

TEST_F(UploadStreamTest, AWholeFileArrivesByteForByte) {
  LoopbackReader reader;
  UploadChild child(reader.url(), file, dir / "said.txt");
  const std::string head = std::string("--") + kBoundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n";
  const std::string tail = std::string("\r\n--") + kBoundary + "--\r\n";
  const auto headSize = static_cast<std::int64_t>(head.size());
  std::int64_t wrong = -1;
  // Maps a body offset to its byte across the three parts: offset headSize is the file's byte 0,
  // and headSize + kBig is the tail's first. The check thus holds however the socket splits the
  // chunks.
  auto expectedAt = [&](std::int64_t i) {
    if (i < headSize) return head[static_cast<std::size_t>(i)];
    if (i < headSize + kBig) return patternAt(i - headSize);
    return tail[static_cast<std::size_t>(i - headSize - kBig)];
  };
  const std::int64_t got = reader.serve([&](const char* bytes, std::size_t n, std::int64_t before) {
    // Stops at the first mismatch, so `wrong` keeps the earliest bad offset.
    for (std::size_t k = 0; k < n && wrong < 0; ++k) {
      if (bytes[k] != expectedAt(before + static_cast<std::int64_t>(k))) wrong = before + static_cast<std::int64_t>(k);
    }
  });
  ChildRun r = child.wait();
  EXPECT_EQ(got, headSize + kBig + static_cast<std::int64_t>(tail.size()));
  EXPECT_EQ(wrong, -1) << "first wrong byte at " << wrong;
  EXPECT_TRUE(r.exitedNormally);
  EXPECT_EQ(r.said, "sent 200");
}


TEST_F(UploadStreamTest, AReaderThatHangsUpMidBodyFailsTheUploadAsOffline) {
  LoopbackReader reader;
  UploadChild child(reader.url(), file, dir / "said.txt");
  const std::int64_t got = reader.serve([](const char*, std::size_t, std::int64_t) {}, 16 << 20);
  ChildRun r = child.wait();
  EXPECT_LT(got, kBig);
  EXPECT_TRUE(r.exitedNormally) << "signal " << r.signal;
  // rfind from position 0 is a prefix test: any detail may follow "failed offline".
  EXPECT_EQ(r.said.rfind("failed offline", 0), 0u) << r.said;
}

}  // namespace
