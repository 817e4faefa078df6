// The snack bar in a tester window: its width and margins, replacement,
// lifetimes and the tap that closes it before its action runs.
#include "core/widgets/app_snack_bar.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

// A page under a messenger that hands out its context.
struct Page {
  // Null until the mounted tree has built, so a test mounts view() before it dereferences this.
  ui::Context* cx = nullptr;
  ui::Ref view() {
    // The builder sits below the messenger, so the context it hands out finds that messenger as
    // its nearest host. It captures this, so the Page must stay where it is while the tree can
    // still build.
    return Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::Builder([this](ui::Context& c) {
                    cx = &c;
                    return ui::Expand();
                  })));
  }
};

ui::Finder card() { return ui::find::byKey(ui::Key("app-snack-card")); }

TEST(AppSnackBar, WidthAndMarginsFollowTheWindow) {
  struct Case {
    // Margin, card and margin add up to the window in each row: 400 + 400 + 400 = 1200, 240 + 320
    // + 240 = 800, 16 + 567 + 16 = 599.
    double window, width, margin, bottom;
  } cases[] = {{1200, 400, 400, 24}, {800, 320, 240, 92}, {599, 567, 16, 92}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.window);
    ui::Tester t({.size = {k.window, 700}});
    Page page;
    t.mount(page.view());
    showAppSnackBar(*page.cx, "Saved");
    t.pumpAndSettle();
    const ui::Rect r = t.rect(card());
    EXPECT_DOUBLE_EQ(r.width, k.width);
    EXPECT_DOUBLE_EQ(r.x, k.margin);
    EXPECT_DOUBLE_EQ(k.window - r.x - r.width, k.margin);
    EXPECT_DOUBLE_EQ(700 - r.y - r.height, k.bottom);
  }
}

TEST(AppSnackBar, SafeInsetsNarrowTheSpan) {
  // 620 wide is the wide form; less 40 of insets it is the narrow one.
  ui::Tester t({.size = {620, 700}});
  t.setMedia({.size = {620, 700}, .padding = {.left = 20, .right = 20}});
  Page page;
  t.mount(page.view());
  showAppSnackBar(*page.cx, "Saved");
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(t.rect(card()).width, 620 - 32);
}

TEST(AppSnackBar, ANewOneReplacesTheShownOne) {
  ui::Tester t({.size = {800, 600}});
  Page page;
  t.mount(page.view());
  showAppSnackBar(*page.cx, "First");
  // Puts the first bar on screen, so the second has something to replace rather than arriving
  // before anything is drawn.
  t.pump(300);
  showAppSnackBar(*page.cx, "Second", {.detail = "More", .kind = AppSnackKind::success});
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::text("First")));
  EXPECT_TRUE(t.exists(ui::find::text("Second")));
  EXPECT_TRUE(t.exists(ui::find::text("More")));
}

TEST(AppSnackBar, ErrorsStayFiveSecondsOthersThree) {
  struct Case {
    AppSnackKind kind;
    std::int64_t ms;
  } cases[] = {{AppSnackKind::error, 5000}, {AppSnackKind::success, 3000}, {AppSnackKind::info, 3000}};
  for (const Case& k : cases) {
    ui::Tester t({.size = {800, 600}});
    Page page;
    t.mount(page.view());
    showAppSnackBar(*page.cx, "Note", {.kind = k.kind});
    t.pump(250);  // fully in
    // For an error this looks at 250 + 4950 = 5200 ms after the call, and the next pump passes
    // 5250. The lifetime is thus bracketed as counted from the end of the 250 ms entrance.
    t.pump(k.ms - 50);
    EXPECT_TRUE(t.exists(ui::find::text("Note")));
    t.pump(100);
    // Lets the leaving animation run out; until then the text may still be in the tree.
    t.pumpAndSettle();
    EXPECT_FALSE(t.exists(ui::find::text("Note"))) << k.ms;
  }
}

TEST(AppSnackBar, ATapClosesItBeforeTheActionRuns) {
  ui::Tester t({.size = {800, 600}});
  Page page;
  t.mount(page.view());
  int taps = 0;
  // The action shows a bar of its own, which makes the order visible: if the close came after the
  // action, it would take "Opened" down instead of "Downloading".
  showAppSnackBar(*page.cx, "Downloading", {.onTap = [&] {
    ++taps;
    showAppSnackBar(*page.cx, "Opened");
  }});
  t.pumpAndSettle();
  t.tap(card());
  t.pumpAndSettle();
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(t.exists(ui::find::text("Downloading")));
  EXPECT_TRUE(t.exists(ui::find::text("Opened")));

  // Without an action the card takes no taps.
  t.tap(card());
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Opened")));
}

TEST(AppSnackBar, ASwipeDownClosesItEarly) {
  ui::Tester t({.size = {800, 600}});
  Page page;
  t.mount(page.view());
  showAppSnackBar(*page.cx, "Saved");
  t.pumpAndSettle();
  t.drag(card(), {0, 10});  // too little: it stays
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("Saved")));
  // 60 is past the 24 a swipe needs, where the 10 above was not. The 600 ms pumped next are short
  // of the 3000 ms an info bar stays, so the drag is what removes it.
  t.drag(card(), {0, 60});
  t.pump(300);
  t.pump(300);
  EXPECT_FALSE(t.exists(ui::find::text("Saved")));
}

TEST(AppSnackBar, LongTextsAreCut) {
  ui::Tester t({.size = {800, 600}});
  Page page;
  t.mount(page.view());
  // The title has no place to break, and the detail has a single space between two such runs.
  const std::string longText(400, 'x');
  showAppSnackBar(*page.cx, longText, {.detail = longText + " " + longText});
  t.pumpAndSettle();
  const ui::Rect r = t.rect(card());
  // Two detail lines take 2 * 11.5 * 1.35 = 31.05, which brings the bound to 81.05; a third line
  // would go over it.
  EXPECT_LT(r.height, 12 + 20 + 2 + 2 * 11.5 * 1.35 + 12 + 4);
}

}  // namespace
}  // namespace bl
