#include "ui/navigation/route_settled.h"

#include <memory>
#include <utility>

#include "ui/navigation/navigator.h"
#include "ui/stage.h"

namespace ui {

namespace {

bool atRest(const TransitionRoute& route) {
  const auto& a = route.animation();
  return !a || !route.isActive() || a->isCompleted();
}

}  // namespace

base::Subscription whenRouteSettled(Context& cx, std::function<void()> fn) {
  ViewRoute* route = ViewRoute::of(cx);
  if (!route || atRest(*route)) {
    fn();
    return {};
  }
  // The listener may outlive neither the route nor the subscription; fn runs once.
  auto pending = std::make_shared<std::function<void()>>(std::move(fn));
  // The frame that brings the route to rest lays its page down as it stands; what waited changes
  // it in the next, so that frame does not repaint the whole window as well.
  FrameScheduler* scheduler = &cx.stage().scheduler();
  base::Subscription sub = route->listenStatus([route, pending, scheduler](AnimationStatus) {
    if (!*pending || !atRest(*route)) return;
    if (!route->isActive()) {
      std::exchange(*pending, {})();
      return;
    }
    scheduler->addPostFrameCallback([weak = std::weak_ptr(pending)] {
      if (auto p = weak.lock(); p && *p) std::exchange(*p, {})();
    });
  });
  return base::Subscription([pending, sub = std::make_shared<base::Subscription>(std::move(sub))] {
    *pending = {};
    sub->reset();
  });
}

}  // namespace ui
