#pragma once
// The Premium views' tests: the app's dark theme over a root navigator with a
// snack-bar host, the fake service, and a launcher that records what it opened.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "core/account_pause.h"
#include "core/api/api_test_fixture.h"
#include "core/api/premium_status.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/premium/account_pause_notice.h"
#include "features/premium/premium_screen.h"
#include "features/premium/premium_warm_up.h"
#include "features/shell/desktop_shell.h"
#include "platform/launcher/launcher.h"
#include "ui/decoration.h"
#include "ui/key.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl::premium_test {

class RecordingLauncher final : public platform::Launcher {
 public:
  bool supportsMode(platform::LaunchMode mode) const override {
    return mode == platform::LaunchMode::externalApplication;
  }
  base::Task<bool> openUrl(std::string url, platform::LaunchMode) override {
    opened.push_back(url);
    co_return opens;
  }
  base::Task<bool> openPath(std::filesystem::path) override { co_return false; }
  std::vector<std::string> opened;
  bool opens = true;
};

// The page's own dark ground under a card, as the screens that hold it have.
inline ui::Ref backdrop(ui::Ref card) {
  return ui::Builder([card](ui::Context& cx) {
    return ui::Box({.width = ui::kInfinity,
                    .height = ui::kInfinity,
                    .padding = ui::Insets::all(16),
                    .decoration = {.color = AppColors::of(cx).background}},
                   ui::Align({.alignment = ui::Alignment::topCenter}, card));
  });
}

class PremiumViewTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    platform::Launcher::install(&launcher);
    // The faces warmed as a first opening warms them, so a test's opening pushes its route at once.
    auto warming = warmUpPremiumText(1, 1);
    ASSERT_TRUE(base::runUntil([&] { return warming.done(); }, 5000));
  }
  void TearDown() override {
    platform::Launcher::install(nullptr);
    ApiClientTest::TearDown();
  }
  // The screen's process-wide memories as at start: the last route, the pauses heard, the
  // notice's quiet time, the membership.
  static void forgetScreens() {
    premium::resetForTest();
    AccountPauses::resetForTest();
    account_pause::resetForTest();
    PremiumStatus::resetForTest();
  }
  // A root navigator under a snack-bar host, its first page a plain text; the page's context.
  ui::Context& mountRoot(ui::Tester& t) { return mountShell(t, false); }
  // The same under the desktop layout's marker, wide or not; the context below the marker.
  ui::Context& mountShell(ui::Tester& t, bool desktop) {
    auto first = ui::pageRoute({.builder = [this, desktop](ui::Context&) {
      return ui::make<DesktopShell>(desktop, ui::Builder([this](ui::Context& cx) {
                                      page = &cx;
                                      return ui::Text("home");
                                    }));
    }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                         ui::NavigatorOptions{.initialRoutes = {first}}, rootKey))));
    t.pump();
    return *page;
  }
  // The card under the root, in place of its first page.
  void mountCard(ui::Tester& t, ui::Ref card) {
    t.mount(ui::Nothing());
    t.pump();
    auto first = ui::pageRoute({.builder = [this, card](ui::Context& cx) {
      page = &cx;
      return ui::Align({.alignment = ui::Alignment::topCenter}, card);
    }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                         ui::NavigatorOptions{.initialRoutes = {first}}, rootKey))));
    t.pump();
  }
  ui::NavigatorState* root() { return rootKey.currentState<ui::NavigatorState>(); }
  // Frames until done holds, for up to 5 s.
  bool settle(ui::Tester& t, const std::function<bool()>& done) {
    return base::runUntil(
        [&] {
          t.pump(16);
          return done();
        },
        5000);
  }

  RecordingLauncher launcher;
  ui::GlobalKey rootKey;
  ui::Context* page = nullptr;
};

}  // namespace bl::premium_test
