/*
 * Starts the title a watch party is on, works out where the player joins it, and turns the
 * free-tier limits into decisions and viewer texts. playParty puts the session into the static
 * PartyPlaySlots before it launches, because the stream-only check and the party code on stream
 * requests come from that shared state and not from an argument. partyOpen and partyMemberPremium
 * decide from the values passed in, while partyOpenFor, partyPremium and streamOnly gather those
 * values from a session, the slots and PremiumStatus.
 */
#include "features/watch_party/data/party_launch.h"

#include <cmath>
#include <sstream>

#include "core/api/api_client.h"
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/later_subsystems.h"
#include "features/player/launch/stream_launch.h"
#include "features/watch_party/data/party_episode.h"

namespace bl::party {

base::Slot<base::Task<bool>(LaunchView)> PartyLaunchDoors::pickAnotherSheet{"PartyLaunchDoors.pickAnotherSheet"};
base::Slot<base::Task<>(LaunchView)> PartyLaunchDoors::streamOnlySheet{"PartyLaunchDoors.streamOnlySheet"};

namespace {

// Whole numbers without decimals, others as they are.
std::string number(double v) {
  // The 1e15 bound keeps the cast inside the int64 range, so huge values and NaN go through the
  // stream instead. Whole numbers need this branch because a default stream keeps six significant
  // digits: 1234567 would come out as 1.23457e+06.
  if (std::floor(v) == v && std::abs(v) < 1e15) return std::to_string(static_cast<std::int64_t>(v));
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

// ---------------------------------------------------------------- slots

void PartyPlaySlots::setParty(std::shared_ptr<PartySession> session) {
  // The code is copied before the move below empties session. A null session drops the code and
  // the party but, unlike clear(), leaves launchingTitle and the three callbacks as they are.
  ApiClient::partyCode = session ? std::optional<std::string>(session->code) : std::nullopt;
  liveParty = std::move(session);
}

void PartyPlaySlots::clear() {
  liveParty.reset();
  launchingTitle.reset();
  ApiClient::partyCode.reset();
  retry = nullptr;
  follow = nullptr;
  replay = nullptr;
}

bl::PartySlots PartyPlaySlots::launcherView() {
  bl::PartySlots p;
  if (liveParty && liveParty->state()) {
    const PartyState& s = *liveParty->state();
    p.playing = s.live;
    // A content id of 0 stands for no title, so the launcher gets an unset value rather than an id
    // of 0.
    if (s.item.contentId != 0) p.currentContentId = s.item.contentId;
    p.currentEpisodic = s.item.episodic;
  }
  p.launchingContentId = launchingTitle;
  p.streamOnly = PartyPlayback::streamOnly();
  return p;
}

// ---------------------------------------------------------------- playing

base::Task<> playParty(LaunchView view, std::shared_ptr<PartySession> session) {
  if (!session || !session->state() || session->state()->item.contentId == 0) co_return;
  // Copied, not referenced: the session's state may change while the awaits below are suspended,
  // and one launch has to keep to one title.
  const PartyItem item = session->state()->item;
  // Has to come before the lookup and the launch: streamOnly() in the catch below reads liveParty,
  // and stream requests take their party code from ApiClient.
  PartyPlaySlots::setParty(session);
  StreamLaunchOptions options;
  if (item.episodic && item.season && item.episode) {
    try {
      auto mapping = partyEpisode(item.contentId, *item.season, *item.episode);
      auto found = co_await mapping;
      // With no mapping found the options keep their defaults and the title still starts, only
      // without a chosen episode.
      if (found) {
        options.seasonKey = found->first;
        options.episodeIndex = found->second;
      }
    } catch (...) {
      // A stream-only viewer is told here and the start ends quietly; for other viewers the error
      // goes on to the caller.
      if (!PartyPlayback::streamOnly()) throw;
      if (view.mounted()) showPartyStreamFailed(view);
      co_return;
    }
  }
  // The view may have gone away while the lookup was suspended.
  if (!view.mounted()) co_return;
  PartyPlaySlots::launchingTitle = item.contentId;
  std::exception_ptr failure;
  try {
    auto starting = startStream(view, item.contentId, item.poster.value_or(""), item.title, std::move(options));
    co_await starting;
  } catch (...) {
    // Held back until the launch mark below is removed, so that a failed start does not leave
    // launchingTitle set.
    failure = std::current_exception();
  }
  // Another start may have put its own title here during the await, and that mark must stay.
  if (PartyPlaySlots::launchingTitle == item.contentId) PartyPlaySlots::launchingTitle.reset();
  if (failure) std::rethrow_exception(failure);
}

std::optional<std::int64_t> partyStartMs(const PartySession* session, std::int64_t contentId,
                                         std::optional<std::pair<std::int64_t, std::int64_t>> place, double offset) {
  if (!session || !session->state() || !session->state()->live) return std::nullopt;
  const PartyState& s = *session->state();
  if (s.item.contentId != contentId) return std::nullopt;
  if (s.item.episodic) {
    if (!s.item.episode) return std::nullopt;
    // The viewer has a different episode open, or no known place, so the party's position does not
    // apply and playback begins at 0. A party item without a season is compared as season -1.
    if (!place || place->first != s.item.season.value_or(-1) || place->second != *s.item.episode) return 0;
  }
  double at = session->partyPos();
  // A running party gets a lead of 1.5 s, a paused or held one does not. At 300.2 s with an offset
  // of 1.7 the result is (300.2 + 1.5 - 1.7) * 1000 = 300000 ms. An offset larger than the
  // position is clamped to 0.
  if (PartyClock::runs(s, session->serverNow())) at += 1.5;
  return std::max<std::int64_t>(0, std::llround((at - offset) * 1000));
}

// ---------------------------------------------------------------- free-tier rules

bool PartyPlayback::streamOnly() {
  const auto& party = PartyPlaySlots::liveParty;
  if (!party) return false;
  // A missing state or missing rules count as unrestricted, so only an hlsOnly rule that is
  // present, for a viewer without premium, limits playback to streams.
  const bool anyCopy = partyPremium(*party) || !party->state() || !party->state()->rules ||
                       !party->state()->rules->hlsOnly;
  return !anyCopy;
}

bool partyMemberPremium(const std::optional<PartyState>& state, const std::string& userId, bool accountPremium) {
  // Either source is enough: the account flag counts even before there is a state, and the
  // member's own entry can grant premium without it.
  if (accountPremium) return true;
  if (!state) return false;
  for (const auto& m : state->members)
    if (m.id == userId && m.premium) return true;
  return false;
}

bool partyPremium(const PartySession& session) {
  return partyMemberPremium(session.state(), session.userId, PremiumStatus::instance().premium());
}

PartyOpen partyOpen(const std::optional<PartyState>& state, bool premium) {
  if (!state) return PartyOpen::play;
  // Tested ahead of waitingForCompany, so a member under both rules gets notHere instead of a
  // wait.
  if (!premium && state->rules && state->rules->hlsOnly) return PartyOpen::notHere;
  if (!premium && state->waitingForCompany) return PartyOpen::waitForCompany;
  return PartyOpen::play;
}

PartyOpen partyOpenFor(const PartySession& session) { return partyOpen(session.state(), partyPremium(session)); }

bool partyPreviewNotHere(const PartyPreview& preview) {
  return preview.freeHost && !preview.premium && !PremiumStatus::instance().premium();
}

// ---------------------------------------------------------------- telling the viewer

base::Task<> showPartyNoStream(LaunchView view) {
  const auto& party = PartyPlaySlots::liveParty;
  // With no party in the slot this falls through to the member's sheet.
  if (party && party->isHost()) {
    auto asking = PartyLaunchDoors::pickAnotherSheet(view);
    co_await asking;
  } else {
    auto telling = PartyLaunchDoors::streamOnlySheet(view);
    co_await telling;
  }
}

void showPartyStreamFailed(LaunchView view) {
  SnackMessage m{.title = tr("Could not start the stream."), .kind = AppSnackKind::error};
  // The notice keeps its own copy of the callback, so a later clear() does not empty its tap
  // action.
  if (auto retry = PartyPlaySlots::retry) {
    m.detail = trf("{0} to try again.", {LaunchHooks::tapVerb(view)});
    m.onTap = retry;
  }
  LaunchHooks::snackBar(view, std::move(m));
}

// ---------------------------------------------------------------- limit texts

std::string partyDailyCapTitle(const std::string& message, std::optional<std::int64_t> startsPerDay) {
  if (AppEdition::amharic && startsPerDay) {
    return trf("You can start {0} watch parties a day without Premium.", {*startsPerDay});
  }
  return message;
}

std::optional<std::string> freeHostHint(const PartyRules& rules) {
  if (!rules.maxMembers || !rules.partyHours) return std::nullopt;
  std::string text = rules.hlsOnly ? trf("Without Premium: up to {0} people, {1} hours, titles that stream.",
                                         {*rules.maxMembers, number(*rules.partyHours)})
                                   : trf("Without Premium: up to {0} people, {1} hours.",
                                         {*rules.maxMembers, number(*rules.partyHours)});
  // A minimum of 1 adds no sentence, as it asks for nobody besides the viewer.
  if (rules.minPresent > 1) {
    text += " " + (rules.distinctNetworks ? tr("The film plays once a friend on another network joins.")
                                          : tr("The film plays once a friend joins."));
  }
  return text;
}

std::optional<std::string> premiumPerks(const PartyLimits& limits) {
  std::optional<std::string> people, hours;
  // A limit under 1 person or not above 0 hours is left out rather than printed, so the text can
  // shrink to "any title" but is never missing.
  if (limits.maxMembers && *limits.maxMembers >= 1) people = trf("up to {0} people", {*limits.maxMembers});
  if (limits.hours && *limits.hours > 0) {
    hours = *limits.hours == 1 ? tr("1 hour") : trf("{0} hours", {number(*limits.hours)});
  }
  const std::string any = tr("any title");
  if (people && hours) return trf("{0}, {1} and {2}", {*people, *hours, any});
  if (people || hours) return trf("{0} and {1}", {people ? *people : *hours, any});
  return any;
}

std::optional<std::string> lookingLine(std::int64_t count, bool host) {
  if (count < 1) return std::nullopt;
  if (host) {
    return count == 1 ? tr("1 person is opening your invite") : trf("{0} people are opening your invite", {count});
  }
  return count == 1 ? tr("1 person is opening the invite") : trf("{0} people are opening the invite", {count});
}

}  // namespace bl::party
