#pragma once
// The threads the video layer runs beside the loop: libmpv's events, the frames' rendering and
// the release of a libmpv handle. Nothing joins them as they run, but the process's exit waits
// (up to a limit) for those on their way out: libraries torn down at exit under a thread still
// letting go of them free what it holds a second time. A thread serving a player that is still
// live is not waited for; `ending` tells which (none given: it is ending from its start).
//
//   detail::startThread([h] { mpv().terminate_destroy(h); });

#include <functional>

namespace platform::video::detail {

// ending is asked without any of this file's locks held, on the exiting thread.
void startThread(std::function<void()> body, std::function<bool()> ending = {});

// Threads started whose body has not returned yet.
int threadsRunning();

// The longest the process's exit waits for them.
inline constexpr int kExitWaitMs = 3000;

}  // namespace platform::video::detail
