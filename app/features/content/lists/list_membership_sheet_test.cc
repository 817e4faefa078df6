// The list sheet opened from a title's page against the fake service: making a
// list that holds the title, a make whose add failed, and changes refused.
#include "features/content/lists/list_membership_sheet.h"

#include <glib.h>

#include "core/theme/app_theme.h"
#include "features/content/content_detail_screen.h"
#include "features/content/data/interactions_store.h"
#include "features/content/detail_links.h"
#include "features/content/section_test_fixture.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/launch/free_episode.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Fixture that opens the sheet from the page of title 42, with the service faked by svc. It
// registers the routes the page itself needs; each test adds its own list routes before calling
// openSheet.
class ListSheetTest : public WatchProgressTest {
 protected:
  void SetUp() override {
    WatchProgressTest::SetUp();
    // The environment belongs to the whole process, so TearDown takes this value out again.
    g_setenv("BL_CDN_ORIGIN", svc.origin().c_str(), TRUE);
    // These stores are reached through static calls and outlive a single test, so state left by an
    // earlier one would leak in here.
    InteractionsStore::resetForTest();
    PlayerLaunchGate::resetForTest();
    FreeEpisode::resetForTest();
    svc.on("GET", "/svc/api/content/42")
        .json({{"content_id", 42}, {"title", "The Long Quiet"}, {"content_type", "MOVIE"}});
    svc.on("GET", "/svc/api/content/42/*").json(Json::object());
    svc.on("GET", "/svc/api/reviews/content/42*").json(Json::object());
    svc.on("GET", "/svc/api/lists/content/42").json({{"listIds", Json::array()}});
    svc.on("GET", "/svc/api/interactions").json(Json::object());
    // The store is created before the sign-in, and the wait then keeps a test from starting while
    // its interactions are still loading.
    InteractionsStore::instance();
    signIn("A");
    ASSERT_TRUE(base::runUntil([] { return InteractionsStore::instance().loaded(); }, 5000));
  }
  // The page goes first, so no view is left using the store when it is reset.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    hooks.clear();
    // The condition is never true, so this runs the loop for the whole timeout and gives work
    // still in flight a chance to finish before the reset.
    base::runUntil([] { return false; }, 150);
    InteractionsStore::resetForTest();
    g_unsetenv("BL_CDN_ORIGIN");
    WatchProgressTest::TearDown();
  }
  // A failed ASSERT here leaves only this helper, not the calling test, which then goes on without
  // a sheet.
  void openSheet() {
    test::mountPage(
        t, [](ui::Context&) { return ui::make<ContentDetailScreen>(ContentDetailScreen::Args{.contentId = 42}); },
        true);
    ASSERT_TRUE(pumpUntil([&] { return shows("detail-list"); }));
    t.tap(ui::find::byKey(ui::Key("detail-list")));
    ASSERT_TRUE(pumpUntil([&] { return shows("lists-create"); }));
  }
  void create(const std::string& name) {
    t.enterText(ui::find::byKey(ui::Key("lists-name")), name);
    // A frame between typing and tapping lets the sheet take in the name before the button is
    // pressed.
    t.pump();
    t.tap(ui::find::byKey(ui::Key("lists-create")));
  }
  bool pumpUntil(const std::function<bool()>& done) { return test::pumpUntil(t, done); }
  bool shows(const std::string& key) { return t.exists(ui::find::byKey(ui::Key(key))); }
  std::size_t posts(const std::string& path) { return svc.requests("POST", path).size(); }

  ui::Tester t{{.size = {1280, 1400}}};
  base::Subscriptions hooks;
};

// Follows a create from an empty sheet: one post makes list 9, a second puts title 42 into it, and
// the row then reads "1 item".
TEST_F(ListSheetTest, MakingAListSendsBothPostsAndThePageReadsInListWithoutAskingAgain) {
  svc.on("GET", "/svc/api/lists").json({{"items", Json::array()}});
  svc.on("POST", "/svc/api/lists").json({{"id", 9}, {"name", "Favourites"}, {"visibility", "private"}});
  svc.on("POST", "/svc/api/lists/9/items").json(Json::object());
  openSheet();
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("You don't have any lists yet. Create one below.")); }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/lists").back().param("limit"), "100");
  // The spaces around the name are deliberate: the body checked below holds "Favourites" without
  // them.
  create("  Favourites ");
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("1 item")); }));
  EXPECT_EQ(svc.requests("POST", "/svc/api/lists").back().json(),
            Json({{"name", "Favourites"}, {"visibility", "private"}}));
  EXPECT_EQ(svc.requests("POST", "/svc/api/lists/9/items").back().json(), Json({{"contentId", 42}}));
  // Counted just before closing, so an equal count afterwards shows that "In list" came from the
  // sheet's answer and not from a new request.
  const auto asked = svc.requests("GET", "/svc/api/lists/content/42").size();
  t.tap(ui::find::byKey(ui::Key("lists-close")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("In list")); }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/lists/content/42").size(), asked);
}

TEST_F(ListSheetTest, AListMadeWhoseAddFailedIsSaidSoAndCreateAgainAddsToIt) {
  svc.on("GET", "/svc/api/lists").json({{"items", Json::array()}});
  svc.on("POST", "/svc/api/lists").json({{"id", 9}, {"name", "Favourites"}});
  // The first add gets a 500 and the next one succeeds, which is what lets the second tap on
  // create go through.
  svc.on("POST", "/svc/api/lists/9/items").status(500).then().json(Json::object());
  openSheet();
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("You don't have any lists yet. Create one below.")); }));
  create("Favourites");
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("List created, but the title wasn't added")); }));
  // The new list has its row although the add failed, since the list itself exists by then.
  EXPECT_TRUE(t.exists(ui::find::text("0 items")));
  t.tap(ui::find::byKey(ui::Key("lists-create")));  // the name is still there
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("1 item")); }));
  // The second tap reused list 9: one list was posted, two adds were tried and there is still a
  // single row for it.
  EXPECT_EQ(posts("/svc/api/lists"), 1u);
  EXPECT_EQ(posts("/svc/api/lists/9/items"), 2u);
  EXPECT_EQ(t.count(ui::find::byKey(ui::Key("list-9"))), 1u);
}

TEST_F(ListSheetTest, ChangesShowOnlyOnceTakenAndOneAtATimePerList) {
  svc.on("GET", "/svc/api/lists")
      .json({{"items", {{{"id", 3}, {"name", "Weekend"}, {"itemCount", 4}, {"visibility", "public"}}}}});
  // The id comes as text here but as the number 3 in the list itself. The sheet has to match the
  // two, or the first tap would add instead of remove.
  svc.on("GET", "/svc/api/lists/content/42").json({{"listIds", {"3"}}});
  // The answer is kept back until release, which leaves the change pending long enough to tap
  // again and look at the row.
  auto& held = svc.on("DELETE", "/svc/api/lists/3/items/42").json(Json::object()).hold();
  svc.on("POST", "/svc/api/lists/3/items").status(500);
  openSheet();
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("4 items")); }));
  t.tap(ui::find::byKey(ui::Key("list-3")));
  t.pump();
  t.tap(ui::find::byKey(ui::Key("list-3")));  // pending: ignored
  ASSERT_TRUE(pumpUntil([&] { return held.held() == 1; }));
  // The request has arrived but is unanswered, so the count must still be the old one.
  EXPECT_TRUE(t.exists(ui::find::text("4 items")));
  held.release();
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("3 items")); }));
  EXPECT_EQ(svc.requests("DELETE", "/svc/api/lists/3/items/42").size(), 1u);
  // The title is out of the list now, so this tap sends the add, which fails and must leave the
  // count at 3.
  t.tap(ui::find::byKey(ui::Key("list-3")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Couldn't add that")); }));
  EXPECT_TRUE(t.exists(ui::find::text("3 items")));
  t.tap(ui::find::byKey(ui::Key("lists-close")));
  // The title is in no list when the sheet closes, so the page's button goes back to its plain
  // label.
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("List")); }));
  EXPECT_FALSE(t.exists(ui::find::text("In list")));
}

}  // namespace
}  // namespace bl
