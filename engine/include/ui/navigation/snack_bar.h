#pragma once
// The snack-bar messenger: shows one snack bar at a time above its child,
// floating at the bottom. A new snack bar replaces the one shown: the old one
// goes out first, then the new one comes in. Each closes when its time is up
// (counted from when it has fully come in), or earlier when hidden.
//
//   auto bar = ui::SnackBarMessenger::of(cx).show({.content = card, .durationMs = 3000});
//   ui::SnackBarClosedReason why = co_await bar->closed();
//
// A sheet puts a messenger of its own around its content so that its snack
// bars show above it; of(cx) finds the nearest.

#include <cstdint>
#include <deque>
#include <memory>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "ui/animation/animation_controller.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace ui {

enum class SnackBarClosedReason { timeout, hidden, replaced, removed, swiped };

struct SnackBarOptions {
  Ref content;
  std::int64_t durationMs = 4000;
  // Distances from the messenger's left, right and bottom edges.
  Insets margin;
  std::int64_t animationMs = 250;
  // Pulled down this far, or flicked down this fast (logical pixels a second), it goes
  // early (reason swiped); 0: a downward pull does nothing.
  double swipeDownDistance = 0;
  double swipeDownVelocity = 300;
};

class SnackBarMessengerState;

// One snack bar, from show() until it has gone.
class SnackBar {
 public:
  base::Task<SnackBarClosedReason> closed();
  bool isClosed() const { return _done.isSet(); }
  // Starts its exit with the reason (or drops it from the queue); nothing once it is going.
  void close(SnackBarClosedReason reason = SnackBarClosedReason::hidden);
  const SnackBarOptions& options() const { return _options; }
  // Its entrance (0 to 1) and exit (back to 0); nullptr while it waits its turn.
  const AnimationControllerRef& animation() const { return _animation; }

 private:
  friend class SnackBarMessengerState;
  explicit SnackBar(SnackBarOptions o) : _options(std::move(o)) {}
  SnackBarOptions _options;
  SnackBarMessengerState* _host = nullptr;
  AnimationControllerRef _animation;
  base::Subscription _status;
  base::Timer _timer;
  bool _leaving = false;
  SnackBarClosedReason _reason = SnackBarClosedReason::hidden;
  base::Event _done;
};

class SnackBarMessenger : public StatefulView {
 public:
  explicit SnackBarMessenger(Ref child, Key key = {}) : StatefulView(std::move(key)), child(std::move(child)) {}
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;

  static SnackBarMessengerState* maybeOf(Context& cx);
  // Throws std::logic_error when there is none above cx.
  static SnackBarMessengerState& of(Context& cx);
};

class SnackBarMessengerState : public State<SnackBarMessenger> {
 public:
  std::shared_ptr<SnackBar> show(SnackBarOptions o);
  // The shown one goes out.
  void hideCurrent(SnackBarClosedReason reason = SnackBarClosedReason::hidden);
  // The shown one goes at once, without its exit.
  void removeCurrent();
  // The one on screen (coming in, shown or going out), or nullptr.
  SnackBar* current() const { return _current.get(); }
  // How far up from the messenger's bottom the bar on screen reaches (its margin and height, as
  // last laid out), 0 with none; what else floats at the bottom stands clear of it.
  double coveredHeight() const { return _covered; }
  base::Notifier& coverChanges() { return _coverChanges; }
  // False once this host has left the tree: a notice that outlives its page checks it first.
  base::AliveGuard alive() const { return _alive.guard(); }
  // ---- for the bar's slot, after each frame that laid it out
  void noteCover(double height);

  void dispose() override;
  Ref build(Context& cx) override;

 private:
  friend class SnackBar;
  void close(SnackBar& bar, SnackBarClosedReason reason);
  void present(std::shared_ptr<SnackBar> bar);
  void finish(SnackBar& bar);

  std::shared_ptr<SnackBar> _current;
  std::deque<std::shared_ptr<SnackBar>> _queue;
  double _covered = 0;
  base::Notifier _coverChanges;
  base::AliveFlag _alive;
};

}  // namespace ui
