// The party's sheets: the invite text and addresses, each limit sheet's answer,
// and the start sheet's list, selection, body and refusal roads from the button.
#include "core/api/api_exception.h"
#include "core/service_host.h"
#include "features/player/launch/launch_services.h"
#include "features/watch_party/party_screens_fixture.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/sheets/start_party_sheet.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/watch_together_button.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/semantics_checks.h"

namespace bl::party {
namespace {

using base::Json;

// Checks an invite's words and addresses as plain strings, then taps through the limit sheets, the
// start sheet and the Watch Together button. PartySheetsTest fills the Premium hook with a
// counter, so a test can tell that Premium would have opened without a real screen. StartSheetTest
// adds the start sheet's answer and whether it has closed; RefusedStartTest puts the button on the
// home screen and follows service errors to what the viewer sees. Replies are scripted before the
// sheet or button that asks for them appears, and a sheet's task runs beside the test while frames
// are pumped.
TEST(PartyInviteTextTest, TheMessageNamesTheFilmOrTheEpisodeAndTheLinkKeepsTheCode) {
  struct Case {
    PartyItem item;
    const char* message;
  };
  // Episode 0 must count as an episode, so the number's presence decides and not its value. The
  // empty item shows that a missing title leaves two spaces and breaks nothing else.
  const std::vector<Case> cases = {
      {{.title = "Night Ferry"},
       "Watch Night Ferry with me on Brisalune. It's free, and the film starts when you join."},
      {{.title = "Letters", .episode = 0, .label = "S1 E0"},
       "Watch Letters S1 E0 with me on Brisalune. It's free, and the episode starts when you join."},
      {{}, "Watch  with me on Brisalune. It's free, and the film starts when you join."},
  };
  for (const Case& k : cases) EXPECT_EQ(partyInviteMessage(k.item), k.message);
  EXPECT_EQ(partyInviteLink("AbC9"), siteRoot() + "/party/AbC9");
  // The "&" inside the message becomes %26, while the one between the two parameters stays as it
  // is.
  EXPECT_EQ(telegramShareUrl("https://x/party/A", "Hi & bye"),
            std::string(kTelegramShareOrigin) + "/share/url?url=https%3A%2F%2Fx%2Fparty%2FA&text=Hi%20%26%20bye");
  EXPECT_EQ(whatsAppShareUrl("https://x/party/A", "Hi & bye"),
            std::string(kWhatsAppShareOrigin) + "/?text=Hi%20%26%20bye%20https%3A%2F%2Fx%2Fparty%2FA");
}

TEST(PartyCircleNameTest, ALongTitleIsCutAtItsFortiethCharacterNotItsFortiethByte) {
  const std::string forty(40, 'a');
  EXPECT_EQ(partyCircleName(forty), forty);
  // One character over the limit: 41 go in and the last is dropped.
  EXPECT_EQ(partyCircleName(forty + "b"), forty);
  const std::string accented = std::string(39, 'a') + "éé";  // 41 characters, 43 bytes
  // The result has 40 characters in 41 bytes. A cut at byte 40 would keep 39 letters and half of
  // the first "é", which is not valid UTF-8.
  EXPECT_EQ(partyCircleName(accented), std::string(39, 'a') + "é");
}

class PartySheetsTest : public PartyScreensTest {
 protected:
  void SetUp() override {
    PartyScreensTest::SetUp();
    // Choosing Premium adds one to the counter and ends at once, so the sheet's task can finish in
    // the test.
    premiumFill = LaunchHooks::openPremium.fill([this](LaunchView, PremiumUnlock) -> base::Task<> {
      ++premiumOpened;
      co_return;
    });
  }
  void TearDown() override {
    // The filling holds a pointer to this fixture, so it is given up before the rest is torn down.
    premiumFill = {};
    PartyScreensTest::TearDown();
  }
  // The guard comes from the fixture's own flag, which lives through the test, so the view is
  // still there when a sheet closes and Premium is to open.
  LaunchView view() { return LaunchView(&home(), alive.guard()); }
  void picture(const std::string& name) {
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/" + name + ".png"));
  }
  base::Subscription premiumFill;
  int premiumOpened = 0;
  base::AliveFlag alive;
};

TEST_F(PartySheetsTest, EachLimitSheetAnswersByTheActionChosen) {
  struct Case {
    const char* name;
    std::function<base::Task<bool>()> show;
    const char* title;
    const char* tap;  // none: dismissed
    bool answer;
    int premium;
  };
  // Gives the sheets without an answer a fixed false, so they fit the same table; for them the
  // Premium count is the real check. The task is taken by value so that the coroutine owns it
  // while it waits.
  auto premiumOnly = [](base::Task<> shown) -> base::Task<bool> {
    co_await shown;
    co_return false;
  };
  // Picking Premium and dismissing both answer false on the pick-another sheet, and the count, 1
  // or 0, tells them apart. The offer's first action also reads "Get Premium", yet its count is 0,
  // because showOfferSheet just reports the choice.
  const std::vector<Case> cases = {
      {"pick-another", [&] { return showPartyPickAnotherSheet(view()); }, "This one needs Premium to watch together",
       "Pick another title", true, 0},
      {"pick-another-premium", [&] { return showPartyPickAnotherSheet(view()); },
       "This one needs Premium to watch together", "Get Premium", false, 1},
      {"pick-another-dismissed", [&] { return showPartyPickAnotherSheet(view()); },
       "This one needs Premium to watch together", nullptr, false, 0},
      {"stream-only", [&] { return premiumOnly(showPartyStreamOnlySheet(view())); }, "This one needs Premium here",
       "Get Premium", false, 1},
      {"not-here", [&] { return premiumOnly(showPartyNotHereSheet(view())); },
       "Watch together on your phone or the website", "Not now", false, 0},
      {"daily-cap", [&] { return premiumOnly(showPartyDailyCapSheet(view(), "Two parties a day")); },
       "Two parties a day", "Get Premium", false, 1},
      {"offer", [&] { return showOfferSheet(view(), "Try later.", "Get Premium", "Later", "Many people"); },
       "Many people", "Get Premium", true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    premiumOpened = 0;
    // Empty until the sheet's task has ended, so a sheet that stayed open is not mistaken for the
    // answer false.
    std::optional<bool> answer;
    // A coroutine lambda's captures live in the lambda object and not in the coroutine's frame, so
    // the lambda is handed to base::launch instead of being called on the spot.
    base::spawn(base::launch([&]() -> base::Task<> {
      auto shown = k.show();
      answer = co_await shown;
    }));
    t.pump();
    t.pump(400);
    ASSERT_TRUE(shown(k.title));
    EXPECT_EQ(ui::unnamedControls(t), "");
    // The two variants with a further suffix show the same sheet as "pick-another", so that one
    // picture serves for the three.
    if (!std::string(k.name).starts_with("pick-another-")) picture(std::string("limit-") + k.name + "-1280x720");
    if (k.tap)
      t.tap(ui::find::text(k.tap));
    else
      ui::Navigator::rootOf(home()).maybePop();
    t.pump();
    t.pump(400);
    // Asserted before the value is read: at this point the task, with the Premium step it may
    // include, must be over.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, k.answer);
    EXPECT_EQ(premiumOpened, k.premium);
  }
  EXPECT_NE(std::string("Join from your phone or ").size(), 0u);
}

// Looks for the host's name together with the words on both sides, which proves that the joined
// pieces read as one sentence.
TEST_F(PartySheetsTest, TheNotHereSheetNamesTheSite) {
  base::spawn(showPartyNotHereSheet(view()));
  t.pump();
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::textContaining(std::string("Join from your phone or ") + std::string(kServiceHost) +
                                                ", or get Premium.")));
  ui::Navigator::rootOf(home()).maybePop();
  t.pump(400);
}

// Item 0 is a chat, item 1 a friend and the rest circles, so three items are enough to have one of
// each kind; 0 gives an empty list.
Json targets(int n) {
  Json items = Json::array();
  for (int i = 0; i < n; ++i)
    items.push_back({{"key", "k" + std::to_string(i)},
                     {"kind", i == 0   ? "dm"
                              : i == 1 ? "friend"
                                       : "circle"},
                     {"name", "Name " + std::to_string(i)}});
  return {{"friends", Json::array()}, {"items", items}};
}

class StartSheetTest : public PartySheetsTest {
 protected:
  // The title is captured by value because the coroutine goes on after open() has returned.
  void open(const std::string& title = "Night Ferry") {
    base::spawn(base::launch([this, title]() -> base::Task<> {
      auto shown = showStartPartySheet(home(), StartPartyInput{.contentId = 42, .title = title});
      answer = co_await shown;
      closed = true;
    }));
    t.pump();
    t.pump(400);
    settle();
  }
  std::optional<StartAnswer> answer;
  // Needed beside the answer: a dismissed sheet and one still open both leave the answer empty,
  // and this flag separates them.
  bool closed = false;
};

TEST_F(StartSheetTest, OneTargetPostsNoCircleNameAndTwoPostTheTitle) {
  svc.on("GET", "/svc/api/social/share-targets").json(targets(3));
  svc.on("POST", "/svc/api/watch-party/").json({{"code", "NEW1"}});
  struct Case {
    std::vector<const char*> taps;
    const char* button;
    const char* footnote;
    bool named;
  };
  // One target means an existing chat, so no circle name is posted. With none or with two the
  // party needs a circle of its own, named after the title.
  const std::vector<Case> cases = {
      {{}, "Start the party", "Or just start: you'll get a link to send anyone.", true},
      {{"Name 0"}, "Start the party", "The party goes in this chat. Anyone with the link can join too.", false},
      {{"Name 0", "Name 2"}, "Start · invite 2", "A group is made for the party, with its card in each chat.", true},
  };
  for (const Case& k : cases) {
    // Forgets the requests of the pass before, so that at(0) below is this pass's post. The
    // scripted replies are set once for all three passes.
    svc.clearRequests();
    open();
    EXPECT_TRUE(shown("Chat") && shown("Friend") && shown("Circle"));
    for (const char* name : k.taps) {
      t.tap(ui::find::text(name));
      t.pump(200);
    }
    EXPECT_TRUE(shown(k.button)) << k.button;
    EXPECT_TRUE(shown(k.footnote)) << k.footnote;
    EXPECT_EQ(ui::unnamedControls(t), "");
    // The picture is taken with two targets selected, and the window is put back to its first size
    // before the start button is tapped.
    if (k.taps.size() == 2) {
      picture("start-two-selected-1280x720");
      t.setWindow({600, 900});
      t.pump(400);
      picture("start-two-selected-600x900");
      t.setWindow({1280, 720});
      t.pump(400);
    }
    t.tap(ui::find::text(k.button));
    t.pump();
    settle();
    t.pump(400);
    // Checked before the answer, which still holds the previous pass's value if this sheet has not
    // closed.
    ASSERT_TRUE(closed);
    ASSERT_TRUE(answer && answer->code);
    EXPECT_EQ(*answer->code, "NEW1");
    const Json body = svc.requests("POST", "/svc/api/watch-party/").at(0).json();
    EXPECT_EQ(body.contains("newCircleName"), k.named);
    if (k.named) {
      EXPECT_EQ(body["newCircleName"], "Night Ferry");
    }
    // With nobody selected the field is left out altogether and not sent as an empty list.
    EXPECT_EQ(body.contains("invite"), !k.taps.empty());
    EXPECT_EQ(body["tab"], "start");
    closed = false;
  }
}

TEST_F(StartSheetTest, SearchFiltersPastSixAndThe31stSelectionIsIgnored) {
  svc.on("GET", "/svc/api/social/share-targets").json(targets(31));
  open();
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("start-search"))));
  // Typing the name first narrows the list, so the row can be tapped without scrolling to it. A
  // second call with the same number takes the selection back.
  auto toggle = [&](int i) {
    const std::string name = "Name " + std::to_string(i);
    t.enterText(ui::find::byKey(ui::Key("start-search")), name);
    t.pump(100);
    t.tap(ui::find::text(name));
    t.pump(200);
  };
  // Numbers 0 to 30 make 31 taps, and the last one is over the limit, so the button stays at 30.
  for (int i = 0; i < 31; ++i) toggle(i);
  EXPECT_TRUE(shown("Start · invite 30"));
  // Taking out number 3 leaves 29 and makes room. Number 30 then brings the count back to 30,
  // which shows that its first tap was ignored: had it been selected, this tap would have removed
  // it.
  toggle(3);
  EXPECT_TRUE(shown("Start · invite 29"));
  toggle(30);
  EXPECT_TRUE(shown("Start · invite 30"));
  t.enterText(ui::find::byKey(ui::Key("start-search")), "zzz");
  t.pump(100);
  EXPECT_TRUE(shown("Nobody by that name."));
  // Emptying the field brings the whole list back.
  t.enterText(ui::find::byKey(ui::Key("start-search")), "");
  t.pump(100);
  EXPECT_TRUE(shown("Name 0"));
  ui::Navigator::rootOf(home()).maybePop();
  t.pump(400);
  ASSERT_TRUE(closed);
  // Closing without starting gives no answer, even with 30 targets selected.
  EXPECT_FALSE(answer);
}

// Two failures in a row: the list answers 500, which the sheet shows as having no chats or friends
// while starting stays possible, and then the start itself gets no reply. The sheet must stay open
// with its button back, so that the viewer can try again.
TEST_F(StartSheetTest, AStartThatCannotReachTheServiceKeepsTheSheetAndSaysSo) {
  svc.on("GET", "/svc/api/social/share-targets").status(500);
  svc.on("POST", "/svc/api/watch-party/").drop();
  open();
  EXPECT_TRUE(shown("No chats or friends yet. Start, then send the link to anyone."));
  t.tap(ui::find::text("Start the party"));
  t.pump();
  settle();
  t.pump(100);
  EXPECT_TRUE(shown("The party could not start."));
  EXPECT_FALSE(closed);
  EXPECT_TRUE(shown("Start the party"));
  ui::Navigator::rootOf(home()).maybePop();
  t.pump(400);
}

// The button's roads after the sheet: a code opens the party, each refusal its sheet or message.
class RefusedStartTest : public PartySheetsTest {
 protected:
  void SetUp() override {
    // This calls the base fixture directly and passes over PartySheetsTest::SetUp, because the
    // button has to be the home view. That is why the Premium hook is filled again below; the
    // inherited TearDown gives it up.
    PartyScreensTest::SetUpWith([] { return ui::make<WatchTogetherButton>(42, "Night Ferry", std::nullopt); });
    svc.on("GET", "/svc/api/watch-party/available")
        .json({{"available", true}, {"canHost", true}, {"premium", false}, {"hostRules", {{"startsPerDay", 2}}}});
    svc.on("GET", "/svc/api/social/share-targets").json(targets(0));
    svc.on("GET", "/svc/api/watch-party/LIVE7").json({{"status", "ended"}});
    // The cache can outlast a test, so it is emptied before the button mounts; otherwise the
    // button could show an earlier test's offer and not ask the service. The replies above must be
    // in place by then too.
    PartyOfferCache::resetForTest();
    mountHome();
    premiumFill = LaunchHooks::openPremium.fill([this](LaunchView, PremiumUnlock) -> base::Task<> {
      ++premiumOpened;
      co_return;
    });
    settle();
  }
};

TEST_F(RefusedStartTest, EachRefusedStartTakesItsRoad) {
  struct Case {
    int status;
    const char* code;
    const char* message;
    const char* seen;
  };
  // The code plays two parts. With 409 it names the party already hosted, which is opened: LIVE7
  // has ended, and "../x" cannot be opened as a party. In the other rows it is the reason:
  // hls_only brings up the pick-another sheet with that sheet's own title, while the rest show the
  // service's message.
  const std::vector<Case> cases = {
      {409, "LIVE7", "You already host a party.", "This watch party has ended"},
      {409, "../x", "You already host a party.", "This watch party could not be opened"},
      {403, "hls_only", "Download only.", "This one needs Premium to watch together"},
      {403, "daily_cap", "Two parties a day.", "Two parties a day."},
      {403, "premium_required", "Hosting this needs Premium.", "Hosting this needs Premium."},
      {400, "boom", "Something broke.", "Something broke."},
  };
  ASSERT_TRUE(shown("Watch together"));
  EXPECT_EQ(ui::unnamedControls(t), "");
  // Taken after the button has loaded its offer, so the comparison at the end counts just what the
  // refusals cause.
  const std::size_t asks = asked("GET", "/svc/api/watch-party/available");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    // Replaces the reply of the pass before; the button itself stays mounted through the whole
    // table.
    svc.on("POST", "/svc/api/watch-party/").status(k.status).json({{"code", k.code}, {"message", k.message}});
    t.tap(ui::find::byKey(ui::Key("watch-together")));
    t.pump();
    t.pump(400);
    settle();
    t.tap(ui::find::text("Start the party"));
    t.pump();
    settle();
    t.pump(400);
    settle();
    EXPECT_TRUE(shown(k.seen));
    // Closes whatever this refusal opened, so the next pass finds the button uncovered.
    popAll();
  }
  // No refusal makes the button ask for its offer again.
  EXPECT_EQ(asked("GET", "/svc/api/watch-party/available"), asks);
  // One request for LIVE7 over the whole table: its own row opens that party, and no later row
  // goes back to it.
  EXPECT_EQ(asked("GET", "/svc/api/watch-party/LIVE7"), 1u);
}

}  // namespace
}  // namespace bl::party
