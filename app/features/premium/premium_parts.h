#pragma once
// The Premium screen's stateless pieces: buttons, plan cards, notes, the
// campaign banner, the plan-list states, the rail cards, the checkout panel,
// the backdrop, the badge, perks, unlock, gift and countdown cards, entries
// and the legal footer. Each draws what the page passes.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_icon.h"
#include "features/player/launch/launch_services.h"
#include "features/premium/data/payments_api.h"
#include "ui/editing/text_editing.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl::premium {

namespace icons {
extern const IconData bolt, people, tick, play, download, film, gift, link, chevron, back, close, warning;
}

// A cross-fade of 220 ms between children keyed by what they show, the newest on top.
ui::Ref FadeSwitch(std::string key, ui::Ref child);

ui::TextStyle prose(double size, double alpha = 1, std::optional<ui::Color> color = {},
                    std::optional<double> height = {}, std::optional<int> weight = {},
                    std::optional<double> letterSpacing = {});

struct PillOptions {
  std::string label;
  std::function<void()> onTap;
  bool busy = false, primary = false, external = false;
  // Drawn before the label.
  const IconData* icon = nullptr;
};
ui::Ref PillButton(PillOptions o);
// Centred at its natural width.
ui::Ref CentredPill(PillOptions o);

struct PlanCardArgs {
  std::string name, meta, price;
  std::optional<std::string> unit, listPrice;
  bool chosen = false, bestValue = false;
  std::int64_t bonusDays = 0, giftMonths = 0;
  bool available = true;
  std::function<void()> onTap;
};
ui::Ref PlanCard(PlanCardArgs a);
ui::Ref OfferNote(std::string lead, std::string body, ui::TextAlign align);
ui::Ref CampaignBanner(const CampaignFace& campaign, const std::vector<PremiumPlan>& plans, std::int64_t nowMs);
ui::Ref PlansSkeleton();
ui::Ref LoadError(std::function<void()> onRetry);

ui::Ref MethodCard(PayRail rail, bool chosen, std::function<void()> onTap, bool paused);
ui::Ref UpiGooglePayNotice();
ui::Ref LegalFooter();

struct PatreonOffer {
  bool family = false;
  std::string title, url;
  std::int64_t monthlyUsdMinor = 0;
};
std::optional<std::string> patreonPaidLine(const PatreonInfo& p);

struct CheckoutArgs {
  bool gift = false, family = false, signedIn = false, starting = false, connecting = false;
  PatreonOffer patreonOffer;
  const PremiumOffer* offer = nullptr;
  PayRail rail = PayRail::ethiopia;
  const PremiumPlan* plan = nullptr;
  std::optional<CampaignFace> campaign;
  std::int64_t renewalDays = 0;
  std::optional<std::string> priceText;
  std::function<void()> onSignIn, onUseTelebirr, onPayWithCrypto, onCheckout, onPatreon, onConnectPatreon, onHelp;
};
ui::Ref CheckoutPanel(CheckoutArgs a);
std::string checkoutHeadline(const CheckoutArgs& a);

ui::Ref PosterWall(std::vector<std::string> posters);
ui::Ref Scrim();
ui::Ref Backdrop(const std::vector<std::string>& posters);
ui::Ref HeroBadge(std::string label, const IconData& icon);

struct Perk {
  const IconData* icon;
  const char* title;
  const char* text;
};
const std::vector<Perk>& perksHere();
ui::Ref PerkCard(const Perk& perk, bool compact);
ui::Ref UnlockCard(const PremiumUnlock& unlock);

struct GiftCardArgs {
  std::optional<GiftRecipient> recipient;
  ui::TextEditingController* email = nullptr;
  ui::TextEditingController* note = nullptr;
  bool checking = false;
  std::optional<std::string> error;
  std::function<void()> onContinue, onChange, onPatreonGift;
};
ui::Ref GiftRecipientCard(GiftCardArgs a);
ui::Ref ExtendCountdown(std::int64_t endsAt, const PremiumPlan* plan, std::int64_t extraDays, std::int64_t nowMs);
ui::Ref FamilyEntry(std::function<void()> onTap);
ui::Ref RequestTitleLink(std::function<void()> onTap);

}  // namespace bl::premium
