// The TV remote on a real stage over the fake service: what each phase shows, presses that
// show at once and reach the TV, the choice lists, and closing itself beneath other pages.
#include "features/cast/cast_remote_screen.h"

#include "core/theme/app_theme.h"
#include "features/cast/cast_screen_fixture.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

const Json kFilm = {{"contentId", 42},  {"title", "Film"},     {"label", "S1 E2"},  {"position", 61},
                    {"duration", 1200}, {"subs", {"English"}}, {"audio", {"Main"}}, {"hasNext", true},
                    {"seq", 3},         {"paused", false}};

class CastRemoteTest : public CastScreenTest {
 protected:
  void SetUp() override {
    CastScreenTest::SetUp();
    mountPage([] { return ui::Text("Home"); });
  }
  // The account's TV with that report, connected, and the remote opened over the home page.
  void openWith(Json state, bool online = true, bool borrowed = false) {
    state["at"] = clock->wallMs();  // reported just now
    tvs(Json::array({device("den", "Den", online, state, borrowed)}));
    ASSERT_TRUE(base::runUntil(cast().refresh(true)));
    cast().connect(cast().devices().at(0));
    openRemote();
  }
  void openRemote() {
    base::spawn(openCastRemote(t.one(ui::find::text("Home"))));
    t.pump();
    t.pump(400);
  }
  bool shown(const std::string& text) { return t.exists(ui::find::text(text)); }
  bool remoteOpen() { return t.exists(ui::find::byType<CastRemoteScreen>()); }

};

TEST_F(CastRemoteTest, PlayingShowsTheFilmControlsAndPressesShowAtOnce) {
  openWith(kFilm);
  EXPECT_TRUE(shown("Film"));
  EXPECT_TRUE(shown("S1 E2 · Playing on Den"));
  EXPECT_TRUE(shown("1:01"));
  EXPECT_TRUE(shown("20:00"));
  // One audio track: no audio chip; one subtitle track: its chip.
  EXPECT_FALSE(shown("Main"));
  EXPECT_TRUE(shown("Subtitles off"));
  // Only a next episode: both episode buttons, the previous one disabled.
  EXPECT_TRUE(t.semanticsExists({"Next episode", ui::SemanticsRole::button}));
  EXPECT_TRUE(t.semanticsOne({"Previous episode", ui::SemanticsRole::button}).data.flags.enabled == false);
  EXPECT_EQ(t.semanticsOne({"Position", ui::SemanticsRole::slider}).data.value, "1:01");
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  std::vector<ui::SemanticsAnnouncement> told;
  auto heard = t.semantics().updated().connect([&](const ui::SemanticsUpdate& u) {
    told.insert(told.end(), u.announcements.begin(), u.announcements.end());
  });
  ASSERT_TRUE(t.perform({"Pause", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  t.pump();
  // Paused at once, before the TV says so, and the clock stands still.
  EXPECT_TRUE(shown("S1 E2 · Paused on Den"));
  // The status line is a polite live region: its change is told once, as it reads.
  ASSERT_EQ(told.size(), 1u) << t.dumpSemantics();
  EXPECT_EQ(told[0].text, "S1 E2 · Paused on Den");
  EXPECT_EQ(told[0].live, ui::SemanticsLive::polite);
  heard = {};
  EXPECT_TRUE(t.semanticsExists({"Play", ui::SemanticsRole::button}));
  ASSERT_TRUE(reached("POST", "/svc/api/cast/devices/den/command", 1));
  EXPECT_EQ(commandBodies().at(0), R"({"type":"pause"})");
  t.pump(3000);
  EXPECT_TRUE(shown("1:01"));

  // The subtitle list: "Off" and the TV's track; a choice goes out and shows as chosen.
  ASSERT_TRUE(t.perform({"Subtitles off", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  t.pump();
  EXPECT_TRUE(shown("Subtitles"));
  ASSERT_TRUE(t.perform({"English", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  t.pump();
  ASSERT_TRUE(reached("POST", "/svc/api/cast/devices/den/command", 2));
  EXPECT_EQ(commandBodies().at(1), R"({"type":"subs","index":0})");
  EXPECT_TRUE(shown("English"));
  EXPECT_FALSE(shown("Off"));
}

TEST_F(CastRemoteTest, EachPhaseSaysWhatGoesOn) {
  struct Case {
    const char* name;
    Json state;
    bool online;
    bool borrowed;
    const char* title;
    const char* status;
    const char* exit;
  };
  Json ended = kFilm;
  ended["ended"] = true;
  Json buffering = kFilm;
  buffering["buffering"] = true;
  Json failed = kFilm;
  failed["error"] = "The file could not be read.";
  const std::vector<Case> cases = {
      {"idle", Json::object(), true, false, "Ready on Den",
       "Find something on this device and press Stream. It plays on the TV.", "Disconnect"},
      {"idle-borrowed", Json::object(), true, true, "Ready on Den",
       "Find something on this device and press Stream. It plays on the TV, on your Premium, until you disconnect.",
       "Disconnect"},
      {"offline", kFilm, false, false, "Den is offline",
       "Check it is on, with Brisalune open on it. The remote picks up again by itself.", "Disconnect"},
      {"ended", ended, true, false, "Film", "S1 E2 · Finished", "Stop casting"},
      {"buffering", buffering, true, false, "Film", "S1 E2 · Loading on the TV…", "Stop casting"},
      {"error", failed, true, false, "Film", "The file could not be read.", "Stop casting"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    openWith(k.state, k.online, k.borrowed);
    EXPECT_TRUE(shown(k.title)) << t.dumpSemantics();
    EXPECT_TRUE(shown(k.status));
    EXPECT_TRUE(shown(k.exit));
    if (std::string(k.name) == "ended") {
      EXPECT_TRUE(t.semanticsExists({"Play", ui::SemanticsRole::button}));
    }
    cast().disconnect();
    t.pump(400);
    EXPECT_FALSE(remoteOpen());
  }
}

TEST_F(CastRemoteTest, ItClosesItselfBeneathAPageAboveIt) {
  // Opened without a TV: an empty page for a frame, then gone.
  openRemote();
  EXPECT_FALSE(remoteOpen());

  openWith(kFilm);
  auto& nav = t.state<ui::NavigatorState>(ui::find::byType<ui::Navigator>());
  base::spawn(nav.push(ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("Above"); }})));
  t.pump(400);
  ASSERT_TRUE(shown("Above"));
  cast().disconnect();
  t.pump(400);
  EXPECT_TRUE(shown("Above"));
  ASSERT_TRUE(nav.pop());
  t.pump(400);
  EXPECT_TRUE(shown("Home"));
  EXPECT_FALSE(remoteOpen());
}

}  // namespace
}  // namespace bl
