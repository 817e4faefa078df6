/*
 * Turns one animation between 0 and 1 into two things: the raw value for the builder and a scale
 * that leaves 1 and comes back to it. A changed flag runs the controller forward or back from its
 * present value. On every tick frame() works out the scale first and setState() then rebuilds with
 * it.
 */
#include "toggle_pop.h"

#include <algorithm>
#include <cmath>

#include "ui/animation/curves.h"
#include "ui/animation/reduced_motion.h"
#include "ui/layout.h"

namespace bl {

std::unique_ptr<ui::StateBase> TogglePopView::createState() const { return std::make_unique<TogglePopState>(); }

ui::Ref TogglePop(TogglePopOptions o) { return ui::make<TogglePopView>(std::move(o)); }

void TogglePopState::initState() {
  _c = ui::AnimationController::make(
      {.durationMs = view().options.durationMs, .value = view().options.on ? 1.0 : 0.0, .vsync = vsync()});
  _p = 1;
  _ticks = _c->listen([this] {
    frame();
    setState();
  });
}

void TogglePopState::dispose() {
  _ticks = {};
  _c->stop();
}

void TogglePopState::didUpdateView(const TogglePopView& old) {
  if (old.options.on == view().options.on) return;
  // A flip while the last pop still shows starts the new one from where it stands.
  if (std::abs(_scale - 1) >= 0.0005) {
    _s0 = _scale;
    // The controller keeps its value while progress is counted from the other end, so a flip at
    // 0.3 resumes at 0.7.
    _r = 1 - _p;
  } else {
    _s0.reset();
  }
  const std::int64_t ms = ui::motionMs(view().options.durationMs);
  if (ms <= 0) {
    _c->setValue(view().options.on ? 1.0 : 0.0);
    // Cleared after setValue(), so the resting scale stands whatever a tick computed.
    _s0.reset();
    _scale = 1;
    _p = 1;
    return;
  }
  _c->setDurationMs(ms);
  if (view().options.on) {
    _c->forward();
  } else {
    _c->reverse();
  }
}

void TogglePopState::frame() {
  const bool on = view().options.on;
  const double a = _c->value();
  const double p = on ? a : 1 - a;
  const double t = ui::Curves::easeOutCubic(p);
  const double amplitude = on ? view().options.amount : -view().options.amount / 2;
  // 4t(1 - t) is 0 at both ends and 1 at t = 0.5: amount 0.18 peaks at 1.18 turning on, 0.91
  // turning off.
  double scale = 1 + 4 * t * (1 - t) * amplitude;
  if (_s0) {
    const double f = 1 - _r;
    if (f > 0.0005) {
      // Weight of the old scale: 1 at the flip, 0 at the end, so there is no jump.
      const double w = std::clamp((1 - p) / f, 0.0, 1.0);
      scale = scale + (*_s0 - scale) * w;
      if (w <= 0) _s0.reset();
    } else {
      _s0.reset();
    }
  }
  _scale = scale;
  _p = p;
}

ui::Ref TogglePopState::build(ui::Context& cx) {
  ui::Ref child = view().options.builder ? view().options.builder(cx, _c->value()) : ui::Nothing();
  if (_scale == 1) return child;
  return ui::Transform({.scale = _scale}, std::move(child));
}

}  // namespace bl
