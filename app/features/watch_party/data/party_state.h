#pragma once
// The records in which the service describes a watch party, and the pure rules
// read from them: who may steer or pick, who is here, who hosts, whether the
// party waits for company, which colour stands for whom.
//
// Reading rules: a flag is true only for JSON true; a number key takes a number
// (integers truncate) or null; a text key a text or null; another type fails the
// whole record with base::JsonTypeError. PartyRules never fails.
//
// The records live in bl::party: the circle chat still declares stand-ins of
// the same names in bl.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ui/geometry.h"

namespace bl::party {

enum class PartyControl { everyone, host };

struct PartyItem {
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> poster;
  std::optional<std::string> backdrop;
  bool episodic = false;
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;
  std::optional<std::string> label;

  static PartyItem fromJson(const base::Json& j);
  bool operator==(const PartyItem&) const = default;
};

struct PartyMember {
  std::string id;
  std::string name;
  std::optional<std::string> image;
  bool premium = false;
  bool host = false;
  bool present = false;
  bool buffering = false;
  bool voice = false;
  std::optional<ui::Color> color;

  static PartyMember fromJson(const base::Json& j);
  bool operator==(const PartyMember&) const = default;
};

struct PartyHold {
  std::int64_t until = 0;
  std::vector<std::string> users;

  static PartyHold fromJson(const base::Json& j);
  bool operator==(const PartyHold&) const = default;
};

struct PartyRules {
  std::optional<std::int64_t> maxMembers;
  std::optional<std::int64_t> startsPerDay;
  std::optional<double> partyHours;
  bool hlsOnly = false;
  std::int64_t minPresent = 1;
  bool distinctNetworks = false;

  static PartyRules fromJson(const base::Json& j);
  // fromJson of a map, none for anything else.
  static std::optional<PartyRules> maybe(const base::Json& j);
  bool operator==(const PartyRules&) const = default;
};

struct PartyState {
  std::string id;
  std::int64_t v = 0;
  std::int64_t circleId = 0;
  bool dm = false;
  std::optional<std::string> circleName;
  std::string hostId;
  bool live = false;
  std::optional<std::string> endedReason;
  PartyControl control = PartyControl::host;
  PartyControl pick = PartyControl::everyone;
  PartyItem item;
  bool playing = false;
  double pos = 0;
  std::int64_t at = 0;
  double rate = 1;
  std::optional<PartyHold> hold;
  std::optional<std::int64_t> hostAwaySince;
  std::int64_t endsAt = 0;
  std::optional<std::string> lastAction;
  std::optional<std::string> lastBy;
  std::int64_t lastAt = 0;
  std::vector<PartyMember> members;
  std::int64_t now = 0;
  std::map<std::string, ui::Color> colors;
  bool freeHost = false;
  std::optional<PartyRules> rules;
  bool waitingForCompany = false;
  bool sameNetwork = false;

  static PartyState fromJson(const base::Json& j);

  // A copy at a new clock point; the hold goes.
  PartyState withClock(std::int64_t at, bool playing, double pos, std::optional<double> rate = std::nullopt) const;
  // A copy with new members and the company flags recomputed; the hold stays.
  PartyState withMembers(std::vector<PartyMember> members) const;

  bool canControl(const std::string& userId) const;
  bool canPick(const std::string& userId) const;
  std::vector<PartyMember> here() const;
  std::optional<PartyMember> host() const;
  ui::Color colorOf(const std::string& userId) const;
  bool operator==(const PartyState&) const = default;
};

struct PartyPreview {
  bool live = false;
  std::optional<PartyItem> item;
  std::optional<std::string> hostName;
  std::optional<std::string> circleName;
  bool dm = false;
  std::int64_t watching = 0;
  bool inParty = false;
  bool inCircle = false;
  bool premium = false;
  bool canJoin = false;
  std::optional<std::string> reason;
  std::optional<std::int64_t> guestMsLeft;
  std::optional<std::string> title;
  bool freeHost = false;

  static PartyPreview fromJson(const base::Json& j);
};

// The colour six hex digits name ("#" optional), fully opaque; none otherwise.
std::optional<ui::Color> hexColor(const base::Json& value);
// The fixed colour of a user id, the same on every device.
ui::Color fallbackColor(const std::string& userId);

// Exactly JSON true.
bool isTrueAt(const base::Json& j, const char* key);

}  // namespace bl::party
