#pragma once
// The records of playing on a TV: the account's TVs as the service lists them,
// what a TV reports, the TV this device drives, the title it sent, and the
// numbered commands with their exact JSON bodies.
//
// Reading is lenient but typed: flags are true only for `true`, absent or null
// keys take defaults, and a key holding the wrong kind fails the record
// (base::JsonTypeError).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/json/json.h"

namespace bl {

struct CastFile {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  bool operator==(const CastFile&) const = default;
};

struct CastState {
  std::optional<std::int64_t> contentId;
  std::optional<std::string> seasonKey;
  std::optional<std::string> title;
  std::optional<std::string> label;
  double position = 0;
  double duration = 0;
  double rate = 1;
  bool paused = false;
  bool buffering = false;
  bool ended = false;
  bool muted = false;
  std::vector<std::string> audio;
  std::int64_t audioIndex = 0;
  std::vector<std::string> subs;
  std::int64_t subIndex = -1;
  bool hasNext = false;
  bool hasPrev = false;
  std::optional<std::string> error;
  std::optional<CastFile> file;
  double shift = 0;
  std::int64_t seq = 0;
  std::int64_t at = 0;
  std::optional<std::string> party;

  // None for a value that is not an object; a mistyped key throws JsonTypeError.
  static std::optional<CastState> maybe(const base::Json& value);
  // A track list: not a list gives none; items that are not texts become "—".
  static std::vector<std::string> labels(const base::Json* value);
  bool operator==(const CastState&) const = default;
};

struct CastDevice {
  std::string id;
  std::string name;
  bool online = false;
  std::optional<CastState> state;
  bool borrowed = false;

  // None without a non-empty text id and a text name. A state that fails to
  // read leaves the device without one, so one TV's bad report hides no other.
  static std::optional<CastDevice> maybe(const base::Json& value);
  // The state that counts: none while the device is offline.
  const CastState* liveState() const { return online && state ? &*state : nullptr; }
  bool operator==(const CastDevice&) const = default;
};

struct CastDevices {
  bool available = false;
  std::optional<std::int64_t> now;
  std::vector<CastDevice> devices;

  // Never fails: a mistyped "now" counts as absent.
  static CastDevices fromJson(const base::Json& value);
};

struct ConnectedTv {
  std::string id;
  std::string name;
  bool online = false;
  bool borrowed = false;

  ConnectedTv with(std::optional<std::string> newName, std::optional<bool> newOnline) const;
  bool operator==(const ConnectedTv&) const = default;
};

struct SentTitle {
  std::int64_t contentId = 0;
  std::optional<std::string> title;
  std::optional<std::string> poster;
  bool operator==(const SentTitle&) const = default;
};

// The optimistic trace of one command; only seq changes after creation.
struct Pending {
  std::string type;
  std::optional<std::int64_t> seq;
  std::int64_t at = 0;
  std::optional<bool> paused;
  std::optional<double> position;
  std::optional<std::int64_t> audio;
  std::optional<std::int64_t> subs;
  std::optional<std::int64_t> contentId;
};

// Entries in the order sent, compared by identity.
using PendingList = std::vector<std::shared_ptr<Pending>>;

enum class CastFrom { computer };

struct CastPress {
  std::string type;
};
struct CastSeek {
  double to = 0;
};
struct CastSkip {
  std::int64_t by = 0;
};
struct CastAudio {
  std::int64_t index = 0;
};
struct CastSubs {
  std::int64_t index = -1;
};
struct CastLoad {
  std::int64_t contentId = 0;
  std::optional<std::string> seasonKey;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;
  std::optional<std::int64_t> position;
  std::optional<std::string> audio;
  std::optional<std::string> subs;
  CastFrom from = CastFrom::computer;
  bool operator==(const CastLoad&) const = default;
};

// One command to a TV.
class CastCommand {
 public:
  using Kind = std::variant<CastPress, CastSeek, CastSkip, CastAudio, CastSubs, CastLoad>;
  template <typename T>
  requires std::is_constructible_v<Kind, T> CastCommand(T kind) : _kind(std::move(kind)) {}  // NOLINT: every kind

  std::string type() const;
  base::Json toJson() const;
  const Kind& kind() const { return _kind; }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&_kind);
  }

 private:
  Kind _kind;
};

}  // namespace bl
