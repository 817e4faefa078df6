#pragma once
// The hero's play button and the resume of a continue-watching entry.

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/api/api_content.h"
#include "features/home/data/continue_watching.h"
#include "features/home/widgets/home_views.h"
#include "features/player/launch/launch_services.h"
#include "ui/view.h"

namespace bl {

// "Play" starts the stream; with a continue entry "Resume" resumes it through
// the launch gate, so a second press while it opens starts nothing.
HeroAction heroActionFor(ui::Context& cx, base::AliveGuard alive, const ApiContent& title);
base::Task<> resumeContinueEntry(ui::Context& cx, base::AliveGuard alive, ContinueEntry entry);
// The hero's "Download": the download chooser of the title.
void heroDownload(ui::Context& cx, const ApiContent& title);

class HomeActionHooks {
 public:
  // Plays the entry's finished download in place of the stream; false when
  // there is none (empty: always streamed).
  static inline base::Slot<base::Task<bool>(LaunchView, ContinueEntry)> resumeFromDownload{
      "HomeActionHooks.resumeFromDownload"};
};

}  // namespace bl
