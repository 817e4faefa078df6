// The home's header: wordmark, buttons and badges, and the desktop bar's layout.
#include "features/home/widgets/home_header.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/edition.h"
#include "core/theme/app_theme.h"
#include "features/shell/app_shell.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Mounts the widgets under a theme, a DesktopShell and a navigator, so that layout choice and
// route pushes run as they do in the app.
class HomeHeaderTest : public ::testing::Test {
 protected:
  // Both are statics shared by the whole process. Left set, the edition would leak into the next
  // test and circleUnread would point at a local that is gone.
  void TearDown() override {
    AppEdition::amharic = false;
    HomeHeader::circleUnread = nullptr;
  }
  void mount(ui::Ref child, bool desktop = false) {
    t.mount(ui::Nothing());  // a fresh navigator
    // Aligning to the top left lets the child keep its own size instead of being stretched to the
    // page, which the geometry checks depend on.
    auto page = ui::pageRoute({.builder = [child](ui::Context&) {
      return ui::ColoredBox(AppTheme::dark()->colors.background,
                            ui::Align({.alignment = ui::Alignment::topLeft}, child));
    }});
    t.mount(Themed(
        AppTheme::dark(),
        ui::make<DesktopShell>(desktop, ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {page}}))));
    t.pump();
  }
  void mountHeader(double width, bool desktop = false) {
    t.setWindow({width, 200});
    mount(ui::Sized({.width = width, .height = 56}, ui::make<HomeHeader>()), desktop);
  }
  bool has(const char* key) { return t.exists(ui::find::byKey(ui::Key(key))); }

  // Declared before the tester, so the fake clock exists first and outlives it.
  base::ScopedFakeClock clock;
  ui::Tester t{{.size = {600, 200}}};
};

TEST_F(HomeHeaderTest, TheWordmarkIsDrawnInTheBundledFaces) {
  ui::ensureFonts();
  // Lays the wordmark out, checks that no glyph is missing, and returns the font families that
  // were really used.
  auto families = [] {
    ui::Paragraph p(brisaWordmarkSpan(ui::Color::white, ui::Color::white, 24), {});
    p.layout(600);
    EXPECT_EQ(p.unknownGlyphs(), 0);
    return p.usedFamilies();
  };
  // An exact match: the default edition must not fall back to a second face.
  EXPECT_EQ(families(), std::vector<std::string>{"Fraunces"});
  AppEdition::amharic = true;
  const auto am = families();
  EXPECT_NE(std::find(am.begin(), am.end(), "Noto Sans Ethiopic"), am.end());
  EXPECT_EQ(brisaWordmarkSpan(ui::Color::white, ui::Color::white, 24).plainText(), "Brisalune ትርጉም");
}

TEST_F(HomeHeaderTest, TheCompactHeaderHasItsButtonsAndTheirActions) {
  int downloads = 0;
  // The hook's filling is held in a local, so it stays in place through the taps below.
  auto hook = AppShell::downloadsTabHook.fill([&] { ++downloads; });
  mountHeader(600);
  for (const char* key : {"home-header-Games", "home-header-Downloads", "home-header-Circles"}) EXPECT_TRUE(has(key));
  t.tap(ui::find::byKey(ui::Key("home-header-Downloads")));
  EXPECT_EQ(downloads, 1);
  t.tap(ui::find::byKey(ui::Key("home-header-Games")));
  t.pump(400);
  EXPECT_TRUE(has("screen-games"));

  // The Amharic edition has no games; the desktop layout shows the wordmark alone.
  AppEdition::amharic = true;
  // The edition is read while the header builds, so the flag is changed first and the header
  // mounted again.
  mountHeader(600);
  EXPECT_FALSE(has("home-header-Games"));
  EXPECT_TRUE(has("home-header-Downloads"));
  EXPECT_TRUE(has("home-header-Circles"));
  AppEdition::amharic = false;
  mountHeader(1280, true);
  EXPECT_TRUE(has("brisa-wordmark"));
  EXPECT_FALSE(has("home-header-Downloads"));
}

TEST_F(HomeHeaderTest, TheCirclesBadgeFollowsTheUnreadTotal) {
  base::Value<int> unread(0);
  HomeHeader::circleUnread = &unread;
  mountHeader(600);
  // Looks inside the Circles button only, so a count badge on another button cannot satisfy the
  // checks.
  auto badge =
      ui::find::descendant(ui::find::byKey(ui::Key("home-header-Circles")), ui::find::byKey(ui::Key("count-badge")));
  EXPECT_FALSE(t.exists(badge));
  // 99 and 100 sit on either side of the cap; 2500 shows that larger counts stay at the same text.
  const std::vector<std::pair<int, const char*>> cases = {{1, "1"}, {99, "99"}, {100, "99+"}, {2500, "99+"}};
  for (const auto& [count, text] : cases) {
    unread.set(count);
    t.pump();
    EXPECT_TRUE(t.exists(ui::find::descendant(badge, ui::find::text(text)))) << count;
  }
  // Over the button's top-right corner, not clipped.
  const ui::Rect button = t.rect(ui::find::byKey(ui::Key("home-header-Circles")));
  const ui::Rect pill = t.rect(badge);
  EXPECT_GT(pill.right(), button.right());
  EXPECT_LT(pill.top(), button.top());
  unread.set(12);
  t.pump();
  const std::string dir = "docs/pictures/home/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "home-header-compact.png"));
  // Returning to 0 must remove a badge that was already shown, not just keep one from appearing.
  unread.set(0);
  t.pump();
  EXPECT_FALSE(t.exists(badge));
}

TEST_F(HomeHeaderTest, ANarrowWindowScalesTheWordmarkDownInsteadOfPushingTheButtonsOut) {
  mountHeader(600);
  const double natural = t.rect(ui::find::byKey(ui::Key("brisa-wordmark"))).width;
  // Three buttons of 40 with a gap of 10 before each take 150, which leaves the wordmark 10 of the
  // 160.
  mountHeader(160);
  const ui::Rect mark = t.rect(ui::find::byKey(ui::Key("brisa-wordmark")));
  const ui::Rect circles = t.rect(ui::find::byKey(ui::Key("home-header-Circles")));
  EXPECT_LT(mark.width, natural);
  EXPECT_LE(mark.right(), t.rect(ui::find::byKey(ui::Key("home-header-Games"))).left());
  EXPECT_LE(circles.right(), 160);
}

TEST_F(HomeHeaderTest, TheDesktopBarCentresTheChipsAndKeepsTheLogoClear) {
  struct Case {
    double width;
    double chipsWidth;  // -1: W - 2 * (logo + 16)
  };
  // The first case has room to spare. In the second, twice the logo plus 16 uses up all 200, so
  // the chips must come out at 0 instead of negative.
  for (const Case& k : {Case{1280, -1}, Case{200, 0}}) {
    t.setWindow({k.width, 200});
    mount(ui::Sized({.width = k.width}, HomeDesktopBar(ui::Keyed(ui::Key("chips"), ui::Sized({.height = 20})))), true);
    const ui::Rect logo = t.rect(ui::find::byKey(ui::Key("brisa-wordmark")));
    const ui::Rect chips = t.rect(ui::find::byKey(ui::Key("chips")));
    const double expected = k.chipsWidth < 0 ? k.width - 2 * (logo.width + 16) : k.chipsWidth;
    EXPECT_EQ(logo.left(), 0);
    // The bar is 34 high, so its middle is at 17.
    EXPECT_NEAR(logo.top() + logo.height / 2, 17, 0.5) << k.width;
    EXPECT_NEAR(chips.width, expected, 0.01) << k.width;
    EXPECT_NEAR(chips.left() + chips.width / 2, k.width / 2, 0.01) << k.width;
    // Chips 20 high in a bar of 34 leave 14, half of it above.
    EXPECT_EQ(chips.top(), 7);
  }
}

}  // namespace
}  // namespace bl
