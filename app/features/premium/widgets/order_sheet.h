#pragma once
// The sheet that follows an order until the service credits it: re-read every
// 4 s; a hosted payment page confirmed on the return to the front; the
// Telebirr payee and the transaction reference; the dead end.

#include <optional>

#include "base/async/task.h"
#include "features/premium/data/payments_api.h"
#include "ui/view.h"

namespace bl {

// True when credited, false for its Close button, none when dismissed otherwise.
base::Task<std::optional<bool>> showOrderSheet(ui::Context& cx, bool hosted, PaymentOrder order,
                                               std::optional<TelebirrPayee> payee);

class OrderSheet : public ui::StatefulView {
 public:
  OrderSheet(PaymentOrder order, std::optional<TelebirrPayee> payee, bool hosted)
      : order(std::move(order)), payee(std::move(payee)), hosted(hosted) {}
  const PaymentOrder order;
  const std::optional<TelebirrPayee> payee;
  const bool hosted;
  std::unique_ptr<ui::StateBase> createState() const override;
};

namespace order_sheet {
inline constexpr std::int64_t kPollMs = 4'000;
inline constexpr std::int64_t kLateHelpSeconds = 180;
// "0:07", "2:45", "12:03".
std::string elapsedLabel(std::int64_t seconds);
}  // namespace order_sheet

}  // namespace bl
