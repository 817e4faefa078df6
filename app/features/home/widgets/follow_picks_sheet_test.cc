// The follow-picks sheet against the fake service: picks, the footer, finishing
// once, the grid's columns and the two forms of the sheet.
#include "features/home/widgets/follow_picks_sheet.h"

#include <filesystem>

#include "core/theme/app_theme.h"
#include "features/home/data/home_test_fixture.h"
#include "features/shell/app_sheet.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Mounts the real sheet over a page and a navigator and lets the fake service answer its posts.
// Each test calls open and gets the task that ends with the sheet's outcome.
class FollowPicksSheetTest : public HomeDataTest {
 protected:
  void TearDown() override {
    // The views go first, then replies still held are let go, and only then does the base fixture
    // end, so no sheet is left on screen when a late reply comes in.
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    HomeDataTest::TearDown();
  }
  // The sheet shown as the home shows it, in a window of that size.
  base::Task<std::optional<FollowOutcome>> open(ui::Size window, int count = 6) {
    t.setWindow(window);
    // Clears the tree of an earlier sheet, so one test can call open several times and start each
    // time with no picks.
    t.mount(ui::Nothing());
    auto page = ui::pageRoute({.builder = [this](ui::Context& c) {
      // The page's build hands out its context. The pump after mounting has to come before *cx is
      // used below, or the pointer would still be null or belong to the previous page.
      cx = &c;
      return ui::ColoredBox(AppTheme::dark()->colors.background, ui::Expand());
    }});
    t.mount(Themed(AppTheme::dark(),
                   ui::make<DesktopShell>(window.width >= 900,
                                          ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {page}}))));
    t.pump();
    std::vector<FollowChoice> list;
    for (int i = 1; i <= count; ++i)
      list.push_back({.contentId = i, .title = "Series " + std::to_string(i), .poster = pictures(i)});
    auto shown = showAppSheet<FollowOutcome>(
        [list](ui::Context&) { return ui::make<FollowPicksSheet>(FollowPicksSheetOptions{.choices = list}); }, *cx,
        {.barrierColor = ui::Color(0xB3000000),
         .enableDrag = false,
         .isDismissible = false,
         .isScrollControlled = true});
    // Moves the tester's time on so that the sheet has come in before a test taps or measures it.
    t.pump(400);
    return shown;
  }
  // Every third poster points to a picture that is not there: 3, 6, 9 and 12 of twelve. The number
  // after "?" gives the others distinct addresses for the same image.
  std::string pictures(int i) {
    return i % 3 == 0 ? svc.origin() + "/img/missing.png" : svc.origin() + "/img/poster.png?" + std::to_string(i);
  }
  void serveImages() {
    svc.on("GET", "/img/poster.png")
        .file(std::string(BL_SOURCE_DIR) + "/testing/fake_service/fixtures/home/img/poster.png", "image/png");
  }
  FollowPicksSheetState& sheet() { return t.state<FollowPicksSheetState>(ui::find::byType<FollowPicksSheet>()); }
  void tap(const std::string& key) { t.tap(ui::find::byKey(ui::Key(key))); }
  // Replies need the real event loop and frames need the tester's clock, so the two take turns six
  // times. The condition is never true, so each wait runs to its limit.
  void pass() {
    for (int i = 0; i < 6; ++i) {
      base::runUntil([] { return false; }, 3);
      t.pump(50);
    }
  }
  // "shown" and "done" go to the same address, so the requests are told apart by their event
  // field.
  std::vector<Json> posts(const char* event) {
    std::vector<Json> out;
    for (const auto& r : svc.requests("POST", "/svc/api/me/follow-picks"))
      if (r.json()["event"] == event) out.push_back(r.json());
    return out;
  }

  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
};

TEST_F(FollowPicksSheetTest, PicksKeepTheirOrderUpToThreeAndFinishOnce) {
  // The reply is held so that the busy sheet can be looked at. Its ids are mixed on purpose: the
  // result expected at the end, {1, 3, 4}, shows that "3" is read as a number and "x" is dropped.
  auto& held = svc.on("POST", "/svc/api/me/follow-picks").json({{"followed", {1, "3", "x", 4}}}).hold();
  auto shown = open({1280, 720});
  pass();
  EXPECT_EQ(posts("shown").size(), 1u);
  EXPECT_TRUE(t.exists(ui::find::text("Pick a series")));
  EXPECT_TRUE(t.exists(ui::find::text("0 of 3")));
  tap("follow-done");  // nothing picked: disabled
  EXPECT_FALSE(sheet().busy());

  for (const char* key : {"follow-1", "follow-2", "follow-3", "follow-4"}) tap(key);
  EXPECT_EQ(sheet().picked(), (std::vector<std::int64_t>{1, 2, 3}));  // a fourth changes nothing
  EXPECT_TRUE(t.exists(ui::find::text("Follow 3")));
  // Unpicking the middle one frees a place, and the new pick goes to the end rather than into the
  // gap.
  tap("follow-2");
  tap("follow-4");
  EXPECT_EQ(sheet().picked(), (std::vector<std::int64_t>{1, 3, 4}));

  tap("follow-done");
  tap("follow-done");  // busy: a second press, or Skip, does nothing
  tap("follow-skip");
  EXPECT_FALSE(t.exists(ui::find::text("Follow 3")));  // a spinner stands in
  pass();
  held.release();
  // Waits a bounded number of rounds and leaves as soon as the task is done; the assertion after
  // it keeps result() from being read on an unfinished one.
  for (int i = 0; i < 50 && !shown.done(); ++i) pass();
  ASSERT_TRUE(shown.done());
  const auto done = posts("done");
  ASSERT_EQ(done.size(), 1u);
  // The ids go out in the order picked, in a single post despite three presses.
  EXPECT_EQ(done[0]["ids"], Json({1, 3, 4}));
  EXPECT_EQ(shown.result(), std::optional<FollowOutcome>(std::vector<std::int64_t>{1, 3, 4}));
}

TEST_F(FollowPicksSheetTest, SkipReportsAnEmptyChoiceAndAFailedAnswerClosesWithNone) {
  svc.on("POST", "/svc/api/me/follow-picks").json({{"followed", Json::array()}});
  auto skipped = open({1280, 720});
  // A pick is made first to show that Skip reports an empty list and not what was picked.
  tap("follow-1");
  tap("follow-skip");
  for (int i = 0; i < 50 && !skipped.done(); ++i) pass();
  ASSERT_TRUE(skipped.done());
  EXPECT_EQ(posts("done").back()["ids"], Json::array());
  // An empty list inside a present outcome: the service answered and nothing is followed. The
  // failed case below differs by having no list at all.
  EXPECT_EQ(skipped.result(), std::optional<FollowOutcome>(std::vector<std::int64_t>{}));

  svc.on("POST", "/svc/api/me/follow-picks").status(500);
  auto failed = open({1280, 720});
  tap("follow-2");
  EXPECT_TRUE(t.exists(ui::find::text("Follow 1")));
  EXPECT_TRUE(t.exists(ui::find::text("1 of 3")));
  tap("follow-done");
  for (int i = 0; i < 50 && !failed.done(); ++i) pass();
  ASSERT_TRUE(failed.done());
  // The outer optional is set, as the sheet did close with a result; the inner one is empty
  // because the answer failed.
  EXPECT_EQ(failed.result(), std::optional<FollowOutcome>(FollowOutcome()));
}

TEST_F(FollowPicksSheetTest, TheGridTakesItsColumnsFromTheWidthAndTheSheetItsForm) {
  struct Case {
    double width;
    int columns;
  };
  // The widths lie on both sides of each limit: 479 and 480 around the step from 3 to 4 columns,
  // 719 and 720 around the step from 4 to 6.
  for (const Case& k : {Case{479, 3}, Case{480, 4}, Case{719, 4}, Case{720, 6}}) {
    auto shown = open({k.width, 900});
    const double grid = t.rect(ui::find::byKey(ui::Key("follow-bottom-sheet"))).width;
    // Worked out again from the measured sheet: 20 of padding on each side and gaps of 12. A sheet
    // 720 wide gives (720 - 40 - 60) / 6, about 103.33, and a height of 155.
    const double tile = (grid - 40 - (k.columns - 1) * 12) / k.columns;
    const ui::Rect first = t.rect(ui::find::byKey(ui::Key("follow-1")));
    EXPECT_NEAR(first.width, tile, 0.01) << k.width;
    EXPECT_NEAR(first.height, tile * 1.5, 0.01) << k.width;
    EXPECT_NEAR(t.rect(ui::find::byKey(ui::Key("follow-2"))).left() - first.right(), 12, 0.01) << k.width;
    // The bottom sheet covers 92 % of the window; its heading sits 22 below its top.
    const ui::Rect sheetBox = t.rect(ui::find::byKey(ui::Key("follow-bottom-sheet")));
    EXPECT_NEAR(sheetBox.height, 0.92 * 900, 0.5) << k.width;
    EXPECT_NEAR(t.rect(ui::find::byKey(ui::Key("follow-heading"))).top() - sheetBox.top(), 22, 0.5) << k.width;
  }
  // The desktop dialog: natural height, the heading 26 below the top.
  auto dialog = open({1280, 720});
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("follow-bottom-sheet"))));
  const ui::Rect sheetBox = t.rect(ui::find::byType<FollowPicksSheet>());
  // Six choices fill a single row or two, so a dialog that sizes itself stays below the window's
  // height.
  EXPECT_LT(sheetBox.height, 720);
  EXPECT_NEAR(t.rect(ui::find::byKey(ui::Key("follow-heading"))).top() - sheetBox.top(), 26, 0.5);
}

// The sheet with posters from a fake CDN; a poster that fails shows its title
// (docs/pictures/home/follow-picks-*.png).
TEST_F(FollowPicksSheetTest, PaintsItsGallery) {
  serveImages();
  const std::string dir = "docs/pictures/home/";
  // Both windows are at least 900 wide, so open gives them the desktop shell.
  for (ui::Size window : {ui::Size{1280, 720}, ui::Size{1920, 1080}}) {
    auto shown = open(window, 12);
    // Two picks put the ring and the check mark into the picture, next to tiles without them.
    tap("follow-1");
    tap("follow-5");
    for (int i = 0; i < 10; ++i) pass();
    // Poster 3 is one of the missing ones. The title is looked for inside its tile, which proves
    // that the error builder has drawn it before the picture is compared.
    EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("follow-3")), ui::find::text("Series 3"))));
    const std::string name =
        "follow-picks-" + std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)) + ".png";
    EXPECT_TRUE(testing_pictures::matches(t, dir + name));
  }
}

}  // namespace
}  // namespace bl
