// The settings tab's pictures, against their committed ones: the Account pane
// at both desktop sizes, the one column below 900 wide, the first-password
// dialog with its error, and the question before ending a session.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/home/data/home_test_fixture.h"
#include "features/me/me_gallery_settle.h"
#include "features/me/widgets/me_settings.h"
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

class SettingsGallery : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/auth/list-accounts").json(Json::array({{{"providerId", "google"}, {"accountId", "g"}}}));
    svc.on("POST", "/svc/api/auth/account-info").json({{"user", {{"email", "ana.reads@gmail.test"}}}});
    svc.on("GET", "/svc/api/auth/get-session").json({{"session", {{"token", "mine"}}}});
    svc.on("GET", "/svc/api/auth/list-sessions")
        .json(Json::array({{{"token", "mine"}, {"userAgent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0"},
                            {"ipAddress", "127.0.0.1"}},
                           {{"token", "p"}, {"userAgent", "Mozilla/5.0 (Linux; Android 14) Chrome/120.0 Mobile Safari/537.36"},
                            {"ipAddress", "192.0.2.14"}, {"updatedAt", "2020-01-02T10:00:00Z"}}}));
  }
  void TearDown() override {
    if (t) {
      t->mount(ui::Nothing());
      t->pump();
    }
    svc.releaseAll();
    settleExchanges();
    t.reset();
    HomeDataTest::TearDown();
  }
  void show(ui::Size size, bool desktop = true) {
    if (t) {
      t->mount(ui::Nothing());
      t->pump();
    }
    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = size});
    AuthUser user{.id = "u1", .name = "Ana", .email = "ana@example.test", .createdAt = "2024-05-01T09:00:00Z"};
    ui::Ref app = ui::make<ui::Navigator>(ui::NavigatorOptions{
        .initialRoutes = {ui::pageRoute({.builder = [user](ui::Context& cx) {
          return ui::Box({.decoration = {.color = AppColors::of(cx).background}},
                         ui::ScrollView({.padding = ui::Insets::all(24)}, ui::make<MeSettingsTab>(user)));
        }})}});
    t->mount(Themed(AppTheme::dark(),
                    ui::make<ui::SnackBarMessenger>(desktop ? ui::make<DesktopShell>(true, app) : app)));
    settle();
  }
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
  show({800, 720}, false);
  EXPECT_TRUE(picture("settings-column-800x720.png"));

  show({1280, 1400});
  t->tap(ui::find::byKey("settings-create-password"));
  settle();
  t->enterText(ui::find::byKey("password-first"), "short");
  t->tap(ui::find::byKey("password-set"));
  settle();
  EXPECT_TRUE(picture("settings-password-dialog-1280x1400.png"));
  t->tap(ui::find::byKey("password-cancel"));
  settle();
  t->tap(ui::find::byKey("revoke-p"));
  settle();
  EXPECT_TRUE(picture("settings-end-session-1280x1400.png"));
}

}  // namespace
}  // namespace bl
