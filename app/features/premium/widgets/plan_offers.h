#pragma once
// The viewer's personal offers as views: the question about an unpaid order,
// the year-plan nudge, the family offer, the free gift months with their links,
// and the Me tab's gift months that load themselves. "Seen" events go once per
// appearance: each view sends its own when its state is created.

#include <functional>
#include <memory>
#include <vector>

#include "features/premium/data/plan_offers_api.h"
#include "ui/view.h"

namespace bl {

class UnpaidWhyCard : public ui::StatefulView {
 public:
  // onClose hears whether a reason was chosen.
  UnpaidWhyCard(UnpaidAsk ask, std::function<void(bool)> onClose, std::function<void()> onSupport)
      : ask(std::move(ask)), onClose(std::move(onClose)), onSupport(std::move(onSupport)) {}
  const UnpaidAsk ask;
  const std::function<void(bool)> onClose;
  const std::function<void()> onSupport;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The reply to a chosen reason key.
std::string unpaidReply(const std::string& reason);

class YearNudgeLine : public ui::StatefulView {
 public:
  YearNudgeLine(YearNudge nudge, std::function<void()> onTap) : nudge(std::move(nudge)), onTap(std::move(onTap)) {}
  const YearNudge nudge;
  const std::function<void()> onTap;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FamilyOfferCard : public ui::StatefulView {
 public:
  FamilyOfferCard(std::function<void()> onOpen, std::function<void()> onDismiss)
      : onOpen(std::move(onOpen)), onDismiss(std::move(onDismiss)) {}
  const std::function<void()> onOpen, onDismiss;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class GiftMonthsCard : public ui::StatefulView {
 public:
  explicit GiftMonthsCard(std::vector<GiftMonth> months) : months(std::move(months)) {}
  const std::vector<GiftMonth> months;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The card's heading and the line under it, by how many months are left to give of how many.
std::string giftMonthsHeading(const std::vector<GiftMonth>& months);
std::string giftMonthsLine(const std::vector<GiftMonth>& months);
// A month's state line ("Not opened yet", "Opened by …", "Opened", "No longer valid").
std::string giftMonthState(const GiftMonth& month);

// Loads the plan offers once; nothing (no room) until they hold gift months.
class MyGiftMonths : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
