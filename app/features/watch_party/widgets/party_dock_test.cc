// The party panel in the stream player screen: its sizes beside and under the
// film, the header's fit, the drawer, the sheet's layout by height, changing
// the title, and the people tab with the host's controls.
#include "features/circle/widgets/pick_title_sheet.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/party_dock_fixture.h"
#include "ui/layout.h"

namespace bl::party {
namespace {

// Calls the two static size functions directly, without opening a screen.
TEST(PartyDockSizes, ThePanelTakesItsShareAndTheFilmTheRest) {
  // The four points fit 45% of the window held between 280 and 360: 700 gives 315, 600 would give
  // 270 and rests at 280, and 1000 would give 450 and stops at 360.
  const struct { double window, panel; } widths[] = {{600, 280}, {700, 315}, {1000, 360}, {1280, 360}};
  for (const auto& c : widths) EXPECT_DOUBLE_EQ(PartyDock::width(c.window), c.panel) << c.window;
  EXPECT_EQ(PartyDock::film({1000, 700}, false), (ui::Size{640, 700}));
  // Stacked, the film spans the window at 16:9: 390 * 9 / 16 = 219.375. Beside the panel it keeps
  // the full height and what the 360 leaves of 1000.
  EXPECT_EQ(PartyDock::film({390, 844}, true), (ui::Size{390, 219.375}));
}

// Each pair of calls stands on both sides of the limit. 100 + 42 = 142 equals 210 - 68, so an
// exact fit counts as fitting.
TEST(PartyDockSizes, TheInviteButtonFitsBesideTheTabsWhenTheirLabelsLeaveRoom) {
  // Without pick right and close: labels + 42 <= width - 68.
  EXPECT_TRUE(inviteFits(100, 210, false, false));
  // 142.5 against 142: half a unit over is already too much.
  EXPECT_FALSE(inviteFits(100.5, 210, false, false));
  // Each of the two other buttons takes 36 more.
  EXPECT_TRUE(inviteFits(100, 282, true, true));
  // Both buttons take 72, so 282 - 68 - 72 leaves exactly the 142 needed, and 281 leaves 141.
  EXPECT_FALSE(inviteFits(100, 281, true, true));
}

using PartyPanel = PartyDockTest;

TEST_F(PartyPanel, DockedBesideTheFilmWithAHeaderThatCountsThePartyAndACloseThatHidesIt) {
  // The replies are set before openWith, so the messages are there when the panel first asks for
  // them.
  svc.on("GET", "/svc/api/social/circles/9/messages")
      .json(page({message(1, "ann", "Popcorn ready?"), message(2, "me", "Always 🍿")}));
  openWith(party());
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("party-dock"))));
  // 1280 - 360 = 920 is the left edge; the docked panel takes the full height.
  EXPECT_EQ(rectOf("party-dock"), (ui::Rect{920, 0, 360, 720}));
  EXPECT_TRUE(t.semanticsExists({.name = "Watching together · 3 here"}));
  EXPECT_TRUE(t.semanticsExists({.name = "People · 3", .role = ui::SemanticsRole::button}));
  EXPECT_TRUE(t.semanticsOne({.name = "Chat"}).data.flags.selected.value_or(false));
  EXPECT_TRUE(shown("Popcorn ready?"));
  for (const char* key : {"party-invite", "party-change-title", "party-close"})
    EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key(key)))) << key;
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  picture("dock-chat-1280x720.png");

  t.tap(ui::find::byKey(ui::Key("party-close")));
  t.pump(300);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-dock"))));
  // The panel has gone together with its close button, so the way back is a separate button
  // outside it.
  t.tap(ui::find::byKey(ui::Key("party-open")));
  t.pump(300);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("party-dock"))));
}

// One screen is resized from the stacked layout to the drawer layout, which also checks that a
// panel on show while stacked doesn't arrive as an open drawer.
TEST_F(PartyPanel, StackedUnderTheFilmWithoutCloseAndAsADrawerOpenedOnDemand) {
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({message(1, "ann", "Hi from the couch")}));
  openWith(party("ann"), {600, 900});
  // 600 wide: the film is 337.5 high across the top, the panel takes the rest.
  EXPECT_EQ(rectOf("party-dock"), (ui::Rect{0, 337.5, 600, 562.5}));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-close"))));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  picture("dock-stacked-600x900.png");

  t.setWindow({1000, 700});
  t.pump(300);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-dock"))));
  t.tap(ui::find::byKey(ui::Key("party-open")));
  t.pump(300);
  // The drawer has the docked panel's width at the right edge: 1000 - 360 = 640.
  EXPECT_EQ(rectOf("party-dock"), (ui::Rect{640, 0, 360, 700}));
  settle();
  picture("dock-drawer-1000x700.png");
  // Back closes the drawer before it leaves the player.
  t.tap(ui::find::byKey(ui::Key("player-back")));
  t.pump(300);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-dock"))));
  EXPECT_TRUE(showing());
}

// Checks each height limit one unit apart: 299 and 300 for the voice bar and the quick row, 327
// and 328 for the header while a reply is being written.
TEST_F(PartyPanel, AShortSheetLeavesOutTheVoiceBarAndTheReplyStripTakesTheHeaderUnder328) {
  // Voice has to be available before the screen opens, as the session is expected to have it on
  // right after openWith.
  svc.on("GET", "/svc/api/watch-party/available").json({{"voice", true}});
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({message(1, "ann", "Look at that")}));
  openWith(party(), {1280, 299});
  // Without voice the bar would be missing at any height and the next check would prove nothing,
  // so the test stops here if it is off.
  ASSERT_TRUE(session->voiceOn());
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("voice-bar"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-quick-row"))));
  t.setWindow({1280, 300});
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("voice-bar"))));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("party-quick-row"))));

  // A reply chosen from the message's picker, where the message has room beside the voice bar.
  t.setWindow({1280, 600});
  t.pump(16);
  t.longPress(ui::find::text("Look at that"));
  t.pump(16);
  t.tap(ui::find::byKey(ui::Key("message-reply")));
  t.pump(16);
  // The reply chosen at 600 high must outlive the resize. At 327 the strip stands without the
  // tabs, and one unit more brings them back beside it.
  t.setWindow({1280, 327});
  t.pump(16);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-tab-chat"))));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("reply-strip"))));
  t.setWindow({1280, 328});
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("party-tab-chat"))));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("reply-strip"))));
  // The people tab always shows the header.
  t.tap(ui::find::byKey(ui::Key("party-tab-people")));
  t.setWindow({1280, 327});
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("party-tab-chat"))));
}

// Goes through the people tab as the host and then reads the posted actions back from the service,
// so both the buttons and what they send are checked.
TEST_F(PartyPanel, TheHostMakesHostsRemovesSwitchesModesAndEndsTheParty) {
  base::Json state = party();
  // Cy has Premium, so being away is the one thing that keeps the make-host button off; the remove
  // button must still be there.
  state["members"].push_back(member("cy", "Cy", true, false, false));  // premium but away
  state["members"][2]["buffering"] = true;
  openWith(state);
  t.tap(ui::find::byKey(ui::Key("party-tab-people")));
  t.pump(300);
  EXPECT_TRUE(shown("Me (you) · Host"));
  EXPECT_TRUE(shown("Buffering…"));
  EXPECT_TRUE(shown("Away"));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("make-host-me"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("remove-me"))));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("make-host-ann"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("make-host-bob"))));  // no Premium, the host has it
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("make-host-cy"))));   // away
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("remove-cy"))));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  picture("dock-people-1280x720.png");

  t.tap(ui::find::byKey(ui::Key("make-host-ann")));
  settle();
  t.tap(ui::find::byKey(ui::Key("control-host")));  // already chosen: nothing is sent
  // Tapped after the mode already in force, so a needless "control:host" would show up ahead of
  // this one in the list below.
  t.tap(ui::find::byKey(ui::Key("control-everyone")));
  settle();
  // Flattens each action to its type and its userId, or its mode when it has no userId: type
  // "host" with userId "ann" reads "host:ann", type "control" with mode "everyone" reads
  // "control:everyone". Comparing the whole list also catches extra requests and a wrong order.
  std::vector<std::string> sent;
  for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/action"))
    sent.push_back(r.json().value("type", "") + ":" + r.json().value("userId", r.json().value("mode", "")));
  EXPECT_EQ(sent, (std::vector<std::string>{"host:ann", "control:everyone"}));

  // Ending asks first; the action is looked for after the confirming tap.
  t.tap(ui::find::byKey(ui::Key("people-end")));
  t.pump(400);
  ASSERT_TRUE(shown("End the party for everyone?"));
  t.tap(ui::find::text("End it"));
  settle();
  // Fetched again, since the list above was built before the party was ended.
  const auto acts = svc.requests("POST", "/svc/api/watch-party/P1/action");
  EXPECT_EQ(acts.back().json().value("type", ""), "end");
}

// "Watch something else" opens the circles' title picker; a title picked there becomes the party's
// item from its start and the party says so; the title already playing sends nothing, and a
// refused change says the service's word.
TEST_F(PartyPanel, WatchSomethingElseSendsThePickedTitleFromItsStartAndSaysSo) {
  // The party reaches the picker through this door, so the test puts the circles' sheet behind it.
  auto picker = WatchPartyDoors::pickTitle.fill(
      [](ui::Context& cx, std::string heading) { return showPickTitleSheet(cx, std::move(heading)); });
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({}));
  // Answers every search with the same two titles: 202 is new to the party, 101 is the one it is
  // watching.
  svc.on("GET", "/svc/api/search*")
      .json({{"results", {{{"content_id", 202}, {"title", "Night Ferry"}}, {{"content_id", 101}, {"title", "Film"}}}}});
  openWith(party());
  // The whole gesture from the button to the tapped row. An ASSERT in here leaves just the lambda,
  // so the test body goes on after a failure.
  auto pick = [&](std::int64_t id) {
    t.tap(ui::find::byKey(ui::Key("party-change-title")));
    t.pump(400);
    EXPECT_TRUE(shown("Change what you watch"));
    t.enterText(ui::find::byKey(ui::Key("pick-title-field")), "fi");
    t.pump(300);
    const ui::Finder row = ui::find::byKey(ui::Key("pick-title-" + std::to_string(id)));
    // The search reply arrives asynchronously, so the row is waited for before it is tapped.
    ASSERT_TRUE(t.pumpUntil([&] { return t.exists(row); }));
    t.tap(row);
    t.pump(400);
    settle();
  };
  // Reads all actions posted so far on each call, so the sizes below add up over the test: 1,
  // still 1, then 2.
  auto items = [&] {
    std::vector<base::Json> out;
    for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/action")) out.push_back(r.json());
    return out;
  };
  EXPECT_TRUE(t.semanticsExists({.name = "Watch something else", .role = ui::SemanticsRole::button}));

  pick(202);
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].value("type", ""), "item");
  // Position 0 starts the new title from its beginning, wherever the old one stood.
  EXPECT_EQ(items()[0]["pos"], 0.0);
  const auto item = items()[0]["item"];
  EXPECT_EQ(item["contentId"], 202);
  for (const char* k : {"season", "episode", "label"}) EXPECT_TRUE(item[k].is_null()) << k;
  EXPECT_EQ(session->notice().value_or(""), "Switching to Night Ferry");
  // Lets the first notice run out; otherwise the check for no notice after the next pick would
  // find "Switching to Night Ferry".
  t.pump(PartySession::kNoticeMs);

  pick(101);  // what the party watches now
  EXPECT_EQ(items().size(), 1u);
  EXPECT_FALSE(session->notice());

  // From here the service refuses. The request is still posted, so the count rises to 2, and the
  // notice is the message from the reply instead of the switching line.
  svc.on("POST", "/svc/api/watch-party/P1/action").status(403).json({{"message", "Only the host picks"}});
  pick(202);
  EXPECT_EQ(items().size(), 2u);
  EXPECT_EQ(session->notice().value_or(""), "Only the host picks");
}

// Ann is the host here, so the viewer sees the same tab as a guest.
TEST_F(PartyPanel, AGuestReadsTheRulesAndHasNoHostControls) {
  base::Json state = party("ann");
  state["freeHost"] = true;
  // With picking left to the host, the rules line names Ann for both playback and titles, and the
  // change button must be gone.
  state["pick"] = "host";
  openWith(state);
  t.tap(ui::find::byKey(ui::Key("party-tab-people")));
  t.pump(300);
  EXPECT_TRUE(shown("Ann controls playback. Ann picks what to watch."));
  EXPECT_TRUE(shown("Without Premium"));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("remove-bob"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("people-end"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-change-title"))));
}

}  // namespace
}  // namespace bl::party
