// The voice bar's status line and the dock's pill in their order of rules,
// and on the film: a quick tap on the dock's button shows the hint for 1.8 s, a dock taken away
// mid-hold closes the microphone, and pressing the bar's button while voices are off turns them on.
#include "features/watch_party/widgets/party_overlay_fixture.h"
#include "features/watch_party/widgets/party_voice_bar.h"
#include "features/watch_party/widgets/party_voice_lines.h"
#include "ui/decoration.h"
#include "ui/gestures/recognizers.h"

namespace bl::party {
namespace {

using base::Json;

// Gives the voice flag to the first members in the list, as many as asked for. The argument must
// not exceed 4, the size of the list, since it is used as an index bound.
std::vector<PartyMember> people(int listening) {
  std::vector<PartyMember> out = {{.id = "me", .name = "Me"},
                                  {.id = "ana", .name = "Ana"},
                                  {.id = "ben", .name = "Ben"},
                                  {.id = "cy", .name = "Cy"}};
  for (int i = 0; i < listening; ++i) out[i].voice = true;
  return out;
}

// Most cases also set a fact from a later rule, so a change in the order fails here and not just a
// change in wording. The last four cases cover the listener count on both sides of two, in the
// compact and the full form.
TEST(VoiceLines, TheBarSaysTheFirstRuleThatApplies) {
  // The colours are written out again because the ones in party_voice_lines.cc are private to that
  // file; a change there must be repeated here.
  const ui::Color amber(0xFFFFD54F), green(0xFF6EE7B7), white = ui::Color::white, muted = white.withOpacity(0.5);
  const std::string tail = "Hold to talk · the film turns down while someone talks";
  const struct {
    VoiceFacts v;
    int listening;
    bool compact;
    std::optional<VoiceLine> line;
  } cases[] = {
      {{.talkers = {"ana"}, .problem = "Allow the microphone to talk.", .hint = "Hold to talk"},
       0,
       false,
       VoiceLine{"Allow the microphone to talk.", amber}},
      {{.talkers = {"ana"}, .hint = "Hold to talk"}, 0, false, VoiceLine{"Hold to talk", white}},
      {{.talkers = {"ana", "x", "ben", "cy"}}, 0, false, VoiceLine{"● Ana, Someone, Ben talking", green}},
      {{.status = VoiceStatus::connecting, .voicesOff = true},
       0,
       false,
       VoiceLine{"Voices are off — you won't hear the others", muted}},
      {{.status = VoiceStatus::connecting, .weak = true}, 0, false, VoiceLine{"Connecting voice…", muted}},
      {{.status = VoiceStatus::reconnecting, .weak = true}, 0, false, VoiceLine{"Voice reconnecting…", amber}},
      {{.status = VoiceStatus::on, .weak = true}, 0, false, VoiceLine{"Weak connection — voices may break up", amber}},
      {{.status = VoiceStatus::on}, 1, true, std::nullopt},
      {{.status = VoiceStatus::on}, 2, true, VoiceLine{"2 listening", muted}},
      {{.status = VoiceStatus::on}, 1, false, VoiceLine{tail, muted}},
      {{.status = VoiceStatus::on}, 3, false, VoiceLine{tail + " · 3 listening", muted}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(voiceBarLine(c.v, people(c.listening), c.compact), c.line) << (c.line ? c.line->text : "none");
  }
}

// The "ghost" id is in no member list: it must neither be named nor counted, and when it is the
// only talker the hint shows instead.
TEST(VoiceLines, TheDockNamesTwoTalkersThenTheRestAndOnlyThenAHintOrProblem) {
  const struct {
    VoiceFacts v;
    std::optional<std::string> text;
  } cases[] = {
      {{.talking = true, .talkers = {"ana"}, .problem = "x"}, "Talking…"},
      {{.talkers = {"ana", "ghost", "ben", "cy", "me"}, .problem = "x", .hint = "Hold to talk"}, "● Ana, Ben +2"},
      {{.talkers = {"ana", "ben"}}, "● Ana, Ben"},
      {{.talkers = {"ghost"}, .problem = "Voice dropped. Tap to try again.", .hint = "Hold to talk"}, "Hold to talk"},
      {{.problem = "Voice dropped. Tap to try again."}, "Voice dropped. Tap to try again."},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(voiceDockText(c.v, people(0)), c.text) << c.text.value_or("none");
}

class VoiceViewsTest : public PartyOverStream {
 protected:
  // The base set-up runs first because it prepares the service that this answer is added to.
  void SetUp() override {
    PartyOverStream::SetUp();
    svc.on("GET", "/svc/api/watch-party/available").json({{"voice", true}});
  }
  // Waits until the session has voice and its status is on, then pumps a frame so the views can
  // show it. Tests must join a party before calling this.
  void voiceUp() {
    ASSERT_TRUE(
        base::runUntil([&] { return session->voiceOn() && session->voice().status() == VoiceStatus::on; }, 5000));
    t.pump(16);
  }
};

// Runs three holds on one dock in turn: one too short to talk, one long enough, and one cut off
// when the dock disappears. Each must end with the room's microphone closed.
TEST_F(VoiceViewsTest, AQuickTapShowsTheHintFor1800msAndADockGoneMidHoldClosesTheMicrophone) {
  joinWith(party({{"playing", true}}));
  play();
  voiceUp();
  const ui::Finder talk = ui::find::byKey(ui::Key("voice-dock-talk"));
  ASSERT_TRUE(t.exists(talk));
  EXPECT_TRUE(t.semanticsExists({.name = "Hold to talk", .role = ui::SemanticsRole::button}));
  t.pointerDown(t.center(talk));
  EXPECT_TRUE(session->voice().holding());
  // 100 ms counts as a quick tap; the holds that are meant to talk last 400 ms.
  t.pump(100);
  t.pointerUp();
  base::drainLoop();
  t.pump(16);
  EXPECT_FALSE(room->mic);
  EXPECT_TRUE(shown("Hold to talk"));
  // The two pumps land on either side of the 1.8 s limit: 16 + 1,700 = 1,716 ms after the release
  // the hint is still there, and at 1,816 ms it is gone.
  t.pump(1'700);
  EXPECT_TRUE(shown("Hold to talk"));
  t.pump(100);
  EXPECT_FALSE(shown("Hold to talk"));

  // A long hold talks: the pill says so.
  t.pointerDown(t.center(talk));
  base::drainLoop();
  t.pump(400);
  EXPECT_TRUE(room->mic);
  EXPECT_TRUE(shown("Talking…"));
  t.pointerUp();
  base::drainLoop();
  t.pump(16);
  EXPECT_FALSE(room->mic);
  // A release after real talking must not bring up the hint, which belongs to quick taps.
  EXPECT_FALSE(shown("Hold to talk"));

  // Opening the panel mid-hold takes the dock away, and the microphone with it.
  t.pointerDown(t.center(talk));
  base::drainLoop();
  t.pump(400);
  ASSERT_TRUE(room->mic);
  const ui::Offset pill = t.center(ui::find::byKey(ui::Key("party-people-pill")));
  // The tap uses pointer 1, so the first finger stays down on the dock while the panel opens.
  t.pointerDown(pill, 1, ui::PointerDevice::touch, 1);
  t.pointerUp(1);
  // Lets the double-tap window run out, so that the touch can be settled as a single tap before
  // the checks.
  t.pump(ui::kDoubleTapTimeoutMs);
  base::drainLoop();
  EXPECT_FALSE(t.exists(talk));
  EXPECT_FALSE(session->voice().holding());
  EXPECT_FALSE(room->mic);
  // Lifts the first finger although its button is gone, so the test does not end with a pointer
  // down.
  t.pointerUp();
}

// Covers both ways to change the setting: the switch turns the voices off, then a press on the
// talk button alone brings them back.
TEST_F(VoiceViewsTest, PressingTheBarWhileVoicesAreOffTurnsThemBackOn) {
  joinWith(party({{"playing", true}}));
  voiceUp();
  t.setWindow({360, 110});
  // Mounts the bar by itself in place of the player screen, on the same live session, so its
  // changes still reach the view.
  t.mount(Themed(AppTheme::dark(),
                 ui::ColoredBox(ui::Color(0xFF0B0B0F), ui::Align({.alignment = ui::Alignment::bottomCenter},
                                                                 ui::make<PartyVoiceBar>(session, false)))));
  t.pump(16);
  t.tap(ui::find::byKey(ui::Key("voices-switch")));
  base::drainLoop();
  t.pump(16);
  EXPECT_TRUE(session->voice().voicesOff());
  EXPECT_TRUE(t.semanticsExists({.name = "Turn voices on", .role = ui::SemanticsRole::button}));
  EXPECT_TRUE(shown("Voices are off — you won't hear the others"));
  EXPECT_EQ(ui::unnamedControls(t), "");
  picture("voice-bar-off-360.png");

  t.pointerDown(t.center(ui::find::text("Hold to talk")));
  base::drainLoop();
  // 300 ms is long enough here for the hold to become talking, so one press has both restored the
  // voices and opened the microphone.
  t.pump(300);
  EXPECT_FALSE(session->voice().voicesOff());
  EXPECT_TRUE(t.semanticsExists({.name = "Turn voices off", .role = ui::SemanticsRole::button}));
  EXPECT_TRUE(shown("Talking…"));
  t.pointerUp();
  base::drainLoop();
  t.pump(16);
}

}  // namespace
}  // namespace bl::party
