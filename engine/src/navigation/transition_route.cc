/*
 * Gives a route an animation that the stack's hooks drive: a push runs it in, an initial or
 * replacing route starts at 1, and a pop reverses it and calls finishExit once it is dismissed.
 * The route below follows the same animation as its secondary motion.
 */
#include "ui/navigation/transition_route.h"

namespace ui {
namespace {
const std::shared_ptr<const Animation<double>>& none() {
  static const std::shared_ptr<const Animation<double>> zero =
      std::make_shared<ConstantAnimation<double>>(0.0, AnimationStatus::dismissed);
  return zero;
}
}  // namespace

TransitionRoute::TransitionRoute(RouteSettings settings, TransitionDurations durations)
    : Route(std::move(settings)), _durations(durations) {}

TransitionRoute::~TransitionRoute() = default;

std::shared_ptr<const Animation<double>> TransitionRoute::secondaryAnimation() const {
  return _secondary ? _secondary : none();
}

base::Subscription TransitionRoute::listenStatus(std::function<void(AnimationStatus)> fn) const {
  return const_cast<base::Signal<AnimationStatus>&>(_statuses).connect(std::move(fn));
}

void TransitionRoute::install() {
  // Without a reverseMs the exit takes as long as the entrance.
  _animation = AnimationController::make(
      {.durationMs = _durations.forwardMs, .reverseDurationMs = _durations.reverseMs.value_or(_durations.forwardMs)});
  // Relayed through the route's own signal, so listeners can connect before the controller exists.
  _statusRelay = _animation->listenStatus([this](AnimationStatus s) { _statuses.emit(s); });
}

void TransitionRoute::didPush() { _animation->forward(); }

void TransitionRoute::didAdd() { _animation->setValue(1.0); }

void TransitionRoute::didReplace(Route*) { _animation->setValue(1.0); }

void TransitionRoute::didPop(const std::any&) {
  // Watching starts before reverse, so a dismissal during that call is not missed.
  _exitWatch = _animation->listenStatus([this](AnimationStatus s) {
    if (s == AnimationStatus::dismissed) {
      _exitWatch.reset();
      finishExit();
    }
  });
  _animation->reverse();
  // A watch still set means the listener has not run, so finishExit is not called twice.
  if (_animation->isDismissed() && _exitWatch) {
    // Already at 0 (a zero duration, or popped before its entrance moved).
    _exitWatch.reset();
    finishExit();
  }
}

void TransitionRoute::didChangeNext(Route* next) {
  auto* t = dynamic_cast<TransitionRoute*>(next);
  // Any other kind of route clears this, and secondaryAnimation then gives the constant 0.
  _secondary = t ? t->_animation : nullptr;
}

void TransitionRoute::didPopNext(Route* next) {
  // The leaving route's reverse run still drives this one's secondary motion.
  didChangeNext(next);
}

void TransitionRoute::disposeRoute() {
  _exitWatch.reset();
  if (_animation) _animation->stop();
}

}  // namespace ui
