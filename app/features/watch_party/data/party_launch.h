#pragma once
// Playing a party's title, and the party's free-tier rules and limit texts.
//
// The process-wide party slots: the live party being played, the title a start
// is launching, the party code the service client sends as "X-BL-Party" on
// premium stream requests, and the watch-party screen's retry, follow and
// replay actions. The watch-party screen clears them all when it closes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/player/launch/launch_services.h"
#include "features/watch_party/data/party_session.h"

namespace bl::party {

class PartyPlaySlots {
 public:
  static inline std::shared_ptr<PartySession> liveParty;
  static inline std::optional<std::int64_t> launchingTitle;
  // Plays the party's item again after 300 ms (set by the watch-party screen once joined).
  static inline std::function<void()> retry;
  // After the stream screen closed for a new item, and for a rejoin.
  static inline std::function<void()> follow;
  static inline std::function<void()> replay;

  static void setParty(std::shared_ptr<PartySession> session);
  static void clear();
  // What the stream launcher reads.
  static bl::PartySlots launcherView();
};

// The two sheets of the watch-party screens this feature shows before they land.
class PartyLaunchDoors {
 public:
  // The host's "This one needs Premium to watch together": true for "Pick another title".
  static base::Slot<base::Task<bool>(LaunchView)> pickAnotherSheet;
  // A member's "This one needs Premium here".
  static base::Slot<base::Task<>(LaunchView)> streamOnlySheet;
};

base::Task<> playParty(LaunchView view, std::shared_ptr<PartySession> session);

// Where the player starts to join the party in step, in ms; place is (season, episode).
std::optional<std::int64_t> partyStartMs(const PartySession* session, std::int64_t contentId,
                                         std::optional<std::pair<std::int64_t, std::int64_t>> place, double offset);

enum class PartyOpen { play, waitForCompany, notHere };

class PartyPlayback {
 public:
  static bool streamOnly();
};

bool partyMemberPremium(const std::optional<PartyState>& state, const std::string& userId, bool accountPremium);
bool partyPremium(const PartySession& session);
PartyOpen partyOpen(const std::optional<PartyState>& state, bool premium);
PartyOpen partyOpenFor(const PartySession& session);
bool partyPreviewNotHere(const PartyPreview& preview);

base::Task<> showPartyNoStream(LaunchView view);
void showPartyStreamFailed(LaunchView view);

std::string partyDailyCapTitle(const std::string& message, std::optional<std::int64_t> startsPerDay);
std::optional<std::string> freeHostHint(const PartyRules& rules);
std::optional<std::string> premiumPerks(const PartyLimits& limits);
std::optional<std::string> lookingLine(std::int64_t count, bool host);

}  // namespace bl::party
