#pragma once
// The viewer's caption look (size, box behind the text, lift, colour) with its
// store, the text of a subtitle or audio delay, and the width of the player's
// side panels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "ui/geometry.h"

namespace ui {
class Context;
}

namespace bl {

struct CaptionColour {
  const char* name;  // shown untranslated
  ui::Color color;
};
inline constexpr std::array<CaptionColour, 9> kCaptionPalette = {{
    {"White", ui::Color(0xFFFFFFFF)},
    {"Cream", ui::Color(0xFFF4E4A6)},
    {"Yellow", ui::Color(0xFFFFD54A)},
    {"Mint", ui::Color(0xFF7EE8B2)},
    {"Blue", ui::Color(0xFF5AB8FF)},
    {"Purple", ui::Color(0xFFC792EA)},
    {"Pink", ui::Color(0xFFFF6B8A)},
    {"Grey", ui::Color(0xFFB0B0B0)},
    {"Red", ui::Color(0xFFFF5252)},
}};

struct SubtitleStyle {
  double fontSize = 34;            // 16..52
  double backgroundOpacity = 0.7;  // 0..1
  double lift = 0;                 // 0..180, logical pixels above the normal place
  ui::Color color = ui::Color(0xFFFFFFFF);

  struct Replace {
    std::optional<double> fontSize, backgroundOpacity, lift;
    std::optional<ui::Color> color;
  };
  SubtitleStyle copyWith(Replace r) const;
  bool operator==(const SubtitleStyle&) const = default;
};
inline constexpr SubtitleStyle kDefaultSubtitleStyle{};

class SubtitleStylePrefs {
 public:
  // Never fails: out-of-range numbers are clamped, an unknown colour is white,
  // and any error gives the default style.
  static base::Task<SubtitleStyle> load();
  // Failures are ignored.
  static base::Task<> save(SubtitleStyle style);
};

// "+0.3s", "-1.3s", "0.0s".
std::string timingDelayLabel(double seconds);
// One tenth of a second later (+1) or earlier (-1), within -10..10 s.
double steppedDelay(double seconds, int step);

struct TracksPanelMetrics {
  static double maxWidthOf(ui::Context& cx);
  static double maxWidthFor(double windowWidth);
};

}  // namespace bl
