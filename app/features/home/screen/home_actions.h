#pragma once
// The hero's play button and the resume of a continue-watching entry.

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/home/data/continue_watching.h"
#include "features/home/widgets/home_views.h"
#include "ui/view.h"

namespace bl {

// "Play" starts the stream; with a continue entry "Resume" resumes it through
// the launch gate, so a second press while it opens starts nothing.
HeroAction heroActionFor(ui::Context& cx, base::AliveGuard alive, const ApiContent& title);
base::Task<> resumeContinueEntry(ui::Context& cx, base::AliveGuard alive, ContinueEntry entry);

}  // namespace bl
