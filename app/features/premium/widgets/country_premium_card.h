#pragma once
// Premium at the local price for a viewer in a promotion country: the flag,
// the month price with the ways to pay and a running bonus; a tap leads to the
// purchase, and the viewer can hide it for 14 days. Nothing while there is no
// promotion, while the viewer has Premium, or before the membership is read.

#include <memory>

#include "ui/view.h"

namespace bl {

class CountryPremiumCard : public ui::StatefulView {
 public:
  CountryPremiumCard() = default;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
