/*
 * Moves a bounded value over time by asking a Run, a function of elapsed seconds, for its position
 * on each tick. The forward, reverse, animate, repeat and simulation calls pick a Run and hand it
 * to start(), which resets the clock and starts the ticker; tick() then samples it until it is
 * done. Value listeners hear a change before status listeners do, and a status is reported only
 * when it differs from the last one reported.
 */
#include "ui/animation/animation_controller.h"

#include <algorithm>
#include <cmath>

namespace ui {

struct AnimationController::Run {
  virtual ~Run() = default;
  virtual double x(double s) const = 0;
  virtual double dx(double s) const = 0;
  virtual bool done(double s) const = 0;
};

namespace {

using Run = AnimationController::Run;

struct Interpolation final : Run {
  double begin, end, seconds;
  Curve curve;
  Interpolation(double b, double e, double s, Curve c) : begin(b), end(e), seconds(s), curve(std::move(c)) {}
  double x(double s) const override {
    const double t = seconds <= 0 ? 1.0 : std::clamp(s / seconds, 0.0, 1.0);
    // Returns end itself at the finish, since rounding in the formula could miss it and
    // setStatusFromRest compares with the bounds exactly.
    return t >= 1.0 ? end : begin + (end - begin) * curve.transform(t);
  }
  double dx(double s) const override {
    const double h = 1e-3;
    // Slope in units per second, measured across 2 ms around s.
    return (x(s + h) - x(s - h)) / (2 * h);
  }
  bool done(double s) const override { return s >= seconds; }
};

struct Repeating final : Run {
  double min, max, period, initial;
  bool reverse;
  Repeating(double mn, double mx, double p, double init, bool rev)
      : min(mn), max(mx), period(p), initial(init), reverse(rev) {}
  double x(double s) const override {
    const double total = s + initial;
    const double cycles = total / period;
    double t = cycles - std::floor(cycles);
    // Odd cycles run backwards: with period 1 and initial 0.25, s = 1 gives 1.25 cycles, so t is
    // 0.25 and becomes 0.75.
    if (reverse && static_cast<long long>(std::floor(cycles)) % 2 == 1) t = 1.0 - t;
    return min + (max - min) * t;
  }
  double dx(double) const override { return (max - min) / period; }
  bool done(double) const override { return false; }
};

struct FromSimulation final : Run {
  std::shared_ptr<const Simulation> sim;
  explicit FromSimulation(std::shared_ptr<const Simulation> s) : sim(std::move(s)) {}
  double x(double s) const override { return sim->x(s); }
  double dx(double s) const override { return sim->dx(s); }
  bool done(double s) const override { return sim->isDone(s); }
};

}  // namespace

AnimationController::AnimationController(Options o)
    : _lower(o.lowerBound), _upper(o.upperBound), _duration(o.durationMs), _reverseDuration(o.reverseDurationMs) {
  _value = std::clamp(o.value.value_or(_lower), _lower, _upper);
  // With equal bounds the value sits on both ends, and that counts as dismissed.
  _status = _value == _upper && _value != _lower ? AnimationStatus::completed : AnimationStatus::dismissed;
  _lastReported = _status;
  TickerProvider& vsync = o.vsync ? *o.vsync : TickerProvider::defaultProvider();
  _ticker = vsync.createTicker([this](std::int64_t e) { tick(e); });
}

std::shared_ptr<AnimationController> AnimationController::make(Options o) {
  return std::make_shared<AnimationController>(std::move(o));
}

AnimationController::~AnimationController() {
  *_alive = false;
  _ticker.reset();
}

void AnimationController::setValue(double v) {
  stop();
  _value = std::clamp(v, _lower, _upper);
  setStatusFromRest();
  // A listener may drop the last reference to this controller. This copy of the flag outlives it,
  // so members are touched afterwards only if the flag is still true.
  auto alive = _alive;
  notifyValue();
  if (*alive) checkStatus();
}

double AnimationController::velocity() const {
  if (!_run) return 0;
  return _run->dx(static_cast<double>(_lastElapsedMs) / 1000.0);
}

void AnimationController::forward(std::optional<double> from) {
  // Set before setValue, whose resting status depends on the direction when the value lies between
  // the bounds.
  _direction = Direction::forward;
  if (from) setValue(*from);
  animateInternal(_upper, std::nullopt, Curves::linear);
}

void AnimationController::reverse(std::optional<double> from) {
  _direction = Direction::reverse;
  if (from) setValue(*from);
  animateInternal(_lower, std::nullopt, Curves::linear);
}

void AnimationController::animateTo(double target, AnimateOptions o) {
  _direction = Direction::forward;
  animateInternal(target, o.durationMs, o.curve);
}

void AnimationController::animateBack(double target, AnimateOptions o) {
  _direction = Direction::reverse;
  animateInternal(target, o.durationMs, o.curve);
}

void AnimationController::animateInternal(double target, std::optional<std::int64_t> durationMs, const Curve& curve) {
  target = std::clamp(target, _lower, _upper);
  std::int64_t ms;
  if (durationMs) {
    ms = *durationMs;
  } else {
    const double range = _upper - _lower;
    // Without a given duration, time shrinks with distance: from 0 to 0.25 in a range of 0 to 1 at
    // 400 ms takes 100 ms. An empty or infinite range uses the full duration.
    const double share = range > 0 && std::isfinite(range) ? std::fabs(target - _value) / range : 1.0;
    const std::int64_t base = _direction == Direction::reverse && _reverseDuration ? *_reverseDuration : _duration;
    ms = static_cast<std::int64_t>(std::llround(static_cast<double>(base) * share));
  }
  stop();
  if (ms <= 0 || target == _value) {
    // Nothing to run: jump and settle now.
    const bool moved = _value != target;
    _value = target;
    setStatusFromRest();
    auto alive = _alive;
    if (moved) notifyValue();
    if (*alive) checkStatus();
    return;
  }
  start(std::make_unique<Interpolation>(_value, target, static_cast<double>(ms) / 1000.0, curve));
}

void AnimationController::repeat(RepeatOptions o) {
  const double mn = std::clamp(o.min.value_or(_lower), _lower, _upper);
  const double mx = std::clamp(o.max.value_or(_upper), _lower, _upper);
  const std::int64_t period = o.periodMs.value_or(_duration);
  stop();
  if (period <= 0 || mx <= mn) return;
  const double p = static_cast<double>(period) / 1000.0;
  // Places the current value within the first cycle so the repeat starts without a jump: 0.25 of
  // the range with a 1 s period starts 0.25 s in.
  const double initial = std::clamp((_value - mn) / (mx - mn), 0.0, 1.0) * p;
  _direction = Direction::forward;
  start(std::make_unique<Repeating>(mn, mx, p, initial, o.reverse));
}

void AnimationController::animateWith(std::shared_ptr<const Simulation> simulation, bool backwards) {
  stop();
  // The flag only chooses the status reported while running; the simulation's motion is unchanged.
  _direction = backwards ? Direction::reverse : Direction::forward;
  start(std::make_unique<FromSimulation>(std::move(simulation)));
}

void AnimationController::start(std::unique_ptr<Run> run) {
  _run = std::move(run);
  _lastElapsedMs = 0;
  _elapsedOffsetMs = 0;
  _status = _direction == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse;
  _ticker->setMuted(_muted);
  _ticker->start();
  // Last, because a status listener may destroy the controller or start another run.
  checkStatus();
}

// Keeps the value and status as they are and notifies nobody.
void AnimationController::stop() {
  _run.reset();
  _lastElapsedMs = 0;
  _elapsedOffsetMs = 0;
  if (_ticker) _ticker->stop();
}

void AnimationController::tick(std::int64_t elapsedMs) {
  if (!_run) return;
  elapsedMs += _elapsedOffsetMs;
  _lastElapsedMs = elapsedMs;
  const double s = static_cast<double>(elapsedMs) / 1000.0;
  // Curves or springs that overshoot are held at the bounds.
  _value = std::clamp(_run->x(s), _lower, _upper);
  if (_run->done(s)) {
    // Cleared before listeners are told, so a run started by one of them is not torn down here.
    _run.reset();
    _ticker->stop();
    setStatusFromRest();
  }
  auto alive = _alive;
  notifyValue();
  if (*alive) checkStatus();
}

void AnimationController::setStatusFromRest() {
  if (_value == _upper && _upper != _lower) {
    _status = AnimationStatus::completed;
  } else if (_value == _lower) {
    _status = AnimationStatus::dismissed;
  } else {
    // At rest between the bounds, the last direction decides: stopping at 0.25 after animateTo
    // gives completed.
    _status = _direction == Direction::forward ? AnimationStatus::completed : AnimationStatus::dismissed;
  }
}

void AnimationController::checkStatus() {
  if (_status == _lastReported) return;
  // Recorded before notifying, so a listener that changes the status again is compared with the
  // right one.
  _lastReported = _status;
  notifyStatus(_status);
}

void AnimationController::setMuted(bool muted) {
  _muted = muted;
  if (_ticker) _ticker->setMuted(muted);
}

void AnimationController::resync(TickerProvider& vsync) {
  const bool running = _run != nullptr;
  // Read from the old ticker before it is replaced. tick() adds it to the new ticker's time, so a
  // run 300 ms in continues from there instead of restarting.
  const std::int64_t offset = running ? (_ticker->elapsedMs() + _elapsedOffsetMs) : 0;
  _ticker = vsync.createTicker([this](std::int64_t e) { tick(e); });
  if (running) {
    _ticker->setMuted(_muted);
    _ticker->start();
    _elapsedOffsetMs = offset;
  }
}

}  // namespace ui
