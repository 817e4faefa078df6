// The party chat in the stream player's panel: sending and its keys, live reactions and emoji at the caret, a
// reaction's rollback, jumping to a quoted message, and the message row's parts.
#include <set>

#include "features/watch_party/recap/party_recap_screen.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/party_chat_message.h"
#include "features/watch_party/widgets/party_dock_fixture.h"
#include "features/watch_party/widgets/party_sheet_state.h"
#include "ui/idle_work.h"
#include "ui/stage.h"

namespace bl::party {
namespace {

// Drives the sheet through taps and keys, then checks both sides of it: the sheet's own state, and
// the requests the loopback service recorded.
class PartyChat : public PartyDockTest {
 protected:
  // Looks the state up anew at each call, so no test holds a reference across a rebuild.
  PartySheetState& sheet() { return t.state<PartySheetState>(ui::find::byType<PartySheet>()); }
  const ui::Finder field = ui::find::byKey(ui::Key("party-field"));
  // Takes the first match in the tree, for text that may appear more than once. At least one match
  // must exist, since front() of an empty list is undefined.
  ui::Rect firstRect(const ui::Finder& f) { return t.all(f).front()->renderBox()->globalRect(); }
  void tapFirst(const ui::Finder& f) { t.tapAt(firstRect(f).center()); }
  // Every chat message posted so far, in one string each: a plain send reads "Agreed", a reply to
  // message 20 reads "Agreed ↩20". The reply's id is read as a string, so a number in its place
  // would throw.
  std::vector<std::string> chatBodies() {
    std::vector<std::string> out;
    for (const auto& r : svc.requests("POST", "/svc/api/watch-party/P1/chat")) {
      const auto j = r.json();
      out.push_back(j.value("body", "") + (j.contains("replyToId") ? " ↩" + j["replyToId"].get<std::string>() : ""));
    }
    return out;
  }
};

TEST_F(PartyChat, EnterSendsTheTrimmedTextShiftEnterBreaksTheLineAndBlanksSendNothing) {
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({message(1, "ann", "Hi")}));
  openWith(party());
  t.enterText(field, "  hello there  ");
  t.sendKey("Return");
  settle();
  EXPECT_EQ(chatBodies(), (std::vector<std::string>{"hello there"}));
  EXPECT_EQ(sheet()._text.text(), "");
  EXPECT_EQ(svc.requests("GET", "/svc/api/social/circles/9/messages").size(), 2u);  // the load after the send

  t.sendKey("Return");  // empty: nothing sent, no line break
  // Three spaces trim to nothing, so the count of sends stays at one. The field keeps the spaces,
  // as only a real send empties it.
  t.enterText(field, "   ");
  t.sendKey("Return");
  settle();
  EXPECT_EQ(chatBodies().size(), 1u);
  EXPECT_EQ(sheet()._text.text(), "   ");
  t.enterText(field, "a");
  t.sendKey("Return", {.shift = true});
  t.pump(16);
  EXPECT_EQ(sheet()._text.text(), "a\n");
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

// A send that finishes may only clear what it sent. Whatever the viewer typed or chose to reply to
// while the request was under way belongs to the next message and has to survive.
TEST_F(PartyChat, TextTypedAndAReplyChosenWhileAMessageIsOnItsWayStay) {
  svc.on("GET", "/svc/api/social/circles/9/messages")
      .json(page({message(1, "ann", "Who's in?"), message(2, "bob", "Me")}));
  // The service holds its answer until release(), which keeps the send under way during the steps
  // between.
  auto& chat = svc.on("POST", "/svc/api/watch-party/P1/chat").hold();
  openWith(party());
  t.enterText(field, "first");
  t.sendKey("Return");
  // Waits until the request has reached the service, so the text and the reply below surely come
  // after the send began.
  ASSERT_TRUE(base::runUntil([&] { return chat.held() == 1; }));
  t.enterText(field, "second, typed meanwhile");
  t.longPress(ui::find::text("Me"));
  t.pump(16);
  t.tap(ui::find::byKey(ui::Key("message-reply")));
  t.pump(16);
  chat.release();
  settle();
  // No "↩2" follows the body: the reply was chosen too late to belong to this message.
  EXPECT_EQ(chatBodies(), (std::vector<std::string>{"first"}));
  EXPECT_EQ(sheet()._text.text(), "second, typed meanwhile");
  ASSERT_TRUE(sheet()._replyTo);
  EXPECT_EQ(sheet()._replyTo->id, 2);
  picture("dock-reply-1280x720.png");
  // Escape lets the reply go; the next send carries none.
  t.sendKey("Escape");
  t.pump(16);
  EXPECT_FALSE(sheet()._replyTo);
}

TEST_F(PartyChat, ARefusedSendKeepsTheTextAndSaysWhy) {
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({}));
  // The service's own error text has to reach the viewer, so the notice checked below repeats it
  // word for word.
  svc.on("POST", "/svc/api/watch-party/P1/chat").status(429).json({{"error", "Slow down a little"}});
  openWith(party());
  t.enterText(field, "too fast");
  t.sendKey("Return");
  settle();
  EXPECT_EQ(sheet()._text.text(), "too fast");
  EXPECT_EQ(session->notice().value_or(""), "Slow down a little");
  // If the flag stayed set after a refusal, the sheet would still count as sending although no
  // request is left.
  EXPECT_FALSE(sheet()._sending);
}

TEST_F(PartyChat, AnEmojiFloatsWithAnEmptyComposerAndLandsAtTheCaretOtherwise) {
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({}));
  openWith(party());
  // With nothing typed, the tap goes straight to the service as a live reaction and leaves the
  // field empty.
  t.tap(ui::find::text("😂"));
  settle();
  ASSERT_EQ(svc.requests("POST", "/svc/api/watch-party/P1/react").size(), 1u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/watch-party/P1/react")[0].json().value("emoji", ""), "😂");
  EXPECT_EQ(sheet()._text.text(), "");
  t.enterText(field, "ab");
  // Puts the caret between "a" and "b", with nothing selected, so the emoji must be inserted there
  // and not appended.
  sheet()._text.setSelection({1, 1});
  t.tap(ui::find::text("😂"));
  t.pump(16);
  EXPECT_EQ(sheet()._text.text(), "a😂b");
  // Selection offsets count bytes of UTF-8: "a" is 1 and the emoji 4, so the caret stands at 5,
  // right after the emoji.
  EXPECT_EQ(sheet()._text.selection().base, int(std::string("a😂").size()));
  // Still the one request from before: an emoji that lands in the text is not sent as a reaction
  // too.
  EXPECT_EQ(svc.requests("POST", "/svc/api/watch-party/P1/react").size(), 1u);

  t.tap(ui::find::byKey(ui::Key("party-more-reactions")));
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("party-emoji-panel"))));
  EXPECT_TRUE(shown("💯"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  picture("dock-emoji-panel-1280x720.png");
  t.tap(ui::find::byKey(ui::Key("party-fewer")));
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("party-quick-row"))));
}

TEST_F(PartyChat, AReactionThatFailsIsRolledBackAndReported) {
  base::Json liked = message(5, "ann", "Best scene");
  liked["reactions"] = base::Json::array({{{"emoji", "🔥"}, {"count", 2}, {"mine", false}}});
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({liked}));
  svc.on("POST", "/svc/api/social/messages/5/react").status(500);
  openWith(party());
  tapFirst(ui::find::text("🔥"));
  // One frame after the tap the chip already counts the viewer, 2 becoming 3, without waiting for
  // the service. settle() then lets the 500 come in, and the chip falls back to 2 and is no longer
  // the viewer's.
  t.pump(16);
  EXPECT_TRUE(t.semanticsExists({.name = "🔥 3, yours", .role = ui::SemanticsRole::toggleButton}));
  settle();
  EXPECT_TRUE(t.semanticsExists({.name = "🔥 2", .role = ui::SemanticsRole::toggleButton}));
  EXPECT_EQ(session->notice().value_or(""), "That reaction didn't stick");
  const auto sent = svc.requests("POST", "/svc/api/social/messages/5/react");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), (base::Json{{"emoji", "🔥"}, {"on", true}}));
}

TEST_F(PartyChat, AQuoteJumpsUpToItsMessageAndHighlightsItForAWhile) {
  base::Json items = base::Json::array();
  for (int i = 1; i <= 40; ++i) items.push_back(message(i, i % 2 ? "ann" : "bob", "Line " + std::to_string(i)));
  base::Json reply = message(41, "me", "Agreed");
  reply["replyTo"] = {{"id", 20}, {"author", "Bob"}, {"excerpt", "Line 20"}};
  items.push_back(reply);
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page(items));
  openWith(party());
  ASSERT_TRUE(shown("Agreed"));
  // The list opens at its newest message, so the row of message 20 is not built yet. The single
  // match makes the tap below land on the quote.
  ASSERT_EQ(t.count(ui::find::text("Line 20")), 1u);  // the quote's excerpt alone
  t.tap(ui::find::text("Line 20"));
  // Polls frame by frame, because the list must first travel to a row that was not built when the
  // tap came.
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(16);
    return sheet()._highlighted == 20;
  }));
  // Another 320 ms for the scroll to come to rest before positions are measured.
  for (int i = 0; i < 20; ++i) t.pump(16);
  const ui::Rect list = rectOf("party-messages");
  // The quote repeats the text of the row, but message 20 comes before message 41 in the list, so
  // the first match is the row itself.
  const ui::Rect row = firstRect(ui::find::text("Line 20"));
  EXPECT_NEAR(row.y + row.height / 2, list.y + list.height / 2, 40);
  // The highlight ends by itself: after this pause, with no further input, it has to be gone.
  t.pump(1200);
  EXPECT_FALSE(sheet()._highlighted);
}

TEST_F(PartyChat, APickerOnTheNewestMessageScrollsJustEnoughToShowItself) {
  base::Json items = base::Json::array();
  for (int i = 1; i <= 30; ++i) items.push_back(message(i, i % 2 ? "ann" : "bob", "Row " + std::to_string(i)));
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page(items));
  openWith(party());
  // The offset on opening is the bottom of the list. The picker adds height below the last row, so
  // only an offset beyond this one can show it.
  const double end = sheet()._scroll.offset();
  ASSERT_GT(end, 0);
  t.longPress(ui::find::text("Row 30"));
  // The first frame builds the picker; the list can follow only once the picker's height is known,
  // hence a second frame.
  t.pump(16);
  t.pump(16);
  const ui::Rect list = rectOf("party-messages"), picker = rectOf("message-picker");
  EXPECT_GT(sheet()._scroll.offset(), end);
  // Half a pixel of slack allows for rounding in the layout.
  EXPECT_LE(picker.y + picker.height, list.y + list.height + 0.5);
  // A row already in view with its picker does not move the list.
  t.longPress(ui::find::text("Row 30"));
  // Goes to the oldest row, where the picker has room below it, so the offset must stay exactly 0.
  sheet()._scroll.jumpTo(0);
  t.pump(16);
  t.longPress(ui::find::text("Row 1"));
  t.pump(16);
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("message-picker"))));
  EXPECT_DOUBLE_EQ(sheet()._scroll.offset(), 0);
}

// Rows past the view are built between frames, so a frame of the wheel builds no row.
TEST_F(PartyChat, RowsPastTheViewAreBuiltBetweenFramesSoTheWheelOnlyMovesRows) {
  base::Json items = base::Json::array();
  for (int i = 1; i <= 200; ++i) items.push_back(message(i, i % 2 ? "ann" : "bob", "Row " + std::to_string(i)));
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page(items));
  openWith(party());
  // Ids of the rows that exist as views at this moment, whether in sight or built ahead beyond the
  // edge.
  auto rows = [&] {
    std::set<std::int64_t> ids;
    for (ui::Element* e : t.all(ui::find::byType<PartyChatMessage>()))
      ids.insert(static_cast<const PartyChatMessage&>(*e->viewRef()).options.message.id);
    return ids;
  };
  const ui::Offset at = t.center(ui::find::byKey(ui::Key("party-messages")));
  for (int i = 0; i < 6; ++i) {
    // Lets the idle work run dry, for 2000 ms at most, so the rows ahead are ready before the next
    // turn of the wheel.
    base::runUntil([] { return !ui::IdleWork::pending(); }, 2000);  // the loop's idle turns between frames
    const std::set<std::int64_t> before = rows();
    t.scroll(at, {0, -3});
    // An id missing from the set taken just before the scroll means that the wheel's own frame had
    // to build that row. Six rounds make sure the rows ahead are refilled each time, not just
    // built once on opening.
    for (std::int64_t id : rows()) EXPECT_TRUE(before.count(id)) << "row " << id << " built in wheel frame " << i;
  }
  // Shows that the list really moved away from its end; without movement the check above would
  // pass for nothing.
  EXPECT_FALSE(shown("Row 200"));
}

// A party card in the chat opens that party's recap, as a party that did not just end and without
// a circle; the recap screen then shows it from the service.
TEST_F(PartyChat, APartyCardTappedOpensThatPartysRecap) {
  std::vector<std::string> opened;
  // Records each call and then opens the real recap. A circle or a party that just ended would add
  // a word to the code, so the plain "CARD1" expected below proves that neither was passed.
  auto recap = WatchPartyDoors::openPartyRecap.fill(
      [&](ui::Context& cx, std::string code, std::optional<std::int64_t> circleId, bool justEnded) {
        opened.push_back(code + (circleId ? " circle" : "") + (justEnded ? " ended" : ""));
        return openPartyRecap(cx, std::move(code), {.circleId = circleId, .justEnded = justEnded});
      });
  // The body is empty, so the text shown for the card can come only from its ref.
  base::Json card = message(7, "ann", "");
  card["ref"] = {{"type", "watch_party_recap"}, {"code", "CARD1"}, {"title", "Night Ferry"}};
  svc.on("GET", "/svc/api/social/circles/9/messages").json(page({message(6, "bob", "What a night"), card}));
  svc.on("GET", "/svc/api/watch-party/CARD1/recap")
      .json({{"recap",
              {{"code", "CARD1"},
               {"item", {{"contentId", 202}, {"title", "Night Ferry"}}},
               {"film", {{"to", 3000}}},
               {"people", base::Json::array({{{"id", "me"}, {"name", "Me"}, {"watchMs", 600000}}})},
               {"moments", base::Json::array()}}}});
  openWith(party());
  const std::string line = "🎞️ The party's card · Night Ferry";
  ASSERT_TRUE(shown(line));
  EXPECT_TRUE(t.semanticsExists({.name = line, .role = ui::SemanticsRole::button}));
  t.tap(ui::find::text(line));
  ASSERT_TRUE(t.pumpUntil([&] { return shown("Save image"); }));
  EXPECT_EQ(opened, (std::vector<std::string>{"CARD1"}));
  EXPECT_EQ(svc.requests("GET", "/svc/api/watch-party/CARD1/recap").size(), 1u);
  EXPECT_TRUE(t.exists(ui::find::byType<PartyRecapScreen>()));
  t.sendKey("Escape");  // the recap closes
  t.pump(400);
  settle();
}

TEST_F(PartyChat, APartyWithoutACircleNeverLoadsAndStillSends) {
  base::Json state = party();
  // Zero stands for no circle. There is then no history to load, but sending still works because
  // the message is posted to the party's address, not to a circle's.
  state["circleId"] = 0;
  openWith(state);
  EXPECT_EQ(svc.requests("GET", "/svc/api/social/circles/0/messages").size(), 0u);
  t.enterText(field, "hello");
  t.sendKey("Return");
  settle();
  EXPECT_EQ(chatBodies(), (std::vector<std::string>{"hello"}));
}

TEST(PartyChatMessageRow, ItsPartsFollowTheMessageAndItsPickerReactsOrReplies) {
  // This test does not use the dock fixture, so it sets the zone itself and must reset it at the
  // end, or the tests that run later in the process would inherit UTC.
  setCircleZoneForTest("UTC");
  ui::Tester t({.size = {400, 600}});
  std::vector<std::string> reacted;
  int replies = 0;
  auto row = [&](CircleMessage m, bool own, bool reply) {
    PartyChatMessageOptions o{
        .message = std::move(m),
        .own = own,
        .authorColor = ui::Color(0xff4FC3F7),
        .ownColor = ui::Color(0xffFFD54F),
        .onReact = [&](const std::string& e, bool on) { reacted.push_back(e + (on ? "+" : "-")); }};
    // Left unset when reply is false, which is what takes the Reply button out of the picker.
    if (reply) o.onReply = [&] { ++replies; };
    return ui::make<PartyChatMessage>(std::move(o));
  };
  CircleMessage mine{.id = 1, .userId = "me", .body = "Mine", .createdAt = "2026-12-29T09:07:00Z"};
  mine.reactions = {{.emoji = "\u2764\uFE0F", .count = 3, .mine = true}};
  // Has neither an author's name nor a time, to exercise the fallback label and a row without a
  // clock.
  CircleMessage nameless{.id = 2, .userId = "x", .body = "Who?"};
  CircleMessage shared{
      .id = 3, .userId = "y", .ref = MessageRef{.type = "title", .title = "Dune"}, .createdAt = "2026-12-29T09:07:00Z"};
  shared.author.name = "Yan";
  t.mount(Themed(AppTheme::dark(),
                 ui::Column({row(mine, true, true), row(nameless, false, false), row(shared, false, true)})));
  t.pump(16);
  EXPECT_TRUE(t.semanticsExists({.name = "\u2764\uFE0F 3, yours", .role = ui::SemanticsRole::toggleButton}));
  // A nameless author is "Someone", its face the label's first letter.
  EXPECT_TRUE(t.exists(ui::find::text("Someone")));
  EXPECT_TRUE(t.exists(ui::find::text("S")));
  EXPECT_FALSE(t.exists(ui::find::text("M")));  // no face for one's own message
  EXPECT_TRUE(t.exists(ui::find::text("🎬 Dune")));
  // Adds up both clock forms, so the check holds under either setting. The two are the time in the
  // bubble of "Mine" and the one of the shared title, which has no body.
  EXPECT_EQ(t.count(ui::find::text("09:07")) + t.count(ui::find::text("9:07 AM")), 2u);  // in a bubble, and alone

  // A double tap on a bubble carrying the viewer's heart takes it away.
  const ui::Offset at = t.one(ui::find::text("Mine")).renderBox()->globalRect().center();
  t.tapAt(at);
  // A short gap makes the two taps one double tap; the longer wait after the second lets the
  // gesture finish.
  t.pump(40);
  t.tapAt(at);
  t.pump(400);
  // The minus means off: the heart was already the viewer's, so the double tap removes it instead
  // of adding another.
  EXPECT_EQ(reacted, (std::vector<std::string>{"\u2764\uFE0F-"}));
  // Without a reply callback the picker has no Reply.
  t.longPress(ui::find::text("Who?"));
  t.pump(16);
  EXPECT_TRUE(t.semanticsExists({.name = "React 😮"}));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("message-reply"))));
  t.tap(ui::find::text("😮"));
  t.pump(16);
  // This message had no reactions, so the pick turns one on.
  EXPECT_EQ(reacted.back(), "😮+");
  EXPECT_FALSE(t.semanticsExists({.name = "React 😮"}));  // the pick closed it
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  setCircleZoneForTest(std::nullopt);
}

TEST(PartyChatMessageTime, TheTimeOfDayIsLocalAndEmptyWhenItDoesNotRead) {
  // Three hours ahead of UTC turns 09:07 into 12:07, which also checks that the hour after noon
  // reads 12 PM and not 0 PM.
  setCircleZoneForTest("+03:00");
  EXPECT_EQ(partyClock("2026-12-29T09:07:00Z", true), "12:07");
  EXPECT_EQ(partyClock("2026-12-29T09:07:00Z", false), "12:07 PM");
  EXPECT_EQ(partyClock("not a time", true), "");
  setCircleZoneForTest(std::nullopt);
}

}  // namespace
}  // namespace bl::party
