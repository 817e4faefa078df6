// Push-to-talk voice on a stand-in room, on the fake clock.
#include "features/watch_party/data/party_voice.h"
#include "features/watch_party/data/stand_in_voice_room.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/app_lifecycle.h"
#include "ui/input/key_handlers.h"

namespace bl::party {
namespace {

// Each test scripts the room through the shared record and then drives the voice. The record
// outlives each FakeRoom made on it, so it can be read after the voice has let a room go.
class PartyVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lifecycle state is process-wide, and the T key test leaves it at "inactive".
    AppLifecycle::resetForTest();
    voice = PartyVoice::create({.code = "P1",
                                .isMember = [this](const std::string& id) { return members.contains(id); },
                                .userId = "me",
                                .beat = [this] { ++beats; },
                                .writeVoicesOff = [this](bool off) { stored = off; }});
    // Each join gets a new FakeRoom on the same record, so the counts add up over reconnects and
    // the callbacks are those bound last.
    voice->roomFactory = [this](MemberTest) { return std::make_unique<FakeRoom>(room); };
    voice->credentials = [this](std::string) -> base::Task<VoiceAccess> {
      // Counted before either throw, so a failed try counts too.
      ++asks;
      // Tested before fail: the ladder test sets refuse while fail is still true and expects this
      // message.
      if (refuse) throw ApiException("Voice is off for this party", {.status = 403});
      if (fail) throw ApiException("Voice is not available right now.");
      co_return VoiceAccess{.token = "t", .url = "wss://room"};
    };
    voice->onDuck = [this](double level) { ducks.push_back(level); };
  }
  // The callbacks given to the voice capture the fixture, so it is disposed while the fixture's
  // members still exist.
  void TearDown() override { voice->dispose(); }
  void settle() { base::drainLoop(); }

  // Declared before the voice, so it is destroyed after it and the voice's timers do not outlive
  // their clock.
  base::ScopedFakeClock clock;
  std::shared_ptr<FakeRoom::Shared> room = std::make_shared<FakeRoom::Shared>();
  std::shared_ptr<PartyVoice> voice;
  std::set<std::string> members{"me", "ana"};
  int beats = 0, asks = 0;
  bool refuse = false, fail = false;
  // Empty until the voice writes the setting; true means voices are off.
  std::optional<bool> stored;
  std::vector<double> ducks;
};

TEST_F(PartyVoiceTest, JoinsTellsThePartyAndListsMembersOnly) {
  room->others = {{"ana", true}, {"stranger", true}};
  voice->listen();
  settle();
  EXPECT_EQ(voice->status(), VoiceStatus::on);
  EXPECT_EQ(beats, 1);
  // The viewer comes first although the room lists only the others.
  EXPECT_EQ(voice->voices(), (std::vector<VoiceParticipant>{{"me", false}, {"ana", true}}));
  EXPECT_EQ(voice->speaking(), std::vector<std::string>{"ana"});
  // Ana stops being a member: she is no longer heard or listed.
  members.erase("ana");
  voice->membersChanged();
  EXPECT_EQ(room->rechecks, 1);
  // FakeRoom still returns ana and the stranger, so it is the voice's own member test that keeps
  // them out of the list.
  EXPECT_EQ(voice->voices(), (std::vector<VoiceParticipant>{{"me", false}}));
  EXPECT_TRUE(voice->speaking().empty());
}

TEST_F(PartyVoiceTest, FailuresRetryOnTheirLadderThenGiveUp) {
  fail = true;
  voice->listen();
  settle();
  // The first try and five retries make six asks. Each round checks that nothing is asked 1 ms
  // early and that exactly one ask comes when the wait is over.
  for (std::int64_t ms : {1000, 2000, 4000, 8000, 8000}) {
    EXPECT_EQ(voice->status(), VoiceStatus::reconnecting);
    const int before = asks;
    clock->advance(ms - 1);
    settle();
    EXPECT_EQ(asks, before) << ms;
    clock->advance(1);
    settle();
    EXPECT_EQ(asks, before + 1) << ms;
  }
  EXPECT_EQ(voice->status(), VoiceStatus::off);
  EXPECT_EQ(voice->error(), "Voice dropped. Tap to try again.");

  refuse = true;
  voice->listen();
  settle();
  EXPECT_EQ(voice->status(), VoiceStatus::off);
  EXPECT_EQ(voice->error(), "Voice is off for this party");
  clock->advance(60000);
  settle();
  // Six asks from the ladder and one refused: a 403 ends the joining at once, and a minute later
  // nothing more was asked.
  EXPECT_EQ(asks, 7);

  refuse = fail = false;
  room->failConnect = true;
  voice->listen();
  settle();
  EXPECT_EQ(voice->status(), VoiceStatus::reconnecting);
  // The room whose connect threw is still disconnected. The earlier tries failed on their
  // credentials and add nothing to this count.
  EXPECT_EQ(room->disconnects, 1);
}

TEST_F(PartyVoiceTest, ARoomThatEndsSaysWhy) {
  voice->listen();
  settle();
  // The test plays the room here. Moving to another device is final, while a lost link below goes
  // back to the first 1 s retry.
  room->callbacks.ended(VoiceEnd::otherDevice);
  EXPECT_EQ(voice->error(), "Voice moved to your other device.");
  EXPECT_EQ(voice->status(), VoiceStatus::off);
  voice->listen();
  settle();
  room->callbacks.ended(VoiceEnd::lost);
  EXPECT_EQ(voice->status(), VoiceStatus::reconnecting);
  clock->advance(1000);
  settle();
  EXPECT_EQ(voice->status(), VoiceStatus::on);
}

TEST_F(PartyVoiceTest, TheTKeyTalksUnlessTypingModifiedOrLocked) {
  voice->listen();
  settle();
  using K = PartyVoice::Key;
  const struct {
    const char* what;
    K key;
    bool textField;
    bool taken;
    bool holding;
  } cases[] = {
      {"T", {.name = "t"}, false, true, true},
      {"Shift+T", {.name = "T"}, false, true, true},
      {"typing", {.name = "t"}, true, false, false},
      {"Ctrl+T", {.name = "t", .control = true}, false, false, false},
      {"Alt+T", {.name = "t", .alt = true}, false, false, false},
      {"another key", {.name = "y"}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(voice->onKey(c.key, c.textField), c.taken);
    settle();
    EXPECT_EQ(voice->holding(), c.holding);
    K up = c.key;
    up.down = false;
    voice->onKey(up, c.textField);
    // Ends the hold whether or not the key up was taken, so that no case starts with the hold of
    // the one before.
    voice->holdEnd();
    settle();
  }
  // Auto-repeat keeps the hold without flapping the microphone.
  const int calls = room->micCalls;
  voice->onKey({.name = "t"}, false);
  settle();
  EXPECT_TRUE(voice->talking());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(voice->onKey({.repeat = true, .name = "t"}, false));
  settle();
  // micCalls counts opening and closing alike, so one more call means that the press opened the
  // microphone and the five repeats did nothing to it.
  EXPECT_EQ(room->micCalls, calls + 1);
  EXPECT_TRUE(voice->holding());
  // The window loses the focus with T down: no key up will come, so the hold ends here.
  AppLifecycle::set("inactive");
  settle();
  EXPECT_FALSE(voice->holding());
  EXPECT_FALSE(room->mic);
  voice->setLocked(true);
  EXPECT_FALSE(voice->onKey({.name = "t"}, false));
  voice->setLocked(false);
  // The window's keys reach the voice through the process-wide key handler while it is wanted.
  ui::KeyEvent t{.down = true, .key = "t"};
  EXPECT_TRUE(ui::dispatchGlobalKey(t, false));
  settle();
  EXPECT_TRUE(voice->talking());
  t.down = false;
  EXPECT_TRUE(ui::dispatchGlobalKey(t, false));
  // The hold ends within the dispatch itself; the microphone follows once the loop has run.
  EXPECT_FALSE(voice->holding());
  voice->leave();
  EXPECT_FALSE(ui::dispatchGlobalKey(t, false));
}

TEST_F(PartyVoiceTest, AShortTapHintsAndADeniedMicrophoneSaysSo) {
  voice->listen();
  settle();
  voice->holdStart();
  clock->advance(100);
  voice->holdEnd();
  settle();
  EXPECT_EQ(voice->hint(), "Hold to talk");
  // The hint's time counts from the release, not from the press.
  clock->advance(1800);
  EXPECT_EQ(voice->hint(), std::nullopt);
  room->grantMic = false;
  voice->holdStart();
  settle();
  EXPECT_TRUE(voice->micDenied());
  EXPECT_EQ(voice->error(), "Allow the microphone to talk.");
  voice->holdEnd();
  // This hold lasted 0 ms on the fake clock, yet gives no hint, because the microphone was denied.
  EXPECT_EQ(voice->hint(), std::nullopt);
}

TEST_F(PartyVoiceTest, OthersTalkingDuckTheFilm) {
  // Going down takes 1/150 of the full level per ms: 30 ms is 0.2, so 1.0 becomes 0.8. Going up
  // takes 1/450: 90 ms is 0.2, so 0.18 becomes 0.38, and 450 ms would pass 1.0 but stops at the
  // target.
  EXPECT_DOUBLE_EQ(PartyVoice::duckStep(30, 1.0, 0.18), 0.8);
  EXPECT_DOUBLE_EQ(PartyVoice::duckStep(450, 0.18, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(PartyVoice::duckStep(90, 0.18, 1.0), 0.38);
  room->others = {{"ana", true}};
  voice->listen();
  settle();
  clock->advance(150);
  EXPECT_NEAR(voice->duckLevel(), 0.18, 1e-9);
  room->others = {{"ana", false}};
  room->callbacks.changed();
  // The level stays down for a while after the last voice, so that a pause in speech does not
  // bring the film back up.
  clock->advance(570);
  EXPECT_NEAR(voice->duckLevel(), 0.18, 1e-9);
  clock->advance(480);
  EXPECT_NEAR(voice->duckLevel(), 1.0, 1e-9);
  voice->holdStart();
  settle();
  clock->advance(300);
  // Nobody else talks now: the viewer's own hold lowers the film too, but only to 0.6.
  EXPECT_NEAR(voice->duckLevel(), 0.6, 1e-9);
  ducks.clear();
  voice->dispose();
  // Disposing gives the film its full level back in a single call, without the gradual rise.
  EXPECT_EQ(ducks, std::vector<double>{1.0});
}

TEST_F(PartyVoiceTest, SwitchingVoicesOffLeavesAndIsStored) {
  voice->listen();
  settle();
  voice->setVoices(false);
  EXPECT_EQ(stored, true);
  EXPECT_EQ(voice->status(), VoiceStatus::off);
  EXPECT_FALSE(voice->keysBound());
  voice->listen();
  settle();
  // With voices off, listening alone neither joins nor changes the stored setting.
  EXPECT_EQ(voice->status(), VoiceStatus::off);
  voice->holdStart();  // holding the talk button switches them on again
  settle();
  EXPECT_EQ(stored, false);
  EXPECT_EQ(voice->status(), VoiceStatus::on);
  // The hold outlasts the join: the microphone opens once the room is there, without a second
  // press.
  EXPECT_TRUE(voice->talking());
}

}  // namespace
}  // namespace bl::party
