/*
 * Builds the application's text styles from a face, a size and optional overrides. The public
 * functions differ in the family and defaults they pass to one shared helper, and textTheme fills
 * its slots through head and body.
 */
#include "app_typography.h"

#include <string>
#include <vector>

#include "core/edition.h"

namespace bl {

namespace {

// Values in the options win over the defaults passed beside them. Colour has no default and stays
// unset when not given.
ui::TextStyle style(std::string_view family, double size, const AppTypography::Options& o, int weight,
                    std::optional<double> letterSpacing, std::optional<double> height) {
  ui::TextStyle s;
  s.family = std::string(family);
  // The edition is fixed for the process, but it is read at every call all the same.
  if (AppEdition::amharic) s.fallback = std::vector<std::string>{std::string(AppTypography::kEthiopicFamily)};
  s.size = size;
  s.weight = o.weight.value_or(weight);
  s.color = o.color;
  // Tests whether a value is present, not whether it is non-zero: head with letterSpacing 0 gets
  // 0, while head without one gets -0.2.
  s.letterSpacing = o.letterSpacing ? o.letterSpacing : letterSpacing;
  s.height = o.height ? o.height : height;
  return s;
}

}  // namespace

ui::TextStyle AppTypography::head(double size, Options o) { return style(kHeadFamily, size, o, 600, -0.2, {}); }

ui::TextStyle AppTypography::body(double size, Options o) { return style(kBodyFamily, size, o, 400, {}, {}); }

ui::TextStyle AppTypography::prose(ui::Color color, double size, Options o) {
  // The colour parameter replaces any colour already set in the options.
  o.color = color;
  return style(kProseFamily, size, o, 400, {}, 1.45);
}

AppTextTheme AppTypography::textTheme(ui::Color main, ui::Color muted) {
  // Slots made by head also take its -0.2 letter spacing, since no override is given here.
  return AppTextTheme{
      .displayLarge = head(32, {.color = main, .weight = 700}),
      .headlineLarge = head(26, {.color = main, .weight = 600}),
      .headlineMedium = head(20, {.color = main, .weight = 500}),
      .titleLarge = head(18, {.color = main, .weight = 600}),
      .titleMedium = head(16, {.color = main, .weight = 600}),
      .bodyLarge = body(15, {.color = main, .weight = 400}),
      .bodyMedium = body(14, {.color = main, .weight = 400}),
      .bodySmall = body(13, {.color = muted, .weight = 400}),
      .labelLarge = body(13, {.color = main, .weight = 500}),
      .labelMedium = body(12, {.color = main, .weight = 500}),
      .labelSmall = body(11, {.color = muted, .weight = 400}),
  };
}

}  // namespace bl
