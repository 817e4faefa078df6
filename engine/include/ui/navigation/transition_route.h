#pragma once
// A route with an entrance and exit transition: its animation runs from 0 to
// 1 when pushed and back to 0 when popped, and the route leaves the navigator
// once it is back at 0. Initial and replacing routes start at 1. A zero
// duration switches at once (the shell's own route).
//
// The secondary animation is the animation of the route above, so a page can
// move aside while another covers it.

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/animation/animation_controller.h"
#include "ui/navigation/route.h"

namespace ui {

struct TransitionDurations {
  std::int64_t forwardMs = 300;
  std::optional<std::int64_t> reverseMs;  // forwardMs when absent
};

class TransitionRoute : public Route {
 public:
  explicit TransitionRoute(RouteSettings settings = {}, TransitionDurations durations = {});
  ~TransitionRoute() override;

  const TransitionDurations& durations() const { return _durations; }
  // The route's own animation; nullptr before it is installed.
  const AnimationControllerRef& animation() const { return _animation; }
  // The animation of the route above it, or a constant 0 when none.
  std::shared_ptr<const Animation<double>> secondaryAnimation() const;

  // The animation's status changes (forward, completed, reverse, dismissed).
  [[nodiscard]] base::Subscription listenStatus(std::function<void(AnimationStatus)> fn) const;

 protected:
  // Before install only: the animation takes the durations it has then.
  void setDurations(TransitionDurations d) { _durations = d; }
  void install() override;
  void didPush() override;
  void didAdd() override;
  void didReplace(Route* old) override;
  void didPop(const std::any& result) override;
  void didChangeNext(Route* next) override;
  void didPopNext(Route* next) override;
  void disposeRoute() override;

 private:
  TransitionDurations _durations;
  AnimationControllerRef _animation;
  std::shared_ptr<const Animation<double>> _secondary;
  base::Subscription _exitWatch;
  base::Signal<AnimationStatus> _statuses;
  base::Subscription _statusRelay;
};

}  // namespace ui
