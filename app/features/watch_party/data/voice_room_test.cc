/*
 * Runs the real room against a loopback voice service and a private sound server, and checks what
 * is truly heard as well as what the room reports. A test fills the service with participants and
 * tones, joins as "u_me", then waits on the real loop until the sound, the service's state or a
 * recorded callback shows the result. Tests that depend on the room's timers put them on a fake
 * clock and step it while they wait. The last test drives the same room through PartyVoice.
 */
#include "features/watch_party/data/voice_room.h"

#include "core/app_lifecycle.h"
#include "features/watch_party/data/party_voice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "testing/sound_server.h"
#include "testing/voice_fake/voice_fake.h"

namespace bl::party {
namespace {

using base::runUntil;
using voicefake::Reason;
using test::SoundServer;
using voicefake::ToneMeter;
using voicefake::VoiceFake;

// One frequency per speaker, so that a level measured at a single frequency tells who is in the
// mix.
constexpr double kMicHz = 880, kFriendHz = 440, kStrangerHz = 660;
// The longest a wait may last, not a delay: a wait ends as soon as its condition holds.
constexpr int kWait = 20000;

// This member ("u_me") in a loopback room, on a private sound server whose
// speaker monitor the test listens to.
struct Voice {
  // A frequency of 0 stands for a machine without a microphone.
  explicit Voice(double micHz = kMicHz) : sound(micHz) {}
  SoundServer sound;
  VoiceFake fake;
  std::set<std::string> members{"u_me", "u_friend"};
  int changes = 0;
  std::vector<bool> reconnects, weak;
  std::vector<VoiceEnd> ends;

  // Every room made here shares this record's member test and callbacks, so a second room must be
  // bound anew if its events are not to mix with the first one's.
  std::unique_ptr<LiveKitVoiceRoom> make() {
    auto room = std::make_unique<LiveKitVoiceRoom>([this](const std::string& id) { return members.count(id) > 0; });
    room->bind({.changed = [this] { ++changes; },
                .reconnecting = [this](bool on) { reconnects.push_back(on); },
                .weakLink = [this](bool on) { weak.push_back(on); },
                .ended = [this](VoiceEnd why) { ends.push_back(why); }});
    return room;
  }
  // Declared last, so the room is made after everything its callbacks use and destroyed before it,
  // leaving while the service still runs.
  std::unique_ptr<LiveKitVoiceRoom> room = make();
  void join() { runUntil(room->connect(fake.url(), "u_me"), kWait); }
  // An unknown participant also answers false, so waiting for someone to stop talking would also
  // end if they left.
  bool talking(const std::string& id) const {
    for (const auto& p : room->participants())
      if (p.id == id) return p.talking;
    return false;
  }
};

// Waits on the real loop while the room's timers (resumes, pings) run on a fake
// clock stepped a quarter second each turn.
bool stepUntil(base::ScopedFakeClock& clock, const std::function<bool()>& pred) {
  return runUntil(
      [&] {
        // Each check of the condition moves the room's timers on by 250 ms, so 40 checks cover 10
        // s of them.
        clock->advance(250);
        return pred();
      },
      kWait);
}

class VoiceRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This trial server is gone by the end of the condition, before a test starts its own.
    if (!SoundServer(0).running) GTEST_SKIP() << "no PulseAudio server could be started";
  }
};

TEST_F(VoiceRoomTest, OnlyMembersAreHeardAndAMemberRemovedLaterFallsSilent) {
  Voice v;
  // Both publish before this member joins, so the tracks already in the room must pass the member
  // test too.
  v.fake.join("u_friend");
  v.fake.publish("u_friend", kFriendHz);
  v.fake.join("u_stranger");
  v.fake.publish("u_stranger", kStrangerHz);
  v.join();
  ToneMeter speaker(SoundServer::kSpeakerMonitor);
  ASSERT_TRUE(runUntil([&] { return speaker.level(kFriendHz) > 0.3; }, kWait)) << speaker.level(kFriendHz);
  // Measured only once the friend is heard; before that, silence could just mean that no sound had
  // arrived yet.
  EXPECT_LT(speaker.level(kStrangerHz), 0.02);
  EXPECT_FALSE(v.fake.subscribed("u_me", "u_stranger"));
  EXPECT_TRUE(v.fake.subscribed("u_me", "u_friend"));

  // The party removed the friend: it falls silent at once when the voice asks.
  v.members.erase("u_friend");
  // A change in the member set raises no event in the room, so the room has to be told to test
  // again.
  v.room->recheckMembers();
  EXPECT_TRUE(runUntil([&] { return speaker.level(kFriendHz) < 0.02; }, kWait)) << speaker.level(kFriendHz);
  EXPECT_FALSE(v.fake.subscribed("u_me", "u_friend"));

  // Back in the party: the next participant update hears it again.
  v.members.insert("u_friend");
  // This participant is no member and sends nothing; the join only causes an update, which makes
  // the room run the member test again.
  v.fake.join("u_someone");
  EXPECT_TRUE(runUntil([&] { return speaker.level(kFriendHz) > 0.3; }, kWait));
  EXPECT_TRUE(v.fake.subscribed("u_me", "u_friend"));
  EXPECT_LT(speaker.level(kStrangerHz), 0.02);
}

TEST_F(VoiceRoomTest, OthersAndTheMicrophoneFollowMutes) {
  Voice v;
  v.fake.join("u_friend");
  v.fake.publish("u_friend", kFriendHz);
  v.fake.join("u_quiet");  // in the room without a microphone track
  v.members.insert("u_quiet");
  v.join();
  ASSERT_TRUE(runUntil([&] { return v.talking("u_friend"); }, kWait));
  EXPECT_FALSE(v.talking("u_quiet"));
  // The room lists everyone but this member, with or without a track; keeping the list to members
  // is left to the party's voice.
  EXPECT_EQ(v.room->participants().size(), 2u);
  v.fake.mute("u_friend", true);
  EXPECT_TRUE(runUntil([&] { return !v.talking("u_friend"); }, kWait));

  EXPECT_FALSE(v.room->microphoneOn());
  EXPECT_TRUE(runUntil(v.room->setMicrophone(true), kWait));
  EXPECT_TRUE(v.room->microphoneOn());
  EXPECT_TRUE(runUntil([&] { return v.fake.heard("u_me", kMicHz) > 0.5; }, kWait));
  // The answer is the microphone's state afterwards, so false is what a successful close gives.
  EXPECT_FALSE(runUntil(v.room->setMicrophone(false), kWait));
  EXPECT_FALSE(v.room->microphoneOn());
  // The room learns of the close later than microphoneOn() does, hence the wait.
  EXPECT_TRUE(runUntil([&] { return !v.fake.micOpen("u_me"); }, kWait));
  // Opening again unmutes the track published the first time.
  EXPECT_TRUE(runUntil(v.room->setMicrophone(true), kWait));
  EXPECT_TRUE(runUntil([&] { return v.fake.micOpen("u_me") && v.fake.heard("u_me", kMicHz) > 0.5; }, kWait));
}

TEST_F(VoiceRoomTest, AFailedCloseHasStoppedCaptureAlready) {
  // Keeps the room's timers still, so the link is not given up until the test steps the clock
  // below.
  base::ScopedFakeClock clock;
  Voice v;
  v.join();
  ASSERT_TRUE(runUntil(v.room->setMicrophone(true), kWait));
  ASSERT_TRUE(runUntil([&] { return v.fake.heard("u_me", kMicHz) > 0.5; }, kWait));
  // The room is out of reach (it takes no resume): telling it fails...
  v.fake.dropSocket("u_me", false);
  // The close has to fall within the outage, so the test waits until the room reports it.
  ASSERT_TRUE(runUntil([&] { return !v.reconnects.empty(); }, kWait));
  // A failed close throws, unlike a failed opening, which answers false.
  EXPECT_ANY_THROW(runUntil(v.room->setMicrophone(false), kWait));
  // ...but nothing more is sent, well before the room gives up on the link.
  EXPECT_FALSE(v.room->microphoneOn());
  EXPECT_TRUE(runUntil([&] { return v.fake.heard("u_me", kMicHz) < 0.02; }, kWait));
  // The link has not ended yet, so the silence comes from the stopped capture and not from the
  // room closing.
  EXPECT_TRUE(v.ends.empty());
  EXPECT_TRUE(stepUntil(clock, [&] { return !v.ends.empty(); }));
  EXPECT_EQ(v.ends, std::vector<VoiceEnd>{VoiceEnd::lost});
}

TEST_F(VoiceRoomTest, TheRoomsEndsAreMappedAndARecoveredDropIsNoEnd) {
  struct Case {
    const char* what;
    std::function<void(Voice&)> act;
    VoiceEnd expected;
  };
  const std::vector<Case> cases = {
      {"deleted room", [](Voice& v) { v.fake.deleteRoom(); }, VoiceEnd::removed},
      {"removed", [](Voice& v) { v.fake.remove("u_me", Reason::removed); }, VoiceEnd::removed},
      {"same identity elsewhere",
       [](Voice& v) {
         static std::unique_ptr<LiveKitVoiceRoom> other;
         other = v.make();
         // Drops the callbacks make() bound, so that v.ends holds only what the first room
         // reports.
         other->bind({});
         runUntil(other->connect(v.fake.url(), "u_me"), kWait);
         // The pointer is static and would outlive v, which this room's member test refers to.
         other.reset();
       },
       VoiceEnd::otherDevice},
      {"unrecoverable drop", [](Voice& v) { v.fake.dropSocket("u_me", false); }, VoiceEnd::lost},
  };
  base::ScopedFakeClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Voice v;
    v.join();
    c.act(v);
    ASSERT_TRUE(stepUntil(clock, [&] { return !v.ends.empty(); }));
    // Comparing the whole list also shows that the end was reported only once.
    EXPECT_EQ(v.ends, std::vector<VoiceEnd>{c.expected});
  }

  Voice v;
  v.join();
  v.fake.dropSocket("u_me", true);
  // Two notices make a full recovery: true when the link drops, false when it is back.
  ASSERT_TRUE(stepUntil(clock, [&] { return v.reconnects.size() == 2; }));
  EXPECT_EQ(v.reconnects, (std::vector<bool>{true, false}));
  EXPECT_TRUE(v.ends.empty());
  // The resumed socket named this participant again.
  EXPECT_NE(v.fake.queries().back().find("reconnect=1"), std::string::npos);
  // The room still answers over it: the link's quality reaches this member.
  for (const auto& [quality, weak] : std::vector<std::pair<int, bool>>{{0, true}, {2, false}, {3, true}, {1, false}}) {
    // Waits for a new notice by count, since the last value still belongs to the quality before.
    const size_t before = v.weak.size();
    v.fake.quality("u_me", quality);
    ASSERT_TRUE(runUntil([&] { return v.weak.size() > before; }, kWait));
    EXPECT_EQ(v.weak.back(), weak) << quality;
  }
}

TEST_F(VoiceRoomTest, WithoutAMicrophoneTalkingFailsAndListeningGoesOn) {
  Voice v(0);
  v.fake.join("u_friend");
  v.fake.publish("u_friend", kFriendHz);
  v.join();
  // No exception reaches the caller here: a microphone that cannot be opened is answered with
  // false.
  EXPECT_FALSE(runUntil(v.room->setMicrophone(true), kWait));
  EXPECT_FALSE(v.room->microphoneOn());
  ToneMeter speaker(SoundServer::kSpeakerMonitor);
  EXPECT_TRUE(runUntil([&] { return speaker.level(kFriendHz) > 0.3; }, kWait));
  // Each new try asks again.
  EXPECT_FALSE(runUntil(v.room->setMicrophone(true), kWait));
}

TEST_F(VoiceRoomTest, DisconnectTwiceIsSafeAndEndsNothingMore) {
  Voice v;
  v.join();
  runUntil(v.room->disconnect());
  // The first call has already given up the client, so this one finds none and returns.
  runUntil(v.room->disconnect());
  EXPECT_FALSE(v.room->microphoneOn());
  EXPECT_TRUE(v.room->participants().empty());
  EXPECT_FALSE(runUntil(v.room->setMicrophone(true)));
  EXPECT_TRUE(runUntil([&] { return !v.fake.connected("u_me"); }, kWait));
  // The room stops listening to its client before it leaves, so leaving by choice is not reported
  // as an end.
  EXPECT_TRUE(v.ends.empty());
}

// The party's voice over the real room: holding T talks, and the other member is listed talking.
TEST_F(VoiceRoomTest, HoldingTTalksIntoTheRoom) {
  AppLifecycle::resetForTest();
  Voice v;
  v.fake.join("u_friend");
  v.fake.publish("u_friend", kFriendHz);
  auto voice = PartyVoice::create({.code = "P1",
                                   .isMember = [&](const std::string& id) { return v.members.count(id) > 0; },
                                   .userId = "u_me",
                                   .beat = [] {},
                                   .writeVoicesOff = [](bool) {}});
  // The voice joins with a room of its own, while v.room stays unconnected; both follow the same
  // member set.
  voice->roomFactory = [](MemberTest test) { return std::make_unique<LiveKitVoiceRoom>(std::move(test)); };
  const std::string url = v.fake.url();
  voice->credentials = [url](std::string) -> base::Task<VoiceAccess> {
    // The loopback service takes the token as the participant's identity.
    co_return VoiceAccess{.token = "u_me", .url = url};
  };
  voice->listen();
  ASSERT_TRUE(runUntil([&] { return voice->status() == VoiceStatus::on; }, kWait));
  EXPECT_TRUE(runUntil([&] { return voice->speaking() == std::vector<std::string>{"u_friend"}; }, kWait));
  EXPECT_TRUE(voice->onKey({.down = true, .name = "t"}, false));
  // Both sides are checked: the voice says it is talking, and the microphone's tone reaches the
  // room.
  EXPECT_TRUE(runUntil([&] { return voice->talking() && v.fake.heard("u_me", kMicHz) > 0.5; }, kWait));
  voice->onKey({.down = false, .name = "t"}, false);
  EXPECT_TRUE(runUntil([&] { return !voice->talking() && v.fake.heard("u_me", kMicHz) < 0.02; }, kWait));
  voice->dispose();
  // Disposing only starts the leaving, so the loop must run until the service sees this member
  // gone.
  EXPECT_TRUE(runUntil([&] { return !v.fake.connected("u_me"); }, kWait));
}

}  // namespace
}  // namespace bl::party
