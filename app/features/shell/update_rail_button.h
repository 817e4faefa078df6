#pragma once
// The sidebar's update button: shown while a release is offered, more
// insistent after three days of waiting, and after a week it opens the update
// sheet by itself once (at most once a week over all versions).

#include <cstdint>
#include <memory>
#include <optional>

#include "base/observe/subscription.h"
#include "core/update/update_check.h"
#include "ui/view.h"

namespace bl {

class UpdateNudge {
 public:
  static constexpr const char* kWaitingKey = "bl:update:waiting-since:v1";
  static constexpr const char* kOpenedKey = "bl:update:opened-by-itself:v1";
  static constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

  // How long this version code has been waiting (milliseconds); a new code restarts the wait.
  static std::int64_t waited(std::int64_t code);
  static bool shouldOpen(std::int64_t code);
  static void markOpened();
};

class UpdateRailButton : public ui::StatefulView {
 public:
  explicit UpdateRailButton(bool collapsed) : StatefulView(ui::Key("update-rail-button")), collapsed(collapsed) {}
  const bool collapsed;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
