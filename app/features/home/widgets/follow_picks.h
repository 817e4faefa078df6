#pragma once
// The follow-picks offer: once per account and run, when the service asks,
// never over a starting player, never again once answered. A failed answer
// keeps the offer open for the next run and tells the viewer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/home/data/follow_picks_api.h"
#include "features/home/widgets/follow_picks_sheet.h"
#include "ui/view.h"

namespace bl {

class FollowPicks {
 public:
  // wanted: whether the home still wants the sheet (shown and in front).
  static base::Task<> maybeAsk(ui::Context& cx, std::function<bool()> wanted);
  // Reloads the viewer's marks after new follows (filled by the marks' owner).
  static inline base::Slot<void()> reloadMarks{"FollowPicks.reloadMarks"};
  static void resetForTest();
};

}  // namespace bl
