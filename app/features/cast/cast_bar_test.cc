// The cast bar over a body on a real stage over the fake service: its words in each phase,
// the connected form's progress and Play or Pause, the offered form's take-over and
// decline, and no room at all with neither.
#include "features/cast/cast_bar.h"

#include "core/theme/app_theme.h"
#include "features/cast/cast_remote_screen.h"
#include "features/cast/cast_screen_fixture.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

// A TV's report as the service gives it. 300 of 1200 is a quarter, which the progress check below
// counts on.
Json film(bool paused = false) {
  return {{"contentId", 42}, {"title", "Film"}, {"label", "S1 E2"}, {"position", 300},
          {"duration", 1200}, {"seq", 3},        {"paused", paused}};
}

// Calls castBarWords directly, with no stage or controller, so each row depends on its own inputs
// alone.
TEST(CastBarWordsTest, EachPhaseSaysWhatGoesOn) {
  const ConnectedTv tv{.id = "den", .name = "Den"};
  CastState playing;
  playing.title = "Film";
  playing.label = "S1 E2";
  CastState failed;
  failed.error = "It could not play";
  const SentTitle sent{.contentId = 7, .title = "Sent film"};
  struct Case {
    RemotePhase phase;
    // Null stands for a TV that has reported nothing, where the title falls back to the sent one
    // or to the TV's name.
    const CastState* state;
    std::optional<SentTitle> sent;
    CastBarWords words;
  };
  const Case cases[] = {
      {RemotePhase::offline, nullptr, std::nullopt, {"Den is offline", "Open the remote"}},
      {RemotePhase::idle, nullptr, std::nullopt, {"Connected to Den", "Press Stream and it plays there"}},
      // The title sent from here, though the TV still reports the one before.
      {RemotePhase::starting, &playing, sent, {"Sent film", "Starting on Den…"}},
      {RemotePhase::starting, nullptr, std::nullopt, {"Den", "Starting on Den…"}},
      {RemotePhase::error, &failed, std::nullopt, {"Den", "It could not play"}},
      {RemotePhase::ended, &playing, std::nullopt, {"Film", "S1 E2 · Finished"}},
      {RemotePhase::paused, &playing, std::nullopt, {"Film", "S1 E2 · Paused on Den"}},
      // The remote says it is loading; the bar keeps it short.
      {RemotePhase::buffering, &playing, std::nullopt, {"Film", "S1 E2 · Playing on Den"}},
      {RemotePhase::playing, &playing, sent, {"Film", "S1 E2 · Playing on Den"}},
  };
  for (const Case& c : cases) {
    const CastBarWords w = castBarWords(c.phase, tv, c.state, c.sent);
    // The phase number in the message tells which row failed, since the loop goes on after a
    // mismatch.
    EXPECT_EQ(w.title, c.words.title) << int(c.phase);
    EXPECT_EQ(w.status, c.words.status) << int(c.phase);
  }
}

class CastBarTest : public CastScreenTest {
 protected:
  void SetUp() override {
    CastScreenTest::SetUp();
    // The gap of 24 is the one the header's example gives for a wide layout.
    mountPage([] { return CastBarOver(ui::Text("Body"), 24); });
  }
  // Sets the fake service's list, makes the controller fetch it and draws once. Without the pump
  // the stage would still show the tree from before the refresh.
  void read(Json devices) {
    tvs(std::move(devices));
    ASSERT_TRUE(base::runUntil(cast().refresh(true)));
    t.pump();
  }
  // Stamps the report with the test clock's present time, so that it counts as fresh and its
  // position has had no time to move on.
  static Json now(Json state, std::int64_t at) {
    state["at"] = at;
    return state;
  }
  bool bar() { return t.exists(ui::find::byKey(ui::Key("cast-bar"))); }
  bool shown(const std::string& text) { return t.exists(ui::find::text(text)); }

};

// Goes through the bar's whole life with one TV: offered, declined, connected, paused, and at last
// opened as the remote.
TEST_F(CastBarTest, ConnectedItFollowsTheTvAndPausesIt) {
  read(Json::array({device("den", "Den", true, now(film(), clock->wallMs()))}));
  EXPECT_TRUE(shown("Body"));
  EXPECT_TRUE(shown("Remote"));  // a TV that plays is offered first
  // Declining clears the offer without connecting, which gives the state with neither TV nor
  // offer.
  cast().decline("den");
  t.pump();
  EXPECT_FALSE(bar());  // neither: no room taken

  // A declined TV can still be connected by hand; declining only stops the offer.
  cast().connect(cast().devices().at(0));
  t.pump();
  ASSERT_TRUE(bar());
  EXPECT_TRUE(shown("Film"));
  EXPECT_TRUE(shown("S1 E2 · Playing on Den"));
  // The check returns the controls that have no spoken name, so an empty string means that each
  // has one.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  EXPECT_FALSE(t.exists(ui::find::text("Remote")));
  // 5 of 20 minutes: a quarter of the bar.
  const double barWidth = t.rect(ui::find::byKey(ui::Key("cast-bar"))).width;
  // Measured against the drawn card, not a fixed number, with 1 allowed for rounding.
  EXPECT_NEAR(t.rect(ui::find::byKey(ui::Key("cast-bar-progress"))).width, barWidth / 4, 1);

  // Pressed through semantics, so this also proves the button's spoken name and role.
  ASSERT_TRUE(t.perform({"Pause", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  t.pump();
  // Waits for the command to reach the fake service before its body is read.
  ASSERT_TRUE(reached("POST", "/svc/api/cast/devices/den/command", 1));
  EXPECT_EQ(commandBodies().at(0), R"({"type":"pause"})");
  EXPECT_TRUE(shown("S1 E2 · Paused on Den"));  // at once, before the TV says so
  // The button turns with the words, so the next press would send play.
  EXPECT_TRUE(t.semanticsExists({"Play", ui::SemanticsRole::button}));

  // The bar opens the remote.
  ASSERT_TRUE(t.perform({"Film, S1 E2 · Paused on Den", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  // The first pump lets the press start the page's way in, the second moves time 400 on, so the
  // remote is in place when it is looked for.
  t.pump();
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::byType<CastRemoteScreen>()));
}

// With no report from the TV there is neither a view to measure nor a phase that gets a button.
TEST_F(CastBarTest, AnIdleTvHasNoButtonAndNoProgress) {
  read(Json::array({device("den", "Den")}));
  cast().connect(cast().devices().at(0));
  t.pump();
  ASSERT_TRUE(bar());
  EXPECT_TRUE(shown("Connected to Den"));
  EXPECT_TRUE(shown("Press Stream and it plays there"));
  EXPECT_FALSE(t.semanticsExists({"Pause", ui::SemanticsRole::button}));
  EXPECT_FALSE(t.semanticsExists({"Play", ui::SemanticsRole::button}));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("cast-bar-progress"))));
}

// Two playing TVs make a queue of offers: declining the first brings up the second, and pressing
// the card itself takes that one over.
TEST_F(CastBarTest, OfferedTvsAreTakenOverOrDeclinedOneAfterAnother) {
  const std::int64_t at = clock->wallMs();
  Json other = film();
  other["title"] = "Other film";
  // No label, so the status should lack both the label and the dot: "Playing on Loft".
  other["label"] = nullptr;
  read(Json::array({device("den", "Den", true, now(film(), at)), device("loft", "Loft", true, now(other, at))}));
  ASSERT_TRUE(bar());
  EXPECT_TRUE(shown("Film"));
  EXPECT_TRUE(shown("S1 E2 · Playing on Den"));
  EXPECT_TRUE(shown("Remote"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  ASSERT_TRUE(t.perform({"Not now", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  t.pump();
  EXPECT_TRUE(shown("Other film"));
  EXPECT_TRUE(shown("Playing on Loft"));

  // Presses the wide area, not the "Remote" pill, which is only drawn and has no action of its
  // own.
  ASSERT_TRUE(t.perform({"Other film, Playing on Loft", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  t.pump();
  t.pump(400);
  ASSERT_TRUE(cast().tv());
  // The TV taken over must be the one on the card, not the first in the list.
  EXPECT_EQ(cast().tv()->id, "loft");
  EXPECT_TRUE(t.exists(ui::find::byType<CastRemoteScreen>()));
}

}  // namespace
}  // namespace bl
