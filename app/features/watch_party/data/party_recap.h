#pragma once
// The after-party recap as the service reports it: the title and how far the party got, who was
// there, the party's totals and top emojis, and its moments. Immutable; read only by fromJson.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "features/watch_party/data/party_state.h"
#include "ui/geometry.h"

namespace bl::party {

struct EmojiCount {
  std::string emoji;
  std::int64_t n = 0;
  bool operator==(const EmojiCount&) const = default;
};

struct RecapPerson {
  std::string id;
  std::string name;
  ui::Color color;
  std::int64_t watchMs = 0;
  std::int64_t messages = 0;
  std::int64_t reactions = 0;
  std::int64_t talkMs = 0;

  static RecapPerson fromJson(const base::Json& j);
  bool operator==(const RecapPerson&) const = default;
};

struct RecapReactor {
  std::string userId;
  std::string name;
  ui::Color color;
  std::string emoji;
  std::int64_t n = 0;

  static RecapReactor fromJson(const base::Json& j);
  bool operator==(const RecapReactor&) const = default;
};

struct RecapLine {
  std::string name;
  ui::Color color;
  std::string body;
  bool started = false;  // the notice that the party started, not a message
  std::optional<std::string> userId;
  std::optional<std::int64_t> at;
  std::vector<EmojiCount> reactions;

  static RecapLine fromJson(const base::Json& j);
  bool operator==(const RecapLine&) const = default;
};

struct RecapMoment {
  double pos = 0;
  std::vector<EmojiCount> emojis;
  std::vector<RecapReactor> reactors;
  std::optional<std::string> picture;
  std::optional<std::string> cue;
  std::vector<RecapLine> chat;
  std::optional<std::string> label;

  static RecapMoment fromJson(const base::Json& j);
  bool operator==(const RecapMoment&) const = default;
};

struct PartyRecap {
  std::string code;
  PartyItem item;
  std::optional<std::int64_t> runtimeMin;
  std::int64_t startedAt = 0;
  double to = 0;  // where playback stopped, seconds
  std::vector<RecapPerson> people;
  std::int64_t reactions = 0;
  std::int64_t messages = 0;
  std::int64_t talkMs = 0;
  std::vector<EmojiCount> topEmojis;
  std::vector<RecapMoment> moments;

  // Throws base::JsonTypeError for a value of the wrong type; never a partial recap.
  static PartyRecap fromJson(const base::Json& j);
  // The part of the title the party reached (0 … 1), when the running time is known.
  std::optional<double> share() const;
  bool unfinished() const;
  bool operator==(const PartyRecap&) const = default;
};

// A list of emoji counts: objects whose "emoji" is a text count, the rest are skipped.
std::vector<EmojiCount> recapCounts(const base::Json& j, const char* key);

}  // namespace bl::party
