// The chat, the inbox and the activity feed against the fake service, on the fake clock.
#include <fstream>

#include "core/app_lifecycle.h"
#include "core/theme/app_theme.h"
#include "features/circle/chat/circle_chat_screen.h"
#include "features/circle/chat/party_doors.h"
#include "features/circle/circle_activity_screen.h"
#include "features/circle/circles_screen.h"
#include "features/circle/data/rename_nudge_kept.h"
#include "ui/layout.h"
#include "features/circle/circle_screens_fixture.h"
#include "features/shell/app_refresh.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

TEST_F(CircleScreensTest, CachedAtOnceThenPollsOnlyInFrontAndSkipsUnchangedPages) {
  base::runUntil(CircleCache::instance().load());
  CircleCache::instance().saveMessages(7, {CircleMessage::fromJson(message(1, "from the cache"))});
  auto& held = svc.on("GET", kMessages).json(page({message(1, "hello"), message(2, "again")})).hold();
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("from the cache"); }));
  ASSERT_TRUE(reached("GET", kMessages, 1));
  held.release();
  ASSERT_TRUE(pumpUntil([&] { return shows("again"); }));
  svc.on("GET", kMessages).json(page({message(1, "hello"), message(2, "again")}));
  ASSERT_TRUE(reached("POST", "/svc/api/social/circles/7/read", 1));

  // An unchanged page: read, but nothing written, no read mark.
  const std::optional<std::string> before = stored();
  nextPoll();
  EXPECT_EQ(reads(), 2u);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/circles/7/read").size(), 1u);

  // News: shown, cached and marked read.
  svc.on("GET", kMessages).json(page({message(1, "hello"), message(2, "again"), message(3, "news")}));
  nextPoll();
  EXPECT_TRUE(shows("news"));
  EXPECT_NE(stored(), before);
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/circles/7/read").size(), 2u);

  // In the background no poll goes out; back in front the chat reads at once.
  AppLifecycle::set("hidden");
  const std::size_t asked = reads();
  nextPoll();
  EXPECT_EQ(reads(), asked);
  AppLifecycle::set("resumed");
  exchangesEnd();
  EXPECT_EQ(reads(), asked + 1);
}

// A poll tells an unchanged answer by its bytes: only against the page last applied, so a
// page that goes back to what an earlier poll read, after a send's reload, shows again.
TEST_F(CircleScreensTest, APollBackToAnEarlierPollsAnswerAfterASendShowsIt) {
  std::string body = page({message(1, "hello")}).dump();
  svc.on("GET", kMessages).handle([&](const fake::RecordedRequest&) {
    fake::Answer a;
    a.headers.emplace_back("content-type", "application/json");
    a.body = body;
    return a;
  });
  svc.on("POST", kMessages).json({{"ok", true}});
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("hello"); }));
  nextPoll();  // the same page: its bytes are kept
  body = page({message(1, "hello"), message(2, "news")}).dump();
  nextPoll();
  ASSERT_TRUE(shows("news"));
  nextPoll();
  const std::string polled = body;

  body = page({message(1, "hello"), message(2, "news"), message(3, "mine", "me")}).dump();
  t.enterText(ui::find::byKey(ui::Key("composer-field")), "mine");
  t.tap(ui::find::byKey(ui::Key("composer-send")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("message-3"))); }));
  body = polled;  // taken down elsewhere
  nextPoll();
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("message-3"))));
  EXPECT_TRUE(shows("news"));
}

TEST_F(CircleScreensTest, EarlierPagesStayInFrontOfPolledOnes) {
  svc.on("GET", kMessages).json(page({message(10, "ten"), message(11, "eleven")}, true));
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("eleven"); }));
  svc.on("GET", kMessages).handle([](const fake::RecordedRequest& r) {
    fake::Answer a;
    a.headers.emplace_back("content-type", "application/json");
    a.body = (r.param("before") ? page({message(8, "eight"), message(9, "nine")}, false)
                                : page({message(10, "ten"), message(11, "eleven"), message(12, "twelve")}, true))
                 .dump();
    return a;
  });
  t.tap(ui::find::byKey(ui::Key("chat-earlier")));
  ASSERT_TRUE(pumpUntil([&] { return shows("nine"); }));
  EXPECT_EQ(svc.requests("GET", kMessages).back().param("before"), "10");
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("chat-earlier"))));
  nextPoll();
  EXPECT_TRUE(shows("twelve"));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("message-8"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("chat-earlier"))));  // the earlier page said no more
}

// An earlier page comes in above the head of a long chat: the messages in view stay where they were.
TEST_F(CircleScreensTest, AnEarlierPageLeavesTheMessagesInViewWhereTheyWere) {
  auto lines = [](int from, int to) {
    json items = json::array();
    for (int i = from; i <= to; ++i) items.push_back(message(i, "line " + std::to_string(i), i % 2 ? "u2" : "me"));
    return json{{"items", items}, {"hasMore", true}, {"seenBy", json::array()}};
  };
  svc.on("GET", kMessages).handle([&](const fake::RecordedRequest& r) {
    fake::Answer a;
    a.headers.emplace_back("content-type", "application/json");
    a.body = (r.param("before") ? lines(1, 40) : lines(41, 80)).dump();
    return a;
  });
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("line 80"); }));
  const ui::Offset list = t.center(ui::find::byKey(ui::Key("messages")));
  for (int i = 0; i < 400 && (!shows("line 41") || t.rect(ui::find::text("line 41")).y < 100); ++i) {
    t.scroll(list, {0, -5});
    t.pump(16);
  }
  const double at = t.rect(ui::find::text("line 41")).y;
  ASSERT_GT(at, 0);
  t.tap(ui::find::byKey(ui::Key("chat-earlier")));
  ASSERT_TRUE(pumpUntil([&] { return shows("line 40"); }));
  EXPECT_NEAR(t.rect(ui::find::text("line 41")).y, at, 0.5);
  EXPECT_EQ(svc.requests("GET", kMessages).back().param("before"), "41");
}

// A failed reaction puts back only that message's reactions: what a poll brought meanwhile stays,
// and the next poll (same page as before) still repairs the list.
TEST_F(CircleScreensTest, AFailedReactionRollsBackOnlyItsMessage) {
  json first = message(1, "hello");
  first["reactions"] = json::array({{{"emoji", "🔥"}, {"count", 1}, {"mine", false}}});
  svc.on("GET", kMessages).json(page({first, message(2, "old words")}));
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return reads("🔥 1"); }));
  auto& react = svc.on("POST", "/svc/api/social/messages/1/react").status(500).hold();
  t.tap(ui::find::byKey(ui::Key("reaction-🔥")));
  ASSERT_TRUE(pumpUntil([&] { return reads("🔥 2"); }));  // at once
  // A poll meanwhile: message 2 was edited, the tap's reaction already counted by the service.
  json counted = first;
  counted["reactions"][0]["count"] = 2;
  counted["reactions"][0]["mine"] = true;
  svc.on("GET", kMessages).json(page({counted, message(2, "new words")}));
  nextPoll();
  ASSERT_TRUE(shows("new words"));
  ASSERT_TRUE(reached("POST", "/svc/api/social/messages/1/react", 1));
  react.release();
  ASSERT_TRUE(pumpUntil([&] { return reads("🔥 1"); }));
  EXPECT_TRUE(shows("new words"));
  EXPECT_TRUE(shows("That reaction didn't stick"));
  // The same page again is not skipped: it repairs the reaction.
  nextPoll();
  EXPECT_TRUE(reads("🔥 2"));
}

// A tap rolled back while a poll is on its way: that poll's unchanged answer cannot be told
// from its bytes any more, so the chat reads again and the service's view comes back at once.
TEST_F(CircleScreensTest, ARollBackDuringAPollIsRepairedWithoutWaitingForTheNext) {
  json first = message(1, "hello");
  first["reactions"] = json::array({{{"emoji", "🔥"}, {"count", 1}, {"mine", false}}});
  svc.on("GET", kMessages).json(page({first}));
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("hello"); }));
  auto& react = svc.on("POST", "/svc/api/social/messages/1/react").status(500).hold();
  t.tap(ui::find::byKey(ui::Key("reaction-🔥")));
  ASSERT_TRUE(reached("POST", "/svc/api/social/messages/1/react", 1));
  json counted = first;
  counted["reactions"][0]["count"] = 2;
  counted["reactions"][0]["mine"] = true;
  svc.on("GET", kMessages).json(page({counted}));
  t.pump(5000);
  ASSERT_TRUE(reached("GET", kMessages, 2));
  runLoop();  // applied, its bytes kept
  auto& polling = svc.on("GET", kMessages).json(page({counted})).hold();
  const std::size_t asked = reads();
  t.pump(5000);
  ASSERT_TRUE(reached("GET", kMessages, asked + 1));
  react.release();
  ASSERT_TRUE(pumpUntil([&] { return reads("🔥 1"); }));
  svc.on("GET", kMessages).json(page({counted}));
  polling.release();
  exchangesEnd();
  runLoop();
  EXPECT_TRUE(reads("🔥 2"));
  EXPECT_EQ(reads(), asked + 2);
}

TEST_F(CircleScreensTest, APassIsSpentByOneMessageAndRefusalsSpeakTheServicesWords) {
  svc.on("GET", "/svc/api/social/circles/7").json({{"id", 7}, {"kind", "dm"}, {"name", "Ann"}, {"dmStatus", "pass"}});
  svc.on("GET", kMessages).json(page({}));
  open(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = 7, .name = "Ann"}));
  ASSERT_TRUE(pumpUntil([&] { return shows("No messages yet"); }));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("pass-note"))));
  svc.on("POST", kMessages).json({{"message", "Ann only takes messages from friends"}}).status(403);
  t.enterText(ui::find::byKey(ui::Key("composer-field")), "  hi  ");
  t.tap(ui::find::byKey(ui::Key("composer-send")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Ann only takes messages from friends"); }));
  EXPECT_EQ(svc.requests("POST", kMessages).back().json(), (json{{"body", "hi"}}));

  svc.on("POST", kMessages).json({{"ok", true}});
  svc.on("GET", kMessages).json(page({message(1, "hi", "me")}));
  t.tap(ui::find::byKey(ui::Key("composer-send")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::textContaining("Message sent. You can send more")); }));
  const std::size_t sent = svc.requests("POST", kMessages).size();
  t.enterText(ui::find::byKey(ui::Key("composer-field")), "more");
  t.tap(ui::find::byKey(ui::Key("composer-send")));
  runLoop();
  EXPECT_EQ(svc.requests("POST", kMessages).size(), sent);
}

// A failing activity feed leaves a good inbox on screen, and cached.
TEST_F(CircleScreensTest, TheInboxStandsWithoutTheActivityFeed) {
  svc.on("GET", "/svc/api/social/circles").json({{"items", {{{"id", 7}, {"name", "Film club"}, {"unread", 2}}}}});
  svc.on("GET", "/svc/api/social/activity").status(400);
  open(ui::make<CirclesScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Film club"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("circles-retry"))));
  ASSERT_TRUE(CircleCache::instance().inbox());
  EXPECT_EQ(CircleCache::instance().inbox()->size(), 1u);

  // Wide enough for both: the chat opens in the pane and the total is refreshed.
  svc.on("GET", kMessages).json(page({message(1, "in the pane")}));
  svc.on("GET", "/svc/api/social/unread").json({{"unread", 0}});
  t.tap(ui::find::byKey(ui::Key("circle-row-7")));
  ASSERT_TRUE(pumpUntil([&] { return shows("in the pane"); }));
  EXPECT_TRUE(shows("Film club"));
  EXPECT_TRUE(reached("GET", "/svc/api/social/unread", 1));
}

// The feed refreshes as other pages do: pulled down, or F5 on the desktop,
// and a refresh reads the service again however soon it comes.
TEST_F(CircleScreensTest, TheActivityFeedRefreshes) {
  svc.on("GET", "/svc/api/social/activity")
      .json({{"items", {{{"id", "a1"}, {"verb", "followed_you"}, {"actor", {{"id", "p1"}, {"name", "Pat"}}}}}}});
  open(ui::make<CircleActivityScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Follow back"); }));
  svc.on("GET", "/svc/api/social/activity")
      .json({{"items", {{{"id", "a2"}, {"verb", "followed_you"}, {"actor", {{"id", "p2"}, {"name", "Quinn"}}}},
                        {{"id", "a1"}, {"verb", "followed_you"}, {"actor", {{"id", "p1"}, {"name", "Pat"}}}}}}});
  clock->advance(10'000);  // well within the client's answer memory
  ASSERT_TRUE(DesktopRefresh::refresh());
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::textContaining("Quinn")); }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/social/activity").size(), 2u);
}

TEST_F(CircleScreensTest, TheInboxRefreshReadsTheServiceAgainAtOnce) {
  svc.on("GET", "/svc/api/social/circles").json({{"items", {{{"id", 7}, {"name", "Film club"}, {"unread", 2}}}}});
  svc.on("GET", "/svc/api/social/activity").json({{"items", json::array()}});
  open(ui::make<CirclesScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Film club"); }));
  svc.on("GET", "/svc/api/social/circles")
      .json({{"items", {{{"id", 8}, {"name", "Weekend watchers"}}, {{"id", 7}, {"name", "Film club"}}}}});
  clock->advance(10'000);
  ASSERT_TRUE(DesktopRefresh::refresh());
  ASSERT_TRUE(pumpUntil([&] { return shows("Weekend watchers"); }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/social/circles").size(), 2u);
}

TEST(CirclesPanes, TheScreensOwnWidthDecides) {
  EXPECT_TRUE(circlesTwoPanes(true, 601));
  EXPECT_FALSE(circlesTwoPanes(true, 600));
  EXPECT_FALSE(circlesTwoPanes(false, 1280));
}

TEST_F(CircleScreensTest, FollowingBackOnceAtATime) {
  svc.on("GET", "/svc/api/social/activity")
      .json({{"items", {{{"id", "a1"}, {"verb", "followed_you"}, {"actor", {{"id", "p1"}, {"name", "Pat"}}}}}}});
  auto& follow = svc.on("POST", "/svc/api/social/follow/p1").json({{"ok", true}}).hold();
  open(ui::make<CircleActivityScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Follow back"); }));
  t.tap(ui::find::byKey(ui::Key("follow-back-p1")));
  ASSERT_TRUE(reached("POST", "/svc/api/social/follow/p1", 1));
  t.tap(ui::find::byKey(ui::Key("follow-back-p1")));  // busy: nothing
  runLoop();
  follow.release();
  ASSERT_TRUE(pumpUntil([&] { return shows("Friends"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("follow-back-p1"))));
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/follow/p1").size(), 1u);
}

base::Task<PartyAvailability> answered(PartyAvailability a) { co_return a; }
base::Task<std::string> started(std::string code, std::optional<std::string> refusal) {
  if (refusal) throw ApiException("Refused: " + *refusal, {.status = 403, .code = refusal});
  co_return code;
}
base::Task<bool> pickAnother() { co_return true; }
base::Task<> finished() { co_return; }

// Without the service's word on hosting a free viewer is offered no party; once it may host, a title
// only on download files goes back to the picker, a daily cap shows its sheet, and a start opens it.
TEST_F(CircleScreensTest, APartyStartsFromTheAttachMenuPastItsRefusals) {
  svc.on("GET", kMessages).json(page({message(1, "hello")}));
  svc.on("GET", "/svc/api/search").json({{"results", {{{"content_id", 42}, {"title", "Dune"}}}}});
  PartyAvailability offered{.available = true, .hostRules = PartyRules{.startsPerDay = 3}};
  std::vector<std::int64_t> titles;
  std::vector<std::optional<std::string>> answers{"hls_only", "daily_cap", std::nullopt};
  std::string opened, capTitle;
  base::Subscriptions fills;
  fills += WatchPartyApi::available.fill([&] { return answered(offered); });
  fills += WatchPartyApi::create.fill([&](std::int64_t title, std::int64_t circle) {
    EXPECT_EQ(circle, 7);
    titles.push_back(title);
    auto refusal = answers.at(titles.size() - 1);
    return started("PARTY1", refusal);
  });
  fills += PartyDoors::freeHostHint.fill([](PartyRules r) { return std::optional("At most " + std::to_string(*r.startsPerDay) + " a day"); });
  fills += PartyDoors::showPartyPickAnotherSheet.fill([](ui::Context&) { return pickAnother(); });
  fills += PartyDoors::partyDailyCapTitle.fill(
      [](std::string message, std::optional<std::int64_t> n) { return message + " / " + std::to_string(n.value_or(0)); });
  fills += PartyDoors::showPartyDailyCapSheet.fill([&](ui::Context&, std::string title) -> base::Task<> {
    capTitle = title;
    return finished();
  });
  fills += PartyDoors::openWatchParty.fill([&](ui::Context&, std::string code) -> base::Task<> {
    opened = code;
    return finished();
  });
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("hello"); }));
  t.tap(ui::find::byKey(ui::Key("composer-attach")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Poll"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("attach-party"))));

  offered.canHost = true;
  t.mount(ui::Nothing());
  t.pump();
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("hello"); }));
  auto pick = [&] {
    t.tap(ui::find::byKey(ui::Key("composer-attach")));
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("attach-party"))); }));
    t.tap(ui::find::byKey(ui::Key("attach-party")));
  };
  auto choose = [&] {
    ASSERT_TRUE(pumpUntil([&] { return shows("At most 3 a day"); }));
    t.enterText(ui::find::byKey(ui::Key("pick-title-field")), "du");
    t.pump(300);  // the search waits out the typing
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("pick-title-42"))); }));
    t.tap(ui::find::byKey(ui::Key("pick-title-42")));
  };
  pick();
  choose();  // refused: only on download files, pick again
  choose();  // refused: the daily cap
  ASSERT_TRUE(pumpUntil([&] { return !capTitle.empty(); }));
  EXPECT_EQ(capTitle, "Refused: daily_cap / 3");
  pick();
  choose();
  ASSERT_TRUE(pumpUntil([&] { return opened == "PARTY1"; }));
  EXPECT_EQ(titles, (std::vector<std::int64_t>{42, 42, 42}));

  // A free host whose rules stream only is sent elsewhere before any title is picked.
  bool notHere = false;
  fills += PartyDoors::showPartyNotHereSheet.fill([&](ui::Context&) -> base::Task<> {
    notHere = true;
    return finished();
  });
  offered.hostRules->hlsOnly = true;
  t.mount(ui::Nothing());
  t.pump();
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("hello"); }));
  pick();
  ASSERT_TRUE(pumpUntil([&] { return notHere; }));
  EXPECT_FALSE(shows("At most 3 a day"));
  EXPECT_EQ(titles.size(), 3u);
}

// A failed vote puts back only that poll, over what a poll brought to its neighbour meanwhile.
TEST_F(CircleScreensTest, AFailedVoteRollsBackOnlyItsPoll) {
  json asked = message(1, "");
  asked["poll"] = {{"question", "Which night?"},
                   {"options", {{{"label", "Fri"}, {"votes", 1}}, {{"label", "Sat"}, {"votes", 0}}}},
                   {"totalVotes", 1}};
  svc.on("GET", kMessages).json(page({asked, message(2, "old words")}));
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return reads("Sat · 0"); }));
  auto& vote = svc.on("POST", "/svc/api/social/messages/1/poll-vote").status(500).hold();
  t.tap(ui::find::byKey(ui::Key("poll-1-1")));
  ASSERT_TRUE(pumpUntil([&] { return reads("Sat · 1"); }));  // at once
  svc.on("GET", kMessages).json(page({asked, message(2, "new words")}));
  nextPoll();
  ASSERT_TRUE(shows("new words"));
  ASSERT_TRUE(reached("POST", "/svc/api/social/messages/1/poll-vote", 1));
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/messages/1/poll-vote").back().json(), (json{{"optionIdx", 1}}));
  vote.release();
  ASSERT_TRUE(pumpUntil([&] { return shows("That vote didn't stick"); }));
  EXPECT_TRUE(reads("Sat · 0"));
  EXPECT_TRUE(shows("new words"));
}

// A message goes only once the service confirmed, and takes the reply strip aimed at it along.
TEST_F(CircleScreensTest, DeletingAsksFirstAndEndsTheReplyToIt) {
  svc.on("GET", kMessages).json(page({message(1, "keep me"), message(2, "drop me", "me")}));
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("drop me"); }));
  auto openActions = [&] {
    t.tap(ui::find::descendant(ui::find::byKey(ui::Key("message-2")), ui::find::text("drop me")));
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("action-delete"))); }));
  };
  openActions();
  t.tap(ui::find::byKey(ui::Key("action-reply")));
  ASSERT_TRUE(pumpUntil([&] { return !t.exists(ui::find::byKey(ui::Key("action-reply"))); }));
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("composer-mode"))));

  svc.on("DELETE", "/svc/api/social/messages/2").status(400);  // a 4xx is not retried
  openActions();
  t.tap(ui::find::byKey(ui::Key("action-delete")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Delete this message?"); }));
  t.pumpAndSettle();  // the question has finished coming in
  t.tap(ui::find::byKey(ui::Key("delete-yes")));
  // The clock moves while the exchange lasts: a head that never comes ends at its limit.
  ASSERT_TRUE(settleExchanges());
  ASSERT_TRUE(pumpUntil([&] { return shows("That didn't delete"); }));
  EXPECT_TRUE(shows("drop me"));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("composer-mode"))));

  svc.on("DELETE", "/svc/api/social/messages/2").json({{"ok", true}});
  openActions();
  t.tap(ui::find::byKey(ui::Key("action-delete")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Delete this message?"); }));
  t.pumpAndSettle();  // the question has finished coming in
  t.tap(ui::find::byKey(ui::Key("delete-yes")));
  ASSERT_TRUE(pumpUntil([&] { return !shows("drop me"); }));
  EXPECT_TRUE(shows("keep me"));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("composer-mode"))));
  EXPECT_EQ(svc.requests("DELETE", "/svc/api/social/messages/2").size(), 2u);
}

// The send button turns busy and disabled while a message is on its way.
TEST_F(CircleScreensTest, TheSendButtonIsBusyWhileSending) {
  svc.on("GET", kMessages).json(page({message(1, "hello")}));
  openChat();
  ASSERT_TRUE(pumpUntil([&] { return shows("hello"); }));
  auto& sending = svc.on("POST", kMessages).json({{"ok", true}}).hold();
  t.enterText(ui::find::byKey(ui::Key("composer-field")), "hi");
  t.tap(ui::find::byKey(ui::Key("composer-send")));
  ASSERT_TRUE(reached("POST", kMessages, 1));
  runLoop();
  EXPECT_EQ(t.semanticsOne({"Send", ui::SemanticsRole::button}).data.flags.enabled, std::optional(false));
  sending.release();
  svc.on("GET", kMessages).json(page({message(1, "hello"), message(2, "hi", "me")}));
  ASSERT_TRUE(pumpUntil([&] { return shows("hi"); }));
  EXPECT_NE(t.semanticsOne({"Send", ui::SemanticsRole::button}).data.flags.enabled, std::optional(false));
}

// The owner of a circle still called after its first film is nudged until they keep the name;
// leaving from the settings sheet forgets the chat and, in the pane, hands back to the inbox.
TEST_F(CircleScreensTest, TheRenameNudgeAndLeavingThroughTheSettings) {
  svc.on("GET", "/svc/api/social/circles/7")
      .json({{"id", 7}, {"name", "Dune"}, {"isOwner", true}, {"namedAfterFirstFilm", true}, {"filmCount", 4}});
  svc.on("GET", kMessages).json(page({message(1, "hello")}));
  bool gone = false;
  auto pane = [&] {
    t.mount(ui::Nothing());
    t.pump();
    open(ui::make<CircleChatScreen>(
        CircleChatArgs{.circleId = 7, .name = "Dune", .inPane = true, .onGone = [&] { gone = true; }}));
  };
  pane();
  ASSERT_TRUE(pumpUntil([&] { return shows("This circle has watched 4 films now"); }));
  t.tap(ui::find::byKey(ui::Key("nudge-keep")));
  ASSERT_TRUE(pumpUntil([&] { return !t.exists(ui::find::byKey(ui::Key("rename-nudge"))); }));
  EXPECT_EQ(AppStorage::prefs()->getStringList("circle_rename_nudge_kept"), (std::vector<std::string>{"7"}));
  pane();
  ASSERT_TRUE(pumpUntil([&] { return shows("hello"); }));
  exchangesEnd();
  runLoop();
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("rename-nudge"))));

  // Closing the sheet reloads the chat; leaving forgets it and calls onGone instead of popping.
  const std::size_t details = svc.requests("GET", "/svc/api/social/circles/7").size();
  t.tap(ui::find::byKey(ui::Key("chat-settings")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("settings-close"))); }));
  t.tap(ui::find::byKey(ui::Key("settings-close")));
  ASSERT_TRUE(pumpUntil([&] { return svc.requests("GET", "/svc/api/social/circles/7").size() > details; }));
  svc.on("POST", "/svc/api/social/circles/7/leave").status(500);
  t.tap(ui::find::byKey(ui::Key("chat-settings")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("settings-leave"))); }));
  t.tap(ui::find::byKey(ui::Key("settings-leave")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't leave that circle"); }));
  EXPECT_FALSE(gone);
  svc.on("POST", "/svc/api/social/circles/7/leave").json({{"ok", true}});
  t.tap(ui::find::byKey(ui::Key("settings-leave")));
  ASSERT_TRUE(pumpUntil([&] { return gone; }));
  EXPECT_FALSE(CircleCache::instance().messagesFor(7));
}

TEST(CircleParty, RefusalCodes) {
  EXPECT_EQ(partyRefusalOf("hls_only"), PartyStartRefusal::hlsOnly);
  EXPECT_EQ(partyRefusalOf("daily_cap"), PartyStartRefusal::dailyCap);
  EXPECT_EQ(partyRefusalOf("guest_daily_limit"), PartyStartRefusal::needsPremium);
  EXPECT_EQ(partyRefusalOf("premium_required"), PartyStartRefusal::needsPremium);
  EXPECT_EQ(partyRefusalOf("other"), std::nullopt);
  EXPECT_EQ(partyRefusalOf(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// The demo's own circle: a page that goes further back, a system line, a bare poll, reactions.
TEST_F(CircleScreensTest, TheDemoCircleOpensInThePane) {
  const json state =
      json::parse(std::ifstream(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/service/state.json"));
  svc.on("GET", "/svc/api/social/circles").json({{"items", state["circles"]["inbox"]}});
  svc.on("GET", "/svc/api/social/activity").json({{"items", state["circles"]["activity"]}});
  svc.on("GET", "/svc/api/social/circles/7").json(state["circles"]["details"]["7"]);
  json items = json::array();
  const json& all = state["circles"]["messages"]["7"];
  for (std::size_t i = all.size() - 20; i < all.size(); ++i) items.push_back(all[i]);
  svc.on("GET", kMessages).json({{"items", items}, {"hasMore", true}, {"seenBy", json::array()}});
  svc.on("GET", "/svc/api/social/unread").json({{"unread", 0}});
  open(ui::make<CirclesScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Film club"); }));
  t.tap(ui::find::byKey(ui::Key("circle-row-7")));
  // It opens at its newest message; the older rows are above.
  ASSERT_TRUE(pumpUntil([&] { return shows("Agreed, that ending!"); }));
  const ui::Rect list = t.rect(ui::find::byKey(ui::Key("messages")));
  ASSERT_TRUE(shows("Watch party · Salt and Cedar"));  // the newest row, at the list's foot
  EXPECT_NEAR(t.rect(ui::find::text("Watch party · Salt and Cedar")).bottom(), list.bottom(), 60);
  for (int i = 0; i < 20 && !shows("Bruno joined the circle"); ++i) {
    t.scroll(t.center(ui::find::byKey(ui::Key("messages"))), {0, -3});
    t.pump(16);
  }
  EXPECT_TRUE(shows("Bruno joined the circle"));
  EXPECT_TRUE(shows("Which night?"));
}


// Two chats open at once (the pane and a pushed page) each keep their circle's name for good.
TEST_F(CircleScreensTest, KeptNamesOfTwoOpenChatsBothLast) {
  for (int id : {7, 8}) {
    const std::string path = "/svc/api/social/circles/" + std::to_string(id);
    svc.on("GET", path).json({{"id", id}, {"name", "Heat"}, {"isOwner", true}, {"namedAfterFirstFilm", true},
                              {"filmCount", 3}});
    svc.on("GET", path + "/messages").json(page({message(id, "hi " + std::to_string(id))}));
    svc.on("POST", path + "/read").json({{"ok", true}});
  }
  auto chat = [](int id) {
    return ui::Expanded(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = id, .inPane = true},
                                                   ui::Key("chat-" + std::to_string(id))));
  };
  open(ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch}, {chat(7), chat(8)}));
  ASSERT_TRUE(pumpUntil([&] { return t.count(ui::find::byKey(ui::Key("nudge-keep"))) == 2; }));
  EXPECT_TRUE(shows("This circle has watched 3 films now"));
  t.tap(ui::find::descendant(ui::find::byKey(ui::Key("chat-7")), ui::find::byKey(ui::Key("nudge-keep"))));
  t.tap(ui::find::descendant(ui::find::byKey(ui::Key("chat-8")), ui::find::byKey(ui::Key("nudge-keep"))));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("nudge-keep"))));
  EXPECT_EQ(RenameNudgeKept::read(), (std::set<std::int64_t>{7, 8}));

  // Opened again later, neither shows the nudge.
  t.mount(ui::Nothing());
  t.pump();
  open(ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch}, {chat(7), chat(8)}));
  ASSERT_TRUE(pumpUntil([&] { return shows("hi 8") && shows("hi 7"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("nudge-keep"))));
}

}  // namespace
}  // namespace bl
