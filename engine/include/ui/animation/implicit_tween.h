#pragma once
// ImplicitTween<T>: a value that glides to each new target, starting from
// wherever it is at that moment (no jump when the target changes mid-way).
// The animated views (opacity, scale, container, size) are built on it.
//
//   ui::ImplicitTween<double> opacity(0.0);
//   opacity.retarget(1.0, 200, ui::Curves::easeOut);
//   double now = opacity.value();

#include <cstdint>
#include <memory>

#include "ui/animation/animation_controller.h"
#include "ui/animation/tween.h"

namespace ui {

template <typename T>
class ImplicitTween {
 public:
  explicit ImplicitTween(T initial, TickerProvider* vsync = nullptr)
      : _controller(AnimationController::make({.value = 1.0, .vsync = vsync})), _tween{initial, initial} {}

  // Glides from the current value to target over durationMs along curve; with
  // 0 ms (or the same target while at rest) it jumps there.
  void retarget(T target, std::int64_t durationMs, Curve curve = Curves::linear) {
    const T from = value();
    _tween = Tween<T>{from, target};
    _curve = std::move(curve);
    if (durationMs <= 0) {
      _tween.begin = target;
      _controller->setValue(1.0);
      return;
    }
    _controller->setDurationMs(durationMs);
    _controller->forward(0.0);
  }

  // Jumps to v and stops.
  void jump(T v) {
    _tween = Tween<T>{v, v};
    _controller->setValue(1.0);
  }

  T value() const { return _tween.transform(_curve.transform(_controller->value())); }
  T target() const { return _tween.end; }
  bool isAnimating() const { return _controller->isRunning(); }

  // Each frame of the glide.
  [[nodiscard]] base::Subscription listen(std::function<void()> fn) const { return _controller->listen(std::move(fn)); }
  // The driving controller (0 to 1 over the current glide).
  const AnimationControllerRef& controller() const { return _controller; }
  void setMuted(bool muted) { _controller->setMuted(muted); }

 private:
  AnimationControllerRef _controller;
  Tween<T> _tween;
  Curve _curve;
};

}  // namespace ui
