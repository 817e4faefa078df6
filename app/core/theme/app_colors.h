#pragma once
// The palette of the current look and accent: 21 named colours that every view
// reads through `c(cx)` (or AppColors::of). Only `brand` and `ring` follow the
// accent; the wordmark and the ink keep the look's own colours.
//
//   const bl::AppColors& p = bl::c(cx);
//   ui::Box({.decoration = {.color = p.card, .radius = 18}}, ...)

#include <optional>

#include "ui/geometry.h"

namespace ui {
class Context;
}

namespace bl {

struct AppColors {
  ui::Color background;
  ui::Color text;
  ui::Color card;
  ui::Color onCard;
  ui::Color sheet;
  ui::Color onSheet;
  ui::Color primary;
  ui::Color onPrimary;
  ui::Color secondary;
  ui::Color onSecondary;
  ui::Color muted;
  ui::Color mutedText;
  ui::Color highlight;
  ui::Color onHighlight;
  ui::Color danger;
  ui::Color line;
  ui::Color inputLine;
  ui::Color brand;
  ui::Color ring;
  ui::Color wordmark;
  ui::Color ink;

  struct Replace {
    std::optional<ui::Color> brand;
    std::optional<ui::Color> ink;
    std::optional<ui::Color> ring;
  };
  // A new palette with each given colour replaced.
  constexpr AppColors copyWith(Replace r) const {
    AppColors out = *this;
    if (r.brand) out.brand = *r.brand;
    if (r.ink) out.ink = *r.ink;
    if (r.ring) out.ring = *r.ring;
    return out;
  }
  // The accent as `brand` and `ring`.
  constexpr AppColors withAccent(ui::Color accent) const { return copyWith({.brand = accent, .ring = accent}); }

  // Each of the 21 colours interpolated at t (theme animations). Another kind of
  // extension (null here) leaves this palette unchanged.
  AppColors lerp(const AppColors* other, double t) const;

  // The palette of the nearest theme; a context without one is a programming error.
  static const AppColors& of(ui::Context& cx);

  bool operator==(const AppColors&) const = default;
};

// The palette getter every view uses.
inline const AppColors& c(ui::Context& cx) { return AppColors::of(cx); }

// Amber of ratings and update notes: a signal, so it keeps its colour in every look.
inline constexpr ui::Color kRatingAmber{0xFFFBBF24};

}  // namespace bl
