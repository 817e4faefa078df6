// The nudge to link Telegram before a Telegram file opens: once a viewer in a
// run, only for a Premium viewer without a linked Telegram where linking is
// available, and what each answer does.
#include "features/content/download_sheets/sheet_test_fixture.h"
#include "features/content/download_sheets/telegram_nudge.h"
#include "features/me/widgets/me_settings.h"

namespace bl {
namespace {

enum class Answer { connect, carryOn, dismiss };

class NudgeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    svc.on("GET", "/svc/api/premium/download/status").json({{"premium", false}});
    svc.on("GET", "/svc/api/content/50/files")
        .json({{"English", {{"720p", {file(1, "Some.Film.2021.720p.WEB.mkv", "720p"),
                                      file(2, "Some.Film.2021.720p.BluRay.mkv", "720p")}}}}});
    _doors.add(TelegramConnect::prime.fill([this]() -> base::Task<> {
      ++primes;
      co_return;
    }));
    _doors.add(TelegramConnect::available.fill([this] { return available; }));
    _doors.add(TelegramConnect::open.fill([this](ui::Context&) -> base::Task<> {
      ++connects;
      co_return;
    }));
  }
  void TearDown() override {
    _doors = {};
    SheetTest::TearDown();
  }
  // A new run: nothing opened lately, the nudge not spent, the membership not read (a read
  // still running is dropped by the clear).
  void freshRun() {
    TelegramRoute::resetForTest();
    PremiumStatus::instance().clear();
    TelegramRoute::launcher() = [this](std::string link) -> base::Task<LinkOutcome> {
      opened.push_back(link);
      co_return LinkOutcome::opened;
    };
  }
  void closeSheet() {
    ui::Navigator::rootOf(*page).maybePop();
    t.pumpAndSettle();
  }
  bool nudgeShown() { return t.exists(ui::find::byType<TelegramNudgeSheet>()); }
  void tapFile(int id) {
    t.tap(ui::find::byKey(ui::Key("trigger-" + std::to_string(id))));
    t.pump(400);
  }
  void answer(Answer a) {
    if (a == Answer::connect) t.tap(ui::find::byKey(ui::Key("nudge-connect")));
    if (a == Answer::carryOn) t.tap(ui::find::byKey(ui::Key("nudge-carry-on")));
    if (a == Answer::dismiss) t.tapAt({8, 8});  // the barrier
    ASSERT_TRUE(pumpUntil([&] { return !nudgeShown(); }));
    t.pump(200);
  }

  bool available = true;
  int primes = 0;
  int connects = 0;

 private:
  base::Subscriptions _doors;
};

TEST_F(NudgeTest, EachAnswerOfTheNudgeDoesItsOwnThingAndTheNextFileOpensWithoutIt) {
  struct Case {
    Answer answer;
    std::size_t opened;  // links opened by the answer
    int connects;
  };
  for (const Case& c : {Case{Answer::connect, 0, 1}, Case{Answer::carryOn, 1, 0}, Case{Answer::dismiss, 0, 0}}) {
    freshRun();
    opened.clear();
    connects = 0;
    signIn();
    PremiumStatus::instance().adoptGrant(clock->wallMs() + 86'400'000);
    openFiles(50);
    EXPECT_GE(primes, 1);
    tapFile(2);
    ASSERT_TRUE(pumpUntil([&] { return nudgeShown(); }));
    EXPECT_TRUE(t.exists(ui::find::text("Link Telegram to this account")));
    EXPECT_TRUE(opened.empty());
    answer(c.answer);
    EXPECT_EQ(opened.size(), c.opened);
    EXPECT_EQ(connects, c.connects);

    // Spent on this viewer: the next file opens straight away.
    if (!t.exists(ui::find::byType<FilesSheet>())) openFiles(50);
    tapFile(1);
    EXPECT_FALSE(nudgeShown());
    ASSERT_TRUE(pumpUntil([&] { return opened.size() == c.opened + 1; }));
    EXPECT_EQ(opened.back(), "https://telegram.dog/c/7/1");
    closeSheet();
  }
}

TEST_F(NudgeTest, OnlyAPremiumViewerWithoutTelegramWhereLinkingIsAvailableIsNudgedOnceEachViewer) {
  struct Case {
    const char* what;
    bool premium, linked, linkable;
    bool nudged;
  };
  for (const Case& c : {Case{"premium, not linked, linkable", true, false, true, true},
                        Case{"not premium", false, false, true, false},
                        Case{"already linked", true, true, true, false},
                        Case{"linking not known to be available", true, false, false, false}}) {
    freshRun();
    signIn();
    if (c.premium) PremiumStatus::instance().adoptGrant(clock->wallMs() + 86'400'000);
    PremiumStatus::instance().setTelegramLinked(c.linked);
    available = c.linkable;
    openFiles(50);
    tapFile(2);
    t.pump(400);
    EXPECT_EQ(nudgeShown(), c.nudged) << c.what;
    if (c.nudged) answer(Answer::carryOn);
    if (!t.exists(ui::find::byType<FilesSheet>())) openFiles(50);
    closeSheet();
  }

  // Spent on one viewer, the nudge is due again for another one signed in.
  freshRun();
  available = true;
  signIn();
  PremiumStatus::instance().adoptGrant(clock->wallMs() + 86'400'000);
  openFiles(50);
  tapFile(2);
  ASSERT_TRUE(pumpUntil([&] { return nudgeShown(); }));
  answer(Answer::dismiss);
  AuthUser other;
  other.id = "viewer-2";
  AuthService::instance().setUser(std::make_shared<const AuthUser>(other));
  tapFile(1);
  EXPECT_TRUE(pumpUntil([&] { return nudgeShown(); }));
  answer(Answer::dismiss);
}

}  // namespace
}  // namespace bl
