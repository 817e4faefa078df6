// The appearance preference against the fake service and a real preferences file.
#include "core/theme/appearance_prefs.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_theme_root.h"
#include "platform/color_scheme/color_scheme.h"
#include "platform/color_scheme/portal_stand_in.h"
#include "platform/prefs/prefs.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// AppearancePrefs is one object for the whole process, so each test starts and ends by putting it
// back to its defaults.
class AppearancePrefsTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    AppearancePrefs::resetForTest();
    // The store is emptied before the test listens, so notified counts only what the test itself
    // causes.
    if (auto p = AppStorage::prefs()) p->clear();
    changes = prefs().listen([this] { ++notified; });
  }
  void TearDown() override {
    // The preferences object outlives the fixture, and the callback captures this, so the
    // subscription has to go first.
    changes = {};
    AppearancePrefs::resetForTest();
    platform::Prefs::closeAll();
    ApiClientTest::TearDown();
  }
  static AppearancePrefs& prefs() { return AppearancePrefs::instance(); }
  static std::shared_ptr<platform::Prefs> store() { return AppStorage::prefs(); }
  // What the next start sees: the memory state gone, the store read from its file.
  void restart() {
    // Only what load finds in the file survives this, which is how the tests tell stored values
    // from remembered ones.
    AppearancePrefs::resetForTest();
    platform::Prefs::closeAll();
    base::runUntil(prefs().load());
  }
  // Gives a null Json when no such request was made, so a comparison fails instead of reading an
  // empty list.
  Json lastBody(const char* method) {
    auto reqs = svc.requests(method, "/svc/api/me/appearance");
    return reqs.empty() ? Json() : Json::parse(reqs.back().body);
  }

  base::Subscription changes;
  int notified = 0;
};

// Follows one pick through a failed send, a restart and a successful sync.
TEST_F(AppearancePrefsTest, OfflinePickIsPendingAndPushedAtTheNextStart) {
  svc.on("PUT", "/svc/api/me/appearance").status(503);
  base::runUntil(prefs().pickAccent("teal"));
  EXPECT_EQ(prefs().accent(), "teal");
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(store()->getString("appearance.accent"), "teal");
  // The send is spawned rather than awaited by the pick, so the flag may appear later and has to
  // be waited for.
  ASSERT_TRUE(base::runUntil([] { return store()->getBool("appearance.pending").value_or(false); }, 5000));
  // A pick sends just the member that changed.
  EXPECT_EQ(lastBody("PUT"), Json({{"accent", "teal"}}));

  restart();
  EXPECT_EQ(prefs().accent(), "teal");
  // The look was never stored, so it comes from the default.
  EXPECT_EQ(prefs().look(), "dark");
  svc.on("PUT", "/svc/api/me/appearance").json({{"ok", true}});
  base::runUntil(prefs().syncFromServer());
  const Json sent = lastBody("PUT");
  // A pending sync sends both values, not only the accent that failed. Comparing the text also
  // fixes the member order, theme before accent, as _push writes them.
  EXPECT_EQ(sent.dump(), R"({"theme":"dark","accent":"teal"})");
  EXPECT_FALSE(store()->containsKey("appearance.pending"));
  // The pending branch returns before the read, so the account's older values cannot replace the
  // pick.
  EXPECT_TRUE(svc.requests("GET", "/svc/api/me/appearance").empty());

  // A failed push at that start keeps the flag for the one after.
  store()->setBool("appearance.pending", true);
  // The failed send returns false, which skips the removal of the flag.
  svc.on("PUT", "/svc/api/me/appearance").status(500);
  base::runUntil(prefs().syncFromServer());
  EXPECT_EQ(store()->getBool("appearance.pending"), true);
}

TEST_F(AppearancePrefsTest, PickingTheCurrentValueDoesNothing) {
  base::runUntil(prefs().pickLook("dark"));
  base::runUntil(prefs().pickAccent("auto"));
  // An unknown id is refused by _apply in the same way as an unchanged one.
  base::runUntil(prefs().pickLook("neon"));
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(store()->containsKey("appearance.look"));
  // Storing and sending are put off to a later turn of the loop, so it is drained before checking
  // that nothing was sent.
  base::drainLoop();
  EXPECT_TRUE(svc.requests().empty());
}

TEST_F(AppearancePrefsTest, SyncAdoptsTheAccountsValidValues) {
  // The field stored tells whether the sync should have written to the store, which happens only
  // when it changed something.
  struct Case {
    Json answer;
    std::string look, accent;
    bool stored;
  };
  // The two values are judged separately. In the first case the accent 7 is not text, so "auto"
  // stays while "light" is adopted; in the third "neon" is refused but "green" is taken. The last
  // case equals the defaults, so nothing changes and nothing is stored.
  const Case cases[] = {
      {{{"prefs", {{"theme", "light"}, {"accent", 7}}}}, "light", "auto", true},
      {{{"prefs", {{"theme", "system"}, {"accent", "pink"}}}}, "system", "pink", true},
      {{{"prefs", {{"theme", "neon"}, {"accent", "green"}}}}, "dark", "green", true},
      {{{"prefs", "light"}}, "dark", "auto", false},
      {Json::array({1}), "dark", "auto", false},
      {{{"prefs", {{"theme", "dark"}, {"accent", "auto"}}}}, "dark", "auto", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    // Without this, a value adopted in one case would be the starting point of the next.
    AppearancePrefs::resetForTest();
    store()->clear();
    api().clearCache();  // each case is a fresh read
    svc.on("GET", "/svc/api/me/appearance").json(c.answer);
    base::runUntil(prefs().syncFromServer());
    EXPECT_EQ(prefs().look(), c.look);
    EXPECT_EQ(prefs().accent(), c.accent);
    EXPECT_EQ(store()->containsKey("appearance.look"), c.stored);
    if (c.stored) {
      EXPECT_EQ(store()->getString("appearance.look"), c.look);
      EXPECT_EQ(store()->getString("appearance.accent"), c.accent);
    }
  }
  // Adopting the account's values must not send them back.
  EXPECT_TRUE(svc.requests("PUT", "/svc/api/me/appearance").empty());

  // A refused read changes nothing.
  AppearancePrefs::resetForTest();
  api().clearCache();
  svc.on("GET", "/svc/api/me/appearance").status(401);
  base::runUntil(prefs().syncFromServer());
  EXPECT_EQ(prefs().look(), "dark");
}

TEST_F(AppearancePrefsTest, APickDuringTheReadWins) {
  // The answer is held back so that the pick lands between the request and its reply.
  auto& held = svc.on("GET", "/svc/api/me/appearance").json({{"prefs", {{"theme", "light"}}}}).hold();
  svc.on("PUT", "/svc/api/me/appearance").json({{"ok", true}});
  auto sync = prefs().syncFromServer();
  // Once the request has arrived, the sync has already noted the counter at 0. The pick raises it
  // to 1, so the released "light" is dropped.
  ASSERT_TRUE(reached("GET", "/svc/api/me/appearance", 1));
  base::runUntil(prefs().pickLook("sepia"));
  held.release();
  base::runUntil(std::move(sync));
  EXPECT_EQ(prefs().look(), "sepia");
  EXPECT_EQ(store()->getString("appearance.look"), "sepia");
  // The pick's own send runs on its own, so it is waited for before its body is read.
  ASSERT_TRUE(reached("PUT", "/svc/api/me/appearance", 1));
  EXPECT_EQ(lastBody("PUT"), Json({{"theme", "sepia"}}));
}

// An unknown look does not stop a known accent from being applied in the same load.
TEST_F(AppearancePrefsTest, LoadTakesOnlyKnownIds) {
  store()->setString("appearance.look", "neon");
  store()->setString("appearance.accent", "purple");
  base::runUntil(prefs().load());
  EXPECT_EQ(prefs().look(), "dark");
  EXPECT_EQ(prefs().accent(), "purple");
  // A second load replaces the values in memory, so it can be called again after the store
  // changes.
  store()->setString("appearance.look", "midnight");
  base::runUntil(prefs().load());
  EXPECT_EQ(prefs().look(), "midnight");
}

TEST_F(AppearancePrefsTest, TheAppsThemeFollowsThePick) {
  svc.on("PUT", "/svc/api/me/appearance").json({{"ok", true}});
  AppColors seen;
  ui::Tester t;
  t.mount(ui::make<AppThemeRoot>(ui::Builder([&](ui::Context& cx) {
    // Reading the palette inside the builder makes it depend on the theme, so seen is refreshed
    // when the theme changes.
    seen = c(cx);
    return ui::Nothing();
  })));
  EXPECT_EQ(seen, AppLook::dark.colors);
  // The pick restyles at once; storing it waits for the loop's turn after the frame that shows it.
  auto picking = prefs().pickAccent("teal");
  EXPECT_EQ(prefs().accent(), "teal");
  // The idle turn has not run yet, so memory is ahead of the store.
  EXPECT_NE(store()->getString("appearance.accent"), "teal");
  base::runUntil(std::move(picking));
  EXPECT_EQ(store()->getString("appearance.accent"), "teal");
  // Runs the glide to its end; before that the brand would be a blend of the old and new colours.
  t.pumpAndSettle();
  EXPECT_EQ(seen.brand, ui::Color(0xFF3FD0C0));
  base::runUntil(prefs().pickLook("sepia"));
  t.pumpAndSettle();
  EXPECT_EQ(seen.background, AppLook::sepia.colors.background);
  // The accent is still teal, but its brand colour differs from the one on the dark look because
  // it is worked out for each look.
  EXPECT_EQ(seen.brand, ui::Color(0xFF0B7166));
  // Two picks make two requests, one each.
  ASSERT_TRUE(reached("PUT", "/svc/api/me/appearance", 2));
}

TEST_F(AppearancePrefsTest, TheSystemLookTurnsWithTheDesktop) {
  svc.on("PUT", "/svc/api/me/appearance").json({{"ok", true}});
  platform::DesktopColorScheme::resetForTest();
  // As the expectations below show, 2 leads to the light look and 1 to the dark one.
  platform::test::PortalStandIn portal(2);
  base::runUntil(prefs().pickLook("system"));
  base::runUntil(prefs().pickAccent("teal"));
  AppColors seen;
  ui::Tester t;
  t.mount(ui::make<AppThemeRoot>(ui::Builder([&](ui::Context& cx) {
    seen = c(cx);
    return ui::Nothing();
  })));
  // The desktop's report arrives through the loop at no fixed moment, so each attempt pumps the
  // frames and compares again. The palette has to match in full, which happens once the glide is
  // over.
  const auto settles = [&](const AppLook& look) {
    return base::runUntil([&] {
      t.pumpAndSettle();
      return seen == colorsFor(look, "teal");
    }, 5000);
  };
  EXPECT_TRUE(settles(AppLook::light));
  portal.change(1);
  EXPECT_TRUE(settles(AppLook::dark));
  portal.change(2);
  EXPECT_TRUE(settles(AppLook::light));
  // A look of its own stays put whatever the desktop says.
  base::runUntil(prefs().pickLook("sepia"));
  portal.change(1);
  EXPECT_TRUE(settles(AppLook::sepia));
  // Taking the root out of the tree ends its subscription to the desktop scheme before that scheme
  // is reset.
  t.mount(ui::Nothing());
  platform::DesktopColorScheme::resetForTest();
}

}  // namespace
}  // namespace bl
