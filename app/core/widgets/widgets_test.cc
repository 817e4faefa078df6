// The press wrapper, icons, navigation marks and watched toggles in the tester.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/nav_icon.h"
#include "core/widgets/season_watched_button.h"
#include "core/widgets/tactile.h"
#include "core/widgets/watched_toggle.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/input/input_hub.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace bl {
namespace {

// The top-left alignment lets the child keep its own size and puts it at (0, 0). Tests that tap or
// read pixels at fixed window positions depend on that.
ui::Ref themed(ui::Ref child, AppThemeRef theme = AppTheme::dark()) {
  return Themed(std::move(theme), ui::Align({.alignment = ui::Alignment::topLeft}, std::move(child)));
}

ui::Ref box(double w, double h) {
  return ui::Box({.width = w, .height = h, .decoration = {.color = ui::Color(0xFF336699)}});
}

// Looks the state up afresh on each call, so the assertions read the state of the tree as it is
// now.
TactileState& tactile(ui::Tester& t, const char* key) { return t.state<TactileState>(ui::find::byKey(ui::Key(key))); }

TEST(TactileTest, TouchShrinksMouseDimsAndCallbacksArrive) {
  int taps = 0, longs = 0;
  ui::Tester t({.size = {1200, 800}});
  t.mount(themed(ui::Column({
      Tactile({.onTap = [&] { ++taps; }}, box(100, 40), ui::Key("tap")),
      Tactile({}, box(100, 40), ui::Key("inert")),
      Tactile({.onLongPress = [&] { ++longs; }}, box(100, 40), ui::Key("long")),
  })));

  const ui::Offset at = t.center(ui::find::byKey(ui::Key("tap")));
  // The second argument is the button: 1 is the primary one, and 3, used further down, the
  // secondary.
  t.pointerDown(at, 1, ui::PointerDevice::touch);
  EXPECT_TRUE(tactile(t, "tap").pressed());
  EXPECT_DOUBLE_EQ(tactile(t, "tap").targetScale(), 0.955);
  EXPECT_DOUBLE_EQ(tactile(t, "tap").opacity(), 1.0);
  t.pointerUp();
  EXPECT_FALSE(tactile(t, "tap").pressed());
  EXPECT_EQ(taps, 1);

  // The same press from a mouse swaps the two effects: the scale stays at 1 and the opacity drops
  // instead.
  t.pointerDown(at, 1, ui::PointerDevice::mouse);
  EXPECT_DOUBLE_EQ(tactile(t, "tap").targetScale(), 1.0);
  EXPECT_DOUBLE_EQ(tactile(t, "tap").opacity(), 0.78);
  t.pointerUp();
  EXPECT_EQ(taps, 2);

  // No callbacks: still shrinks under touch, never dims, default cursor.
  const ui::Offset inert = t.center(ui::find::byKey(ui::Key("inert")));
  t.pointerDown(inert, 1, ui::PointerDevice::touch);
  EXPECT_DOUBLE_EQ(tactile(t, "inert").targetScale(), 0.955);
  t.pointerUp();
  t.pointerDown(inert, 1, ui::PointerDevice::mouse);
  EXPECT_DOUBLE_EQ(tactile(t, "inert").opacity(), 1.0);
  t.pointerUp();
  t.hover(inert);
  EXPECT_NE(t.stage().input().cursor().get(), ui::MouseCursor::click);
  t.hover(at);
  EXPECT_EQ(t.stage().input().cursor().get(), ui::MouseCursor::click);

  // Only onLongPress: a right click calls it.
  t.tap(ui::find::byKey(ui::Key("long")), 3);
  EXPECT_EQ(longs, 1);

  // Reduced motion is a global switch, so it is turned off again at the end or later tests would
  // inherit it. The checks in between are EXPECTs, which don't leave the function before that
  // happens.
  ui::setReducedMotion(true);
  t.pointerDown(at, 1, ui::PointerDevice::touch);
  EXPECT_DOUBLE_EQ(tactile(t, "tap").targetScale(), 1.0);
  t.pointerUp();
  ui::setReducedMotion(false);
}

TEST(TactileTest, SecondaryClickGivesThePointerPosition) {
  std::optional<ui::Offset> at;
  int longs = 0;
  ui::Tester t({.size = {1200, 800}});
  t.mount(themed(Tactile({.onLongPress = [&] { ++longs; }, .onSecondaryTapUp = [&](ui::Offset p) { at = p; }},
                         box(100, 40), ui::Key("card"))));
  // The card covers 100 by 40 from the window's corner, so this point is inside it and its local
  // and window positions agree.
  t.tapAt({30, 20}, 3);
  // ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, ui::Offset(30, 20));
  EXPECT_EQ(longs, 0);
}

TEST(TactileTest, KeyboardFocusShowsTheRingAndTheMouseTakesItAway) {
  int taps = 0;
  ui::Tester t({.size = {1200, 800}});
  t.mount(themed(ui::Column({
      Tactile({.onTap = [&] { ++taps; }}, box(40, 40), ui::Key("a")),
      ui::make<NoTactileFocus>(ui::Column({
          Tactile({.onTap = [] {}}, box(40, 40), ui::Key("muted")),
          Tactile({.onTap = [] {}, .focusable = true}, box(40, 40), ui::Key("forced")),
      })),
  })));
  t.sendKey("Tab");
  EXPECT_TRUE(tactile(t, "a").focusNode()->hasPrimaryFocus());
  EXPECT_TRUE(tactile(t, "a").ringShown());
  // Each key activates the focused control once, which makes the two taps.
  t.sendKey("Return");
  t.sendKey("space");
  EXPECT_EQ(taps, 2);

  // The next stop skips the one under NoTactileFocus.
  t.sendKey("Tab");
  EXPECT_TRUE(tactile(t, "forced").focusNode()->hasPrimaryFocus());
  EXPECT_FALSE(tactile(t, "muted").focusNode()->hasFocus());
  EXPECT_FALSE(tactile(t, "a").ringShown());

  // An empty spot, well clear of the three 40-high controls: pressing elsewhere drops the focus as
  // well as the ring.
  t.tapAt({600, 600});
  EXPECT_FALSE(tactile(t, "forced").focusNode()->hasFocus());
  EXPECT_FALSE(tactile(t, "forced").ringShown());
}

TEST(TactileTest, NarrowLayoutTakesNoFocus) {
  // A width of 899 still counts as the narrow layout. With focusable left unset the control is no
  // stop there, so Tab passes it by.
  ui::Tester t({.size = {899, 800}});
  t.mount(themed(Tactile({.onTap = [] {}}, box(40, 40), ui::Key("a"))));
  t.sendKey("Tab");
  EXPECT_FALSE(tactile(t, "a").focusNode()->hasFocus());
}

// A stop at a scroll view's edge: its ring comes inside the view instead of being cut off there.
TEST(TactileTest, TheRingOfAStopAtAScrollViewsEdgeShowsWhole) {
  ui::Tester t({.size = {1200, 800}});
  t.mount(themed(ui::Padding(
      {.left = 40, .top = 40},
      ui::Align({.alignment = ui::Alignment::topLeft},
                ui::Box({.width = 400, .height = 60},
                        ui::ScrollView(
                            {.axis = ui::ScrollAxis::horizontal},
                            ui::Row({Tactile({.onTap = [] {}}, box(100, 40), ui::Key("edge")), box(600, 40)})))))));
  t.pump();
  // The scroll view begins at x = 40. A ring 3 outside the control would cover x = 38, while one
  // moved inside covers x = 41. Both pixels are read before Tab so that they can be compared with
  // the unfocused picture.
  const std::uint32_t inside = t.pixel(41, 60).argb, outside = t.pixel(38, 60).argb;
  t.sendKey("Tab");
  t.pump();
  ASSERT_TRUE(tactile(t, "edge").ringShown());
  EXPECT_NE(t.pixel(41, 60).argb, inside);   // the ring's left side, just inside the view
  EXPECT_EQ(t.pixel(38, 60).argb, outside);  // nothing past the view's edge
}

TEST(AppIconTest, DrawsInThePalettesTextColourUnlessGiven) {
  // The stroke passed in, 2, has to be the width in the markup, with no 1.5 left over.
  const std::string svg = iconSvg(AppIcons::info, ui::Color(0xFF15130F), 2.0);
  EXPECT_NE(svg.find(R"(stroke="#15130F")"), std::string::npos) << svg;
  EXPECT_NE(svg.find(R"(stroke-width="2")"), std::string::npos);
  EXPECT_EQ(svg.find(R"(stroke-width="1.5")"), std::string::npos);
  EXPECT_NE(svg.find(R"(stroke-linecap="round")"), std::string::npos);

  ui::Tester t({.size = {48, 48}});
  t.stage().setBackground(ui::Color::white);
  // The square fills the whole 24 grid with currentColor, so the middle pixel is exactly the
  // resolved colour, with no edge blending.
  const IconData square = {
      {"rect", {{"x", "0"}, {"y", "0"}, {"width", "24"}, {"height", "24"}, {"fill", "currentColor"}}}};
  t.mount(themed(AppIcon(square, {.size = 24}), AppTheme::build(AppLook::light, "auto")));
  EXPECT_EQ(t.pixel(12, 12), ui::Color(0xFF15130F));
  t.mount(themed(AppIcon(square, {.size = 24, .color = ui::Color(0xFFFF0000)})));
  EXPECT_EQ(t.pixel(12, 12), ui::Color(0xFFFF0000));
}

TEST(NavIconTest, StrokeScalesWithTheSizeAndOnlyChangesRepaint) {
  ui::Tester t({.size = {48, 48}});
  t.stage().setBackground(ui::Color::black);
  t.mount(themed(NavIcon(NavMark::browse, {.size = 48, .stroke = 2, .color = ui::Color::white})));
  // The grid's middle column line runs at x = 24 (12 units), 4 pixels wide.
  int lit = 0;
  // At size 48 one unit is 2 pixels, so a stroke of 2 is 4 pixels wide, from x = 22 to 25. The
  // scan takes a margin on either side to catch a line that is too wide.
  for (int x = 18; x < 30; ++x) lit += t.pixel(x, 12).red() > 128 ? 1 : 0;
  EXPECT_EQ(lit, 4);

  const NavIconPainter a(NavMark::home, 2, ui::Color::white);
  // Equal values must not repaint; after that one property differs at a time, so a comparison
  // missing from shouldRepaint() fails on its own line.
  EXPECT_FALSE(NavIconPainter(NavMark::home, 2, ui::Color::white).shouldRepaint(a));
  EXPECT_TRUE(NavIconPainter(NavMark::home, 2, ui::Color::black).shouldRepaint(a));
  EXPECT_TRUE(NavIconPainter(NavMark::home, 2.4, ui::Color::white).shouldRepaint(a));
  EXPECT_TRUE(NavIconPainter(NavMark::games, 2, ui::Color::white).shouldRepaint(a));
}

TEST(WatchedToggleTest, TextsFollowTheStateAndTheTooltipOnlyOnTheDesktop) {
  const WatchedToggleView on({.watched = true});
  const WatchedToggleView off({.watched = false});
  EXPECT_EQ(on.semanticLabel(), "Watched. Tap to unmark");
  EXPECT_EQ(off.semanticLabel(), "Mark as watched");
  EXPECT_EQ(on.tooltip(), "Mark as not watched");
  EXPECT_EQ(off.tooltip(), "Mark as watched");

  int taps = 0;
  ui::Tester t({.size = {1200, 800}});
  t.mount(themed(ui::Keyed(ui::Key("t"), WatchedToggle({.watched = true, .onTap = [&] { ++taps; }}))));
  // The 26 badge plus 5 of padding on each side.
  EXPECT_EQ(t.rect(ui::find::byKey(ui::Key("t"))).size(), ui::Size(36, 36));
  t.tapAt({2, 2});  // the transparent padding takes taps too
  EXPECT_EQ(taps, 1);
  t.hover({18, 18});
  // The tooltip appears after a delay, so the clock is moved on first. The narrow case below waits
  // just as long, which makes its missing tooltip a matter of layout and not of time.
  t.pump(600);
  EXPECT_TRUE(t.exists(ui::find::text("Mark as not watched")));

  ui::Tester narrow({.size = {600, 800}});
  narrow.mount(themed(WatchedToggle({.watched = true, .onTap = [] {}})));
  narrow.hover({18, 18});
  narrow.pump(600);
  EXPECT_FALSE(narrow.exists(ui::find::text("Mark as not watched")));
}

TEST(SeasonWatchedButtonTest, WithoutACallbackItDimsAndIgnoresTaps) {
  int taps = 0;
  ui::Tester t({.size = {1200, 800}});
  // An empty function is what disables the button. Mounting through one helper keeps everything
  // else equal between the two cases.
  auto mount = [&](bool enabled) {
    t.mount(themed(ui::Keyed(
        ui::Key("s"),
        SeasonWatchedButton({.watched = false,
                             .onTap = enabled ? std::function<void()>([&] { ++taps; }) : std::function<void()>(),
                             .height = 36}))));
  };
  mount(false);
  EXPECT_TRUE(t.exists(ui::find::text("Mark season as watched")));
  t.tap(ui::find::byKey(ui::Key("s")));
  EXPECT_EQ(taps, 0);
  mount(true);
  t.tap(ui::find::byKey(ui::Key("s")));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(t.rect(ui::find::byKey(ui::Key("s"))).height, 36);
  // The label needs no tree, so the other state is checked on a bare view.
  EXPECT_EQ(SeasonWatchedButtonView({.watched = true}).label(), "Mark season as unwatched");
}

}  // namespace
}  // namespace bl
