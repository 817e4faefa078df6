// Looks, accents, palettes, themes and type styles.
#include <gtest/gtest.h>

#include "core/edition.h"
#include "core/theme/app_theme.h"
#include "ui/animation/curves.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"
#include "ui/view_error.h"

namespace bl {
namespace {

// Fills the top byte with 0xFF, so each colour is opaque: rgb(1) is 0xFF000001. Such tiny values
// serve below only as colours that can be told apart.
ui::Color rgb(std::uint32_t v) { return ui::Color(0xFF000000u | v); }

// Reads the palette where it is built.
ui::Ref paletteProbe(AppColors* out) {
  // Each build writes through out, so the target must outlive the mounted tree. The tests declare
  // their palettes before the Tester for that reason.
  return ui::Builder([out](ui::Context& cx) {
    *out = c(cx);
    return ui::Nothing();
  });
}

// Addresses are compared, not contents: a look is a single static object and lookups must return
// that object. byId answers null for a wrong case or no id, while resolveLook turns the same input
// into dark.
TEST(AppLookTest, IdsAreExactAndUnknownsFallBackToDark) {
  EXPECT_EQ(AppLook::byId("sepia"), &AppLook::sepia);
  EXPECT_EQ(AppLook::byId("Dark"), nullptr);
  EXPECT_EQ(AppLook::byId(std::nullopt), nullptr);
  EXPECT_EQ(&resolveLook("system"), &AppLook::dark);
  EXPECT_EQ(&resolveLook("Dark"), &AppLook::dark);
  EXPECT_EQ(&resolveLook("midnight"), &AppLook::midnight);
  // "system" is a valid choice although no look carries that id, so the choice check accepts more
  // than the ids listed below.
  EXPECT_TRUE(isLookChoice("system"));
  EXPECT_TRUE(isLookChoice("oled"));
  EXPECT_FALSE(isLookChoice("Dark"));
  EXPECT_FALSE(isLookChoice(std::nullopt));
  EXPECT_TRUE(isAccentChoice("auto"));
  EXPECT_TRUE(isAccentChoice("teal"));
  EXPECT_FALSE(isAccentChoice("violet"));
  EXPECT_FALSE(isAccentChoice(std::nullopt));

  // Pins the order of values() as well as its contents; a reordered or added look fails here.
  std::vector<std::string_view> ids;
  for (const AppLook* l : AppLook::values()) ids.push_back(l->id);
  EXPECT_EQ(ids, (std::vector<std::string_view>{"dark", "light", "oled", "sepia", "midnight"}));
  EXPECT_EQ(AppLook::oled.label, "True black");
  EXPECT_EQ(AppLook::sepia.brightness, Brightness::light);
}

// The expected colours are written out as literals instead of being read from the looks, so an
// accidental palette edit shows up as a mismatch.
TEST(AppLookTest, PalettesHoldTheirOwnValues) {
  struct Row {
    const AppLook& look;
    std::uint32_t background, onPrimary, mutedText, danger, inputLine, brand, ink;
  };
  const Row rows[] = {
      {AppLook::dark, 0x0E0E0D, 0x161310, 0xB8AFA4, 0xC4503A, 0x2E2A26, 0xE8A13A, 0xFFFFFF},
      {AppLook::light, 0xF6F5F1, 0xF6F5F1, 0x524C44, 0xB73A23, 0xCBC5BA, 0x9C5A0C, 0x15130F},
      {AppLook::oled, 0x000000, 0x000000, 0xB3AA9F, 0xD0573F, 0x292725, 0xE8A13A, 0xFFFFFF},
      {AppLook::sepia, 0xF3EAD8, 0xF8F1E3, 0x5A4B37, 0xA5361F, 0xD2C2A4, 0x8F4518, 0x2C2218},
      {AppLook::midnight, 0x0B1120, 0x0B1120, 0xA5B2C8, 0xE2664E, 0x273656, 0x7FB2FF, 0xFFFFFF},
  };
  for (const Row& r : rows) {
    // Adds the look's id to a failure message, since the same expectations run once for each row.
    SCOPED_TRACE(std::string(r.look.id));
    const AppColors& p = r.look.colors;
    EXPECT_EQ(p.background, rgb(r.background));
    EXPECT_EQ(p.onPrimary, rgb(r.onPrimary));
    EXPECT_EQ(p.mutedText, rgb(r.mutedText));
    EXPECT_EQ(p.danger, rgb(r.danger));
    EXPECT_EQ(p.inputLine, rgb(r.inputLine));
    EXPECT_EQ(p.brand, rgb(r.brand));
    // Without an accent, ring and wordmark both equal the look's brand. The next test shows that
    // an accent parts them.
    EXPECT_EQ(p.ring, rgb(r.brand));
    EXPECT_EQ(p.wordmark, rgb(r.brand));
    EXPECT_EQ(p.ink, rgb(r.ink));
    EXPECT_EQ(p.onCard, p.text);
    EXPECT_EQ(p.onSheet, p.text);
  }
  EXPECT_EQ(AppLook::light.colors.card, rgb(0xFFFFFF));
  EXPECT_EQ(AppLook::midnight.colors.sheet, rgb(0x152036));
  EXPECT_EQ(AppLook::sepia.colors.highlight, rgb(0xE3D6BC));
}

// An accent has one shade for light looks and another for dark ones. Sepia counts as light, so
// "blue" gives 0x1D5FC4 there, while midnight gets 0x6EA8FF. Brand and ring take the shade; the
// wordmark keeps sepia's own 0x8F4518.
TEST(AppLookTest, AccentFollowsTheLooksBrightnessAndSparesTheWordmark) {
  const AppColors sepiaBlue = colorsFor(AppLook::sepia, "blue");
  EXPECT_EQ(sepiaBlue.brand, rgb(0x1D5FC4));
  EXPECT_EQ(sepiaBlue.ring, rgb(0x1D5FC4));
  EXPECT_EQ(sepiaBlue.wordmark, rgb(0x8F4518));
  EXPECT_EQ(sepiaBlue.ink, AppLook::sepia.colors.ink);
  EXPECT_EQ(colorsFor(AppLook::midnight, "blue").brand, rgb(0x6EA8FF));
  // "auto", an unknown name and no name at all leave the palette exactly as the look defines it.
  EXPECT_EQ(colorsFor(AppLook::light, "auto"), AppLook::light.colors);
  EXPECT_EQ(colorsFor(AppLook::light, "violet"), AppLook::light.colors);
  EXPECT_EQ(colorsFor(AppLook::light, std::nullopt), AppLook::light.colors);
}

TEST(AppThemeTest, DarkWithoutAccentIsTheOneSharedTheme) {
  const AppThemeRef& dark = AppTheme::dark();
  // Three ways of saying "no accent" must give back the shared dark theme instead of building an
  // equal one.
  EXPECT_EQ(AppTheme::build(AppLook::dark, "auto"), dark);
  EXPECT_EQ(AppTheme::build(AppLook::dark, "violet"), dark);
  EXPECT_EQ(AppTheme::build(AppLook::dark, std::nullopt), dark);
  // Gold on dark yields the same colours as plain dark, yet the theme must still differ from the
  // shared one. Comparing palettes is therefore not enough to tell whether an accent was chosen.
  AppThemeRef gold = AppTheme::build(AppLook::dark, "gold");
  EXPECT_NE(gold, dark);
  EXPECT_EQ(gold->colors, dark->colors);

  AppThemeRef light = AppTheme::build(AppLook::light, "teal");
  EXPECT_EQ(light->brightness, Brightness::light);
  // Follows the accent from the palette into the derived parts: teal on a light look is 0x0B7166,
  // and it must reach both the scheme's primary and the focused input border.
  EXPECT_EQ(light->scheme.primary, rgb(0x0B7166));
  EXPECT_EQ(light->scheme.onPrimary, AppLook::light.colors.background);
  EXPECT_EQ(light->input.focusedBorder, rgb(0x0B7166));
  // The selection tint comes from the text colour at 22 percent opacity, so the accent does not
  // affect it.
  EXPECT_EQ(light->selection.selection, AppLook::light.colors.text.withOpacity(0.22));
  EXPECT_TRUE(light->appBar.darkStatusIcons);
  EXPECT_FALSE(dark->appBar.darkStatusIcons);
  EXPECT_EQ(light->textTheme.bodySmall.color, AppLook::light.colors.mutedText);
}

// A null target returns the starting palette unchanged, and a factor of 1 lands exactly on the
// target, with no rounding left over.
TEST(AppThemeTest, LerpMixesEveryFieldAndIgnoresOtherExtensions) {
  const AppColors& a = AppLook::dark.colors;
  const AppColors& b = AppLook::light.colors;
  const AppColors mid = a.lerp(&b, 0.5);
  EXPECT_EQ(mid.background, ui::Color::lerp(a.background, b.background, 0.5));
  EXPECT_EQ(mid.brand, ui::Color::lerp(a.brand, b.brand, 0.5));
  EXPECT_EQ(mid.ink, ui::Color::lerp(a.ink, b.ink, 0.5));
  EXPECT_EQ(mid.inputLine, ui::Color::lerp(a.inputLine, b.inputLine, 0.5));
  EXPECT_EQ(a.lerp(nullptr, 0.5), a);
  EXPECT_EQ(a.lerp(&b, 1), b);
}

TEST(AppThemeTest, AlwaysDarkIgnoresTheViewersLook) {
  AppColors outer, inner;
  ui::Tester t;
  // Both probes sit under the same light teal theme, and only the second is wrapped. The inner one
  // must see dark's own brand, 0xE8A13A, so the accent is dropped along with the look.
  t.mount(Themed(AppTheme::build(AppLook::light, "teal"),
                 ui::Column({paletteProbe(&outer), alwaysDark(paletteProbe(&inner))})));
  EXPECT_EQ(outer.brand, rgb(0x0B7166));
  EXPECT_EQ(inner.brand, rgb(0xE8A13A));
  EXPECT_EQ(inner.background, rgb(0x0E0E0D));
}

TEST(AppThemeTest, ThemeChangesGlideOver200ms) {
  AppColors seen;
  // Both mounts use the same tree shape and differ only in the theme, so the second one is seen as
  // a theme change on the existing view.
  auto root = [&](AppThemeRef theme) { return AnimatedAppTheme(std::move(theme), paletteProbe(&seen)); };
  ui::Tester t;
  t.mount(root(AppTheme::dark()));
  EXPECT_EQ(seen, AppLook::dark.colors);
  t.mount(root(AppTheme::build(AppLook::light, "auto")));
  // At 100 of the 200 ms the background must equal neither end, which rules out both an instant
  // switch and a late start.
  t.pump(100);
  EXPECT_NE(seen.background, AppLook::dark.colors.background);
  EXPECT_NE(seen.background, AppLook::light.colors.background);
  t.pumpAndSettle();
  EXPECT_EQ(seen, AppLook::light.colors);
}

TEST(AppThemeTest, PagesFadeInEasedOutOver160msWithoutMoving) {
  ui::Tester t({.size = {400, 300}});
  ui::GlobalKey key;
  // A black page lies under a white one, so a pixel's red channel measures the upper page's
  // opacity directly.
  auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::ColoredBox(rgb(0x000000)); }});
  t.mount(Themed(AppTheme::dark(), ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}, key)));
  auto page = ui::pageRoute({.builder = [](ui::Context&) {
    return ui::ColoredBox(rgb(0xFFFFFF), ui::Center(ui::Box({.width = 40, .height = 20}, ui::Text("page"))));
  }});
  base::spawn(key.currentState<ui::NavigatorState>()->push(page));
  // A pump without a duration lets the pushed page build before time is advanced.
  t.pump();
  t.pump(80);
  // 80 of 160 ms is progress 0.5, so red should be 255 times the eased value at 0.5. The tolerance
  // of 2 allows for rounding in blending.
  EXPECT_NEAR(t.pixel(10, 10).red(), 255 * ui::Curves::easeOut(0.5), 2);
  // The 20 high box centred in a 300 high view starts at (300 - 20) / 2 = 140. Any slide during
  // the fade would shift it.
  EXPECT_EQ(t.rect(ui::find::text("page")).y, 140);  // no rise
  t.pump(80);
  EXPECT_TRUE(page->animation()->isCompleted());
  EXPECT_EQ(t.pixel(10, 10).red(), 255);
}

TEST(AppThemeTest, AViewWithoutAThemeFails) {
  // Collects the view error that the mount below provokes, so that its text can be checked.
  ui::ExpectViewErrors expected;
  ui::Tester t;
  t.mount(ui::Builder([](ui::Context& cx) {
    (void)c(cx);
    return ui::Nothing();
  }));
  EXPECT_TRUE(expected.heard("no AppTheme above this view")) << ::testing::PrintToString(expected.texts());
  // The failing view is replaced by an error view; the mount itself still returns.
  EXPECT_TRUE(t.exists(ui::find::byType<ui::ErrorView>()));
}

TEST(AppTypographyTest, DefaultsAndOverrides) {
  const ui::TextStyle h = AppTypography::head(14);
  EXPECT_EQ(h.family, std::string(AppTypography::kHeadFamily));
  EXPECT_EQ(h.size, 14);
  EXPECT_EQ(h.weight, 600);
  EXPECT_EQ(h.letterSpacing, -0.2);
  EXPECT_FALSE(h.color);
  EXPECT_FALSE(h.height);
  // An explicit 0 must win over the default of -0.2, so an override counts by being set, not by
  // being non-zero.
  EXPECT_EQ(AppTypography::head(14, {.letterSpacing = 0}).letterSpacing, 0);

  const ui::TextStyle b = AppTypography::body(13, {.color = rgb(0x123456), .weight = 500});
  EXPECT_EQ(b.family, "GeistMono");
  EXPECT_EQ(b.weight, 500);
  EXPECT_EQ(b.color, rgb(0x123456));
  EXPECT_FALSE(b.letterSpacing);
  EXPECT_EQ(AppTypography::body(13).weight, 400);

  EXPECT_EQ(AppTypography::prose(rgb(1), 15).height, 1.45);
  EXPECT_EQ(AppTypography::prose(rgb(1), 15, {.height = 1.2}).height, 1.2);
  EXPECT_EQ(AppTypography::prose(rgb(1), 15).family, "Urbanist");

  // The two arguments get different colours to show which style takes which: labelMedium uses the
  // first and labelSmall the second.
  const AppTextTheme tt = AppTypography::textTheme(rgb(1), rgb(2));
  EXPECT_EQ(tt.displayLarge.weight, 700);
  EXPECT_EQ(tt.displayLarge.size, 32);
  EXPECT_EQ(tt.headlineMedium.weight, 500);
  EXPECT_EQ(tt.titleMedium.letterSpacing, -0.2);
  EXPECT_EQ(tt.labelSmall.size, 11);
  EXPECT_EQ(tt.labelSmall.color, rgb(2));
  EXPECT_EQ(tt.labelMedium.color, rgb(1));
  EXPECT_FALSE(tt.bodyLarge.letterSpacing);
}

TEST(AppTypographyTest, OnlyTheAmharicEditionFallsBackToEthiopic) {
  EXPECT_FALSE(AppTypography::head(14).fallback);
  EXPECT_FALSE(AppTypography::textTheme(rgb(1), rgb(2)).bodyMedium.fallback);
  // The edition flag is global and is read when a style is made, so it must be put back before the
  // test ends or later tests would get the fallback too. EXPECT checks, unlike ASSERT, carry on
  // after a failure and so reach the reset.
  AppEdition::amharic = true;
  const std::vector<std::string> ethiopic{"NotoSansEthiopic"};
  EXPECT_EQ(AppTypography::head(14).fallback, ethiopic);
  EXPECT_EQ(AppTypography::body(14).fallback, ethiopic);
  EXPECT_EQ(AppTypography::prose(rgb(1), 14).fallback, ethiopic);
  EXPECT_EQ(AppTypography::textTheme(rgb(1), rgb(2)).labelSmall.fallback, ethiopic);
  AppEdition::amharic = false;
}

// The bundled faces are the ones the text engine uses, and Ethiopic finds its face.
TEST(AppTypographyTest, BundledFacesRender) {
  ui::ensureFonts();
  for (auto family : {AppTypography::kHeadFamily, AppTypography::kBodyFamily, AppTypography::kProseFamily}) {
    ui::TextStyle s{.family = std::string(family), .size = 14};
    ui::Paragraph p({.text = "Brisalune 123", .style = s}, {});
    p.layout(400);
    const auto used = p.usedFamilies();
    // ASSERT stops the test here on a mismatch, because the next line indexes the first element.
    ASSERT_EQ(used.size(), 1u) << family;
    // The mono face reports its name with a space, unlike the key used to request it, so that one
    // is matched separately.
    EXPECT_NE(used[0].find(family == "GeistMono" ? "Geist Mono" : std::string(family)), std::string::npos) << used[0];
  }
  AppEdition::amharic = true;
  ui::Paragraph am({.text = "ሰላም", .style = AppTypography::body(14)}, {});
  // The flag can be cleared before layout because the fallback is already stored in the style.
  AppEdition::amharic = false;
  am.layout(400);
  // No unknown glyphs means that a face was found for every Ethiopic letter.
  EXPECT_EQ(am.unknownGlyphs(), 0);
}

}  // namespace
}  // namespace bl
