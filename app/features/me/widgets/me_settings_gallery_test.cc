// The settings tab's pictures, against their committed ones: the Account pane
// at both desktop sizes, the one column below 900 wide, the first-password
// dialog with its error, the question before ending a session, each other
// category's pane, the account sheets, and the cards' other forms: the import
// finished and failed, Telegram linked and not linked, the Appearance pane in
// the light look; and each sheet, step by step, as a dialog on the desktop and
// as a bottom sheet elsewhere.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/home/data/home_test_fixture.h"
#include "features/me/me_gallery_settle.h"
#include "features/me/widgets/delete_account_sheet.h"
#include "features/me/widgets/email_change_sheet.h"
#include "features/me/widgets/me_settings.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/profile_edit_sheet.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Takes pictures of the settings tab in a new tester for each show(). The routes stay registered
// between shows within a test, so an answer replaced once holds for later shows until it is
// replaced again.
class SettingsGallery : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/auth/list-accounts").json(Json::array({{{"providerId", "google"}, {"accountId", "g"}}}));
    svc.on("POST", "/svc/api/auth/account-info").json({{"user", {{"email", "ana.reads@gmail.test"}}}});
    svc.on("GET", "/svc/api/auth/get-session").json({{"session", {{"token", "mine"}}}});
    // The second session's token differs from "mine", the current one, and gives the key
    // "revoke-p" that a test taps to get the question.
    svc.on("GET", "/svc/api/auth/list-sessions")
        .json(Json::array({{{"token", "mine"}, {"userAgent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0"},
                            {"ipAddress", "127.0.0.1"}},
                           {{"token", "p"}, {"userAgent", "Mozilla/5.0 (Linux; Android 14) Chrome/120.0 Mobile Safari/537.36"},
                            {"ipAddress", "192.0.2.14"}, {"updatedAt", "2020-01-02T10:00:00Z"}}}));
    svc.on("GET", "/svc/api/me/telegram")
        .json({{"available", true}, {"pending", true}, {"claimedUsername", "ana_reads"},
               {"deepLink", "https://t.me/bot?start=a"}});
    // The latest job and the job by id carry the same numbers, 48 of 120 items, so the card looks
    // the same whichever answer it drew from.
    svc.on("GET", "/svc/api/imports/letterboxd/latest")
        .json({{"job", {{"id", "j"}, {"state", "processing"}, {"totalItems", 120}, {"processedItems", 48},
                        {"addedNow", 40}}}});
    svc.on("GET", "/svc/api/imports/letterboxd/j")
        .json({{"job", {{"id", "j"}, {"state", "processing"}, {"totalItems", 120}, {"processedItems", 48},
                        {"addedNow", 40}}}});
    // Any POST below the account path succeeds with an empty object, so steps that send there can
    // move on to the next one.
    svc.on("POST", "/svc/api/account/*").json(Json::object());
  }
  void TearDown() override {
    // The tester is null when a test ends before its first show().
    if (t) {
      t->mount(ui::Nothing());
      t->pump();
    }
    svc.releaseAll();
    settleExchanges();
    // The tester goes only after the released answers have settled, and before the base fixture is
    // taken down.
    t.reset();
    HomeDataTest::TearDown();
  }
  // Replaces the tester with one of the given size and mounts a new tab in it, so no scroll
  // position, open dialog or chosen category in the old tree carries over. With desktop false the
  // navigator stands without DesktopShell around it.
  void show(ui::Size size, bool desktop = true, AppThemeRef theme = AppTheme::dark()) {
    if (t) {
      // The old tree is unmounted and pumped while its tester still exists, so its states are
      // disposed before the tester is replaced.
      t->mount(ui::Nothing());
      t->pump();
    }
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = size});
    AuthUser user{.id = "u1", .name = "Ana", .email = "ana@example.test", .createdAt = "2024-05-01T09:00:00Z"};
    ui::Ref app = ui::make<ui::Navigator>(ui::NavigatorOptions{
        .initialRoutes = {ui::pageRoute({.builder = [user](ui::Context& cx) {
          // The colour is read from the context, so the backdrop follows the theme passed to
          // show().
          return ui::Box({.decoration = {.color = AppColors::of(cx).background}},
                         ui::ScrollView({.padding = ui::Insets::all(24)}, ui::make<MeSettingsTab>(user)));
        }})}});
    t->mount(Themed(std::move(theme),
                    ui::make<ui::SnackBarMessenger>(desktop ? ui::make<DesktopShell>(true, app) : app)));
    settle();
  }
  // Settling is given the fixture's fake clock, the one the service runs on, so the pictures do
  // not hang on real time.
  void settle() { settleMeGallery(*t, clock.clock); }
  ::testing::AssertionResult picture(const std::string& name) {
    return testing_pictures::matches(*t, "docs/pictures/settings/" + name);
  }
  std::unique_ptr<ui::Tester> t;
};

TEST_F(SettingsGallery, TheAccountPaneTheColumnAndTheirDialogs) {
  show({1280, 720});
  EXPECT_TRUE(picture("settings-account-1280x720.png"));
  show({1920, 1080});
  EXPECT_TRUE(picture("settings-account-1920x1080.png"));
  // 800 is below the 900 where the tab turns to one column, and the shell is left out as well.
  show({800, 720}, false);
  EXPECT_TRUE(picture("settings-column-800x720.png"));

  show({1280, 1400});
  t->tap(ui::find::byKey("settings-create-password"));
  settle();
  // The short password is submitted on purpose: the picture is of the dialog with its error.
  t->enterText(ui::find::byKey("password-first"), "short");
  t->tap(ui::find::byKey("password-set"));
  settle();
  EXPECT_TRUE(picture("settings-password-dialog-1280x1400.png"));
  // The password dialog has to be closed first, or it would lie over the session row tapped next.
  t->tap(ui::find::byKey("password-cancel"));
  settle();
  t->tap(ui::find::byKey("revoke-p"));
  settle();
  EXPECT_TRUE(picture("settings-end-session-1280x1400.png"));
}

TEST_F(SettingsGallery, EachCategoryPaneAndTheAccountSheets) {
  const std::pair<const char*, const char*> panes[] = {{"Appearance", "appearance"}, {"Playback", "playback"},
                                                       {"Downloads", "downloads"},   {"Privacy", "privacy"},
                                                       {"Library", "library"},       {"About", "about"}};
  // Six panes at two sizes give twelve pictures, each from a newly shown tab.
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{1920, 1080}}) {
    for (const auto& [category, name] : panes) {
      show(size);
      t->tap(ui::find::byKey(std::string("settings-category-") + category));
      settle();
      // The key uses the category as written and the file its lower-case name: "Appearance" at
      // 1280x720 taps "settings-category-Appearance" and compares
      // "settings-appearance-1280x720.png".
      const std::string file = std::string("settings-") + name + "-" + std::to_string(int(size.width)) + "x" +
                               std::to_string(int(size.height)) + ".png";
      // The file name is added to the failure, since the loop runs the same line for every pane.
      EXPECT_TRUE(picture(file)) << file;
    }
  }
  show({1280, 1400});
  t->tap(ui::find::byKey("settings-change-email"));
  settle();
  EXPECT_TRUE(picture("settings-email-change-1280x1400.png"));
  // A new show() gets rid of the email dialog left open above.
  show({1280, 1400});
  t->tap(ui::find::byKey("settings-delete-account"));
  settle();
  EXPECT_TRUE(picture("settings-delete-account-1280x1400.png"));
  // Sending moves the same sheet on to its code step, which the next picture shows.
  t->tap(ui::find::byKey("delete-account-send"));
  settle();
  EXPECT_TRUE(picture("settings-delete-code-1280x1400.png"));
}

TEST_F(SettingsGallery, TheCardsOtherForms) {
  // Builds a finished job whose counts agree: 117 imported and 3 unmatched make the 120 processed.
  // Only the failed state carries an error text.
  const auto job = [](const char* state) {
    Json j = {{"id", "j"}, {"state", state}, {"totalItems", 120}, {"processedItems", 120}, {"importedItems", 117},
              {"addedNow", 112}, {"unmatchedCount", 3}};
    if (std::string(state) == "failed") j["error"] = "The export's diary.csv could not be read.";
    return Json{{"job", j}};
  };
  const auto sized = [](const char* name, ui::Size size) {
    // The sides are cast to int because std::to_string on a floating-point value adds decimals:
    // 1280.0 would give "1280.000000" in the file name.
    return std::string("settings-") + name + "-" + std::to_string(int(size.width)) + "x" +
           std::to_string(int(size.height)) + ".png";
  };
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{1920, 1080}}) {
    for (const char* state : {"completed", "failed"}) {
      // Both job routes are changed together and before show(), so the new tab never sees one
      // state from the latest job and another from the job by id.
      svc.on("GET", "/svc/api/imports/letterboxd/latest").json(job(state));
      svc.on("GET", "/svc/api/imports/letterboxd/j").json(job(state));
      show(size);
      t->tap(ui::find::byKey("settings-category-Library"));
      settle();
      t->tap(ui::find::byKey("settings-import"));  // a finished job leaves the card folded
      settle();
      const std::string file = sized(std::string("library-import-").append(state).c_str(), size);
      EXPECT_TRUE(picture(file)) << file;
    }
    svc.on("GET", "/svc/api/me/telegram")
        .json({{"available", true}, {"linked", true}, {"telegramUsername", "ana_reads"}});
    // Only the 1920x1080 round gets in, so there is a single picture of the linked card.
    if (size.width > 1280) {  // below the fold at 1280x720
      show(size);
      EXPECT_TRUE(picture(sized("account-telegram-linked", size)));
    }
    // The light look is passed as a theme to show(), so it lasts for this tab alone; the next
    // round's show() falls back to the dark default.
    show(size, true, AppTheme::build(AppLook::light, "auto"));
    t->tap(ui::find::byKey("settings-category-Appearance"));
    settle();
    EXPECT_TRUE(picture(sized("appearance-light", size)));
  }
}

TEST_F(SettingsGallery, TheSheetsStepByStepInBothForms) {
  // The connect state is kept outside the tab, so it is cleared before this test's first show().
  resetTelegramConnectForTest();
  // Replaces the pending answer from SetUp with one that is neither linked nor pending, for the
  // first picture and for the connect sheet later on.
  svc.on("GET", "/svc/api/me/telegram")
      .json({{"available", true}, {"linked", false}, {"deepLink", "https://t.me/bot?start=a"}});
  show({1920, 1080});
  EXPECT_TRUE(picture("settings-account-telegram-not-linked-1920x1080.png"));
  // Each round takes the same eight pictures, once as dialogs and once as bottom sheets.
  for (const bool desktop : {true, false}) {
    const std::string form = desktop ? "dialog" : "sheet";
    // Below the desktop width sheets rise from the bottom.
    const ui::Size size = desktop ? ui::Size{1280, 1000} : ui::Size{800, 1000};
    // "email-current" becomes "settings-email-current-dialog-1280x1000.png" in the first round and
    // "settings-email-current-sheet-800x1000.png" in the second. The height is written out, so it
    // must match the 1000 in size.
    const auto name = [&](const std::string& what) {
      return "settings-" + what + "-" + form + "-" + std::to_string(int(size.width)) + "x1000.png";
    };
    // Starts each sheet over a fresh tab, which also drops the sheet before it. The context comes
    // from the tab's state, below the navigator and the snack-bar host.
    const auto open = [&](auto opener) {
      show(size, desktop);
      // The opener's task is spawned, not waited for, so the test can go on while the sheet is
      // open.
      base::spawn(opener(t->state<MeSettingsTabState>(ui::find::byType<MeSettingsTab>()).context()));
      settle();
    };
    open([](ui::Context& cx) { return showEmailChangeSheet(cx, "ana@example.test", [](std::string) {}); });
    EXPECT_TRUE(picture(name("email-current")));
    t->enterText(ui::find::byKey("email-change-current"), "123456");
    // One submit key serves every step of this sheet: after the code it leads to the address step,
    // and after the address to the code for the new one. Settling in between lets the next step's
    // field appear before text is entered.
    t->tap(ui::find::byKey("email-change-submit"));
    settle();
    EXPECT_TRUE(picture(name("email-address")));
    t->enterText(ui::find::byKey("email-change-address"), "ana.new@example.test");
    t->tap(ui::find::byKey("email-change-submit"));
    settle();
    EXPECT_TRUE(picture(name("email-new")));

    open([](ui::Context& cx) { return showDeleteAccountSheet(cx, "ana@example.test"); });
    EXPECT_TRUE(picture(name("delete-account")));
    t->tap(ui::find::byKey("delete-account-send"));
    settle();
    EXPECT_TRUE(picture(name("delete-code")));

    open([](ui::Context& cx) { return showProfileEditSheet(cx); });
    EXPECT_TRUE(picture(name("profile-edit")));
    open([](ui::Context& cx) { return openTelegramConnect(cx); });
    EXPECT_TRUE(picture(name("telegram-connect")));
    open([](ui::Context& cx) { return askNewPassword(cx); });
    EXPECT_TRUE(picture(name("password")));
  }
}

}  // namespace
}  // namespace bl
