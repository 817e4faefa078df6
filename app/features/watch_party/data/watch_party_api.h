#pragma once
// WatchPartyApi: the static client of "/api/watch-party". Every call is one
// attempt, never cached; the party code travels only in the path, as one
// escaped segment (an empty code, "." or ".." is refused before any request).
// A key of the wrong JSON type fails with base::JsonTypeError, not ApiException.
//
//   PartyState s = co_await WatchPartyApi::join(code, tab);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_exception.h"
#include "features/watch_party/data/party_state.h"

namespace bl::party {

enum class PartyStartRefusal { needsPremium, dailyCap, hlsOnly };
enum class PartyPassRefusal { alone, hlsOnly };

struct PartyLimits {
  std::optional<double> hours;
  std::optional<std::int64_t> maxMembers;
  bool operator==(const PartyLimits&) const = default;
};

struct PartyAvailability {
  bool available = false;
  std::optional<bool> canHost;
  std::optional<PartyRules> hostRules;
  bool premium = false;
  std::optional<PartyLimits> premiumLimits;
  bool voice = false;
};

struct HeartbeatAnswer {
  bool live = false;
  std::int64_t looking = 0;
  bool member = false;
  std::optional<std::int64_t> now;
  std::optional<PartyState> state;
  bool superseded = false;
};

struct VoiceAccess {
  std::string token;
  std::string url;
};

struct CreateOptions {
  std::optional<std::int64_t> circleId;
  std::optional<std::string> newCircleName;
  std::optional<std::vector<std::string>> invite;
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;
  std::optional<std::string> label;
  std::optional<double> pos;
};

struct ActOptions {
  std::optional<PartyItem> item;
  std::optional<std::string> mode;
  std::optional<double> pos;
  std::optional<double> rate;
  std::optional<std::string> userId;
};

struct HeartbeatRequest {
  bool buffering = false;
  std::optional<double> pos;
  std::optional<std::int64_t> v;
  bool voice = false;
};

class WatchPartyApi {
 public:
  static base::Task<PartyAvailability> available();
  static base::Task<std::string> create(std::int64_t contentId, CreateOptions options = {});
  static base::Task<PartyPreview> preview(std::string code);
  static base::Task<PartyState> join(std::string code, std::string tab);
  static base::Task<PartyState> state(std::string code);
  static base::Task<HeartbeatAnswer> heartbeat(std::string code, std::string tab, HeartbeatRequest beat);
  static base::Task<> act(std::string code, std::string tab, std::string type, ActOptions options = {});
  static base::Task<> away(std::string code, std::string tab);
  static base::Task<> leave(std::string code, std::string tab);
  static base::Task<> chat(std::string code, std::string body, std::optional<std::string> replyToId = std::nullopt);
  static base::Task<> react(std::string code, std::string emoji);
  static base::Task<bool> claimMoment(std::string code, std::int64_t bucket);
  static base::Task<> moment(std::string code, std::int64_t bucket, std::optional<std::string> cue, std::string jpeg,
                             std::string kind);
  static base::Task<> log(std::string code, std::string tab, base::Json events);
  static base::Task<VoiceAccess> voice(std::string code);
  static base::Task<std::optional<std::int64_t>> clock();
  // The map under "recap" (the recap record is the party screens'); none for 404 and 409.
  static base::Task<std::optional<base::Json>> recap(std::string code);

  // "/api/watch-party/<code>" with the code as one segment; ApiException for a code that
  // cannot name a party.
  static std::string partyPath(const std::string& code);
  // The body of an "act" post (tests and the fake service read it the same way).
  static base::Json actBody(const std::string& tab, const std::string& type, const ActOptions& options);
};

// The 32 reactions, in the order of the emoji grid.
const std::vector<std::string>& reactionSet();
// A new list of the first eight.
std::vector<std::string> quickReactions();

std::optional<PartyStartRefusal> startRefusalOf(const ApiException& e);
std::optional<PartyPassRefusal> passRefusalOf(const ApiException& e);

}  // namespace bl::party
