// Curved fills and borders laid down from kept masks look as the ones rasterised afresh, and a
// mask is rasterised once for every box of its size and place within a pixel.
#include "outline_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/pixel_diff.h"
#include "ui/shape_fill.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace ui::detail {
namespace {

using ui::testing::canvasOf;
using ui::testing::largestDifference;
using ui::testing::Surface;

struct Outline {
  const char* name;
  Decoration d;
  double scale;
  Rect rect;
  bool clipRounded;  // inside a rounded clip, as a card's chips are
  bool opaque;
  bool kept;
};

struct KeptOff {
  KeptOff() { keepOutlines(false); }
  ~KeptOff() { keepOutlines(true); }
};

TEST(KeptOutline, LooksAsTheOutlineRasterisedAfresh) {
  const Color card(0xFFE8EAF0), line(0xB3FF8040), tint(0x8014B8A6);
  const Decoration pill{.color = card, .radius = 999, .border = Border::all(line, 1)};
  const Decoration round{.color = tint, .shape = Shape::circle, .border = Border::all(Color(0x662DD4BF), 1)};
  const Decoration card16{.color = Color(0xFF1A1D24), .radius = 16, .border = Border::all(line, 1)};
  const Outline cases[] = {
      {"a pill between device pixels", pill, 1, {10.3, 20.55, 34, 28}, false, true, true},
      {"a pill at 1.25", pill, 1.25, {7.7, 3.1, 34.4, 28}, false, false, true},
      {"a round button at twice the size", round, 2, {5.5, 6.25, 40, 40}, false, true, true},
      {"a rounded fill without a border", {.color = card, .radius = 6}, 1, {0.5, 0.5, 60, 22}, false, false, true},
      {"a border alone", {.radius = 14, .border = Border::all(line, 1.5)}, 1, {3, 4.5, 80, 60}, false, true, true},
      {"inside a rounded clip", pill, 1, {12.25, 40.5, 34, 28}, true, true, true},
      {"a square box", {.color = card, .border = Border::all(line, 1)}, 1, {3.5, 4, 34, 28}, false, true, false},
      {"a long pill, cut short", pill, 1, {0, 0, 300, 90}, false, true, true},
      {"a large card between device pixels", card16, 1, {10.3, 5.6, 900, 400}, false, true, true},
      {"a large card at 1.25, translucent",
       {.color = tint, .radius = 12, .border = Border::all(line, 1)},
       1.25,
       {3.3, 2.45, 700, 300},
       false,
       false,
       true},
      {"a large card at twice the size", card16, 2, {1.5, 2.25, 420, 180}, false, true, true},
      {"a large border alone",
       {.radius = 20, .border = Border::all(line, 2)},
       1,
       {4.75, 3.5, 600, 500},
       false,
       true,
       true},
      {"a large card inside a rounded clip", card16, 1, {12.25, 8.5, 500, 300}, true, true, true},
      {"a tall card", card16, 1, {5.5, 6.5, 90, 560}, false, true, true},
      {"a large circle", round, 1, {2, 3, 300, 300}, false, true, false},
      {"sides of their own",
       {.color = card, .radius = 8, .border = {.bottom = {line, 2}}},
       1,
       {3, 4, 60, 30},
       false,
       true,
       false},
  };
  for (const Outline& c : cases) {
    SCOPED_TRACE(c.name);
    clearKeptOutlines();
    const int before = keptOutlinesRendered();
    Surface kept = canvasOf(1200, 840, c.opaque), fresh = canvasOf(1200, 840, c.opaque);
    // Then whole device pixels along (from the same masks), then a fraction of one (new masks).
    const Offset moves[] = {{0, 0}, {100 / c.scale, 50 / c.scale}, {200.5 / c.scale, 20.25 / c.scale}};
    for (const Offset& move : moves) {
      for (cairo_surface_t* s : {kept.get(), fresh.get()}) {
        std::optional<KeptOff> off;
        if (s == fresh.get()) off.emplace();
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, c.scale, c.scale);
        if (c.clipRounded) {
          roundedRectPath(cr, c.rect.inflate(-3), Radius(10));
          cairo_clip(cr);
        }
        paintDecoration(cr, c.rect.translate(move), c.d, c.scale);
        cairo_destroy(cr);
      }
    }
    // The coverage is the same; where it is partial, cairo's own blend of an opaque colour rounds
    // half a level lower than the mask's (pixman's), so an edge pixel may differ by one; where a
    // rounded clip's edge crosses a curved corner too, the two roundings may add up to two.
    EXPECT_LE(largestDifference(kept.get(), fresh.get()), c.clipRounded ? 2 : 1);
    const int masks = (c.d.color.isTransparent() ? 0 : 1) + (c.d.border.isNone() ? 0 : 1);
    EXPECT_EQ(keptOutlinesRendered() - before, c.kept ? 2 * masks : 0);
  }
}

TEST(KeptOutline, ARowOfChipsRasterisesOneAndReusesIt) {
  clearKeptOutlines();
  const int before = keptOutlinesRendered();
  Stage stage;
  stage.setWindow({600, 80});
  Refs chips;
  for (int i = 0; i < 8; ++i) {
    chips.push_back(Box(
        {.width = 40, .height = 24, .margin = {.right = 6}, .decoration = {.color = Color(0xFF1C1F26), .radius = 12}}));
  }
  stage.setRoot(Align({.alignment = Alignment::topLeft}, Row(std::move(chips))));
  stage.frame(0);
  EXPECT_EQ(stage.lastFrame().outlinesReused, 7);
  EXPECT_EQ(keptOutlinesRendered() - before, 1);
}

// A band of light swept over rounded placeholders, within the strip it lights: through the kept
// masks (shared with the plain fill of the same shape) as filled afresh.
TEST(KeptOutline, APatternThroughTheMaskLooksAsTheShapeFilledAfresh) {
  struct Case {
    const char* name;
    Decoration d;
    Rect rect;
    bool kept;
  };
  const Case cases[] = {
      {"a small pill", {.radius = 10}, {10.3, 20.55, 46, 20}, true},
      {"a large card, cut short", {.radius = 14}, {12.6, 8.25, 420, 610}, true},
      {"a circle", {.shape = Shape::circle}, {5.5, 6.25, 40, 40}, true},
      {"a square block", {}, {4.5, 3, 300, 200}, false},
  };
  for (const double scale : {1.0, 1.5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      clearKeptOutlines();
      const int before = keptOutlinesRendered();
      Surface kept = canvasOf(800, 1000, true), fresh = canvasOf(800, 1000, true);
      const Rect& r = c.rect;
      cairo_pattern_t* band = cairo_pattern_create_linear(r.x - r.width / 3, 0, r.x + r.width, 0);
      cairo_pattern_add_color_stop_rgba(band, 0.2, 0.3, 0.3, 0.35, 1);
      cairo_pattern_add_color_stop_rgba(band, 0.5, 0.9, 0.9, 0.95, 0.8);
      cairo_pattern_add_color_stop_rgba(band, 0.8, 0.3, 0.3, 0.35, 1);
      for (cairo_surface_t* s : {kept.get(), fresh.get()}) {
        std::optional<KeptOff> off;
        if (s == fresh.get()) off.emplace();
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, scale, scale);
        // The strip the band lights, on whole device pixels. Rasterised under a clip, an outline's
        // edge comes out a few levels apart from the same one unclipped, so the fresh shape is
        // filled whole and then laid through the strip, as the kept mask is.
        const double from = std::floor((r.x + r.width / 5) * scale) / scale;
        const double to = std::ceil((r.x + 0.7 * r.width) * scale) / scale;
        auto strip = [&] { cairo_rectangle(cr, from, r.y - 1, to - from, 3 * r.height); };
        if (off) {
          cairo_push_group(cr);
        } else {
          strip();
          cairo_clip(cr);
        }
        // Then whole device pixels down: the same mask again.
        for (const Offset& move : {Offset{}, Offset{0, std::round((r.height + 4) * scale) / scale}})
          fillShapeWith(cr, r.translate(move), c.d, band);
        if (off) {
          cairo_pop_group_to_source(cr);
          strip();
          cairo_fill(cr);
        }
        cairo_destroy(cr);
      }
      cairo_pattern_destroy(band);
      EXPECT_LE(largestDifference(kept.get(), fresh.get()), 1);
      EXPECT_EQ(keptOutlinesRendered() - before, c.kept ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace ui::detail
