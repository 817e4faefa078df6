#pragma once
// Animation<T>: a value that changes over time, with listeners for the value
// and for its status. Controllers drive them; curves and tweens derive new
// ones that follow their parent (they hold no listeners of their own).
//
//   auto fade = ui::curved(controller, ui::Curves::easeOutCubic);
//   auto sub = fade->listen([&] { setState([] {}); });

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/observe/notifier.h"
#include "base/observe/signal.h"
#include "ui/animation/curves.h"

namespace ui {

enum class AnimationStatus {
  dismissed,  // stopped at the start
  forward,    // running towards the end
  reverse,    // running towards the start
  completed,  // stopped at the end
};

template <typename T>
class Animation {
 public:
  virtual ~Animation() = default;
  virtual T value() const = 0;
  virtual AnimationStatus status() const = 0;
  [[nodiscard]] virtual base::Subscription listen(std::function<void()> fn) const = 0;
  [[nodiscard]] virtual base::Subscription listenStatus(std::function<void(AnimationStatus)> fn) const = 0;

  bool isDismissed() const { return status() == AnimationStatus::dismissed; }
  bool isCompleted() const { return status() == AnimationStatus::completed; }
  bool isAnimating() const { return status() == AnimationStatus::forward || status() == AnimationStatus::reverse; }
};

template <typename T>
using AnimationRef = std::shared_ptr<const Animation<T>>;

// Holds listeners for animations that have their own value (controllers, constants).
template <typename T>
class AnimationWithListeners : public Animation<T> {
 public:
  base::Subscription listen(std::function<void()> fn) const override { return _values.listen(std::move(fn)); }
  base::Subscription listenStatus(std::function<void(AnimationStatus)> fn) const override {
    return _statuses.connect(std::move(fn));
  }

 protected:
  void notifyValue() const { _values.notify(); }
  void notifyStatus(AnimationStatus s) const { _statuses.emit(s); }

 private:
  mutable base::Notifier _values;
  mutable base::Signal<AnimationStatus> _statuses;
};

// A value that never moves.
template <typename T>
class ConstantAnimation final : public Animation<T> {
 public:
  explicit ConstantAnimation(T v, AnimationStatus s = AnimationStatus::completed) : _v(std::move(v)), _s(s) {}
  T value() const override { return _v; }
  AnimationStatus status() const override { return _s; }
  base::Subscription listen(std::function<void()>) const override { return {}; }
  base::Subscription listenStatus(std::function<void(AnimationStatus)>) const override { return {}; }

 private:
  T _v;
  AnimationStatus _s;
};

template <typename T>
AnimationRef<T> constant(T v) {
  return std::make_shared<ConstantAnimation<T>>(std::move(v));
}

// A value computed from a parent animation; listeners go to the parent.
template <typename T, typename P>
class DerivedAnimation : public Animation<T> {
 public:
  explicit DerivedAnimation(AnimationRef<P> parent) : _parent(std::move(parent)) {}
  AnimationStatus status() const override { return _parent->status(); }
  base::Subscription listen(std::function<void()> fn) const override { return _parent->listen(std::move(fn)); }
  base::Subscription listenStatus(std::function<void(AnimationStatus)> fn) const override {
    return _parent->listenStatus(std::move(fn));
  }
  const AnimationRef<P>& parent() const { return _parent; }

 protected:
  AnimationRef<P> _parent;
};

// The parent's value through a curve; while the parent runs in reverse the
// reverse curve applies when given (for example a fade in on one curve and out on another).
class CurvedAnimation final : public DerivedAnimation<double, double> {
 public:
  CurvedAnimation(AnimationRef<double> parent, Curve curve, std::optional<Curve> reverseCurve = std::nullopt)
      : DerivedAnimation(std::move(parent)), _curve(std::move(curve)), _reverseCurve(std::move(reverseCurve)) {}
  double value() const override {
    const double t = _parent->value();
    if (_reverseCurve && _parent->status() == AnimationStatus::reverse) return _reverseCurve->transform(t);
    return _curve.transform(t);
  }

 private:
  Curve _curve;
  std::optional<Curve> _reverseCurve;
};

inline AnimationRef<double> curved(AnimationRef<double> parent, Curve curve,
                                   std::optional<Curve> reverseCurve = std::nullopt) {
  return std::make_shared<CurvedAnimation>(std::move(parent), std::move(curve), std::move(reverseCurve));
}

// 1 - the parent's value, with the status mirrored.
class ReverseAnimation final : public DerivedAnimation<double, double> {
 public:
  using DerivedAnimation::DerivedAnimation;
  double value() const override { return 1.0 - _parent->value(); }
  AnimationStatus status() const override;
  base::Subscription listenStatus(std::function<void(AnimationStatus)> fn) const override;
};

inline AnimationRef<double> reversed(AnimationRef<double> parent) {
  return std::make_shared<ReverseAnimation>(std::move(parent));
}

}  // namespace ui
