// The watch party: the launcher reads the party slots and shows the party's refusals, the
// circle chat asks whether a party may start and starts one, and the title page finds a
// party's season and episode in the title's stream catalogue.
#include "wiring/wiring.h"

#include "features/circle/chat/party_doors.h"
#include "features/content/detail_links.h"
#include "features/player/launch/launch_services.h"
#include "features/watch_party/data/party_episode.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/watch_party_api.h"

namespace bl::wiring {

namespace {

// The circle chat's own record of what the service offers.
base::Task<bl::PartyAvailability> chatAvailability() {
  auto asking = party::WatchPartyApi::available();
  const party::PartyAvailability a = co_await asking;
  bl::PartyAvailability out{.available = a.available, .canHost = a.canHost, .premium = a.premium};
  if (a.hostRules) {
    out.hostRules = bl::PartyRules{
        .hlsOnly = a.hostRules->hlsOnly, .startsPerDay = a.hostRules->startsPerDay, .members = a.hostRules->maxMembers};
    if (a.hostRules->partyHours) out.hostRules->hours = static_cast<std::int64_t>(*a.hostRules->partyHours);
  }
  co_return out;
}

base::Task<std::string> chatCreate(std::int64_t contentId, std::int64_t circleId) {
  auto creating = party::WatchPartyApi::create(contentId, {.circleId = circleId});
  co_return co_await creating;
}

}  // namespace

void watchParty(base::Subscriptions& fills) {
  fills += DetailLinks::partyEpisode.fill(partyEpisode);
  fills += LaunchHooks::party.fill(party::PartyPlaySlots::launcherView);
  fills += LaunchHooks::showPartyNoStream.fill(party::showPartyNoStream);
  fills += LaunchHooks::showPartyStreamFailed.fill(party::showPartyStreamFailed);
  fills += bl::WatchPartyApi::available.fill(chatAvailability);
  fills += bl::WatchPartyApi::create.fill(chatCreate);
  fills += base::Subscription([] { party::PartyPlaySlots::clear(); });
}

}  // namespace bl::wiring
