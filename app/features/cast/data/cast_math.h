#pragma once
// What the remote, the cast bar and the TV lists show: the last report carried
// forward to now with the commands still in flight laid over it, the phase of
// the connected TV, the TV lines, and the load commands that hand a title to a
// TV. Plain functions of their inputs; times are milliseconds since the epoch
// (local now, or service now where the report's clock counts).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/cast/data/cast_models.h"

namespace bl {

struct StreamMarkers;

struct RemoteView {
  double position = 0;
  double duration = 0;
  bool paused = false;
  std::int64_t audioIndex = 0;
  std::int64_t subIndex = -1;
  bool operator==(const RemoteView&) const = default;
};

enum class RemotePhase { offline, idle, starting, playing, paused, buffering, ended, error };
const char* remotePhaseName(RemotePhase phase);

// Where a title's episode sits, each part optional.
struct CastPlace {
  std::optional<std::int64_t> episode;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::int64_t> season;
  std::optional<std::string> seasonKey;
};

inline constexpr std::int64_t kPendingWindowMs = 6'000;
inline constexpr std::int64_t kLoadWindowMs = 25'000;

std::vector<CastDevice> sortDevices(std::vector<CastDevice> devices);
bool isPending(const Pending& entry, const CastState* state, std::int64_t now);
Pending pendingFor(const CastCommand& command, const RemoteView* view, std::int64_t now);
double seekTarget(double position, double duration);
RemoteView viewOf(const CastState& state, const PendingList& entries, std::int64_t serviceNow, std::int64_t localNow);
RemotePhase remotePhase(bool online, const CastState* state, const PendingList& entries, std::int64_t now);
std::optional<double> introEnd(const StreamMarkers* markers, const CastState& state, double position);

bool inParty(const CastDevice& device);
std::string deviceLine(const CastDevice& device);

CastLoad loadFromTitle(std::int64_t contentId, const std::optional<CastPlace>& place);
struct PlayerCastInput {
  std::optional<std::string> audio;
  std::int64_t contentId = 0;
  std::optional<std::int64_t> episode;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::int64_t> season;
  std::optional<std::string> seasonKey;
  double position = 0;
  bool isSeries = false;
  std::optional<std::string> subs;
};
std::optional<CastLoad> loadFromPlayer(const PlayerCastInput& in);
std::optional<std::string> subsOnPlayer(bool on, const std::optional<std::string>& key);

}  // namespace bl
