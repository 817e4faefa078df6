// The party's recap: its card in circle chats, and the party screens it hands a new party to.
#include "wiring/wiring.h"

#include "features/circle/chat/party_doors.h"
#include "features/watch_party/recap/party_card_message.h"
#include "features/watch_party/recap/party_recap_screen.h"
#include "features/watch_party/watch_party_screen.h"

namespace bl::wiring {

void recap(base::Subscriptions& fills) {
  fills += PartyDoors::partyCardMessage.fill([](PartyCard card) -> ui::Ref {
    return ui::make<party::PartyCardMessage>(card.code, card.title, card.image, card.circleId);
  });
  fills += party::RecapDoors::openWatchParty.fill(
      [](ui::NavigatorState& root, std::string code) { return party::openWatchPartyOn(root, std::move(code)); });
  fills += party::WatchPartyDoors::openPartyRecap.fill(
      [](ui::Context& cx, std::string code, std::optional<std::int64_t> circleId, bool justEnded) {
        return party::openPartyRecap(cx, std::move(code), {.circleId = circleId, .justEnded = justEnded});
      });
}

}  // namespace bl::wiring
