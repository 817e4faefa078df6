#pragma once
// The two ways a screen offers "Contact support": a quiet text link and a
// settings card with a button. Both open the support channel: the in-app
// support screen when one is registered and the view is still shown, else the
// service's support page in the browser.
//
//   bl::SupportTextLink()

#include <functional>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "ui/view.h"

namespace bl {

class SupportLinks {
 public:
  // Pushes the support screen from a view context and completes when it closes; set by its owner.
  static inline base::Slot<base::Task<void>(ui::Context&)> screen{"SupportLinks.screen"};
  // The support screen, or the support page when there is none or the context is gone.
  static base::Task<void> open(ui::Context& cx);
};

ui::Ref SupportTextLink();
ui::Ref SupportCard();

}  // namespace bl
