/*
 * Shows snack bars one at a time and settles a closing reason for each. With none up, show
 * presents the bar at once; otherwise it queues it and sends the current one out, and finish
 * presents the queued one when that exit ends. A bar's controller drives its life, since the timer
 * starts when the entrance completes, and its look, through a slot view that rebuilds as the value
 * moves. After layout the slot tells the messenger, found through the scope, how much of the
 * bottom is covered.
 */
#include "ui/navigation/snack_bar.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/async/alive.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/stage.h"

namespace ui {
namespace {

class SnackBarScope : public InheritedView {
 public:
  SnackBarScope(SnackBarMessengerState* state, Ref child) : InheritedView(std::move(child)), state(state) {}
  SnackBarMessengerState* const state;
  bool updateShouldNotify(const InheritedView& old) const override {
    // A rebuilt scope with the same state tells nobody; only a different messenger does.
    return static_cast<const SnackBarScope&>(old).state != state;
  }
};

}  // namespace

base::Task<SnackBarClosedReason> SnackBar::closed() {
  co_await _done.wait();
  co_return _reason;
}

void SnackBar::close(SnackBarClosedReason reason) {
  // _host is cleared once the bar is settled, so a handle kept longer can still be closed without
  // effect.
  if (_host) _host->close(*this, reason);
}

std::unique_ptr<StateBase> SnackBarMessenger::createState() const { return std::make_unique<SnackBarMessengerState>(); }

SnackBarMessengerState* SnackBarMessenger::maybeOf(Context& cx) {
  const SnackBarScope* s = cx.find<SnackBarScope>();
  return s ? s->state : nullptr;
}

SnackBarMessengerState& SnackBarMessenger::of(Context& cx) {
  SnackBarMessengerState* s = maybeOf(cx);
  if (!s) throw std::logic_error("SnackBarMessenger::of: no snack-bar messenger above this view");
  return *s;
}

std::shared_ptr<SnackBar> SnackBarMessengerState::show(SnackBarOptions o) {
  auto bar = std::shared_ptr<SnackBar>(new SnackBar(std::move(o)));
  bar->_host = this;
  // Only the newest waits: a bar shown while others wait replaces them too.
  for (auto& waiting : _queue) {
    // The reason goes in before _done is set, because closed() reads it on waking.
    waiting->_reason = SnackBarClosedReason::replaced;
    waiting->_host = nullptr;
    waiting->_done.set();
  }
  _queue.clear();
  if (!_current) {
    present(bar);
  } else {
    _queue.push_back(bar);
    // Queued first, because close may finish the current bar at once when its animation is already
    // at 0, and finish takes the next bar from the queue. If the current one is already leaving,
    // close returns and the new bar waits for that exit.
    close(*_current, SnackBarClosedReason::replaced);
  }
  return bar;
}

void SnackBarMessengerState::present(std::shared_ptr<SnackBar> bar) {
  _current = bar;
  SnackBar* b = bar.get();
  b->_animation = AnimationController::make({.durationMs = b->_options.animationMs});
  b->_status = b->_animation->listenStatus([this, b](AnimationStatus s) {
    // The countdown starts only after the entrance: with animationMs 200 and durationMs 3000 the
    // bar begins to leave about 3200 ms after it was presented. The _leaving test keeps a bar on
    // its way out from getting a new timer.
    if (s == AnimationStatus::completed && !b->_leaving) {
      b->_timer = base::Timer::once(b->_options.durationMs, [this, b] { close(*b, SnackBarClosedReason::timeout); });
    } else if (s == AnimationStatus::dismissed && b->_leaving) {
      finish(*b);
    }
  });
  b->_animation->forward();
  if (mounted()) setState();
}

void SnackBarMessengerState::close(SnackBar& bar, SnackBarClosedReason reason) {
  // The first reason stands: a bar that has timed out still reports timeout if it is swiped while
  // leaving.
  if (bar._leaving || bar.isClosed()) return;
  if (&bar != _current.get()) {  // waiting in the queue
    std::erase_if(_queue, [&](const auto& b) { return b.get() == &bar; });
    bar._reason = reason;
    bar._host = nullptr;
    bar._done.set();
    return;
  }
  std::shared_ptr<SnackBar> keep = _current;  // finish() lets go of it
  bar._leaving = true;
  bar._reason = reason;
  bar._timer.cancel();
  bar._animation->reverse();
  // At 0 there may be no run left to report a dismissal, so the bar is finished here. If the
  // status listener got there first, finish sees that _current has changed and returns.
  if (bar._animation->isDismissed()) finish(bar);
}

void SnackBarMessengerState::finish(SnackBar& bar) {
  std::shared_ptr<SnackBar> gone = _current;  // keeps it alive while its listeners unwind
  if (gone.get() != &bar) return;
  _current = nullptr;
  noteCover(0);
  bar._host = nullptr;
  bar._status.reset();
  bar._done.set();
  if (!_queue.empty()) {
    auto next = _queue.front();
    _queue.pop_front();
    present(next);
  } else if (mounted()) {
    setState();
  }
}

void SnackBarMessengerState::noteCover(double height) {
  // The slot can report the same height frame after frame; listeners hear only of a change.
  if (height == _covered) return;
  _covered = height;
  _coverChanges.notify();
}

void SnackBarMessengerState::hideCurrent(SnackBarClosedReason reason) {
  if (_current) close(*_current, reason);
}

void SnackBarMessengerState::removeCurrent() {
  if (!_current) return;
  std::shared_ptr<SnackBar> keep = _current;
  SnackBar& bar = *keep;
  bar._leaving = true;
  // A bar that was already leaving also ends as removed, whatever reason its close had set.
  if (!bar.isClosed()) bar._reason = SnackBarClosedReason::removed;
  bar._timer.cancel();
  bar._animation->stop();
  // Skips the reverse run, and brings in a waiting bar if there is one.
  finish(bar);
}

void SnackBarMessengerState::dispose() {
  for (auto& waiting : _queue) {
    waiting->_host = nullptr;
    waiting->_reason = SnackBarClosedReason::removed;
    waiting->_done.set();
  }
  // Emptied before removeCurrent, whose finish would otherwise present the next bar during
  // disposal.
  _queue.clear();
  if (_current) removeCurrent();
}

namespace {

// The shown bar, rebuilt as its animation moves: it fades in while rising.
class SnackBarSlot : public StatefulView {
 public:
  explicit SnackBarSlot(std::shared_ptr<SnackBar> bar) : bar(std::move(bar)) {}
  std::shared_ptr<SnackBar> bar;
  std::unique_ptr<StateBase> createState() const override;
};

class SnackBarSlotState : public State<SnackBarSlot> {
 public:
  void initState() override { listen(); }
  void didUpdateView(const SnackBarSlot& old) override {
    // Each bar has its own controller, so a reused state has to listen to the new one.
    if (old.bar != view().bar) listen();
  }
  void dispose() override { _sub.reset(); }
  Ref build(Context&) override {
    reportCoverAfterFrame();
    const SnackBar& bar = *view().bar;
    // With no animation the bar is drawn fully in. For t 0.5 and a drag of 90 on a bar 300 wide,
    // fade is 0.7, the opacity 0.35, and the bar sits 8 below its resting place.
    const double t = bar.options().animationMs > 0 ? animationValue() : 1.0;
    // A sideways swipe carries it along and fades it; far or fast enough, it is dismissed.
    const double fade = _width > 0 ? std::max(0.0, 1 - std::abs(_dx) / _width) : 1.0;
    GestureOptions g{
        .onHorizontalDragStart = [this](const DragStartDetails&) { measure(); },
        .onHorizontalDragUpdate = [this](const DragUpdateDetails& d) { setState([&] { _dx += d.primaryDelta; }); },
        .onHorizontalDragEnd = [this](const DragEndDetails& d) { release(d.primaryVelocity); },
        .onHorizontalDragCancel = [this] { setState([&] { _dx = 0; }); },
    };
    if (bar.options().swipeDownDistance > 0) {
      // Gathered without setState, so the bar does not follow a vertical pull; only the release is
      // judged.
      g.onVerticalDragStart = [this](const DragStartDetails&) { _dy = 0; };
      g.onVerticalDragUpdate = [this](const DragUpdateDetails& d) { _dy += d.primaryDelta; };
      g.onVerticalDragEnd = [this](const DragEndDetails& d) {
        const SnackBarOptions& o = view().bar->options();
        if (_dy >= o.swipeDownDistance || d.primaryVelocity >= o.swipeDownVelocity)
          view().bar->close(SnackBarClosedReason::swiped);
      };
    }
    // Announced as it appears, read as one message.
    return Semantics(
        {.role = SemanticsRole::alert},
        GestureDetector(g, Opacity(t * fade, Transform({.translate = {_dx, 16 * (1 - t)}}, bar.options().content))));
  }

 private:
  static constexpr double kSwipeShare = 0.3;     // of its width
  static constexpr double kSwipeVelocity = 700;  // logical pixels a second
  void measure() {
    // Without a rect the earlier width stays. While it is 0 the bar does not fade, and only speed
    // can dismiss it.
    if (auto r = context().rect()) _width = r->width;
  }
  void release(double velocity) {
    const bool far = _width > 0 && std::abs(_dx) >= _width * kSwipeShare;
    // A fling counts only in the direction of the drag. On a bar 300 wide, 90 is far enough; a
    // drag of 40 released at -800 is neither far nor fast, so it settles back.
    const bool fast = std::abs(velocity) >= kSwipeVelocity && (velocity > 0) == (_dx > 0);
    if (_dx != 0 && (far || fast)) {
      view().bar->close(SnackBarClosedReason::swiped);
    } else {
      setState([&] { _dx = 0; });
    }
  }
  // Tells the messenger where the bar's top landed once the frame has laid it out.
  void reportCoverAfterFrame() {
    // Several builds before the callback runs share one report.
    if (_reportQueued) return;
    _reportQueued = true;
    context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      if (!alive) return;
      _reportQueued = false;
      SnackBarMessengerState* host = SnackBarMessenger::maybeOf(context());
      const std::optional<Rect> bar = context().rect();
      const std::optional<Rect> whole = host ? host->context().rect() : std::nullopt;
      // The bar may have finished since the build, and a late report must not bring back a cover
      // that finish has set to 0. In a messenger 400 high, a bar whose top is at 336 covers 64.
      if (host && host->current() == view().bar.get() && bar && whole)
        host->noteCover(std::max(0.0, whole->bottom() - bar->y));
    });
  }
  bool _reportQueued = false;
  base::AliveFlag _alive;
  double _dx = 0;
  double _dy = 0;
  double _width = 0;
  double animationValue() const;
  void listen();
  base::Subscription _sub;
};

}  // namespace

Ref SnackBarMessengerState::build(Context&) {
  Refs layers{view().child};
  if (_current) {
    const Insets& m = _current->_options.margin;
    layers.push_back(Positioned({.left = m.left, .right = m.right, .bottom = m.bottom}, make<SnackBarSlot>(_current)));
  }
  // The scope wraps the bar's layer as well as the child, which is how the slot finds its
  // messenger.
  return make<SnackBarScope>(this, Stack({.fit = StackFit::expand}, std::move(layers)));
}

double SnackBarSlotState::animationValue() const { return view().bar->animation()->value(); }

void SnackBarSlotState::listen() {
  _sub = view().bar->animation()->listen([this] { setState(); });
}

std::unique_ptr<StateBase> SnackBarSlot::createState() const { return std::make_unique<SnackBarSlotState>(); }

}  // namespace ui
