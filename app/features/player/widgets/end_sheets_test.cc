// The cannot-play and free-episode end sheets in the shell's sheet presenter,
// with the real messenger (no host serves "brisalune/downloads" here) and the
// fake clock driving the countdown.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/theme/app_theme.h"
#include "features/player/widgets/cannot_play_sheet.h"
#include "features/player/widgets/free_episode_end_sheet.h"
#include "features/shell/app_sheet.h"
#include "platform/launcher/launcher.h"
#include "testing/pictures.h"
#include "ui/channels/method_channel.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

std::string picture(const std::string& name) { return "docs/pictures/player/" + name; }

// Installs itself as the launcher for as long as it lives and puts null back at the end, so a test
// must create it before the tap that opens an address and keep it in scope.
class FakeLauncher final : public platform::Launcher {
 public:
  FakeLauncher() { platform::Launcher::install(this); }
  ~FakeLauncher() override { platform::Launcher::install(nullptr); }
  bool supportsMode(platform::LaunchMode mode) const override {
    return mode == platform::LaunchMode::externalApplication;
  }
  // The address is recorded before the answer, so a refused one counts too. That is how a test
  // sees both the failed "market:" attempt and the web address tried after it.
  base::Task<bool> openUrl(std::string url, platform::LaunchMode) override {
    opened.push_back(url);
    co_return !url.starts_with("market:");  // the desktop has no app store for that scheme
  }
  base::Task<bool> openPath(std::filesystem::path) override { co_return false; }
  std::vector<std::string> opened;
};

class EndSheets : public ::testing::Test {
 protected:
  // The page under the sheets is empty and serves only to hand out its context. That context lies
  // below both the navigator and the snack bar messenger, which the sheets look up from it. It is
  // set during the build, so the show helpers work only after this mount.
  void SetUp() override {
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this](ui::Context&) {
                                           return ui::Builder([this](ui::Context& c) {
                                             cx = &c;
                                             return ui::Expand();
                                           });
                                         }})}}))));
  }
  void TearDown() override { ui::Messenger::resetInstance(); }

  // SheetMessenger gives the sheet its own snack bar host. Its key is created once in the lambda's
  // capture, not in the body, so a rebuild of the sheet keeps the same host.
  void showCannotPlay() {
    shown.emplace(showAppSheetAny(
        [messenger = ui::GlobalKey()](ui::Context& inner) {
          return ui::make<SheetMessenger>(
              messenger, CannotPlaySheetView(
                             {.path = "/films/Broken.mkv", .title = "Broken", .dialog = AppSheet::isDialog(inner)}));
        },
        *cx, {.isScrollControlled = true}));
    t.pumpAndSettle();
  }
  // A fixed pump instead of pumpAndSettle: the countdown is a running animation, so settling would
  // play it to its end and close the sheet before the test could look at it.
  void showFreeEnd(FreeEpisodeEndSheetOptions o) {
    asked.emplace(showAppSheet<bool>([o](ui::Context&) { return FreeEpisodeEndSheetView(o); }, *cx,
                                     {.barrierColor = ui::Color::black.withOpacity(0.6)}));
    t.pump(400);
  }
  // Empty while the sheet is open. A sheet that closed without a value reads as false, so
  // comparing with false demands both that it has closed and that it did not choose the unlock.
  std::optional<bool> answer() { return asked->done() ? std::optional(asked->result().value_or(false)) : std::nullopt; }

  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
  std::optional<base::Task<std::any>> shown;
  std::optional<base::Task<std::optional<bool>>> asked;
};

TEST_F(EndSheets, PlayInAnotherAppFailsOnThisHostWithANoticeAndTheSheetStays) {
  showCannotPlay();
  EXPECT_TRUE(t.exists(ui::find::text("This phone can't play this file in Brisalune")));
  EXPECT_TRUE(t.exists(ui::find::textContaining("could show Broken here")));
  t.tap(ui::find::byKey("cannot-play-elsewhere"));
  t.pump(300);
  EXPECT_TRUE(t.exists(ui::find::text("No other video app on this phone.")));
  EXPECT_TRUE(t.exists(ui::find::text("Install VLC, then try again.")));
  EXPECT_FALSE(shown->done());
  EXPECT_TRUE(testing_pictures::matches(t, picture("cannot-play-sheet-1280x720.png")));
}

// The handler stands in for the host and must be registered before the tap. The recorded string
// joins method, path and title, so one comparison checks that a single call was made and what it
// carried.
TEST_F(EndSheets, AHostThatStartsAnotherAppClosesTheSheet) {
  ui::MethodChannel downloads(ui::Messenger::instance().host(), "brisalune/downloads");
  std::vector<std::string> asked;
  downloads.setMethodCallHandler([&](const ui::MethodCall& call, ui::MethodResult result) {
    asked.push_back(call.method + " " + call.arguments.find("path")->asString() + " " +
                    call.arguments.find("title")->asString());
    result.success("started");
  });
  showCannotPlay();
  t.tap(ui::find::byKey("cannot-play-elsewhere"));
  t.pumpAndSettle();
  EXPECT_EQ(asked, std::vector<std::string>{"openWith /films/Broken.mkv Broken"});
  EXPECT_TRUE(shown->done());
}

// The size is asserted first because the lines after it index both entries. The last check cuts
// the first address from "id=" to its end and looks for that piece in the second, so both must
// name the same app without the test spelling out which.
TEST_F(EndSheets, GetVlcFallsBackToTheStoresWebPage) {
  FakeLauncher launcher;
  showCannotPlay();
  t.tap(ui::find::byKey("cannot-play-vlc"));
  t.pump();
  ASSERT_EQ(launcher.opened.size(), 2u);
  EXPECT_TRUE(launcher.opened[0].starts_with("market://details?id="));
  EXPECT_TRUE(launcher.opened[1].starts_with("https://"));
  EXPECT_NE(launcher.opened[1].find(launcher.opened[0].substr(launcher.opened[0].find("id="))), std::string::npos);
}

// The pumps add up to 0.4, 5.4, 9.9 and 10.5 s after opening. The seconds left are rounded up, so
// 9.6 shows 10, 4.6 shows 5 and 0.1 still shows 1 with the sheet open; the last pump passes the 10
// s mark.
TEST_F(EndSheets, TheFreeEpisodeSheetLeftAloneUnlocksAfterItsCountdown) {
  showFreeEnd({.episode = 2, .price = "$4.99"});
  EXPECT_TRUE(t.exists(ui::find::text("Episode 2 is ready")));
  EXPECT_TRUE(t.exists(ui::find::text("$4.99 a month unlocks everything.")));
  EXPECT_TRUE(t.exists(ui::find::text("Unlock in 10")));
  t.pump(5000);
  EXPECT_TRUE(t.exists(ui::find::text("Unlock in 5")));
  EXPECT_TRUE(testing_pictures::matches(t, picture("free-episode-end-1280x720.png")));
  t.pump(4500);
  EXPECT_TRUE(t.exists(ui::find::text("Unlock in 1")));
  EXPECT_FALSE(answer().has_value());
  t.pump(600);
  t.pumpAndSettle();
  EXPECT_EQ(answer(), true);
}

// Each round must close its sheet before the next one opens, as they share the fixture and its
// task. The point (20, 20) lies near the window's corner, outside the dialog. No price is given,
// which brings up the line without one.
TEST_F(EndSheets, NotNowATapOutsideAndBackAnswerFalse) {
  for (int way = 0; way < 3; ++way) {
    showFreeEnd({.episode = 3});
    EXPECT_TRUE(t.exists(ui::find::text("Premium unlocks every episode and film.")));
    if (way == 0) t.tap(ui::find::byKey("free-end-not-now"));
    if (way == 1) t.tapAt({20, 20});
    if (way == 2) t.sendKey("Escape");
    t.pumpAndSettle();
    EXPECT_EQ(answer(), false) << way;
  }
}

}  // namespace
}  // namespace bl
