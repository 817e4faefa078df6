#pragma once
// A change that would rebuild a page while its route comes in waits until the route is at rest,
// so that no frame of the entrance rebuilds and repaints the moving page whole.
//
//   _held = ui::whenRouteSettled(context(), [this] { setState([&] { _offer = ...; }); });
//
// fn runs at once when the page of cx is in no route, or its route has come in, or has left;
// else when the route's animation next comes to rest that way: as it leaves, at once; as it comes
// in, after the frame that ended the entrance was painted, so that frame does not show fn's change
// too. A route pushed but not yet moving (built ahead) counts as coming in. Dropping the
// subscription drops fn unrun.

#include <functional>

#include "base/observe/subscription.h"
#include "ui/view.h"

namespace ui {

[[nodiscard]] base::Subscription whenRouteSettled(Context& cx, std::function<void()> fn);

}  // namespace ui
