#pragma once
// What the Premium screen reaches outside its layers: the app's root
// navigator, and the screens of later subsystems (the title requests, the
// Amharic edition's promotion and purchase flow).

#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/slot.h"
#include "ui/view.h"

namespace ui {
class NavigatorState;
}

namespace bl {

struct PremiumOffer;
struct GiftRecipient;

// What the Amharic edition's purchase flow is given by the page.
struct AmFlowArgs {
  const PremiumOffer* offer = nullptr;
  bool failed = false;
  std::function<void()> reload;
  std::function<base::Task<bool>()> signInToBuy;
  std::function<void()> support;
  bool extend = false;
  std::optional<std::string> giftEmail;
  std::function<void(std::exception_ptr)> onGiftRefused;
};

class PremiumDoors {
 public:
  // The app's root navigator (none before the root view is built).
  static inline base::Slot<ui::NavigatorState*()> rootNavigator{"PremiumDoors.rootNavigator"};
  // The title-request screen with an empty query and link.
  static inline base::Slot<ui::Ref()> titleRequestScreen{"PremiumDoors.titleRequestScreen"};
  // True: the edition's promotion dealt with the viewer and the screen stays shut.
  static inline base::Slot<base::Task<bool>(ui::Context&)> amPromoGate{"PremiumDoors.amPromoGate"};
  static inline base::Slot<ui::Ref(AmFlowArgs)> amPremiumFlow{"PremiumDoors.amPremiumFlow"};
};

}  // namespace bl
