/*
 * Turns mouse-wheel events into glides of a scroll controller. A render box around the child puts
 * itself first in the hit path and passes scroll events to the state, which runs its own hit test
 * to choose a controller and registers a handler with the pointer signal resolver. That handler
 * moves the target of the controller's running glide or starts a new one. A glide then schedules
 * itself frame by frame until it arrives, is held back, or finds that something else moved the
 * position.
 */
#include "core/widgets/smooth_wheel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "base/async/alive.h"
#include "ui/input/pointer.h"
#include "ui/render_view.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"

namespace bl {

namespace {

// A smaller delta starts no glide but still extends a running one.
constexpr double kSmallDelta = 20;
constexpr double kMinSpeed = 120;       // logical pixels a second
// After each 0.06 s about 37% of the distance is left, until the minimum speed takes over.
constexpr double kTimeConstant = 0.06;  // seconds

// One glide of one scroll position, a step each frame.
class Glide : public std::enable_shared_from_this<Glide> {
 public:
  Glide(ui::Stage& stage, ui::ScrollController& c, double delta) : _stage(stage), _c(&c), _cAlive(c.aliveGuard()) {
    _target = clampToExtents(c.offset() + delta);
  }
  // Not part of the constructor: weak_from_this() is empty until a shared_ptr owns the glide.
  void start() { schedule(); }
  bool live() const { return !_finished && _cAlive; }
  // A further notch moves only the target.
  double add(double delta) {
    // Clamping here keeps notches from piling up past the end. With a maximum of 1000, 950 + 100
    // gives 1000, so a notch back takes effect at once.
    _target = clampToExtents(_target + delta);
    return _target;
  }
  double velocity() const { return _velocity; }
  void finish() {
    _finished = true;
    if (_frame) _stage.scheduler().cancelFrameCallback(_frame);
    _frame = 0;
  }

 private:
  double clampToExtents(double v) const { return std::clamp(v, _c->minExtent(), _c->maxExtent()); }
  void schedule() {
    // The pending callback holds only a weak pointer, so it neither keeps a dropped glide alive
    // nor touches a destroyed one.
    std::weak_ptr<Glide> weak = weak_from_this();
    _frame = _stage.scheduler().scheduleFrameCallback([weak](std::int64_t nowMs) {
      if (auto g = weak.lock()) g->tick(nowMs);
    });
  }
  void tick(std::int64_t nowMs) {
    // This callback has run, so finish() must not try to cancel its id.
    _frame = 0;
    if (_finished || !_cAlive) return finish();
    // Anything else that moved the position (a drag, a fling) ends the glide.
    if (_last && (_c->offset() != *_last || _c->isScrolling())) return finish();
    if (_startMs < 0) _startMs = nowMs;
    const double t = (nowMs - _startMs) / 1000.0;
    // The first tick has no earlier one to measure from and assumes a 60 Hz frame, so the glide
    // moves at once.
    const double previous = _prevT ? *_prevT : t - 1.0 / 60;
    const double dt = t - previous;
    _prevT = t;
    _target = clampToExtents(_target);  // the content may have shrunk
    const double position = _c->offset();
    const double remaining = _target - position;
    const double minStep = kMinSpeed * dt;
    double next;
    const bool arrived = std::abs(remaining) <= minStep;
    if (arrived) {
      next = _target;
    } else {
      // The step depends on elapsed time, so the pace is alike at any frame rate. With 100 left, a
      // 1/60 s frame moves about 24.
      double step = (1 - std::exp(-dt / kTimeConstant)) * remaining;
      // At 1/60 s the minimum step is 2. With 5 left the curve would give 1.2, so 2 is used; it
      // cannot overshoot, as more than minStep remains here.
      if (std::abs(step) < minStep) step = std::copysign(minStep, remaining);
      next = position + step;
    }
    _velocity = dt > 0 ? (next - position) / dt : 0;
    _c->jumpTo(next);
    // Read back from the controller, so the next tick compares against the offset it really took.
    _last = _c->offset();
    // An offset other than the one asked for means the controller held the move back, so the glide
    // stops instead of pushing on.
    if (arrived || _c->offset() != next) {
      _velocity = 0;
      return finish();
    }
    schedule();
  }

  ui::Stage& _stage;
  ui::ScrollController* _c;
  base::AliveGuard _cAlive;
  double _target = 0;
  std::int64_t _startMs = -1;
  std::optional<double> _prevT;
  std::optional<double> _last;
  double _velocity = 0;
  bool _finished = false;
  ui::FrameCallbackId _frame = 0;
};

struct WheelTarget {
  // Null means that no scrollable takes the event.
  ui::ScrollController* controller = nullptr;
  double delta = 0;
};

// Hit first, so it hears each wheel event before anything below it.
class RenderHearsFirst : public ui::RenderBox, public ui::PointerTarget {
 public:
  struct Props {
    std::function<void(RenderHearsFirst&, const ui::PointerDetails&)> onSignal;
    // The callback cannot be compared, so props never count as equal.
    bool operator==(const Props&) const { return false; }
  };
  explicit RenderHearsFirst(const Props& p) : _p(p) {}
  void setProps(const Props& p) { _p = p; }
  void performLayout() override { layoutChildAndTakeSize(constraints()); }
  // No pixels of its own: a page scrolled beneath it can have its pixels moved.
  bool paintsOnlyChildren() const override { return true; }
  bool hitTest(ui::HitTestResult& result, ui::Offset position) override {
    if (!ui::Rect::fromOffsetSize({}, size()).contains(position)) return false;
    result.add(this, position);
    hitTestChildren(result, position);
    return true;
  }
  void handlePointer(const ui::PointerDetails& d) override {
    if (d.phase == ui::PointerPhase::scroll && _p.onSignal) _p.onSignal(*this, d);
  }

 private:
  Props _p;
};

class SmoothWheelState : public ui::State<SmoothWheel> {
 public:
  void dispose() override {
    // Cancels the pending frames before the glides are let go.
    for (auto& [c, g] : _glides) g->finish();
    _glides.clear();
  }
  ui::Ref build(ui::Context&) override {
    return ui::make<ui::RenderView<RenderHearsFirst>>(
        RenderHearsFirst::Props{[this](RenderHearsFirst& box, const ui::PointerDetails& d) { onWheel(box, d); }},
        ui::Refs{view().child});
  }

 private:
  void onWheel(RenderHearsFirst& box, const ui::PointerDetails& d) {
    if (!view().enabled || d.device != ui::PointerDevice::mouse) return;
    // Keys are raw pointers that may outlive their controllers; live() consults the guard, so such
    // entries are dropped without touching the controller.
    std::erase_if(_glides, [](const auto& kv) { return !kv.second->live(); });
    const WheelTarget target = find(box, d);
    ui::ScrollController* c = target.controller;
    if (!c) return;
    auto it = _glides.find(c);
    const bool gliding = it != _glides.end() && it->second->live();
    if (!gliding && std::abs(target.delta) < kSmallDelta) return;
    ui::PointerSignalResolver* resolver = ui::RenderPointerListener::resolver();
    if (!resolver) return;
    // Captures raw pointers, so both guards are checked before either is used, and the glide is
    // looked up again in case it ended meanwhile.
    resolver->registerHandler([this, c, delta = target.delta, alive = c->aliveGuard(), mine = _alive.guard()] {
      if (!alive || !mine) return;
      auto at = _glides.find(c);
      if (at != _glides.end() && at->second->live()) {
        at->second->add(delta);
        return;
      }
      auto glide = std::make_shared<Glide>(context().stage(), *c, delta);
      _glides[c] = glide;
      glide->start();
    });
  }

  // The innermost scrollable under the pointer that can move along the event.
  WheelTarget find(RenderHearsFirst& box, const ui::PointerDetails& d) {
    ui::HitTestResult path;
    // Tests the children directly, which keeps this box out of the path.
    box.hitTestChildren(path, d.local);
    for (const ui::HitTestEntry& e : path.path) {
      auto* listener = dynamic_cast<ui::RenderPointerListener*>(e.target);
      if (!listener) continue;
      ui::ScrollController* c = ui::scrollControllerOfWheelListener(*listener);
      if (!c) {
        // A view that handles the wheel itself keeps it.
        if (listener->hasScrollHandler()) return {};
        continue;
      }
      if (c->physics().neverScrollable || !c->hasDimensions()) continue;
      const bool vertical = c->axis() == ui::ScrollAxis::vertical;
      // Shift turns the wheel to the other axis.
      const bool turned = d.modifiers.shift;
      // A vertical list reads y, or x with Shift; a horizontal one the reverse. Shift with y = 100
      // therefore gives the list 0 and a rail 100.
      const double delta = (vertical != turned) ? d.scrollDelta.y : d.scrollDelta.x;
      if (delta == 0) continue;
      const double moved = std::clamp(c->offset() + delta, c->minExtent(), c->maxExtent());
      // Already at its end in this direction, so the next scrollable outward gets its turn.
      if (moved == c->offset()) continue;
      return {c, delta};
    }
    return {};
  }

  // Owns the glides, at most one for each controller.
  std::map<ui::ScrollController*, std::shared_ptr<Glide>> _glides;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> SmoothWheel::createState() const { return std::make_unique<SmoothWheelState>(); }

}  // namespace bl
