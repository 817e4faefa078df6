// A viewer's profile page against the fake service on the fake clock: failing
// side reads, follow and its roll-back, signed out, the own profile's live
// counts, the handle rule and the lists grid.
#include "features/profile/user_profile_screen.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/home_test_fixture.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Routes registered later win over earlier ones, and the tests build on that: they add their own
// routes over the ones from SetUp, or register the same path again to change its answer.
class UserProfileTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    // Registered first as the fallback, so a read that a test sets no route for, such as the
    // stats, fails with 404.
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    // The id "u1" is what the follow and relationship paths carry, and what makes the viewer the
    // owner when signed in as "u1". The time is late on 5 March in UTC, so the month stays March
    // in every time zone.
    svc.on("GET", "/svc/api/profile/ana")
        .json({{"user", {{"id", "u1"}, {"name", "Ana"}, {"username", "ana"}, {"createdAt", "2024-03-05T23:30:00Z"}}},
               {"lists", Json::array()}});
  }
  void TearDown() override {
    // The page goes away before the held answers are released, so a late answer finds no mounted
    // screen. The exchanges settle before the shared stores are reset, so that none of them can
    // write into the next test's state.
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    HomeDataTest::TearDown();
  }
  // Pumps only once, so the page's reads may still be running on return; tests wait with until().
  // The reference is good only while the page stays mounted.
  UserProfileScreenState& open() {
    t.mount(Themed(AppTheme::dark(),
                   ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                       .initialRoutes = {ui::pageRoute({.builder = [](ui::Context&) {
                         return ui::make<UserProfileScreen>("ana", "Ana", std::nullopt);
                       }})}}))));
    t.pump();
    return t.state<UserProfileScreenState>(ui::find::byType<UserProfileScreen>());
  }
  bool until(const std::function<bool()>& done) { return t.pumpUntil(done); }
  ui::Tester t{{.size = {1280, 2400}}};
};

TEST_F(UserProfileTest, FailingSideReadsLeaveTheHeaderAndAFailedFollowRollsBack) {
  signIn("me", "Me", "me");
  svc.on("GET", "/svc/api/social/relationship/u1").status(404);
  auto& s = open();
  // Waiting for the profile alone would not do: "WATCHED" could be absent merely because the stats
  // were still being read.
  ASSERT_TRUE(until([&] { return s.profile() && ApiClient::exchangesUnderWay() == 0; }));
  EXPECT_TRUE(t.exists(ui::find::text("Joined Mar 2024")));
  EXPECT_FALSE(t.exists(ui::find::text("WATCHED")));
  EXPECT_TRUE(t.exists(ui::find::text("Follow")));

  // The hold keeps the 409 back, which leaves time to see the follow shown early and to tap again
  // while the request is under way.
  auto& post = svc.on("POST", "/svc/api/social/follow/u1").status(409).json({{"message", "no"}}).hold();
  t.tap(ui::find::text("Follow"));
  t.pump();
  EXPECT_TRUE(s.following()) << "shown before the service answers";
  ASSERT_TRUE(until([&] { return post.held() == 1; }));
  t.tap(ui::find::text("Following"));  // busy: the second tap does nothing
  post.release();
  // The roll-back and the message are awaited together, as both follow from the same refused
  // answer.
  ASSERT_TRUE(until([&] { return !s.following() && t.exists(ui::find::text("That didn't work")); }));
  EXPECT_EQ(svc.requests("POST", "/svc/api/social/follow/u1").size(), 1u);
  // A second tap that got through would unfollow, hence the check for DELETE as well as for a
  // single POST.
  EXPECT_TRUE(svc.requests("DELETE", "/svc/api/social/follow/u1").empty());
}

TEST_F(UserProfileTest, SignedOutAFollowAsksForAnAccountAndSendsNothing) {
  auto& s = open();
  ASSERT_TRUE(until([&] { return s.profile().has_value(); }));
  t.tap(ui::find::text("Follow"));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Sign in first")));
  EXPECT_TRUE(svc.requests("POST", "/svc/api/social/follow/u1").empty());
  // Without an account there is no relationship to ask about, so that read is skipped too.
  EXPECT_TRUE(svc.requests("GET", "/svc/api/social/relationship/u1").empty());
}

TEST_F(UserProfileTest, TheOwnProfileCountsMarksAtOnceAndTakesTheReadAfterConfirmation) {
  signIn("u1", "Ana", "ana");
  svc.on("GET", "/svc/api/social/relationship/u1").json({{"following", false}});
  svc.on("GET", "/svc/api/profile/ana/stats").json({{"watched", 5}, {"watchedThisYear", 1}});
  auto& s = open();
  ASSERT_TRUE(until([&] { return s.stats().has_value(); }));
  EXPECT_TRUE(s.isSelf());
  InteractionEvents::instance().emit({.interaction = Interaction::watched, .contentId = 7, .active = true});
  // The unsettled mark adds one to both watched counts at once: 5 and 1 become 6 and 2. The two
  // counts that the answer leaves out read as 0.
  EXPECT_EQ(s.liveCounts(), (std::vector<std::int64_t>{6, 2, 0, 0}));
  // The new answer has to be in place before the settled event below, because that event sets off
  // the re-read.
  svc.on("GET", "/svc/api/profile/ana/stats").json({{"watched", 6}, {"watchedThisYear", 2}});
  api().forgetAnswer("/api/profile/ana/stats");  // as the mark's write does
  InteractionEvents::instance().emit(
      {.interaction = Interaction::watched, .contentId = 7, .active = true, .settled = true});
  ASSERT_TRUE(until([&] { return s.stats()->watched == 6; }));
  // Had the mark's delta outlived the new read, this would be 7 and 3.
  EXPECT_EQ(s.liveCounts(), (std::vector<std::int64_t>{6, 2, 0, 0})) << "never counted twice";
  InteractionEvents::instance().emit({.interaction = Interaction::liked, .contentId = 8, .active = true});
  InteractionEvents::instance().emit(
      {.interaction = Interaction::liked, .contentId = 8, .active = false, .rollback = true});
  // The like took the last count to 1 and its roll-back returns it to 0.
  EXPECT_EQ(s.liveCounts(), (std::vector<std::int64_t>{6, 2, 0, 0}));
}

TEST(UserProfileRules, HandlesAndTheListsGrid) {
  EXPECT_EQ(profileHandle("  @ana "), "ana");
  EXPECT_EQ(profileHandle("@"), std::nullopt);
  EXPECT_EQ(profileHandle("   "), std::nullopt);
  // At 700, 720 / 340 gives 2 columns; a cell is (700 - 20) / 2 = 340 wide and 340 / 2 + 182 = 352
  // high. At 300 the division gives less than 1, so the minimum of one column holds, with a height
  // of 150 + 182 = 332.
  const ListGrid wide = listGrid(700), narrow = listGrid(300);
  EXPECT_EQ(wide.columns, 2);
  EXPECT_DOUBLE_EQ(wide.cellWidth, 340);
  EXPECT_DOUBLE_EQ(wide.cellHeight, 352);
  EXPECT_EQ(narrow.columns, 1);
  EXPECT_DOUBLE_EQ(narrow.cellHeight, 332);
}

}  // namespace
}  // namespace bl
