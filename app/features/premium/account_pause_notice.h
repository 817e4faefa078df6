#pragma once
// The notice that the service paused streaming on the account: one at a time,
// never again within 20 s of the last one closing, with an appeal page.

#include "base/async/task.h"
#include "core/account_pause.h"
#include "features/premium/premium_doors.h"
#include "ui/view.h"

namespace bl {

// Completes when the notice has closed, or at once when it is not shown.
base::Task<> showAccountPauseNotice(ui::Context& cx, AccountPause pause);
// Shows the notice from the root navigator when there is one (not waited for).
void showAccountPauseFromRoot(const AccountPause& pause);

class AccountPauseDialog : public ui::StatelessView {
 public:
  explicit AccountPauseDialog(AccountPause pause) : pause(std::move(pause)) {}
  const AccountPause pause;
  ui::Ref build(ui::Context& cx) const override;
};

namespace account_pause {
inline constexpr std::int64_t kQuietMs = 20'000;
void resetForTest();
}  // namespace account_pause

}  // namespace bl
