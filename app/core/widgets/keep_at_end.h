#pragma once
// A chat list opened on its newest rows: after each of the next frames the
// list jumps to its end until it stays there, since rows measured late move
// the end.
//
//   keepAtEnd(context(), _scroll, _alive.guard());

#include "base/async/alive.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace bl {

// cx belongs to the caller, whose alive guard ends the tries when it goes.
void keepAtEnd(ui::Context& cx, ui::ScrollController& scroll, base::AliveGuard alive, int tries = 8);

}  // namespace bl
