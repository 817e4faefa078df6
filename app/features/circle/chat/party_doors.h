#pragma once
// What a circle chat asks of the watch party: whether this viewer may host,
// starting one, its screen, its card in the chat and its refusal sheets. Each
// answers "no party" until the watch-party screens fill them.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "ui/view.h"

namespace bl {

// The limits of a free host.
struct PartyRules {
  bool hlsOnly = false;
  std::optional<std::int64_t> startsPerDay;
  std::optional<std::int64_t> members;
  std::optional<std::int64_t> hours;
};

struct PartyAvailability {
  bool available = false;
  std::optional<bool> canHost;  // none when the service gave no truth value
  std::optional<PartyRules> hostRules;
  bool premium = false;
};

enum class PartyStartRefusal { hlsOnly, dailyCap, needsPremium };
// The refusal a party start's error code names, or none.
std::optional<PartyStartRefusal> partyRefusalOf(const std::optional<std::string>& code);

// A party's card among the messages.
struct PartyCard {
  std::string code;
  std::optional<std::string> title;
  std::optional<std::string> image;
  std::int64_t circleId = 0;
};

class WatchPartyApi {
 public:
  static base::Slot<base::Task<PartyAvailability>()> available;
  // The new party's code; a refusal raises ApiException with the body's code.
  static base::Slot<base::Task<std::string>(std::int64_t contentId, std::int64_t circleId)> create;
};

class PartyDoors {
 public:
  // Ends when the party screen closes.
  static base::Slot<base::Task<>(ui::Context&, std::string code)> openWatchParty;
  static base::Slot<ui::Ref(PartyCard)> partyCardMessage;
  static base::Slot<std::optional<std::string>(PartyRules)> freeHostHint;
  static base::Slot<std::string(std::string message, std::optional<std::int64_t> startsPerDay)> partyDailyCapTitle;
  // True when the viewer goes back to pick another title.
  static base::Slot<base::Task<bool>(ui::Context&)> showPartyPickAnotherSheet;
  static base::Slot<base::Task<>(ui::Context&, std::string title)> showPartyDailyCapSheet;
  // Sends a free host of a title that only comes as a download to the phone app or the website.
  static base::Slot<base::Task<>(ui::Context&)> showPartyNotHereSheet;
};

}  // namespace bl
