#pragma once
// The free tier's party limits as short sheets (an icon, a title, an optional
// body, a primary and a secondary action), the general two-choice offer, and
// the invite address and text every invite path shares.
//
//   co_await showPartyDailyCapSheet(view, title);          // "Get Premium" opens Premium
//   bool pick = co_await showPartyPickAnotherSheet(view);  // true: "Pick another title"

#include <string>

#include "base/async/task.h"
#include "features/player/launch/launch_services.h"
#include "features/watch_party/data/party_state.h"

namespace bl::party {

// The view that asks: the Premium screen opens only while it is still shown.
base::Task<> showPartyStreamOnlySheet(LaunchView view);
base::Task<bool> showPartyPickAnotherSheet(LaunchView view);
base::Task<> showPartyNotHereSheet(LaunchView view);
base::Task<> showPartyDailyCapSheet(LaunchView view, std::string title);
// True when the primary was chosen; opening anything is the caller's.
base::Task<bool> showOfferSheet(LaunchView view, std::string body, std::string primary, std::string secondary,
                                std::string title);

// The site root, "/party/" and the code, unchanged.
std::string partyInviteLink(const std::string& code);
std::string partyInviteMessage(const PartyItem& item);
// Telegram's and WhatsApp's share addresses for the invite.
std::string telegramShareUrl(const std::string& link, const std::string& message);
std::string whatsAppShareUrl(const std::string& link, const std::string& message);

}  // namespace bl::party
