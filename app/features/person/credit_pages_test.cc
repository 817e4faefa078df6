// The person and studio pages over the fake service on the fake clock: their
// headers and titles, and the credits card's portrait flying into the person page.
#include <memory>

#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/auth_service.h"
#include "features/content/people/detail_meta.h"
#include "features/person/person_screen.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "features/studio/studio_screen.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"
#include "wiring/wiring.h"

namespace bl {
namespace {

using nlohmann::json;

json title(int id, const std::string& name) {
  return {{"content_id", id}, {"title", name}, {"content_type", "movie"}, {"release_date", "2024-01-01"}};
}

class CreditPagesTest : public ApiClientTest {
 protected:
  // Route transitions and flights end within 40 frames (text fields keep asking for frames).
  void settle() {
    for (int i = 0; i < 40; ++i) t.pump(16);
  }
  void SetUp() override {
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    AuthService::resetForTest();
    AppLifecycle::resetForTest();
    svc.on("GET", "/svc/api/*").status(404);
    wiring::support(fills);
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    settleExchanges();
    fills.clear();
    AuthService::resetForTest();
    AppLifecycle::resetForTest();
    AppStorage::resetForTest();
    folders.reset();
    ApiClientTest::TearDown();
  }
  void open(ui::Ref screen, bool wide = true) {
    t.mount(ui::Nothing());
    t.pump();
    auto route = ui::pageRoute({.builder = [screen](ui::Context&) { return screen; }});
    t.mount(Themed(AppTheme::dark(),
                   ui::make<DesktopShell>(wide, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                    ui::NavigatorOptions{.initialRoutes = {route}})))));
    t.pump();
  }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }

  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
  base::Subscriptions fills;
  ui::Tester t{{.size = {1280, 720}}};
};

TEST_F(CreditPagesTest, APersonsPageShowsTheirHeaderAndTitles) {
  svc.on("GET", "/svc/api/people/6011/titles")
      .json({{"items", {title(101, "The Lantern Keeper"), title(104, "Paper Kites")}}, {"total", 2}});
  open(ShellLinks::personScreen(6011, "Amina Yusuf", std::nullopt, {"Actor", "Writer"}, std::nullopt));
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Paper Kites"); }));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("person-header"))));
  EXPECT_TRUE(shows("Actor · Writer"));
  EXPECT_TRUE(shows("The Lantern Keeper"));
  EXPECT_TRUE(t.exists(ui::find::textContaining("2")));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

TEST_F(CreditPagesTest, AStudiosPageShowsItsTitlesAndAFailedLoadSaysSo) {
  svc.on("GET", "/svc/api/studios/702/titles").json({{"items", {title(107, "Hollow Orchard")}}, {"total", 1}});
  open(ShellLinks::studioScreen(702, "Harbour Light", std::nullopt));
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Hollow Orchard"); }));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("studio-header"))));
  EXPECT_TRUE(shows("Harbour Light"));

  // A studio the service does not know: the page stays, with its header, and loads nothing.
  open(ShellLinks::studioScreen(9, "Nobody", std::nullopt));
  for (int i = 0; i < 20; ++i) t.pumpUntil([] { return false; }, 16, 5);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("studio-header"))));
  EXPECT_FALSE(shows("Hollow Orchard"));
}

// Both pages with their titles, wide and below 900.
TEST_F(CreditPagesTest, ThePersonAndStudioPagesAtBothWidths) {
  svc.on("GET", "/svc/api/people/6011/titles")
      .json({{"items", {title(101, "The Lantern Keeper"), title(104, "Paper Kites"), title(105, "Night Ferry")}},
             {"total", 3}});
  svc.on("GET", "/svc/api/studios/702/titles")
      .json({{"items", {title(107, "Hollow Orchard"), title(108, "Ember Street")}}, {"total", 2}});
  for (double width : {1280.0, 800.0}) {
    SCOPED_TRACE(width);
    const std::string size = std::to_string(int(width)) + "x720.png";
    t.setWindow({width, 720});
    open(ShellLinks::personScreen(6011, "Amina Yusuf", std::nullopt, {"Actor", "Writer"}, std::nullopt), width >= 900);
    ASSERT_TRUE(t.pumpUntil([&] { return shows("Night Ferry"); }));
    settle();
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/person/person-" + size));
    open(ShellLinks::studioScreen(702, "Harbour Light", std::nullopt), width >= 900);
    ASSERT_TRUE(t.pumpUntil([&] { return shows("Ember Street"); }));
    settle();
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/studio/studio-" + size));
  }
}

TEST_F(CreditPagesTest, TheCreditsPortraitFliesIntoThePersonPage) {
  svc.on("GET", "/svc/api/people/6011/titles").json({{"items", {title(101, "The Lantern Keeper")}}, {"total", 1}});
  const CreditedPerson amina{.personId = 6011, .name = "Amina Yusuf", .role = "Actor"};
  open(ui::ColoredBox(ui::Color(0xFF000000),
                      ui::Align({.alignment = ui::Alignment::bottomRight},
                                ui::Sized({.width = 600},
                                          ui::make<PersonGrid>(std::vector<CreditedPerson>{amina}, "credits/101/actors",
                                                               std::nullopt)))));
  const ui::Rect card = t.rect(ui::find::byKey(ui::Key("person-6011-Amina Yusuf")));
  t.tap(ui::find::byKey(ui::Key("person-6011-Amina Yusuf")));
  t.pump();
  t.pump(150);
  // Half-way the header's portrait is on its way: neither at the card nor at its place.
  std::vector<ui::Rect> midway;
  for (ui::Element* e : t.all(ui::find::byKey(ui::Key("person-portrait")))) midway.push_back(*e->rect());
  settle();
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("person-header"))));
  const ui::Rect landed = t.rect(ui::find::byKey(ui::Key("person-portrait")));
  ASSERT_FALSE(midway.empty());
  bool flying = false;
  for (const ui::Rect& r : midway) flying = flying || (r.x > landed.x + 1 && r.x < card.x - 1);
  EXPECT_TRUE(flying) << "card x " << card.x << ", landed x " << landed.x << ", first midway x " << midway[0].x;
}

}  // namespace
}  // namespace bl
