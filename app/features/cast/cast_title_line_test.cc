// The title page's TV line over the fake service: when it shows, what it says, and what a tap does.
#include "features/cast/cast_title_line.h"

#include "core/theme/app_theme.h"
#include "features/cast/cast_remote_screen.h"
#include "features/cast/data/cast_test_fixture.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

// Mounts the line inside a real navigator, because a tap pushes the remote as a page of its own.
class CastTitleLineTest : public CastTest {
 protected:
  void SetUp() override {
    CastTest::SetUp();
    svc.on("GET", "/svc/api/cast/devices/*/events").events();
    svc.on("POST", "/svc/api/cast/devices/*/command").json({{"seq", 1}});
  }
  // The order matters: unmounting first runs the line's dispose, which ends its watch on the
  // controller. Then the controller is reset, and the fake service goes last.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    CastController::resetForTest();
    CastTest::TearDown();
  }
  void show() {
    auto page = ui::pageRoute({.builder = [](ui::Context&) {
      return ui::Column({ui::Text("Title page"), ui::make<CastTitleLine>(42, "Film", std::nullopt)});
    }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {page}}))));
    t.pump();
    // The devices arrive asynchronously, so the first frame can't show the line yet. Settling and
    // pumping again brings the answer into the tree; without that, a check that the line is absent
    // would prove nothing.
    ASSERT_TRUE(base::runUntil([&] { return deviceReads() >= 1; }));
    settle();
    t.pump();
  }
  bool shown(const std::string& s) { return t.exists(ui::find::text(s)); }
  ui::Tester t{{.size = {1280, 720}}};
};

TEST_F(CastTitleLineTest, ItNamesTheOneTvOrAsksWhich) {
  struct Case {
    Json devices;
    bool available;
    const char* line;
  };
  // An offline TV doesn't count, so Den beside an offline Attic is still named, while two online
  // TVs get the general wording. A null line means that no wording may show: the account may not
  // cast, or no TV is online.
  const std::vector<Case> cases = {
      {Json::array({device("den", "Den"), device("attic", "Attic", false)}), true, "Play on Den"},
      {Json::array({device("den", "Den"), device("attic", "Attic")}), true, "Play on a TV"},
      {Json::array({device("den", "Den")}), false, nullptr},
      {Json::array({device("den", "Den", false)}), true, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.devices.dump());
    CastController::resetForTest();
    tvs(k.devices, k.available);
    show();
    EXPECT_EQ(shown("Play on Den") || shown("Play on a TV"), k.line != nullptr);
    if (k.line) {
      EXPECT_TRUE(shown(k.line));
    }
    // Unmounted before the next round resets the controller, so no line from this case is still
    // listening to it.
    t.mount(ui::Nothing());
    t.pump();
    settle();
  }
}

TEST_F(CastTitleLineTest, ATapPlaysOnTheOneTvAndTheRemoteOpens) {
  tvs(Json::array({device("den", "Den")}));
  show();
  t.tap(ui::find::text("Play on Den"));
  t.pump();
  ASSERT_TRUE(reached("POST", "/svc/api/cast/devices/den/command", 1));
  // 42 is the contentId that show() gives the line.
  EXPECT_EQ(commandBodies().at(0), R"({"type":"load","contentId":42,"from":"computer"})");
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::byType<CastRemoteScreen>()));
  EXPECT_TRUE(shown("Starting on Den…"));
  // With a TV connected, the line gives way to the remote and the bar.
  EXPECT_FALSE(shown("Play on Den"));
}

}  // namespace
}  // namespace bl
