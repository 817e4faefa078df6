#pragma once
// A returning viewer's free day of Premium: first the offer with a button that
// starts it, then, while the day runs, its end and a way to keep Premium. It
// follows the signed-in viewer and takes no room when there is nothing to show.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/view.h"

namespace bl {

// "today at 14:05", "tomorrow at 2:05 PM" or the time alone, in local time.
std::string welcomeBackEnds(std::int64_t untilMs, std::int64_t nowMs, bool twentyFour);

class WelcomeBackCard : public ui::StatefulView {
 public:
  WelcomeBackCard() = default;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
