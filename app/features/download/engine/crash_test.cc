// A download killed with SIGKILL at random points resumes from its ".part"
// after each restart and ends byte for byte equal to its source.

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "features/download/engine/engine_test_fixture.h"

namespace bl::test {
namespace {

std::string sha256(std::string_view bytes) {
  gchar* sum =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(sum);
  g_free(sum);
  return out;
}

class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& dataHome, const std::string& folder, const std::string& url) {
    _pid = ::fork();
    if (_pid == 0) {
      ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
      ::execl(BL_CRASH_CHILD, BL_CRASH_CHILD, folder.c_str(), url.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void kill() { ::kill(_pid, SIGKILL); }
  // The exit status once it ended (runs the loop meanwhile); -1 for a signal.
  int wait() {
    int status = 0;
    base::runUntil([&] { return ::waitpid(_pid, &status, WNOHANG) == _pid; }, 120'000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t _pid = -1;
};

TEST(DownloadCrashTest, KilledFiveTimesItResumesEachTimeAndEndsEqualToTheSource) {
  TestFolders folders;
  const std::size_t size = 256u << 20;
  std::random_device seed;
  const unsigned s = seed();
  SCOPED_TRACE("seed " + std::to_string(s));
  LoopbackFileServer server{randomBytes(size, s)};
  std::mt19937 gen(s);
  std::vector<std::int64_t> kills;
  std::uniform_int_distribution<std::int64_t> at(1 << 20, static_cast<std::int64_t>(size) - (16 << 20));
  for (int i = 0; i < 5; ++i) kills.push_back(at(gen));
  std::sort(kills.begin(), kills.end());

  const auto dir = folders.root / "Downloads";
  const auto part = dir / "Big.mkv.part";
  // Each kill comes once the ".part" holds that many bytes, and at least 1 MiB
  // more than the run began with; the server checks at every chunk it sends.
  std::optional<ChildProcess> child;
  std::optional<std::int64_t> killAt;
  server.onSent = [&](std::int64_t) {
    if (killAt && fileLength(part) >= *killAt) {
      child->kill();
      killAt.reset();
    }
  };
  for (std::size_t run = 0; run <= kills.size(); ++run) {
    const std::int64_t had = fileLength(part);
    const std::size_t before = server.requests.size();
    if (run < kills.size()) killAt = std::max<std::int64_t>(kills[run], had + (1 << 20));
    child.emplace(folders.root / "data", dir.string(), server.url());
    const int exit = child->wait();
    ASSERT_EQ(exit, run < kills.size() ? -1 : 0) << "run " << run << " had " << had;
    ASSERT_GT(server.requests.size(), before) << run;
    if (run > 0) {
      EXPECT_EQ(server.requests[before].header("range"), "bytes=" + std::to_string(had) + "-") << run;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(part));
  EXPECT_EQ(sha256(readFile(dir / "Big.mkv")), sha256(server.content));
}

}  // namespace
}  // namespace bl::test
