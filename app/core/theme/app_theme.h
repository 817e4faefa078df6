#pragma once
// The application theme: a palette and a brightness turned into the colour
// scheme, the text theme and the looks of buttons, fields, cards, sheets and
// dividers. Views read the palette through `c(cx)` and the rest through
// AppTheme::of(cx).
//
//   ui::Ref root = bl::AnimatedAppTheme(bl::AppTheme::build(look, accent), shell);
//   ui::Ref player = bl::alwaysDark(playerScreen);

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app_colors.h"
#include "app_look.h"
#include "app_typography.h"
#include "ui/navigation/page_transitions.h"
#include "ui/view.h"

namespace bl {

struct AppTheme;
using AppThemeRef = std::shared_ptr<const AppTheme>;

struct AppColorScheme {
  ui::Color primary, onPrimary;
  ui::Color secondary, onSecondary;
  ui::Color error, onError;
  ui::Color surface, onSurface;
  ui::Color surfaceContainer;
  ui::Color onSurfaceVariant;
  ui::Color outline, outlineVariant;
  bool operator==(const AppColorScheme&) const = default;
};

struct AppButtonTheme {
  std::optional<ui::Color> background;
  ui::Color foreground;
  // The outline's colour (width 1), when the button has one.
  std::optional<ui::Color> side;
  ui::TextStyle label;
  double radius = 999;
  ui::Insets padding;
  bool operator==(const AppButtonTheme&) const = default;
};

struct AppInputTheme {
  ui::Color fill;
  ui::TextStyle hint;
  double radius = 999;
  ui::Color border;         // also the enabled border
  ui::Color focusedBorder;  // width focusedWidth
  double focusedWidth = 1.5;
  ui::Insets contentPadding;
  bool operator==(const AppInputTheme&) const = default;
};

struct AppTheme {
  Brightness brightness = Brightness::dark;
  // The palette (the theme's extension).
  AppColors colors;
  AppColorScheme scheme;
  AppTextTheme textTheme;
  ui::Color scaffoldBackground;
  ui::Color canvas;
  // No ink splashes or highlights.
  ui::Color splash = ui::Color::transparent;
  ui::Color highlight = ui::Color::transparent;

  struct {
    ui::Color color;
    double space = 1;
    double thickness = 1;
  } divider;
  struct {
    double size = 20;
    ui::Color color;
  } icon;
  struct {
    ui::Color cursor;
    ui::Color selection;
    ui::Color handles = ui::Color::transparent;
  } selection;
  struct {
    ui::Color background;
    ui::Color foreground;
    double elevation = 0;
    double scrolledUnderElevation = 0;
    bool centerTitle = false;
    // Dark status-bar icons on light looks.
    bool darkStatusIcons = false;
  } appBar;
  struct {
    ui::Color color;
    double elevation = 0;
    double radius = 18;
  } card;
  AppButtonTheme filledButton;
  AppButtonTheme outlinedButton;
  AppInputTheme input;
  struct {
    ui::Color background;
    double topRadius = 24;
  } bottomSheet;
  // Pages fade in on the desktop (ease-out), over pageTransitionMs.
  std::int64_t pageTransitionMs = 160;
  ui::PageTransitionsBuilderRef pageTransitions;

  // The dark look without an accent: made once, shared for the life of the process.
  static const AppThemeRef& dark();
  // dark() for the dark look without an accent; otherwise a new theme of colorsFor(look, accent).
  static AppThemeRef build(const AppLook& look, std::optional<std::string_view> accentId);
  // The theme of any palette and brightness.
  static AppThemeRef fromPalette(const AppColors& p, Brightness brightness);

  // The nearest theme; one above every view of the app (a missing theme fails).
  static const AppTheme& of(ui::Context& cx);
  static const AppTheme* maybeOf(ui::Context& cx);
};

// Puts a theme over a subtree: its palette, its body text as the default text style and its page transitions.
ui::Ref Themed(AppThemeRef theme, ui::Ref child);

// Like Themed, but a new theme glides in from the one shown over durationMs (the palette interpolates).
ui::Ref AnimatedAppTheme(AppThemeRef theme, ui::Ref child, std::int64_t durationMs = 200);

// The child in the dark look without an accent, whatever the viewer chose.
ui::Ref alwaysDark(ui::Ref child);

}  // namespace bl
