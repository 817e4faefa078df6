#pragma once
// The viewer's referral state and personal link to share: when a friend pays
// through it, both get free days. Nothing while referrals are off, without a
// code, or in the Amharic edition.

#include <functional>
#include <memory>
#include <optional>

#include "base/async/task.h"
#include "features/premium/data/referrals.h"
#include "ui/view.h"

namespace bl {

class InviteFriendsCard : public ui::StatefulView {
 public:
  using Loader = std::function<base::Task<std::optional<ReferralView>>()>;
  explicit InviteFriendsCard(Loader loader) : loader(std::move(loader)) {}
  const Loader loader;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
