// The inbox against the fake service on the fake clock: its people search,
// follows, one-to-one chats and new circles, in one pane and in two.
#include "features/circle/circle_screens_fixture.h"
#include "features/circle/circles_screen.h"
#include "features/circle/widgets/inbox_rows.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

// Keys in more are merged over the base row, so they can add fields such as kind or unread and
// would also replace id or name.
json circleRow(int id, const std::string& name, json more = json::object()) {
  json row = {{"id", id}, {"name", name}};
  row.update(more);
  return row;
}
json person(const std::string& id, const std::string& name, json more = json::object()) {
  json p = {{"id", id}, {"name", name}};
  p.update(more);
  return p;
}

// Holds the answers the tests share. Set-up gives an empty activity feed, no unread count and two
// circles; a test that needs something else registers the same path again, and later requests get
// the newer answer.
class CirclesInboxTest : public CircleScreensTest {
 protected:
  static constexpr const char* kSearch = "/svc/api/social/search-users";
  void SetUp() override {
    CircleScreensTest::SetUp();
    svc.on("GET", "/svc/api/social/activity").json(json::array());
    svc.on("GET", "/svc/api/social/unread").json({{"unread", 0}});
    inbox({circleRow(7, "Film club"), circleRow(8, "Night owls")});
  }
  // Changes what the next read of the inbox gets. A screen that is already open keeps its rows
  // until it loads again, and the tests use this to make a chat appear only on a reload.
  void inbox(std::vector<json> rows) { svc.on("GET", "/svc/api/social/circles").json({{"items", json(rows)}}); }
  // Waits for "Film club" as the sign that the inbox has loaded, so a test that sets its own rows
  // must keep a circle of that name among them.
  void openInbox(bool desktop = true) {
    open(ui::make<CirclesScreen>(), desktop);
    ASSERT_TRUE(pumpUntil([&] { return shows("Film club"); }));
  }
  // The search button is a toggle: tapping it while the field is open would close the search and
  // clear the text. It is therefore tapped only when the field isn't there yet.
  void type(const std::string& text) {
    if (!t.exists(ui::find::byKey(ui::Key("circles-search-field")))) t.tap(ui::find::byKey(ui::Key("circles-search")));
    t.enterText(ui::find::byKey(ui::Key("circles-search-field")), text);
  }
  std::size_t searches() const { return svc.requests("GET", kSearch).size(); }
};

TEST_F(CirclesInboxTest, TheSearchWaitsFiltersAndKeepsOnlyTheNewestAnswer) {
  openInbox();
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("circles-activity"))));

  // Typing within the wait sends one search, for the whole text; the circles filter at once.
  svc.on("GET", kSearch).json({{"items", json::array()}});
  // The changes come 100 ms apart, under the 300 ms wait, so each one restarts the timer. With
  // "nig" typed at 200 ms, the one search goes out at 500 ms.
  type("n");
  t.pump(100);
  type("ni");
  t.pump(100);
  type("nig");
  EXPECT_TRUE(shows("Night owls"));
  EXPECT_FALSE(shows("Film club"));
  // The activity row belongs to the unfiltered list and leaves as soon as there is a query.
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("circles-activity"))));
  t.pump(300);
  ASSERT_TRUE(reached("GET", kSearch, 1));
  EXPECT_EQ(svc.requests("GET", kSearch).back().param("q"), "nig");

  // No circle matches: the note, then "Nobody" once the search answers with nobody.
  type("zed");
  EXPECT_TRUE(shows("No circle by that name."));
  t.pump(300);
  ASSERT_TRUE(pumpUntil([&] { return shows("Nobody by that name."); }));

  // A slow answer to an older text never replaces the newer one.
  auto& slow = svc.on("GET", kSearch).json({{"items", {person("p1", "Old Answer")}}}).hold();
  type("al");
  t.pump(300);
  // The count runs over the whole test: "nig", "zed" and now "al" make three.
  ASSERT_TRUE(reached("GET", kSearch, 3));
  svc.on("GET", kSearch).json({{"items", {person("p2", "Alma")}}});
  type("alm");
  t.pump(300);
  ASSERT_TRUE(pumpUntil([&] { return shows("Alma"); }));
  // The old answer is let go only after Alma is on screen, and the loop then runs so that it
  // really arrives. PEOPLE still showing proves the newer list was kept, not merely that the old
  // name is missing.
  slow.release();
  runLoop();
  EXPECT_TRUE(shows("PEOPLE"));
  EXPECT_FALSE(shows("Old Answer"));

  // Closing the search clears it, and the activity row comes back.
  t.tap(ui::find::byKey(ui::Key("circles-search")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Film club"); }));
  EXPECT_FALSE(shows("Alma"));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("circles-activity"))));
}

TEST_F(CirclesInboxTest, FollowingOnePersonAtATime) {
  openInbox();
  // One person for each state of the pill: Ann follows the viewer (Follow back), Bo has no tie
  // (Follow), Cy is already followed (Following), and Di is a friend and has no pill.
  svc.on("GET", kSearch)
      .json({{"items", {person("p1", "Ann", {{"followsMe", true}}), person("p2", "Bo"),
                        person("p3", "Cy", {{"following", true}}), person("p4", "Di", {{"friends", true}})}}});
  // Held open so that the first follow is still running when Bo's pill is tapped.
  auto& follow = svc.on("POST", "/svc/api/social/follow/p1").json({{"ok", true}}).hold();
  svc.on("POST", "/svc/api/social/follow/p2").status(500);
  type("x");
  t.pump(300);
  ASSERT_TRUE(pumpUntil([&] { return shows("Follow back"); }));
  EXPECT_TRUE(shows("Follow"));
  EXPECT_TRUE(shows("Following"));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("follow-p4"))));
  EXPECT_TRUE(shows("Follows you · send 1 message"));
  EXPECT_TRUE(shows("Friends · click to chat"));
  EXPECT_TRUE(shows("Click to send 1 message"));

  t.tap(ui::find::byKey(ui::Key("follow-p1")));
  ASSERT_TRUE(reached("POST", "/svc/api/social/follow/p1", 1));
  t.tap(ui::find::byKey(ui::Key("follow-p2")));  // another follow is running: nothing
  runLoop();
  EXPECT_TRUE(svc.requests("POST", "/svc/api/social/follow/p2").empty());
  follow.release();
  // Ann followed the viewer: now friends, and the pill goes.
  ASSERT_TRUE(pumpUntil([&] { return !t.exists(ui::find::byKey(ui::Key("follow-p1"))); }));

  // With Ann's follow finished the same tap now goes through. The 500 must leave Bo's pill in
  // place so that it can be tried again.
  t.tap(ui::find::byKey(ui::Key("follow-p2")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't follow Bo"); }));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("follow-p2"))));
}

TEST_F(CirclesInboxTest, AChatWithAPersonOpensInThePaneOrOnItsOwnPage) {
  svc.on("GET", "/svc/api/social/circles/*").json({{"id", 0}, {"name", "chat"}});
  svc.on("GET", "/svc/api/social/circles/*/messages").json(page({message(1, "dm text")}));
  svc.on("POST", "/svc/api/social/circles/*/read").json({{"ok", true}});
  svc.on("GET", kSearch).json({{"items", {person("p1", "Ann")}}});
  struct Case {
    bool desktop;
    bool listedAfter;  // the chat is in the inbox once it reloads
    bool inPane;
  };
  // A chat lands in the pane only when there are two panes and the reloaded inbox lists it. Wide
  // but unlisted, or listed but narrow, it gets its own page.
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    api().clearCache();
    inbox({circleRow(7, "Film club")});
    t.setWindow(c.desktop ? ui::Size{1280, 720} : ui::Size{700, 720});
    openInbox(c.desktop);
    type("ann");
    t.pump(300);
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("person-row-p1"))); }));
    svc.on("POST", "/svc/api/social/dm/p1").json({{"circle", {{"id", 31}}}});
    // Registered after the inbox has opened, so circle 31 can only come from the reload that
    // follows opening the chat.
    if (c.listedAfter) inbox({circleRow(7, "Film club"), circleRow(31, "Ann", {{"kind", "dm"}})});
    t.tap(ui::find::byKey(ui::Key("person-row-p1")));
    ASSERT_TRUE(pumpUntil([&] { return shows("dm text"); })) << c.desktop << c.listedAfter;
    EXPECT_EQ(t.exists(ui::find::byKey(ui::Key("pane-31"))), c.inPane) << c.desktop << c.listedAfter;
    // In the pane the search closes as soon as the chat is selected. With a page it closes only on
    // the way back, so nothing is checked there.
    if (c.inPane) {
      EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("circles-search-field"))));
    }
    // Takes the screen down before the next round, which then starts with a new state: no
    // selection, no open search.
    t.mount(ui::Nothing());
    t.pump();
  }

  // Refusals in the service's words; other failures in ours.
  api().clearCache();
  inbox({circleRow(7, "Film club")});
  t.setWindow({1280, 720});
  openInbox();
  type("ann");
  t.pump(300);
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("person-row-p1"))); }));
  svc.on("POST", "/svc/api/social/dm/p1").status(403).json({{"message", "Ann only takes messages from friends"}});
  t.tap(ui::find::byKey(ui::Key("person-row-p1")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Ann only takes messages from friends"); }));
  // A success without a circle in it gives no id to open, and counts as a failure in our words.
  svc.on("POST", "/svc/api/social/dm/p1").json({{"ok", true}});
  t.tap(ui::find::byKey(ui::Key("person-row-p1")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't open that chat"); }));
}

TEST_F(CirclesInboxTest, ANewCircleOpensOnceCreated) {
  svc.on("GET", "/svc/api/social/circles/*").json({{"id", 0}, {"name", "Fresh"}});
  svc.on("GET", "/svc/api/social/circles/*/messages").json(page({}));
  svc.on("POST", "/svc/api/social/circles/*/read").json({{"ok", true}});
  openInbox();
  t.tap(ui::find::byKey(ui::Key("circles-new")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("new-circle-name"))); }));
  // Spaces only: Create stays off and Enter does nothing.
  t.enterText(ui::find::byKey(ui::Key("new-circle-name")), "   ");
  t.sendKey("Return");
  t.tap(ui::find::byKey(ui::Key("new-circle-create")));
  runLoop();
  EXPECT_TRUE(svc.requests("POST", "/svc/api/social/circles").empty());

  // A failure keeps the sheet and its text; the next try clears the error.
  svc.on("POST", "/svc/api/social/circles").status(500);
  t.enterText(ui::find::byKey(ui::Key("new-circle-name")), " Fresh ");
  t.tap(ui::find::byKey(ui::Key("new-circle-create")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't make that circle."); }));
  auto& made = svc.on("POST", "/svc/api/social/circles").json({{"id", 40}}).hold();
  // The new row has to be in place before the answer is released: the screen reloads the inbox
  // after creating, and selects circle 40 only if that reload lists it.
  inbox({circleRow(7, "Film club"), circleRow(40, "Fresh")});
  t.tap(ui::find::byKey(ui::Key("new-circle-create")));
  ASSERT_TRUE(reached("POST", "/svc/api/social/circles", 2));
  // Checked while the second request is held, so the error must go when the try starts, not when
  // it succeeds.
  EXPECT_FALSE(shows("Couldn't make that circle."));
  made.release();
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("pane-40"))); }));
  // The name was typed once, as " Fresh ", before the failed try. This shows both that the sheet
  // kept it and that it is sent trimmed.
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/circles").back().json(), (json{{"name", "Fresh"}}));
}

TEST_F(CirclesInboxTest, SignedOutRowsAndCounts) {
  signOut();
  open(ui::make<CirclesScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Circles are yours alone"); }));
  EXPECT_TRUE(shows("Nothing new"));
  EXPECT_TRUE(shows("Sign in to see your circles."));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("circles-sign-in"))));
  // Signed out, the screen settles on an empty inbox without asking the service.
  EXPECT_TRUE(svc.requests("GET", "/svc/api/social/circles").empty());

  EXPECT_EQ(unreadText(99), "99");
  EXPECT_EQ(unreadText(100), "99+");
  CircleListItem live = CircleListItem::fromJson(
      {{"name", "Club"}, {"live", true}, {"films", {{{"id", 1}, {"title", "Heat"}}}}, {"lastMessage", {{"preview", "x"}}}});
  // A live circle names its film, here ahead of the last message it also carries.
  EXPECT_EQ(circleRowSubtitle(live), "Watching now · Heat");
  // The pane takes 38 percent of the width within 280 to 340: 600 gives 228, raised to 280; 800
  // gives 304 as it is; 1920 gives 729.6, cut to 340.
  EXPECT_EQ(ChatMetrics::listPaneWidthFor(600), 280);
  EXPECT_EQ(ChatMetrics::listPaneWidthFor(800), 304);
  EXPECT_EQ(ChatMetrics::listPaneWidthFor(1920), 340);
}

TEST_F(CirclesInboxTest, EveryControlIsNamed) {
  // A row with a badge and a one-to-one chat, so the check on names covers both kinds of row as
  // well as the header's buttons.
  inbox({circleRow(7, "Film club", {{"unread", 120}}), circleRow(9, "Ann", {{"kind", "dm"}})});
  openInbox();
  EXPECT_TRUE(shows("99+"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

}  // namespace
}  // namespace bl
