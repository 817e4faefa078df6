#pragma once
// What the shared controls take from the design system's looks: palette
// colours, text styles, line icons and the press wrapper. They read them only
// through here, so one file follows the theme.

#include <functional>
#include <optional>

#include "core/theme/app_colors.h"
#include "ui/canvas.h"
#include "ui/geometry.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl::kit {

// The palette of the nearest theme (the dark look's where there is none).
using Palette = AppColors;
const Palette& colors(ui::Context& cx);

// Amber of ratings and update notes.
inline constexpr ui::Color kRatingAmber{0xFFFBBF24};

ui::TextStyle head(double size, int weight, ui::Color color, double letterSpacing = -0.2,
                   std::optional<double> height = std::nullopt);
ui::TextStyle body(double size, int weight, ui::Color color, double letterSpacing = 0,
                   std::optional<double> height = std::nullopt);
ui::TextStyle prose(double size, int weight, ui::Color color, double height = 1.45);

// Line icons on a 24-unit canvas.
enum class Glyph {
  trayDown,
  warning,
  info,
  chevronLeft,
  chevronRight,
  playCircle,
  bookmarkCheck,
  bookmarkPlus,
  eye,
  download,
  brokenImage,
  star,
  check,
};
ui::Ref icon(Glyph glyph, double size, ui::Color color, double stroke = 2);
// The same drawn into a box of `size` at `origin` (for painters).
void paintGlyph(ui::Canvas& canvas, Glyph glyph, ui::Offset origin, double size, ui::Color color, double stroke);

// The press wrapper: a press shrinks the child to `pressScale`; without onTap it is inert.
struct PressOptions {
  std::function<void()> onTap;
  std::function<void(ui::Offset global)> onSecondary;
  double pressScale = 0.955;
};
ui::Ref press(PressOptions o, ui::Ref child);

// A round translucent button over artwork.
struct CircleButtonOptions {
  double size = 34;
  std::function<void()> onTap;
  bool busy = false;
  std::string tooltip;
};
ui::Ref circleButton(CircleButtonOptions o, ui::Ref iconView);

}  // namespace bl::kit
