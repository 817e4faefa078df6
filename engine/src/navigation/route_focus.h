#pragma once
// Each route's page sits in a focus scope of its own. Only the top route's scope lets its
// descendants take focus, so Tab, arrows and keys never reach a covered page. A route that
// arrives by a push takes the focus; a route that becomes the top again (the one above it left)
// takes back the focus it had.

#include "ui/view.h"

namespace ui {

struct RouteFocusOptions {
  bool top = false;
  // False for routes that place their own focus (modal routes).
  bool takesFocus = true;
  // Put on the stack by a push (not as an initial route).
  bool pushed = false;
};

Ref RouteFocusScope(RouteFocusOptions o, Ref page);

}  // namespace ui
