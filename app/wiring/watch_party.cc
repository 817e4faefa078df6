// The watch party: the launcher reads the party slots and shows the party's refusals, the
// circle chat asks whether a party may start and starts one, and the title page finds a
// party's season and episode in the title's stream catalogue.
#include "wiring/wiring.h"

#include "../app_main.h"
#include "base/async/process_lifetime.h"
#include "features/circle/chat/party_doors.h"
#include "features/content/detail_links.h"
#include "features/player/launch/launch_services.h"
#include "features/shell/shell_links.h"
#include "features/watch_party/data/party_episode.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/watch_together_button.h"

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

party::PartyRules rulesOf(const bl::PartyRules& r) {
  party::PartyRules out{.maxMembers = r.members, .startsPerDay = r.startsPerDay, .hlsOnly = r.hlsOnly};
  if (r.hours) out.partyHours = static_cast<double>(*r.hours);
  return out;
}

// The root navigator's page outlives a chat that asks for a sheet and goes.
LaunchView rootView() {
  ui::NavigatorState* root = appRootOverlay();
  return root ? LaunchView(&root->context(), base::processLifetime()) : LaunchView();
}

void screens(base::Subscriptions& fills) {
  fills += ShellLinks::openWatchParty.fill([](const std::string& code) {
    if (ui::NavigatorState* root = appRootOverlay()) base::spawn(party::openWatchPartyOn(*root, code));
  });
  fills += PartyDoors::openWatchParty.fill(
      [](ui::Context& cx, std::string code) { return party::openWatchParty(cx, std::move(code)); });
  fills += DetailLinks::watchTogether.fill(
      [](DetailTitleRef t) { return ui::make<party::WatchTogetherButton>(t.contentId, t.title, t.poster); });
  fills += PartyDoors::freeHostHint.fill([](bl::PartyRules r) { return party::freeHostHint(rulesOf(r)); });
  fills += PartyDoors::partyDailyCapTitle.fill(party::partyDailyCapTitle);
  fills += PartyDoors::showPartyPickAnotherSheet.fill(
      [](ui::Context&) { return party::showPartyPickAnotherSheet(rootView()); });
  fills += PartyDoors::showPartyDailyCapSheet.fill(
      [](ui::Context&, std::string title) { return party::showPartyDailyCapSheet(rootView(), std::move(title)); });
  fills +=
      PartyDoors::showPartyNotHereSheet.fill([](ui::Context&) { return party::showPartyNotHereSheet(rootView()); });
  fills += party::PartyLaunchDoors::pickAnotherSheet.fill(party::showPartyPickAnotherSheet);
  fills += party::PartyLaunchDoors::streamOnlySheet.fill(party::showPartyStreamOnlySheet);
  fills += LaunchHooks::showPartyNotHereSheet.fill(party::showPartyNotHereSheet);
  fills += LaunchHooks::showOfferSheet.fill([](LaunchView view, OfferSheet o) {
    return party::showOfferSheet(view, std::move(o.text), std::move(o.action), std::move(o.dismiss),
                                 std::move(o.title));
  });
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
  screens(fills);
}

}  // namespace bl::wiring
