#pragma once
// The one source of text styles: three faces, each with its role.
//
//   ui::Text(tr("Retry"), {.style = bl::AppTypography::head(14, {.color = p.text, .letterSpacing = 0})})
//   bl::AppTypography::body(13, {.color = p.mutedText})
//   bl::AppTypography::prose(p.text, 15)
//
// In the Amharic-translation edition every style lists the Ethiopic face as its
// fallback, so Ethiopic text renders in it.

#include <optional>
#include <string_view>

#include "ui/text.h"

namespace bl {

// The text theme's slots (the sizes, weights and colours of the application's text).
struct AppTextTheme {
  ui::TextStyle displayLarge;
  ui::TextStyle headlineLarge;
  ui::TextStyle headlineMedium;
  ui::TextStyle titleLarge;
  ui::TextStyle titleMedium;
  ui::TextStyle bodyLarge;
  ui::TextStyle bodyMedium;
  ui::TextStyle bodySmall;
  ui::TextStyle labelLarge;
  ui::TextStyle labelMedium;
  ui::TextStyle labelSmall;
  bool operator==(const AppTextTheme&) const = default;
};

class AppTypography {
 public:
  // Headings, titles, buttons of weight. The licensed face the design names is not
  // free; this geometric sans stands in under its own name.
  static constexpr std::string_view kHeadFamily = "Outfit";
  static constexpr std::string_view kBodyFamily = "GeistMono";
  static constexpr std::string_view kProseFamily = "Urbanist";
  static constexpr std::string_view kEthiopicFamily = "NotoSansEthiopic";

  struct Options {
    std::optional<ui::Color> color;
    // Line height as a multiple of the size.
    std::optional<double> height;
    std::optional<double> letterSpacing;
    std::optional<int> weight;
  };

  // Weight 600 and letter spacing -0.2 unless given; colour and height inherited.
  static ui::TextStyle head(double size, Options o = {});
  // Weight 400 unless given; the rest inherited.
  static ui::TextStyle body(double size, Options o = {});
  // Running text: line height 1.45 and weight 400 unless given.
  static ui::TextStyle prose(ui::Color color, double size, Options o = {});

  static AppTextTheme textTheme(ui::Color main, ui::Color muted);
};

}  // namespace bl
