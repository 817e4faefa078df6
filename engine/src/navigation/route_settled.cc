#include "ui/navigation/route_settled.h"

#include <memory>
#include <utility>

#include "ui/navigation/navigator.h"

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
  base::Subscription sub = route->listenStatus([route, pending](AnimationStatus) {
    if (!*pending || !atRest(*route)) return;
    std::exchange(*pending, {})();
  });
  return base::Subscription([pending, sub = std::make_shared<base::Subscription>(std::move(sub))] {
    *pending = {};
    sub->reset();
  });
}

}  // namespace ui
