#pragma once
// Gesture recognizers: tap (primary, secondary, middle), double tap, long press, and drags along
// one axis or free, with velocity. They compete for each pointer in the stage's arena.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "ui/gestures/arena.h"
#include "ui/input/pointer.h"

namespace ui {

inline constexpr double kTouchSlop = 18;   // logical pixels before a touch becomes a drag
inline constexpr double kPreciseSlop = 2;  // the same for a mouse or touchpad
inline constexpr std::int64_t kDoubleTapTimeoutMs = 300;
inline constexpr double kDoubleTapSlop = 100;  // second tap this near the first
inline constexpr std::int64_t kLongPressTimeoutMs = 500;
inline constexpr double kMinFlingVelocity = 50;  // logical pixels a second
inline constexpr double kMaxFlingVelocity = 8000;

double dragSlopFor(PointerDevice d);

struct TapDetails {
  Offset global;
  Offset local;
  PointerDevice device = PointerDevice::mouse;
};
struct DragStartDetails {
  Offset global;
  Offset local;
  PointerDevice device = PointerDevice::mouse;
};
struct DragUpdateDetails {
  Offset delta;
  double primaryDelta = 0;  // along the axis (0 for free drags)
  Offset global;
  Offset local;
};
struct DragEndDetails {
  Offset velocity;  // logical pixels a second
  double primaryVelocity = 0;
};

// Least-squares velocity of the last 100 ms of a pointer's positions.
class VelocityTracker {
 public:
  void add(std::int64_t timeMs, Offset position);
  Offset velocity() const;
  void clear() { _samples.clear(); }

 private:
  struct Sample {
    std::int64_t t;
    Offset p;
  };
  std::vector<Sample> _samples;
};

class GestureRecognizer : public GestureArenaMember {
 public:
  explicit GestureRecognizer(GestureArenaManager* arena) : _arena(arena) {}
  // A pointer went down on the detector's box.
  virtual void addPointer(const PointerDetails& down) = 0;
  // Later events of the pointers the detector received.
  virtual void handleEvent(const PointerDetails& e) = 0;
  // Stops following everything, without callbacks.
  virtual void dispose() {}
  // The element of the detector it works for, to say where a failure was.
  const Element* debugOwner = nullptr;
  std::string gestureDescription() const override {
    return std::string(gestureName()) + " on " + ownerName(debugOwner);
  }

 protected:
  virtual const char* gestureName() const { return "a gesture"; }
  GestureArenaManager* _arena;
};

class TapRecognizer final : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<void(const TapDetails&)> onTapDown, onTapUp;
  std::function<void()> onTap, onTapCancel;
  std::function<void(const TapDetails&)> onSecondaryTapDown, onSecondaryTapUp;
  std::function<void()> onSecondaryTap, onSecondaryTapCancel;
  std::function<void(const TapDetails&)> onTertiaryTapUp;

  void addPointer(const PointerDetails& down) override;
  void handleEvent(const PointerDetails& e) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;
  void dispose() override { reset(); }

 protected:
  const char* gestureName() const override { return "a tap"; }

 private:
  bool wants(int button) const;
  void fire();
  void reset();
  int _pointer = -1;
  int _button = 0;
  PointerDetails _down;
  std::optional<PointerDetails> _up;
  bool _won = false;
  GestureArenaEntry _entry;
};

class DoubleTapRecognizer final : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<void(const TapDetails&)> onDoubleTapDown;
  std::function<void()> onDoubleTap, onDoubleTapCancel;

  void addPointer(const PointerDetails& down) override;
  void handleEvent(const PointerDetails& e) override;
  void acceptGesture(int) override {}
  void rejectGesture(int pointer) override;
  void dispose() override { reset(); }

 protected:
  const char* gestureName() const override { return "a double tap"; }

 private:
  void reset();
  struct Tracked {
    int pointer = -1;
    Offset position;
    GestureArenaEntry entry;
    bool up = false;
  };
  std::optional<Tracked> _first, _second;
  base::Timer _timer;
};

class LongPressRecognizer final : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<void(const TapDetails&)> onLongPressStart, onLongPressEnd;
  std::function<void()> onLongPress, onLongPressUp, onLongPressCancel;
  std::int64_t durationMs = kLongPressTimeoutMs;

  void addPointer(const PointerDetails& down) override;
  void handleEvent(const PointerDetails& e) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;
  void dispose() override { reset(); }

 protected:
  const char* gestureName() const override { return "a long press"; }

 private:
  void maybeFire();
  void reset();
  int _pointer = -1;
  PointerDetails _down;
  Offset _last;
  bool _won = false, _due = false, _fired = false;
  base::Timer _timer;
  GestureArenaEntry _entry;
};

enum class DragAxis { horizontal, vertical, free };

class DragRecognizer final : public GestureRecognizer {
 public:
  DragRecognizer(GestureArenaManager* arena, DragAxis axis) : GestureRecognizer(arena), _axis(axis) {}
  std::function<void(const DragStartDetails&)> onDown, onStart;
  std::function<void(const DragUpdateDetails&)> onUpdate;
  std::function<void(const DragEndDetails&)> onEnd;
  std::function<void()> onCancel;
  DragAxis axis() const { return _axis; }

  void addPointer(const PointerDetails& down) override;
  void handleEvent(const PointerDetails& e) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;
  void dispose() override { reset(); }

 protected:
  const char* gestureName() const override { return "a drag"; }

 private:
  double along(Offset d) const;
  void reset();
  DragAxis _axis;
  enum class St { ready, possible, accepted } _state = St::ready;
  int _pointer = -1;
  PointerDetails _down;
  PointerDetails _last;
  Offset _pending;
  bool _upBeforeAccept = false;
  VelocityTracker _velocity;
  GestureArenaEntry _entry;
};

}  // namespace ui
