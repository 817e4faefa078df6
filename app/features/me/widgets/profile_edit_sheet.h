#pragma once
// The sheet in which the viewer edits their public profile: portrait, name,
// user name (checked while typed) and gender. Only what changed is saved, then
// the session is read afresh; the Me screen follows the signed-in viewer.
//
//   co_await showProfileEditSheet(cx);

#include "base/async/task.h"

namespace ui {
class Context;
}

namespace bl {

base::Task<> showProfileEditSheet(ui::Context& cx);

}  // namespace bl
