#pragma once
// The Premium screen: buying, extending, gifting Premium or a family plan on
// one of the payment rails. Every way in goes through openPremium, which
// shows the account-pause notice instead while a pause is fresh, never opens
// the screen twice on top, and opens a dialog on the desktop layout or a page.

#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/player/launch/launch_services.h"
#include "features/premium/data/payments_api.h"
#include "ui/view.h"

namespace bl {

enum class PremiumMode { buy, extend, gift, family };

struct PremiumArgs {
  std::optional<PayRail> rail;
  std::optional<std::string> planCode;
  PremiumMode mode = PremiumMode::buy;
  std::optional<GiftRecipient> giftTo;
  std::optional<std::string> giftEmail;
  std::optional<PremiumUnlock> unlock;
};

struct OpenPremium {
  PremiumMode mode = PremiumMode::buy;
  std::optional<GiftRecipient> giftTo;
  std::optional<PremiumUnlock> unlock;
};

// Completes when the screen closes, or at once when nothing opened.
base::Task<> openPremium(ui::Context& cx, OpenPremium o = {});
// The page or the dialog; completes when it closes.
base::Task<> openPremiumScreen(ui::Context& cx, PremiumArgs args);
// The launch road's entry: buy mode with what was about to be unlocked.
base::Task<> openPremiumForLaunch(LaunchView view, PremiumUnlock unlock);

class PremiumScreen : public ui::StatefulView {
 public:
  explicit PremiumScreen(PremiumArgs args) : args(std::move(args)) {}
  const PremiumArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The desktop dialog around the screen.
ui::Ref PremiumDialog(PremiumArgs args);

namespace premium {
// The dialog card's size in an available area.
ui::Size dialogCardSize(ui::Size available);
void resetForTest();
}  // namespace premium

}  // namespace bl
