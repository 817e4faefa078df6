#pragma once
// Linking the viewer's Telegram account, as the download sheets use it. The
// account settings fill these doors; until they do, linking counts as not
// available, so the download sheets never suggest it.
//
//   if (TelegramConnect::available()) co_await TelegramConnect::open(cx);

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/later_subsystems.h"

namespace ui {
class Context;
}

namespace bl {

class TelegramConnect {
 public:
  // Learns once whether the service links Telegram accounts, and hands the
  // viewer's link to the membership.
  static inline base::Slot<base::Task<>()> prime{"TelegramConnect.prime", base::waitsFor(later::accountSettings)};
  // Whether linking is known to be available; not yet learnt answers false.
  static inline base::Slot<bool()> available{"TelegramConnect.available", base::waitsFor(later::accountSettings)};
  // Shows the linking sheet, one at a time.
  static inline base::Slot<base::Task<>(ui::Context&)> open{"TelegramConnect.open",
                                                            base::waitsFor(later::accountSettings)};
};

}  // namespace bl
