#pragma once
// What the Me screen hands to later subsystems: the settings tab and the
// profile edit sheet (account settings), the membership cards and the Premium
// screen (Premium and family), and the title request page. Each stands in with
// nothing until its owner fills it.

#include <optional>
#include <string>

#include "base/observe/slot.h"
#include "core/formats.h"
#include "features/auth/auth_user.h"
#include "ui/view.h"

namespace bl {

// What the subscription tab asks of the Premium screen.
enum class MePlanAsk { buy, extend };

// Takes no room.
ui::Ref meNothing();
// Pushes a page on the shell's navigator of cx.
void openMePage(ui::Context& cx, std::string name, ui::Ref page);

struct MeDoors {
  static inline base::Slot<ui::Ref(const AuthUser&)> settingsTab{"MeDoors.settingsTab",
                                                                 [](const AuthUser&) { return meNothing(); }};
  static inline base::Slot<void(ui::Context&)> showProfileEditSheet{"MeDoors.showProfileEditSheet"};
  static inline base::Slot<void(ui::Context&, MePlanAsk)> openPremium{"MeDoors.openPremium"};
  // The countdown card of a plan ending within a week.
  static inline base::Slot<ui::Ref(const ExpiryNotice&)> planCountdownCard{
      "MeDoors.planCountdownCard", [](const ExpiryNotice&) { return meNothing(); }};
  static inline base::Slot<ui::Ref()> familyEntryCard{"MeDoors.familyEntryCard", meNothing};
  static inline base::Slot<ui::Ref()> myGiftMonths{"MeDoors.myGiftMonths", meNothing};
  static inline base::Slot<ui::Ref()> giftPremiumCard{"MeDoors.giftPremiumCard", meNothing};
  static inline base::Slot<ui::Ref()> inviteFriendsCard{"MeDoors.inviteFriendsCard", meNothing};
  // The tag browse page preset to one tag slug.
  static inline base::Slot<void(ui::Context&, std::string slug)> openTags{"MeDoors.openTags"};
  static inline base::Slot<void(ui::Context&)> openTitleRequests{"MeDoors.openTitleRequests"};
};

}  // namespace bl
