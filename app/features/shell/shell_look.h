/*
 * Declares the shell's palette and three text style builders, one for each type face. Code takes
 * the colours from shellColors and passes one of them to a builder with a size.
 */
#pragma once
// The colours and type faces the shell draws with, in one place.

#include "ui/geometry.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl {

struct ShellColors {
  ui::Color background{0xFF0E0E0D};
  ui::Color text{0xFFF5F2EA};
  ui::Color card{0xFF161513};
  ui::Color sheet{0xFF1A1815};
  // Holds the same value as text, but changing one leaves the other alone.
  ui::Color primary{0xFFF5F2EA};
  ui::Color muted{0xFF201E1B};
  ui::Color mutedText{0xFFB8AFA4};
  ui::Color danger{0xFFC4503A};
  ui::Color line{0xFF2E2A26};
  ui::Color ring{0xFFE8A13A};
};

const ShellColors& shellColors(ui::Context& cx);

ui::TextStyle headStyle(double size, ui::Color color, int weight = 600, double letterSpacing = -0.2);
ui::TextStyle bodyStyle(double size, ui::Color color, int weight = 400, double letterSpacing = 0);
ui::TextStyle proseStyle(double size, ui::Color color, int weight = 400);

}  // namespace bl
