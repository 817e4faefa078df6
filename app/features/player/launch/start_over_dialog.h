#pragma once
// The question a launch asks when the saved place is near the end: start over
// or resume. A dialog on the root navigator of the pressing view.

#include "base/async/task.h"
#include "features/player/launch/launch_services.h"

namespace bl {

// True for "Start over"; "Resume", a dismissal or a view that is gone answer false.
base::Task<bool> askStartOverDialog(LaunchView view, StartOverQuestion question);

}  // namespace bl
