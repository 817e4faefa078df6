#pragma once
// AnimationController: a value between two bounds (0 and 1 unless told) that
// runs forward, back, to a target, on a repeat or along a simulation, once per
// frame through a Ticker. States own their controllers (as shared pointers, so
// views can hold the animations derived from them).
//
//   _fade = ui::AnimationController::make({.durationMs = 220});
//   auto curve = ui::curved(_fade, ui::Curves::easeOutCubic);
//   _fade->forward();

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/animation/animation.h"
#include "ui/animation/curves.h"
#include "ui/animation/simulation.h"
#include "ui/animation/ticker.h"

namespace ui {

struct AnimationControllerOptions {
  std::int64_t durationMs = 0;
  std::optional<std::int64_t> reverseDurationMs;
  // The starting value; the lower bound when absent.
  std::optional<double> value;
  double lowerBound = 0.0;
  double upperBound = 1.0;
  // Where the ticker comes from (a state's provider follows its ticker mode).
  TickerProvider* vsync = nullptr;
};

struct AnimateOptions {
  // Absent: the controller's duration scaled by the share of the range to cover.
  std::optional<std::int64_t> durationMs;
  Curve curve = Curves::linear;
};

struct RepeatOptions {
  std::optional<double> min;             // lower bound when absent
  std::optional<double> max;             // upper bound when absent
  bool reverse = false;                  // back and forth instead of jumping back to min
  std::optional<std::int64_t> periodMs;  // the duration when absent
};

class AnimationController final : public AnimationWithListeners<double> {
 public:
  using Options = AnimationControllerOptions;

  explicit AnimationController(Options options = {});
  static std::shared_ptr<AnimationController> make(Options options = {});
  ~AnimationController() override;
  AnimationController(const AnimationController&) = delete;
  AnimationController& operator=(const AnimationController&) = delete;

  double value() const override { return _value; }
  AnimationStatus status() const override { return _status; }

  // Stops any run and jumps to v (clamped to the bounds).
  void setValue(double v);
  // Units per second of the current run (0 when stopped).
  double velocity() const;
  double lowerBound() const { return _lower; }
  double upperBound() const { return _upper; }
  // True while the ticker drives the value.
  bool isRunning() const { return _run != nullptr; }

  std::int64_t durationMs() const { return _duration; }
  void setDurationMs(std::int64_t ms) { _duration = ms; }
  std::optional<std::int64_t> reverseDurationMs() const { return _reverseDuration; }
  void setReverseDurationMs(std::optional<std::int64_t> ms) { _reverseDuration = ms; }

  // Runs to the upper bound (from `from` when given).
  void forward(std::optional<double> from = std::nullopt);
  // Runs to the lower bound (from `from` when given), over the reverse duration when set.
  void reverse(std::optional<double> from = std::nullopt);
  // Runs to target; the status is `forward` while running.
  void animateTo(double target, AnimateOptions options = {});
  // Runs to target; the status is `reverse` while running.
  void animateBack(double target, AnimateOptions options = {});
  // Runs between min and max until stopped.
  void repeat(RepeatOptions options = {});
  // Follows a simulation (a spring, for example) until it is done; the value
  // stays within the bounds. backwards: the status is `reverse` while it runs.
  void animateWith(std::shared_ptr<const Simulation> simulation, bool backwards = false);
  // Stops where the value is.
  void stop();
  // Stops and jumps to the lower bound.
  void reset() { setValue(_lower); }

  // A muted controller keeps its time but is not called (ticker mode off).
  void setMuted(bool muted);
  // Moves to a new ticker provider, keeping a running animation going.
  void resync(TickerProvider& vsync);

  struct Run;

 private:
  enum class Direction { forward, reverse };
  void animateInternal(double target, std::optional<std::int64_t> durationMs, const Curve& curve);
  void start(std::unique_ptr<Run> run);
  void tick(std::int64_t elapsedMs);
  void setStatusFromRest();
  void checkStatus();

  double _value;
  double _lower, _upper;
  std::int64_t _duration;
  std::optional<std::int64_t> _reverseDuration;
  Direction _direction = Direction::forward;
  AnimationStatus _status;
  AnimationStatus _lastReported;
  std::unique_ptr<Run> _run;
  std::int64_t _lastElapsedMs = 0;
  std::int64_t _elapsedOffsetMs = 0;  // time already run before a resync
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::unique_ptr<Ticker> _ticker;
  bool _muted = false;
};

using AnimationControllerRef = std::shared_ptr<AnimationController>;

}  // namespace ui
