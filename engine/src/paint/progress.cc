/*
 * Draws a bar and a ring progress indicator, each either filled to a given value or, without one,
 * moving in a repeating cycle. Both entry points build the same stateful view and differ in the
 * painter factory and size they hand it. The state owns the animation controller, and on each
 * build passes its current phase with the view's value to that factory. The painters hold only
 * constants, so a change shows by comparing a new painter with the old one.
 */
#include "ui/progress.h"

#include <algorithm>
#include <functional>
#include <numbers>

#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/transitions.h"
#include "ui/canvas.h"
#include "ui/layout.h"

namespace ui {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

class BarPainter final : public Painter {
 public:
  BarPainter(std::optional<double> value, double phase, Color color, Color track)
      : value(value), phase(phase), color(color), track(track) {}
  const std::optional<double> value;
  const double phase;
  const Color color, track;
  void paint(Canvas& canvas, Size size) const override {
    const double h = size.height;
    canvas.drawRRect(Rect{0, 0, size.width, h}, h / 2, {.color = track});
    double from = 0, to = 0;
    if (value) {
      to = std::clamp(*value, 0.0, 1.0) * size.width;
    } else {
      // A segment 30% as wide as the bar enters from the left and leaves at the right, clipped at
      // both ends. At width 100, phase 0 gives 0 to 0, phase 0.5 gives 35 to 65 and phase 1 gives
      // 100 to 100, so the jump back to phase 0 happens while nothing shows.
      const double span = size.width * 0.3;
      from = std::max(0.0, phase * (size.width + span) - span);
      to = std::min(size.width, phase * (size.width + span));
    }
    if (to - from > 0) canvas.drawRRect(Rect{from, 0, to - from, h}, h / 2, {.color = color});
  }
  bool shouldRepaint(const Painter& old) const override {
    const auto* o = dynamic_cast<const BarPainter*>(&old);
    return !o || o->value != value || o->phase != phase || o->color != color || o->track != track;
  }
};

class RingPainter final : public Painter {
 public:
  RingPainter(std::optional<double> value, double phase, Color color, double stroke)
      : value(value), phase(phase), color(color), stroke(stroke) {}
  const std::optional<double> value;
  const double phase;
  const Color color;
  const double stroke;
  void paint(Canvas& canvas, Size size) const override {
    // A stroke straddles its path, so the box is inset by half the stroke to keep the ring's outer
    // edge within size.
    const Rect box{stroke / 2, stroke / 2, size.width - stroke, size.height - stroke};
    const Paint paint{.color = color, .style = PaintStyle::stroke, .strokeWidth = stroke, .cap = StrokeCap::round};
    if (value) {
      canvas.drawArc(box, -kTurn / 4, std::clamp(*value, 0.0, 1.0) * kTurn, false, paint);
    } else {
      // Phases 0 and 1 differ by a whole turn, so the three-quarter arc repeats without a jump.
      canvas.drawArc(box, phase * kTurn, 0.75 * kTurn, false, paint);
    }
  }
  bool shouldRepaint(const Painter& old) const override {
    const auto* o = dynamic_cast<const RingPainter*>(&old);
    return !o || o->value != value || o->phase != phase || o->color != color || o->stroke != stroke;
  }
};

// Paints with a painter made from the value; without one it runs a repeating cycle.
class ProgressView final : public StatefulView {
 public:
  using Make = std::function<std::shared_ptr<Painter>(std::optional<double> value, double phase)>;
  ProgressView(std::optional<double> value, Size size, std::int64_t periodMs, Make make, Key key)
      : StatefulView(std::move(key)), value(value), size(size), periodMs(periodMs), make(std::move(make)) {}
  const std::optional<double> value;
  const Size size;
  const std::int64_t periodMs;
  const Make make;
  std::unique_ptr<StateBase> createState() const override;
};

class ProgressState final : public AnimatedState<ProgressView> {
 public:
  void initState() override {
    _cycle = AnimationController::make({.durationMs = view().periodMs, .vsync = vsync()});
    // Needs _cycle, so it comes after the controller is made.
    follow();
  }
  void didUpdateView(const ProgressView&) override { follow(); }
  void dispose() override { _cycle->stop(); }
  Ref build(Context&) override {
    return AnimatedBuilder(_cycle, [this](Context&, const Ref&) {
      // Reads view() afresh on each call, so an updated value or factory is picked up.
      return CustomPaint({.painter = view().make(view().value, _cycle->value()), .size = view().size});
    });
  }

 private:
  // Runs at the start and after every view update. The isRunning check keeps an update that still
  // has no value from restarting a cycle under way.
  void follow() {
    if (view().value) {
      _cycle->stop();
    } else if (!_cycle->isRunning()) {
      _cycle->repeat();
    }
  }
  AnimationControllerRef _cycle;
};

std::unique_ptr<StateBase> ProgressView::createState() const { return std::make_unique<ProgressState>(); }

}  // namespace

Ref LinearProgress(LinearProgressOptions o, Key key) {
  // Options are captured by value because the builder runs after this function has returned.
  return LayoutBuilder([o, key](Context&, const Constraints& k) {
    return make<ProgressView>(
        o.value, Size{k.maxWidth, o.height}, o.periodMs,
        [o](std::optional<double> v, double phase) { return std::make_shared<BarPainter>(v, phase, o.color, o.track); },
        key);
  });
}

Ref CircularProgress(CircularProgressOptions o, Key key) {
  return make<ProgressView>(
      o.value, Size{o.size, o.size}, o.periodMs,
      [o](std::optional<double> v, double phase) {
        return std::make_shared<RingPainter>(v, phase, o.color, o.strokeWidth);
      },
      std::move(key));
}

}  // namespace ui
