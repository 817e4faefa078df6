// The watch party: the title page finds a party's season and episode in the title's stream catalogue.
#include "wiring/wiring.h"

#include "features/content/detail_links.h"
#include "features/watch_party/data/party_episode.h"

namespace bl::wiring {

void watchParty(base::Subscriptions& fills) { fills += DetailLinks::partyEpisode.fill(partyEpisode); }

}  // namespace bl::wiring
