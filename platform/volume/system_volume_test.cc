#include "platform/volume/system_volume.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>

#include "base/async/run_until.h"

namespace platform::volume {
namespace {

using base::runUntil;

// A private sound server with one silent output, so tests touch no real device.
class SoundServer {
 public:
  SoundServer() {
    char dirTemplate[] = "/tmp/bl-pulse.XXXXXX";
    if (!g_mkdtemp(dirTemplate)) return;
    dir = dirTemplate;
    socket = dir + "/native";
    gchar* program = g_find_program_in_path("pulseaudio");
    if (!program) return;
    const std::string runtime = "PULSE_RUNTIME_PATH=" + dir, state = "PULSE_STATE_PATH=" + dir;
    const std::string sink = "--load=module-null-sink sink_name=bl_test";
    const std::string proto = "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
    std::vector<const char*> argv = {program,
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "-n",
                                     "--use-pid-file=no",
                                     "--disable-shm=yes",
                                     "--log-level=error",
                                     sink.c_str(),
                                     proto.c_str(),
                                     nullptr};
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "PULSE_RUNTIME_PATH", dir.c_str(), TRUE);
    env = g_environ_setenv(env, "PULSE_STATE_PATH", dir.c_str(), TRUE);
    // Its cookie and state stay in the private folder too, apart from other servers.
    env = g_environ_setenv(env, "HOME", dir.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", dir.c_str(), TRUE);
    // Off the session bus: servers of tests running side by side would fight over its name.
    env = g_environ_unsetenv(env, "DBUS_SESSION_BUS_ADDRESS");
    env = g_environ_unsetenv(env, "DISPLAY");
    GPid child = 0;
    const bool ok = g_spawn_async(
        nullptr, const_cast<gchar**>(argv.data()), env,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, &child, nullptr);
    g_strfreev(env);
    g_free(program);
    if (!ok) return;
    pid = child;
    running = runUntil([&] { return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS); }, 20000);
  }
  ~SoundServer() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  std::string dir, socket;
  pid_t pid = 0;
  bool running = false;
};

class SystemVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.running) GTEST_SKIP() << "no PulseAudio server could be started (pulseaudio not installed?)";
    ::setenv("PULSE_SERVER", ("unix:" + server.socket).c_str(), 1);
    SystemVolume::resetForTests();
  }
  void TearDown() override { SystemVolume::resetForTests(); }

  // Changes the volume the way another program would.
  void setFromOutside(const std::string& percent) {
    const std::string cmd = "pactl set-sink-volume @DEFAULT_SINK@ " + percent;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  SoundServer server;
};

TEST_F(SystemVolumeTest, ReadsAndSetsTheDefaultOutput) {
  auto& v = SystemVolume::instance();
  EXPECT_DOUBLE_EQ(runUntil(v.getVolume()), 1.0);
  runUntil(v.setVolume(0.3));
  EXPECT_NEAR(runUntil(v.getVolume()), 0.3, 0.001);
  // Out-of-range levels are bounded, never sent as they are.
  runUntil(v.setVolume(1.7));
  EXPECT_DOUBLE_EQ(runUntil(v.getVolume()), 1.0);
  runUntil(v.setVolume(-2));
  EXPECT_DOUBLE_EQ(runUntil(v.getVolume()), 0.0);
}

TEST_F(SystemVolumeTest, HearsChangesMadeHereAndOutside) {
  auto& v = SystemVolume::instance();
  std::vector<double> heard;
  auto sub = runUntil(v.listen([&](double level) { heard.push_back(level); }));
  runUntil(v.setVolume(0.5));
  ASSERT_TRUE(runUntil([&] { return !heard.empty() && std::abs(heard.back() - 0.5) < 0.001; }));
  setFromOutside("20%");
  ASSERT_TRUE(runUntil([&] { return std::abs(heard.back() - 0.2) < 0.001; })) << heard.back();
  // The same level again is no change.
  const size_t count = heard.size();
  runUntil(v.setVolume(0.2));
  runUntil(v.getVolume());
  EXPECT_EQ(heard.size(), count);

  sub.reset();
  setFromOutside("60%");
  runUntil([&] { return std::abs(runUntil(v.getVolume()) - 0.6) < 0.001; });
  EXPECT_EQ(heard.size(), count);
}

TEST(SystemVolumeUnreachableTest, FailsClearlyWithoutAServer) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/bl-no-server", 1);
  SystemVolume::resetForTests();
  auto& v = SystemVolume::instance();
  EXPECT_THROW(runUntil(v.getVolume()), VolumeUnavailable);
  EXPECT_THROW(runUntil(v.setVolume(0.5)), VolumeUnavailable);
  EXPECT_THROW(runUntil(v.listen([](double) {})), VolumeUnavailable);
  SystemVolume::resetForTests();
}

}  // namespace
}  // namespace platform::volume
