/*
 * Draws a faint circle with a coloured arc running over it, driven by one repeating animation
 * controller. The state sets the controller's period and the arc's style from the reduced motion
 * setting. As the controller runs, the builder hands its current value to a new painter, which
 * asks loadingRingArc for the angles and strokes them.
 */
#include "features/player/widgets/loading_ring.h"

#include <algorithm>
#include <numbers>

#include "core/theme/app_colors.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/curves.h"
#include "ui/animation/reduced_motion.h"
#include "ui/animation/transitions.h"
#include "ui/canvas.h"
#include "ui/layout.h"
#include "ui/semantics.h"

namespace bl {

namespace {

constexpr double kPi = std::numbers::pi;

class RingPainter final : public ui::Painter {
 public:
  RingPainter(double t, bool still, ui::Color color) : t(t), still(still), color(color) {}
  const double t;
  const bool still;
  const ui::Color color;

  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const double s = std::min(size.width, size.height);
    // The stroke straddles the radius, so the outer edge lies at 0.475 of the side: at 80 the
    // radius is 36, the width 4 and the edge 38 of the 40 available.
    const double r = 0.45 * s, w = 0.05 * s;
    const ui::Offset c{size.width / 2, size.height / 2};
    const ui::Rect box{c.x - r, c.y - r, 2 * r, 2 * r};
    canvas.drawCircle(c, r,
                      {.color = ui::Color::white.withOpacity(0.2), .style = ui::PaintStyle::stroke, .strokeWidth = w});
    const RingArc arc = loadingRingArc(t, still);
    canvas.drawArc(box, arc.start, arc.sweep, false,
                   {.color = color, .style = ui::PaintStyle::stroke, .strokeWidth = w, .cap = ui::StrokeCap::round});
  }
};

class RingView final : public ui::StatefulView {
 public:
  explicit RingView(LoadingRingOptions o) : o(std::move(o)) {}
  const LoadingRingOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class RingState final : public ui::AnimatedState<RingView> {
 public:
  void didChangeDependencies() override {
    AnimatedState::didChangeDependencies();
    const bool still = ui::reducedMotion();
    // Dependencies can change for other reasons, such as the theme; a spin already running at the
    // right pace is then left alone.
    if (_spin && still == _still) return;
    _still = still;
    if (!_spin) _spin = ui::AnimationController::make({.vsync = vsync()});
    _spin->setDurationMs(still ? 4000 : 1600);
    _spin->repeat();
  }
  void dispose() override {
    if (_spin) _spin->stop();
  }
  ui::Ref build(ui::Context& cx) override {
    const ui::Color ring = AppColors::of(cx).ring;
    const double size = view().o.size;
    return ui::Sized({.width = size, .height = size}, ui::AnimatedBuilder(_spin, [this, ring](ui::Context&, ui::Ref) {
                       return ui::CustomPaint({.painter = std::make_shared<RingPainter>(_spin->value(), _still, ring)});
                     }));
  }

 private:
  std::shared_ptr<ui::AnimationController> _spin;
  bool _still = false;
};

std::unique_ptr<ui::StateBase> RingView::createState() const { return std::make_unique<RingState>(); }

}  // namespace

RingArc loadingRingArc(double t, bool reducedMotion) {
  // Two whole turns per cycle, so t = 1 meets t = 0 without a jump; the quarter turn taken off
  // starts the arc at twelve o'clock.
  const double start = t * 4 * kPi - kPi / 2;
  if (reducedMotion) return {start, 0.3 * 2 * kPi};
  // Folds t into a rise and a fall: 0.25 and 0.75 both give 0.5. The sweep thus grows from 0.14 to
  // 0.70 of the circle and is back at 0.14 when the cycle wraps.
  const double breath = ui::Curves::easeInOut.transform(t < 0.5 ? 2 * t : 2 - 2 * t);
  return {start, (breath * 0.56 + 0.14) * 2 * kPi};
}

// Read as a busy progress indicator with what it stands for.
ui::Ref LoadingRing(LoadingRingOptions o) {
  // Copied out first, since the order in which the call's arguments are evaluated is not fixed and
  // the other one moves o away.
  std::string label = o.label;
  return ui::Semantics({.label = std::move(label), .role = ui::SemanticsRole::progress},
                       ui::make<RingView>(std::move(o)));
}

}  // namespace bl
