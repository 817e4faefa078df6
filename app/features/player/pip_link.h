#pragma once
// The logic's side of the picture-in-picture channel "brisalune/pip": it hears
// when the host changed the mode, hands a toggle to the player screen that
// owns the link, and tells the host whether playback plays. At most one player
// screen owns the link; a screen replaced by a newer one cannot detach it.

#include <functional>

#include "base/async/task.h"
#include "base/observe/value.h"
#include "ui/channels/encodable.h"

namespace bl {

class PipLink {
 public:
  using ModeCallback = std::function<void(bool)>;
  using ToggleCallback = std::function<base::Task<>()>;

  // The mode the host last reported (true while in picture-in-picture).
  static base::Value<bool>& active();
  static bool inPip();

  // The owner replaces any earlier one; the first call installs the channel handler.
  static void attach(const void* owner, ModeCallback onMode, ToggleCallback onToggle);
  // Only the attached owner detaches.
  static bool detach(const void* owner);
  // "setPlaying" to the host, only from the owner; failures are ignored.
  static void send(const void* owner, ui::EncodableMap arguments);

  static void resetForTest();
};

}  // namespace bl
