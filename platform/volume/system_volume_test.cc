/*
 * Runs the volume code against a real sound server and checks what a read, a set and a listener
 * see, with pactl playing the other program. The fixture points PULSE_SERVER at its server and
 * drops the singleton, so that the next call connects there. The last test aims at a socket path
 * that does not exist and expects the calls to throw.
 */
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
#include "testing/sound_server.h"

namespace platform::volume {
namespace {

using base::runUntil;

using bl::test::SoundServer;

class SystemVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.running) GTEST_SKIP() << "no PulseAudio server could be started (pulseaudio not installed?)";
    ::setenv("PULSE_SERVER", ("unix:" + server.socket).c_str(), 1);
    SystemVolume::resetForTests();
  }
  // Runs before the server member is destroyed, so the connection closes while its server still
  // exists.
  void TearDown() override { SystemVolume::resetForTests(); }

  // Changes the volume the way another program would.
  void setFromOutside(const std::string& percent) {
    // pactl inherits PULSE_SERVER from this process, so it reaches the same server.
    const std::string cmd = "pactl set-sink-volume @DEFAULT_SINK@ " + percent;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  SoundServer server;
};

TEST_F(SystemVolumeTest, ReadsAndSetsTheDefaultOutput) {
  auto& v = SystemVolume::instance();
  EXPECT_DOUBLE_EQ(runUntil(v.getVolume()), 1.0);
  runUntil(v.setVolume(0.3));
  // 0.3 is sent as 19661 of 65536, which is not exactly 0.3, hence the tolerance; 1.0 and 0.0 come
  // back exact.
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
  // Polls for the 60 % before the count is compared, or the check could pass merely because the
  // change was still on its way.
  runUntil([&] { return std::abs(runUntil(v.getVolume()) - 0.6) < 0.001; });
  EXPECT_EQ(heard.size(), count);
}

TEST(SystemVolumeUnreachableTest, FailsClearlyWithoutAServer) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/bl-no-server", 1);
  SystemVolume::resetForTests();
  auto& v = SystemVolume::instance();
  // A failed connect() leaves the state idle, so each of the three calls tries anew and fails by
  // itself.
  EXPECT_THROW(runUntil(v.getVolume()), VolumeUnavailable);
  EXPECT_THROW(runUntil(v.setVolume(0.5)), VolumeUnavailable);
  EXPECT_THROW(runUntil(v.listen([](double) {})), VolumeUnavailable);
  SystemVolume::resetForTests();
}

}  // namespace
}  // namespace platform::volume
