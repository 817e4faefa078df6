// The join screen over the fake service: what it asks, when it joins, what each
// body shows, leaving and its question, and what closing clears.
#include "features/watch_party/watch_party_screen.h"

#include "core/api/api_client.h"
#include "features/player/launch/launch_services.h"
#include "features/watch_party/party_screens_fixture.h"
#include "features/watch_party/watch_party_screen_parts.h"
#include "testing/pictures.h"
#include "ui/semantics_checks.h"

namespace bl::party {
namespace {

using base::Json;

// Everything but the viewer part is fixed, so a test states only what the service says about the
// person asking: canJoin, inCircle, inParty and the like.
Json livePreview(Json viewer) {
  return {{"status", "live"},
          {"item", {{"contentId", 0}, {"title", "Night Ferry"}}},
          {"host", {{"name", "Ana"}}},
          {"circle", {{"name", "Film club"}, {"kind", "circle"}}},
          {"watching", 2},
          {"viewer", viewer}};
}

// A live state in which a viewer without Premium waits for company.
Json waitingState(Json members, std::string host = "ana", bool freeHost = false) {
  // The host is named by id, apart from the member list, so a test can make either "ana" or "me"
  // the host of the same members.
  return {{"v", 3},
          {"status", "live"},
          {"hostId", host},
          {"members", members},
          {"freeHost", freeHost},
          {"waitingForCompany", true},
          {"item", {{"contentId", 0}, {"title", "Night Ferry"}}}};
}

// Answers must be set with preview and joinAnswers before open, since opening the screen already
// asks for the party.
class JoinScreenTest : public PartyScreensTest {
 protected:
  // Spawned rather than awaited, because the test goes on while the screen is up. The first pump
  // builds the screen, the second moves the clock by 400 ms, and settle follows so that the
  // expectations see the answers.
  void open(const std::string& code = "P1") {
    base::spawn(openWatchParty(home(), code));
    t.pump();
    t.pump(400);
    settle();
  }
  void preview(const Json& p) { svc.on("GET", "/svc/api/watch-party/P1").json(p); }
  void joinAnswers(const Json& state) { svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", state}}); }
  bool screenOpen() { return t.exists(ui::find::byType<WatchPartyScreen>()); }
};

// Each code holds something besides letters and digits or is empty: a path step, a query, an
// escape, a space, an accented letter. The screen must refuse it by itself, so no answer is set up
// for the service.
TEST_F(JoinScreenTest, ACodeOfOtherThanLettersAndDigitsIsNeverSent) {
  for (const std::string code : {"../P1", "P1?x=1", "P%2F1", "", "P 1", "Pé1"}) {
    SCOPED_TRACE(code);
    open(code);
    EXPECT_TRUE(shown("This watch party could not be opened"));
    t.tap(ui::find::byKey(ui::Key("party-page-back")));
    t.pump(400);
  }
  // Looks through the requests of all the codes at once, after the loop, so one request from any
  // of them fails the test.
  for (const auto& r : svc.requests()) EXPECT_EQ(r.path.find("/watch-party"), std::string::npos) << r.path;
}

// inCircle is true and inParty is absent, so the screen stays on the invitation until the button
// is tapped.
TEST_F(JoinScreenTest, ALivePartyIsAskedAgainEvery20sUntilTheViewerJoins) {
  preview(livePreview({{"canJoin", true}, {"inCircle", true}}));
  joinAnswers(waitingState(Json::array({member("ana", "Ana", true, true), member("me", "Me")})));
  open();
  EXPECT_TRUE(shown("● WATCHING TOGETHER NOW"));
  EXPECT_TRUE(shown("Ana invited you to Film club · 2 watching"));
  EXPECT_EQ(asked("GET", "/svc/api/watch-party/P1"), 1u);
  // One full interval passes, which takes the count from 1 to 2.
  t.pump(20000);
  settle();
  EXPECT_EQ(asked("GET", "/svc/api/watch-party/P1"), 2u);
  t.tap(ui::find::text("Join the party"));
  t.pump();
  settle();
  EXPECT_EQ(asked("POST", "/svc/api/watch-party/P1/join"), 1u);
  EXPECT_TRUE(shown("You are in the party"));
  // 45 s would hold two more rounds of 20 s, so a count still at 2 shows that joining stopped the
  // asking.
  t.pump(45000);
  settle();
  EXPECT_EQ(asked("GET", "/svc/api/watch-party/P1"), 2u);
}

// inParty is true in the preview, so the join is expected without a tap. The rest checks that what
// the open screen filled in shared static slots is empty again after it closes.
TEST_F(JoinScreenTest, AViewerInThePartyJoinsAtOnceAndClosingClearsTheSlots) {
  preview(livePreview({{"canJoin", true}, {"inParty", true}}));
  joinAnswers(waitingState(Json::array({member("ana", "Ana", true, true), member("me", "Me")})));
  open();
  EXPECT_EQ(asked("POST", "/svc/api/watch-party/P1/join"), 1u);
  EXPECT_TRUE(shown("You are in the party"));
  EXPECT_TRUE(shown("Waiting for a friend to join"));
  EXPECT_TRUE(shown("Back to the party"));
  EXPECT_TRUE(PartyPlaySlots::follow && PartyPlaySlots::replay);
  EXPECT_TRUE(LaunchHooks::partyWaiting.filled());
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  // Set by hand because no title is launched here; without it the check after closing would pass
  // with nothing to clear.
  ApiClient::partyCode = "P1";  // as a launch of the party's title leaves it
  t.tap(ui::find::byKey(ui::Key("party-page-back")));
  t.pump(400);
  settle();
  EXPECT_FALSE(screenOpen());
  EXPECT_FALSE(ApiClient::partyCode);
  EXPECT_FALSE(PartyPlaySlots::follow || PartyPlaySlots::replay || PartyPlaySlots::retry);
  EXPECT_FALSE(LaunchHooks::partyWaiting.filled());
  // Going back reports the viewer as away; it is not the same call as leaving, which the next test
  // counts.
  EXPECT_EQ(asked("POST", "/svc/api/watch-party/P1/away"), 1u);
}

// Covers who is named as the next host and when no question is put at all. The viewer is "me"
// throughout.
TEST_F(JoinScreenTest, AHostWithOthersHereIsAskedBeforeLeaving) {
  struct Case {
    const char* name;
    Json members;
    std::string host;
    bool freeHost;
    const char* question;  // none: leaves at once
  };
  // In the first case Bo stands before Cy, yet Cy is named because only Cy has Premium. With a
  // free host Premium does not count and Bo, the first other member, follows. With no Premium
  // successor under a host who is not free, leaving ends the party.
  const std::vector<Case> cases = {
      {"premium successor", Json::array({member("me", "Me"), member("bo", "Bo"), member("cy", "Cy", true)}), "me",
       false, "Leave the party? Cy becomes the host."},
      {"nobody with Premium", Json::array({member("me", "Me"), member("bo", "Bo")}), "me", false,
       "Leave and end the party for everyone?"},
      {"free host: the first", Json::array({member("me", "Me"), member("bo", "Bo")}), "me", true,
       "Leave the party? Bo becomes the host."},
      {"host alone", Json::array({member("me", "Me")}), "me", false, nullptr},
      {"guest", Json::array({member("ana", "Ana", true), member("me", "Me")}), "ana", false, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The requests pile up over the cases, so they are cleared for the counts of leave to start at
    // 0 each time.
    svc.clearRequests();
    preview(livePreview({{"canJoin", true}, {"inParty", true}}));
    joinAnswers(waitingState(k.members, k.host, k.freeHost));
    open();
    ASSERT_TRUE(shown("Leave the party"));
    t.tap(ui::find::text("Leave the party"));
    t.pump(400);
    settle();
    if (k.question) {
      EXPECT_TRUE(shown(k.question));
      // Staying must close the question and send nothing; only then is the same button tapped
      // again and the leaving confirmed.
      t.tap(ui::find::text("Stay"));
      t.pump(400);
      settle();
      EXPECT_EQ(asked("POST", "/svc/api/watch-party/P1/leave"), 0u);
      EXPECT_TRUE(screenOpen());
      t.tap(ui::find::text("Leave the party"));
      t.pump(400);
      t.tap(ui::find::text("Leave"));
      t.pump(400);
      settle();
    }
    // One leave in every case: after the confirmation where a question was put, straight from the
    // first tap where none was.
    EXPECT_EQ(asked("POST", "/svc/api/watch-party/P1/leave"), 1u);
    t.pump(400);
    EXPECT_FALSE(screenOpen());
  }
}

// Runs each body that needs no session, checking its words, the names of its controls and its
// picture.
TEST_F(JoinScreenTest, EachBodySaysWhatItShould) {
  struct Case {
    const char* picture;
    Json preview;
    bool signedIn;
    std::vector<const char*> lines;
  };
  // The invitation leaves out inCircle, premium and freeHost, so both notes under the button
  // appear; 5400000 ms is 90 minutes, hence 1 h 30 min. The signed-out case needs no viewer
  // fields, and the ended one carries a label to show the joined title line.
  const std::vector<Case> cases = {
      {"invitation",
       livePreview({{"canJoin", true}, {"guestMsLeft", 5400000}}),
       true,
       {"Join the party", "Joining adds you to the circle, so the chat is yours too.",
        "You watch on the host’s Premium while the party is on (1 h 30 min left today)."}},
      {"signed-out",
       livePreview(Json::object()),
       false,
       {"Sign in to join", "Joining is free. The host’s Premium covers your stream while the party is on."}},
      {"refused",
       livePreview({{"canJoin", false}, {"reason", "This party needs Premium to join."}}),
       true,
       {"This party needs Premium to join.", "Get Premium"}},
      {"ended",
       {{"status", "ended"}, {"item", {{"title", "Night Ferry"}, {"label", "S1 E2"}}}},
       true,
       {"This watch party has ended", "Night Ferry · S1 E2", "See the party's recap"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.picture);
    // Set anew for every case, as the signed-out case would otherwise carry over into the ones
    // after it.
    if (k.signedIn)
      test::signInViewer("me");
    else
      test::signOutViewer();
    preview(k.preview);
    open();
    for (const char* l : k.lines) EXPECT_TRUE(shown(l)) << l;
    EXPECT_EQ(ui::unnamedControls(t), "");
    EXPECT_TRUE(testing_pictures::matches(t, std::string("docs/pictures/party/join-") + k.picture + "-1280x720.png"));
    // Made a std::string so that the text is compared and not the pointers. The window goes back
    // to 1280x720 afterwards, because the pictures of the later cases have that size.
    if (std::string(k.picture) == "invitation") {
      t.setWindow({600, 900});
      t.pump(100);
      EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/join-invitation-600x900.png"));
      t.setWindow({1280, 720});
      t.pump(100);
    }
    t.tap(ui::find::byKey(ui::Key("party-page-back")));
    t.pump(400);
  }
}

// The party ends while the viewer is in it, so the recap should open by itself, with no tap on the
// recap button.
TEST_F(JoinScreenTest, AnEndedPartyOpensItsRecapOnceWhenTheScreenIsOnTop) {
  int opened = 0;
  // Stands in for the recap page and only counts, so the join screen stays on top and its own
  // ended body can be read below.
  auto recap = WatchPartyDoors::openPartyRecap.fill(
      [&](ui::Context&, std::string code, std::optional<std::int64_t>, bool justEnded) -> base::Task<> {
        EXPECT_EQ(code, "P1");
        EXPECT_TRUE(justEnded);
        ++opened;
        co_return;
      });
  preview(livePreview({{"canJoin", true}, {"inParty", true}}));
  joinAnswers(waitingState(Json::array({member("ana", "Ana", true, true), member("me", "Me")})));
  open();
  ASSERT_TRUE(shown("You are in the party"));
  Json ended = waitingState(Json::array({member("ana", "Ana", true, true), member("me", "Me")}));
  ended["v"] = 9;
  ended["status"] = "ended";
  // The ended state is sent over the event stream, so the screen must have asked for that stream
  // first.
  ASSERT_TRUE(reached("GET", "/svc/api/watch-party/P1/events", 1));
  t.pump(100);
  events->send(ended.dump(), "state");
  EXPECT_TRUE(t.pumpUntil([&] { return opened == 1; }));
  EXPECT_TRUE(shown("This watch party has ended"));
  // A second ended state with a higher v counts as news to the screen, yet the recap must not open
  // again.
  ended["v"] = 10;
  events->send(ended.dump(), "state");
  settle();
  EXPECT_EQ(opened, 1);
}

// The square window of 1024x1024 gets the drawer, so stacked needs a window taller than it is
// wide. 59999 ms is one short of a minute and shows as 0 min, as minutes are cut and not rounded.
TEST(PartyLayoutTest, ThePanelSitsByTheWindowsShape) {
  EXPECT_EQ(partyLayoutOf({1280, 720}), PartyLayout::docked);
  EXPECT_EQ(partyLayoutOf({1000, 700}), PartyLayout::drawer);
  EXPECT_EQ(partyLayoutOf({700, 1000}), PartyLayout::stacked);
  EXPECT_EQ(partyLayoutOf({1024, 1024}), PartyLayout::drawer);
  EXPECT_EQ(guestTimeLeft(59999), " (0 h 0 min left today)");
}

}  // namespace
}  // namespace bl::party
