#pragma once
// The libmpv handle shared by a player, its event thread and its video output.
// libmpv must outlive every render context made on it, so each holds a share;
// the last one to let go releases the handle on a thread of its own.

#include <atomic>
#include <memory>

#include <mpv/client.h>

namespace platform::video::detail {

struct Core {
  explicit Core(mpv_handle* handle);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  mpv_handle* const handle;
  // Set by dispose: the event thread stops handing events on.
  std::atomic<bool> stopping{false};
};

}  // namespace platform::video::detail
