#pragma once
// The edition's road into Premium: the free-days promotion that may deal with
// the viewer before the Premium screen opens, and the Telebirr purchase flow
// that stands in for the screen's sales face.

#include <memory>

#include "base/async/task.h"
#include "features/premium/premium_doors.h"
#include "ui/view.h"

namespace bl {

// True: the viewer was dealt with (days granted, or a sign-in left undone) and the Premium
// screen stays shut; false: no days on offer, the context is gone, or the claim failed
// without Premium.
base::Task<bool> amPromoGate(ui::Context& cx);

// Plans on the Ethiopia rail, then the order: the payee and the transaction reference, or
// the payer's phone number when the service asks for it; then the check, a person's
// review, or Premium on. The page keys it by its mode and gift recipient.
class AmPremiumFlow : public ui::StatefulView {
 public:
  static constexpr std::int64_t kPollMs = 4'000;
  explicit AmPremiumFlow(AmFlowArgs args) : args(std::move(args)) {}
  const AmFlowArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
