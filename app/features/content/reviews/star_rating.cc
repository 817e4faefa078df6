/*
 * Draws a value as five stars and, when a rating callback is given, turns the pointer's position
 * into a whole number from 1 to 10. The state keeps just the hovered zone and reads the rest from
 * the view's options at each build. A build picks the number to show, splits it over the stars
 * with starFill, and hands each share to a painter. The row is wrapped for screen readers first,
 * then for the pointer, so a row that takes no rating comes back without pointer handlers.
 */
#include "features/content/reviews/star_rating.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/theme/app_colors.h"
#include "ui/canvas.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/semantics.h"

namespace bl {

namespace {

// The four gaps add up to the 32 in the width that build works out, so the two must change
// together.
constexpr double kGap = 8;

// Built on first use and shared by all the stars. The points lie on a 24 by 24 grid, which paint
// scales to the real size.
const ui::Path& starPath() {
  static const ui::Path path = [] {
    const double pts[][2] = {{12, 2.5},  {14.9, 8.6}, {21.5, 9.4}, {16.6, 14}, {17.9, 20.6},
                             {12, 18.9}, {6.1, 21.2}, {7.4, 14.6}, {2.5, 9.9}, {9.1, 9.1}};
    ui::Path p;
    p.moveTo(pts[0][0], pts[0][1]);
    for (int i = 1; i < 10; ++i) p.lineTo(pts[i][0], pts[i][1]);
    p.close();
    return p;
  }();
  return path;
}

class StarPainter : public ui::Painter {
 public:
  StarPainter(ui::Color empty, ui::Color filled, double fill) : _empty(empty), _filled(filled), _fill(fill) {}
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    canvas.save();
    canvas.scale(size.width / 24, size.height / 24);
    canvas.drawPath(starPath(), {.color = _empty});
    if (_fill > 0) {
      // Half a star is the filled shape cut at x = 12, the middle of the grid. The clip would also
      // cut later drawing, so it stays between save and restore.
      canvas.clipRect({0, 0, _fill >= 1 ? 24.0 : 12.0, 24});
      canvas.drawPath(starPath(), {.color = _filled});
    }
    canvas.restore();
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    // The cast is unchecked: the old painter must be a StarPainter too.
    const auto& o = static_cast<const StarPainter&>(old);
    return o._empty != _empty || o._filled != _filled || o._fill != _fill;
  }

 private:
  ui::Color _empty, _filled;
  double _fill;
};

class StarRatingState : public ui::State<StarRating> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const StarRating::Options& o = view().o;
    const AppColors& p = c(cx);
    const bool active = o.onRate && !o.busy;
    // Cleared directly, as a build is already running. Otherwise a preview would stay in place of
    // the value while the control is busy.
    if (!active) _hover.reset();
    const double shown = _hover ? *_hover / 2.0 : o.value;
    ui::Refs stars;
    for (int i = 0; i < 5; ++i) {
      if (i > 0) stars.push_back(ui::Gap(kGap));
      stars.push_back(ui::CustomPaint(
          {.painter = std::make_shared<StarPainter>(p.text.withOpacity(0.88), p.ring, starFill(shown, i)),
           .size = {o.size, o.size}}));
    }
    // With size 24 this gives 152 by 38, so each of the ten zones is 15.2 wide. The extra 14 of
    // height enlarges the target, not the stars.
    const double width = 5 * o.size + 32, height = o.size + 14;
    ui::Ref row = ui::Sized({.width = width, .height = height},
                            ui::Center(ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(stars))));
    row = readAs(std::move(row), active);
    if (!active) return row;
    // At width 152, x = 50 gives 3 + 1 = 4, or two stars. The right edge, x = 152, would give 11,
    // and the clamp brings it back to 10.
    auto zone = [width](double x) { return std::clamp(static_cast<int>(x / (width / 10)) + 1, 1, 10); };
    return ui::MouseRegion(
        {.cursor = ui::MouseCursor::click,
         .onExit = [this](const ui::PointerDetails&) { setHover(std::nullopt); },
         .onHover = [this, zone](const ui::PointerDetails& d) { setHover(zone(d.local.x)); }},
        ui::GestureDetector({.onTapUp = [this, zone](const ui::TapDetails& d) { view().o.onRate(zone(d.local.x)); }},
                            row));
  }

 private:
  // A slider of half stars: a reader hears the rating and moves it by half a star, which rates.
  ui::Ref readAs(ui::Ref row, bool active) const {
    const StarRating::Options& o = view().o;
    // Without a callback the row is left out of the semantics tree. A busy control stays in it,
    // disabled and without actions.
    if (!o.onRate) return ui::ExcludeSemantics(std::move(row));
    const int halves = static_cast<int>(std::lround(o.value * 2));
    auto text = [](int k) {
      char s[16];
      std::snprintf(s, sizeof s, "%.1f", k / 2.0);
      return std::string(s);
    };
    ui::SemanticsOptions s{.label = o.label,
                           .value = halves > 0 ? text(halves) : std::string(),
                           .role = ui::SemanticsRole::slider,
                           .flags = {.enabled = active ? std::nullopt : std::optional<bool>(false)},
                           .current = halves / 2.0,
                           .minimum = 0.5,
                           .maximum = 5,
                           .step = 0.5};
    if (active && halves < 10) {
      s.increasedValue = text(halves + 1);
      s.actions.increase = [rate = o.onRate, halves] { rate(halves + 1); };
    }
    // One half star is the lowest rating, so at 1 there is nothing to decrease to.
    if (active && halves > 1) {
      s.decreasedValue = text(halves - 1);
      s.actions.decrease = [rate = o.onRate, halves] { rate(halves - 1); };
    }
    return ui::Semantics(std::move(s), ui::ExcludeSemantics(std::move(row)));
  }
  void setHover(std::optional<int> k) {
    // Moves within one zone change nothing and cause no rebuild.
    if (k != _hover) setState([&] { _hover = k; });
  }
  // Half stars from 1 to 10, so 7 previews 3.5; empty when nothing is previewed.
  std::optional<int> _hover;
};

}  // namespace

double starFill(double shown, int i) {
  // For 3.5, stars 0 to 2 clamp to 1, star 3 gets 0.5 and star 4 gets 0. Any part of a star draws
  // as half: 3.1 looks like 3.5.
  const double f = std::clamp(shown - i, 0.0, 1.0);
  return f >= 1 ? 1 : f > 0 ? 0.5 : 0;
}

std::unique_ptr<ui::StateBase> StarRating::createState() const { return std::make_unique<StarRatingState>(); }

}  // namespace bl
