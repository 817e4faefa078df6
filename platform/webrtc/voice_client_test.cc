/*
 * Runs the client against a loopback room and private sound servers, judging audio by the strength
 * of known tones at either end. Much of the work ends on the main loop, so outcomes are mostly
 * awaited with runUntil rather than checked at once. Besides sound in both directions, the cases
 * cover leaving twice, threads left behind, joining without a sound server and what failure texts
 * may say.
 */
#include "platform/webrtc/voice_client.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/async/run_until.h"
#include "testing/sound_server.h"
#include "testing/voice_fake/voice_fake.h"

namespace platform::webrtc {
namespace {

using base::runUntil;
using bl::test::SoundServer;
using bl::voicefake::ToneMeter;
using bl::voicefake::VoiceFake;

// Two pitches, so that each direction is measured apart: 880 is looked for at the room, 440 at the
// speaker.
constexpr double kMicHz = 880, kFriendHz = 440;

std::string sinkInputs() {
  std::string out;
  if (FILE* p = ::popen("pactl list sink-inputs", "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// One client in a loopback room, on a private sound server.
struct Room {
  explicit Room(double micHz = kMicHz) : sound(micHz) {}
  SoundServer sound;
  VoiceFake fake;
  int changes = 0;
  std::vector<std::pair<std::string, std::string>> arrived;
  std::vector<bool> reconnects;
  std::vector<int> qualities, ends;
  // Declared last, so it is destroyed first, while the lists its events write to still stand.
  VoiceClient client{ClientEvents{
      .changed = [this] { ++changes; },
      .trackArrived = [this](const std::string& who, const std::string& sid) { arrived.emplace_back(who, sid); },
      .reconnecting = [this](bool on) { reconnects.push_back(on); },
      .quality = [this](int q) { qualities.push_back(q); },
      .ended = [this](int reason) { ends.push_back(reason); },
  }};
  // The name goes in as the token, and the fake is later asked about the participant by that same
  // name.
  void join(const std::string& me = "u_me") { runUntil(client.connect(fake.url(), me), 20000); }
};

class VoiceClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SoundServer(0).running) GTEST_SKIP() << "no PulseAudio server could be started";
  }
};

TEST_F(VoiceClientTest, TonesFlowBothWaysAndStopWhenTheMicrophoneCloses) {
  Room room;
  room.fake.join("u_friend");
  room.fake.publish("u_friend", kFriendHz);
  room.join();
  ASSERT_TRUE(runUntil([&] { return !room.arrived.empty(); }, 20000));
  EXPECT_EQ(room.arrived[0].first, "u_friend");
  room.client.subscribe(room.arrived[0].second, true);
  ToneMeter speaker(SoundServer::kSpeakerMonitor);
  EXPECT_TRUE(runUntil([&] { return speaker.level(kFriendHz) > 0.5; }, 20000)) << speaker.level(kFriendHz);
  // One named stream, without the role that would make the sound server pause the film.
  const std::string streams = sinkInputs();
  EXPECT_NE(streams.find("media.name = \"Party voice\""), std::string::npos) << streams;
  EXPECT_EQ(streams.find("phone"), std::string::npos) << streams;

  EXPECT_TRUE(runUntil(room.client.setMic(true), 20000));
  EXPECT_TRUE(room.client.micOn());
  EXPECT_TRUE(runUntil([&] { return room.fake.heard("u_me", kMicHz) > 0.5; }, 20000)) << room.fake.heard("u_me", kMicHz);
  EXPECT_TRUE(room.fake.micOpen("u_me"));

  // setMic answers the state reached, so false is the success here.
  EXPECT_FALSE(runUntil(room.client.setMic(false)));
  EXPECT_FALSE(room.client.micOn());
  EXPECT_TRUE(runUntil([&] { return room.fake.heard("u_me", kMicHz) < 0.05; }, 20000));
  EXPECT_TRUE(runUntil([&] { return !room.fake.micOpen("u_me"); }));
}

size_t threads() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST_F(VoiceClientTest, LeavingTwiceIsSafeAndLeavesNoThreadBehind) {
  auto cycle = [] {
    Room room;
    room.fake.join("u_friend");
    room.fake.publish("u_friend", kFriendHz);
    room.join();
    EXPECT_TRUE(runUntil(room.client.setMic(true), 20000));
    room.client.leave();
    room.client.leave();
    EXPECT_TRUE(runUntil([&] { return room.ends.size() == 1; }));
    EXPECT_EQ(room.ends[0], static_cast<int>(EndReason::clientInitiated));
    EXPECT_FALSE(room.client.micOn());
    EXPECT_TRUE(runUntil([&] { return !room.fake.connected("u_me"); }));
  };
  cycle();  // GStreamer's own threads, started once, stay
  // The client's end only posts the room's teardown to the loop. It has to run before the count,
  // or the first room's threads could raise the limit.
  base::drainLoop();
  const size_t before = threads();
  cycle();
  // Fewer threads are fine, more are not: from 12 before, 12 or 11 passes, and 13 fails once the
  // time is up.
  EXPECT_TRUE(runUntil([&] { return threads() <= before; }, 20000)) << threads() << " threads, " << before << " before";
}

TEST_F(VoiceClientTest, WithoutASoundServerJoiningFailsNamingIt) {
  VoiceFake fake;
  const char* was = std::getenv("PULSE_SERVER");
  // Copied because setenv may invalidate what getenv returned; was itself serves later only to
  // tell unset from empty.
  const std::string kept = was ? was : "";
  ::setenv("PULSE_SERVER", "unix:/nonexistent/bl-no-sound-server", 1);
  VoiceClient client{ClientEvents{}};
  auto joining = client.connect(fake.url(), "u_me");
  try {
    runUntil(joining, 20000);
    ADD_FAILURE() << "joined without a sound server";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("sound server"), std::string::npos) << e.what();
  }
  if (was) ::setenv("PULSE_SERVER", kept.c_str(), 1);
  else ::unsetenv("PULSE_SERVER");
  EXPECT_FALSE(fake.connected("u_me"));
}

TEST_F(VoiceClientTest, FailuresNeverCarryTheToken) {
  // Joining needs a sound server; without one both addresses could fail for that reason instead of
  // their own.
  SoundServer sound;
  const std::string token = "tok-secret-4711";
  for (const std::string url : {"ws://127.0.0.1:9", "ws://[broken"}) {
    VoiceClient client{ClientEvents{}};
    auto joining = client.connect(url, token);
    try {
      runUntil(joining, 20000);
      ADD_FAILURE() << url << " joined";
    } catch (const std::runtime_error& e) {
      const std::string why = e.what();
      // The client's own texts for a library that does not load say "voice library", so such a
      // failure does not pass for a failed join.
      EXPECT_NE(why.find("voice room"), std::string::npos) << why;
      EXPECT_EQ(why.find(token), std::string::npos) << why;
      // Looked for apart from the token, so a text that quotes the request with only the value cut
      // out still fails.
      EXPECT_EQ(why.find("access_token"), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace platform::webrtc
