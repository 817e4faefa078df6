// The invite sheet over a real session on the fake service: before and after the party's
// state, the friend rows' states and the add roads, the search from seven friends, and the
// join screen's way in.
#include "features/watch_party/sheets/party_invite_sheet.h"

#include "features/watch_party/party_screens_fixture.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/watch_party_screen.h"
#include "testing/pictures.h"
#include "testing/recording_clipboard.h"
#include "ui/semantics_checks.h"

namespace bl::party {
namespace {

using base::Json;

// Drives the invite sheet by taps and typing against scripted service replies and checks what it
// shows, what it asks the service and what it puts on the clipboard. The helpers build the
// service's JSON; the fixture holds the session, and openSheet either joins it first or leaves it
// without state until joinNow. Replies have to be scripted before the step that asks for them, so
// friends() comes before the sheet opens. The last test makes no session of its own and reaches
// the sheet through the join screen.
Json friendJson(const std::string& id, const std::string& name, const std::string& username = "") {
  Json j = {{"id", id}, {"name", name}};
  if (!username.empty()) j["username"] = username;
  return j;
}

// circleKind stays "circle" even when circleId is 0, so the party without a circle differs from
// the others by its id alone. The host is fixed as "ana", which is why the member lists passed in
// contain her.
Json groupState(std::int64_t circleId, Json members) {
  return {{"v", 1},
          {"status", "live"},
          {"hostId", "ana"},
          {"circleId", circleId},
          {"circleKind", "circle"},
          {"members", std::move(members)},
          {"item", {{"contentId", 7}, {"title", "Night Ferry"}}}};
}

class InviteSheetTest : public PartyScreensTest {
 protected:
  // The session is disposed before the base fixture goes down. It is null in a test that never
  // called openSheet, hence the check.
  void TearDown() override {
    if (session) session->dispose();
    session.reset();
    PartyScreensTest::TearDown();
  }
  void friends(Json list) { svc.on("GET", "/svc/api/social/share-targets").json({{"friends", std::move(list)}}); }
  // A session of party P1, joined into state when given one.
  void openSheet(std::optional<Json> state) {
    // "me" is the viewer, the same id the member lists use for the viewer's own entry.
    session = PartySession::create("P1", "me");
    if (state) {
      // The join reply has to be in place before start() posts, and settling here means the sheet
      // opens on a party that already has its state. Without a state, start() is not called at
      // all.
      svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", *state}});
      base::spawn(session->start());
      settle();
    }
    base::spawn(showPartyInviteSheet(home(), session));
    t.pump();
    t.pump(400);
    settle();
  }
  // For a sheet opened without state: starts the session under it. The frame between the two
  // settles lets the sheet rebuild on the new state, and the second settle lets the friends
  // request which that brings be answered.
  void joinNow(const Json& state) {
    svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", state}});
    base::spawn(session->start());
    settle();
    t.pump(16);
    settle();
  }
  std::shared_ptr<PartySession> session;
  test::RecordingClipboard clipboard;
};

TEST_F(InviteSheetTest, BeforeTheStateOnlyCopyingWorksThenAGroupPartyLoadsTheFriends) {
  friends(Json::array({friendJson("cy", "Cy")}));
  openSheet(std::nullopt);
  EXPECT_TRUE(shown("Invite people"));
  EXPECT_FALSE(shown("Anyone with the link can join, free."));
  // With no state yet the sheet shows the one-to-one wording and leaves the friends alone, so the
  // request count must still be 0.
  EXPECT_TRUE(shown("This party is in a one-to-one chat. Send the link to bring more people in."));
  EXPECT_EQ(asked("GET", "/svc/api/social/share-targets"), 0u);
  // Sharing and sending take the party's item for their message, and that arrives with the state;
  // copying needs just the code. These three taps must therefore do nothing, while the copy below
  // works.
  t.tap(ui::find::text("Share the link"));
  t.tap(ui::find::byKey(ui::Key("invite-sheet-telegram")));
  t.tap(ui::find::byKey(ui::Key("invite-sheet-whatsapp")));
  settle();
  EXPECT_FALSE(shown("Invite link copied"));
  t.tap(ui::find::byKey(ui::Key("invite-sheet-copy")));
  t.pump(16);
  EXPECT_TRUE(shown("Invite link copied"));
  EXPECT_EQ(clipboard.text, partyInviteLink("P1"));

  joinNow(groupState(42, Json::array({member("ana", "Ana", true, true), member("me", "Me")})));
  // Exactly one request: the state's arrival loads the friends, and the rebuilds after it must not
  // load them again.
  EXPECT_EQ(asked("GET", "/svc/api/social/share-targets"), 1u);
  EXPECT_TRUE(shown("Anyone with the link can join, free."));
  EXPECT_TRUE(shown("They get the party in their chats, one tap to join."));
  EXPECT_TRUE(shown("Cy"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

TEST_F(InviteSheetTest, MembersAreHereAndAnAdditionShowsItsSpinnerThenAddedOrAddAgain) {
  // Bo is a member who is not present now, to show that membership and not presence decides the
  // row.
  Json away = member("bo", "Bo");
  away["present"] = false;
  friends(Json::array(
      {friendJson("ana", "Ana"), friendJson("bo", "Bo"), friendJson("cy", "Cy"), friendJson("dee", "", "dee_k")}));
  // hold() keeps the answer back until release(), so the row can be looked at while the addition
  // is under way.
  auto& adding = svc.on("POST", "/svc/api/social/circles/42/members").json({{"ok", true}}).hold();
  openSheet(groupState(42, Json::array({member("ana", "Ana", true, true), member("me", "Me"), away})));
  // Present or not, a member is in the party and has no Add.
  EXPECT_EQ(t.count(ui::find::text("In the party")), 2u);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("invite-add-ana"))));
  EXPECT_TRUE(shown("dee_k"));  // no name: the username

  t.tap(ui::find::byKey(ui::Key("invite-add-cy")));
  // The request must have arrived before the row is checked; otherwise a missing Add button would
  // not prove that the spinner belongs to a running request.
  ASSERT_TRUE(reached("POST", "/svc/api/social/circles/42/members", 1));
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("invite-add-cy"))));  // disabled, spinning
  // The body names the friend alone; the circle, 42, is in the path and comes from the party's
  // state.
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/circles/42/members")[0].json(), Json({{"userId", "cy"}}));
  adding.release();
  settle();
  EXPECT_TRUE(shown("Added"));
  // Taken while the list holds three kinds of row: in the party (Ana, Bo), added (Cy) and still to
  // add (Dee). The window goes back to 1280 by 720 before the next taps.
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/invite-1280x720.png"));
  t.setWindow({600, 900});
  t.pump(400);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/invite-600x900.png"));
  t.setWindow({1280, 720});
  t.pump(400);

  // A refusal says the service's words and gives the row its Add back.
  svc.on("POST", "/svc/api/social/circles/42/members").status(403).json({{"message", "They can't be added."}});
  // The path now answers 403 in place of the earlier success, so this second addition fails after
  // Cy's went through.
  t.tap(ui::find::byKey(ui::Key("invite-add-dee")));
  settle();
  EXPECT_TRUE(shown("They can't be added."));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("invite-add-dee"))));
  // The one "Added" is Cy's: Dee's refusal neither marks her row nor takes back his.
  EXPECT_EQ(t.count(ui::find::text("Added")), 1u);
}

// The friends and their Add buttons still appear for circle id 0; it is the tap that is answered
// with a note. The wildcard path catches a post to whatever circle id, and the friends request
// does not count because it is a GET.
TEST_F(InviteSheetTest, APartyWithoutACircleAnswersAddWithANoteAndSendsNothing) {
  friends(Json::array({friendJson("cy", "Cy")}));
  openSheet(groupState(0, Json::array({member("ana", "Ana", true, true), member("me", "Me")})));
  t.tap(ui::find::byKey(ui::Key("invite-add-cy")));
  settle();
  EXPECT_TRUE(shown("Can't add people here. Send the link instead."));
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/*").size(), 0u);
}

TEST_F(InviteSheetTest, SevenFriendsBringTheSearchWhichMatchesNamesAndUsernamesInAnyCase) {
  // Six and seven lie on either side of the limit: the field is absent at 6 and present at 7.
  for (const int n : {6, 7}) {
    SCOPED_TRACE(n);
    Json list = Json::array({friendJson("f1", "Sara Haile"), friendJson("f2", "", "SARAH_w")});
    // Two friends are fixed and the loop fills up to n, so n = 6 adds Tom 3 to Tom 6 and n = 7
    // adds Tom 7 as well.
    for (int i = 3; i <= n; ++i) list.push_back(friendJson("f" + std::to_string(i), "Tom " + std::to_string(i)));
    friends(list);
    openSheet(groupState(42, Json::array({member("ana", "Ana", true, true), member("me", "Me")})));
    EXPECT_EQ(t.exists(ui::find::byKey(ui::Key("invite-search"))), n == 7);
    if (n == 7) {
      // The spaces around the query must be ignored. "sar" then finds "Sara Haile" by name and
      // "SARAH_w" by username, as that friend has no name, and drops the Toms.
      t.enterText(ui::find::byKey(ui::Key("invite-search")), "  sar ");
      t.pump(16);
      EXPECT_TRUE(shown("Sara Haile"));
      EXPECT_TRUE(shown("SARAH_w"));
      EXPECT_FALSE(shown("Tom 3"));
    }
    // The sheet closes and its session is disposed before the next pass overwrites the pointer.
    // TearDown disposes the last session once more, so dispose() has to bear a second call.
    popAll();
    session->dispose();
  }
}

// Here the screen makes the session itself, so the fixture's pointer stays null. Seeing "Add
// friends" and Cy at the end shows that the circle from the join reply reached the sheet.
TEST_F(InviteSheetTest, TheJoinScreenInThePartyOpensIt) {
  friends(Json::array({friendJson("cy", "Cy")}));
  svc.on("GET", "/svc/api/watch-party/P1")
      .json({{"status", "live"},
             {"item", {{"contentId", 0}, {"title", "Night Ferry"}}},
             {"viewer", {{"canJoin", true}, {"inParty", true}}}});
  svc.on("POST", "/svc/api/watch-party/P1/join")
      .json({{"state", groupState(42, Json::array({member("ana", "Ana", true, true), member("me", "Me")}))}});
  base::spawn(openWatchParty(home(), "P1"));
  t.pump();
  t.pump(400);
  settle();
  ASSERT_TRUE(shown("You are in the party"));
  t.tap(ui::find::byKey(ui::Key("party-invite")));
  t.pump(400);
  settle();
  EXPECT_TRUE(shown("Add friends"));
  EXPECT_TRUE(shown("Cy"));
}

}  // namespace
}  // namespace bl::party
