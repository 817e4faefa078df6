// The Me screen's and profiles' pictures, against their committed ones: the
// signed-out page, each tab, the statistics full and empty, the plans, My
// Lists, a milestone page, a viewer's profile with all their lists, and the
// kids heads-up banner; at 1280×720 with the desktop layout and 800×720 without.
#include <gtest/gtest.h>

#include "core/api/premium_status.h"
#include "core/theme/app_theme.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/home_test_fixture.h"
#include "features/kids/kids_heads_up.h"
#include "features/me/data/me_test_fixture.h"
#include "features/me/me_gallery_settle.h"
#include "features/me/me_library.h"
#include "features/me/me_screen.h"
#include "features/me/me_stats.h"
#include "features/me/me_subscription.h"
#include "features/me/milestones.h"
#include "features/profile/user_profile_screen.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Lists with the ids 1 to n, where odd ones are public and even ones private, so seven give four
// public and three private. Times and owner are fixed to keep the pictures the same from run to
// run.
Json lists(int n) {
  Json items = Json::array();
  for (int i = 1; i <= n; ++i)
    items.push_back({{"id", i}, {"name", "List " + std::to_string(i)}, {"itemCount", i}, {"visibility", i % 2 ? "public" : "private"},
                     {"updatedAt", "2026-03-05T23:30:00Z"}, {"owner", "ana"}, {"ownerName", "Ana"}});
  return items;
}

// Holds one tester at a time over a fixed set of service answers. A test signs in, changes routes
// where it needs to, calls show with a page and then compares the picture; show already waits for
// the page to settle.
class MeGallery : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    // These stores are shared by the whole process, so what an earlier test left in them would
    // otherwise appear in the pictures.
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    PremiumStatus::resetForTest();
    // Calls that have no route of their own get a plain 404, so a page draws its state for a
    // missing answer.
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/me/stats").json(fullStatsAnswer());
    // The total equals the number of items and hasMore is false, so this one answer is the
    // complete set.
    svc.on("GET", "/svc/api/lists").json({{"items", lists(7)}, {"total", 7}, {"hasMore", false}});
    svc.on("GET", "/svc/api/interactions/watched").json({{"items", Json::array()}});
    svc.on("GET", "/svc/api/me/milestones").json(milestonesAnswer(8, 14));
    svc.on("GET", "/svc/api/me/taste").json(Json::object());
    // The starting plan is the free one; the plans test replaces this answer for each of its
    // pictures.
    svc.on("GET", "/svc/api/premium/download/status").json({{"premium", false}});
    svc.on("GET", "/svc/api/profile/ana")
        .json({{"user", {{"id", "u1"}, {"name", "Ana"}, {"username", "ana"}, {"createdAt", "2024-03-05T23:30:00Z"},
                         {"premium", true}}},
               {"lists", lists(7)}});
    svc.on("GET", "/svc/api/profile/ana/stats")
        .json({{"watched", 120}, {"watchedThisYear", 30}, {"watchlist", 14}, {"liked", 40}, {"publicLists", 7},
               {"upvotes", 52}, {"saved", 9}});
    svc.on("GET", "/svc/api/reviews/user/ana")
        .json({{"items", {{{"id", 1}, {"contentId", 5}, {"body", "Quietly beautiful."}, {"score", 4}, {"rating", 7},
                           {"createdAt", "2024-03-05T23:30:00Z"}, {"content", {{"title", "Salt and Cedar"},
                                                                              {"content_type", "SERIES"}}}}}}});
    // The id in the path is the one the profile answer gives for ana.
    svc.on("GET", "/svc/api/social/relationship/u1").json({{"following", true}});
  }
  // The order matters: the page is unmounted first, then open exchanges end while the tester still
  // exists, then the tester goes, and the shared stores are reset after that, when no view is left
  // to read them.
  void TearDown() override {
    // A test that never called show has no tester.
    if (t) {
      t->mount(ui::Nothing());
      t->pump();
    }
    svc.releaseAll();
    settleExchanges();
    t.reset();
    PremiumStatus::resetForTest();
    InteractionsStore::resetForTest();
    InteractionEvents::resetForTest();
    HomeDataTest::TearDown();
  }
  // Replaces whatever was shown before with a new tester of the given size. The page sits in a
  // navigator, inside the desktop shell if asked for, with the snack bars and the dark theme
  // around it.
  void show(ui::Size size, ui::Ref page, bool desktop = true) {
    if (t) {
      // The old page must be unmounted here, because the assignment below builds the new tester
      // before it destroys the old one.
      t->mount(ui::Nothing());
      t->pump();
    }
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = size});
    // The builder keeps its own copy of page, as it can run after this function has returned. The
    // box paints the theme's background behind pages that bring none.
    ui::Ref app = ui::make<ui::Navigator>(ui::NavigatorOptions{
        .initialRoutes = {ui::pageRoute({.builder = [page](ui::Context& cx) {
          return ui::Box({.decoration = {.color = AppColors::of(cx).background}}, page);
        }})}});
    t->mount(Themed(AppTheme::dark(),
                    ui::make<ui::SnackBarMessenger>(desktop ? ui::make<DesktopShell>(true, app) : app)));
    settle();
  }
  // Moves the fixture's fake clock, so waits and fades pass without real time of the same length.
  void settle() { settleMeGallery(*t, clock.clock); }
  ::testing::AssertionResult picture(const std::string& name) {
    return testing_pictures::matches(*t, "docs/pictures/me/" + name);
  }
  // Null until the first show.
  std::unique_ptr<ui::Tester> t;
};

// Starts signed out and signs in midway, so the signed-out picture has to stay first. A new screen
// is mounted for each picture, and none carries over the state of the one before.
TEST_F(MeGallery, TheMeScreenByStateAndTab) {
  base::runUntil(AuthService::instance().restore());
  show({1280, 720}, ui::make<MeScreen>());
  EXPECT_TRUE(picture("me-signed-out-1280x720.png"));

  signIn("u1", "Ana", "ana");
  show({1280, 720}, ui::make<MeScreen>());
  EXPECT_TRUE(picture("me-library-1280x720.png"));
  // The same page without the shell, at the narrow size.
  show({800, 720}, ui::make<MeScreen>(), false);
  EXPECT_TRUE(picture("me-library-800x720.png"));

  // The library is not listed, since it is what the screen opened on above without a requested
  // tab.
  const std::pair<MeTab, const char*> tabs[] = {{MeTab::stats, "me-stats-1280x720.png"},
                                                {MeTab::subscription, "me-subscription-free-1280x720.png"},
                                                {MeTab::settings, "me-settings-1280x720.png"}};
  for (const auto& [tab, name] : tabs) {
    // Set before the screen is built, so that the new screen opens on this tab.
    MeScreen::requestedTab().set(tab);
    show({1280, 720}, ui::make<MeScreen>());
    EXPECT_TRUE(picture(name)) << name;
  }
  // Scrolled to the tabs: the statistics cards themselves, full and empty.
  show({1280, 1400}, ui::make<MeStatsTab>(MeStats::fromJson(fullStatsAnswer())));
  EXPECT_TRUE(picture("me-stats-full-1280x1400.png"));
  // The tab gets its figures directly here, without the service, and the taller window leaves room
  // for the cards.
  show({1280, 1400}, ui::make<MeStatsTab>(MeStats::empty()));
  EXPECT_TRUE(picture("me-stats-empty-1280x1400.png"));
  // The request is static and SetUp does not clear it, so a later test would open on the settings
  // tab. The picture checks above are EXPECTs, so a mismatch does not skip this line.
  MeScreen::requestedTab().set(std::nullopt);
}

// Begins without signing in, then looks at ana's profile as somebody else and finally as ana.
TEST_F(MeGallery, ThePlansListsMilestoneProfileAndBanner) {
  const std::pair<Json, const char*> plans[] = {
      {{{"premium", true}, {"extendable", true}, {"expiresAt", "2030-01-05T12:00:00Z"}}, "plan-extendable"},
      {{{"premium", true}, {"source", "family"}, {"familyRenews", true}}, "plan-family"},
      {{{"premium", true}}, "plan-premium"}};
  for (const auto& [answer, name] : plans) {
    svc.on("GET", "/svc/api/premium/download/status").json(answer);
    // The kept answer and the store both have to go before the refresh, or the plan of the
    // previous round could be drawn again.
    api().forgetAnswer("/api/premium/download/status");
    PremiumStatus::resetForTest();
    // Finished before the tab is built, so its first frame already knows the plan.
    base::runUntil(PremiumStatus::instance().refresh());
    show({1280, 720}, ui::Padding({.all = 16}, SubscriptionTab()));
    // The name is put together from the table, as in "me-plan-family-1280x720.png".
    EXPECT_TRUE(picture(std::string("me-") + name + "-1280x720.png")) << name;
  }
  show({1280, 720}, ui::make<MyListsScreen>());
  EXPECT_TRUE(picture("my-lists-1280x720.png"));
  // The share is passed in and not worked out here: 3 of 12 watched is the 25 given.
  show({1280, 720}, MilestoneScreen({.key = "k", .title = "Festival winners", .subtitle = "The big prizes",
                                     .total = 12, .watched = 3, .pct = 25}));
  EXPECT_TRUE(picture("milestone-1280x720.png"));
  // Another account than the profile's u1, which makes this the view a visitor gets.
  signIn("me", "Me", "me");
  show({1280, 720}, ui::make<UserProfileScreen>("ana", "Ana", std::nullopt));
  EXPECT_TRUE(picture("profile-other-1280x720.png"));
  show({800, 720}, ui::make<UserProfileScreen>("ana", "Ana", std::nullopt), false);
  EXPECT_TRUE(picture("profile-other-800x720.png"));
  // Now the signed-in id matches the profile's, so the same screen shows the owner's view.
  signIn("u1", "Ana", "ana");
  show({1280, 720}, ui::make<UserProfileScreen>("ana", "Ana", std::nullopt));
  EXPECT_TRUE(picture("profile-own-1280x720.png"));
  std::vector<ApiList> all;
  // Parsed by hand because this screen takes finished lists; the private ones are among them.
  for (const Json& l : lists(7)) all.push_back(ApiList::fromJson(l));
  show({1280, 720}, ui::make<UserListsScreen>("@ana", all));
  EXPECT_TRUE(picture("user-lists-1280x720.png"));
  // The banner is drawn alone over an empty first child, with no page behind it.
  show({1280, 720}, ui::Stack({.fit = ui::StackFit::expand}, {ui::Gap(0), KidsHeadsUpBanner()}));
  EXPECT_TRUE(picture("kids-heads-up-1280x720.png"));
}

}  // namespace
}  // namespace bl
