#include "ui/navigation/route_settled.h"

#include <memory>
#include <utility>

#include "ui/idle_work.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"

namespace ui {

namespace {

// What is painted ahead for a route at rest is waited for a frame or two at most: the change
// waits no longer, painted in its frame with the rest.
constexpr int kAheadChecks = 2;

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
  // The listener may outlive neither the route nor the subscription; fn runs once. It waits
  // further for what the idle turns paint ahead for the route at rest (its layer, painted again
  // as it now lies), so that no change lands in the frame that lays that down.
  auto pending = std::make_shared<std::function<void()>>(std::move(fn));
  auto idle = std::make_shared<base::Subscription>();
  Stage* stage = &cx.stage();
  base::Subscription sub = route->listenStatus([route, pending, idle, stage](AnimationStatus) {
    if (!*pending || !atRest(*route) || *idle) return;
    if (!route->isActive()) {  // gone: nothing of it is painted ahead
      std::exchange(*pending, {})();
      return;
    }
    *idle = IdleWork::whenSettled([pending, stage] {
      const auto run = [pending] {
        if (*pending) std::exchange(*pending, {})();
      };
      // A frame due lays down what was painted ahead: fn's change comes in the frame after.
      if (stage->needsFrame()) {
        stage->scheduler().addPostFrameCallback(run);
      } else {
        run();
      }
    }, kAheadChecks);
  });
  return base::Subscription([pending, idle, sub = std::make_shared<base::Subscription>(std::move(sub))] {
    *pending = {};
    idle->reset();
    sub->reset();
  });
}

}  // namespace ui
