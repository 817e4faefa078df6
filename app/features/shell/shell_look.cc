/*
 * Builds the shell's text styles from fixed font families and hands out its one colour set.
 * Callers pass the colour into a style themselves.
 */
#include "features/shell/shell_look.h"

namespace bl {

const ShellColors& shellColors(ui::Context&) {
  // One shared instance, so the returned reference stays valid; the context has no effect on it.
  static const ShellColors dark;
  return dark;
}

ui::TextStyle headStyle(double size, ui::Color color, int weight, double letterSpacing) {
  return {.family = "Lufga", .size = size, .weight = weight, .color = color, .letterSpacing = letterSpacing};
}

ui::TextStyle bodyStyle(double size, ui::Color color, int weight, double letterSpacing) {
  return {.family = "GeistMono", .size = size, .weight = weight, .color = color, .letterSpacing = letterSpacing};
}

ui::TextStyle proseStyle(double size, ui::Color color, int weight) {
  return {.family = "Urbanist", .size = size, .weight = weight, .color = color, .height = 1.45};
}

}  // namespace bl
