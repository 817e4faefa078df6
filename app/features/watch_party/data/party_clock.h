#pragma once
// The server-clock estimate and the steering rules that let a member's player
// follow the party's state. Pure, apart from the small state of ClockOffset and
// StartTiming; times are milliseconds, positions seconds on the party timeline.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/watch_party/data/party_state.h"

namespace bl::party {

// Service time minus local time, from round-trip samples (the fastest wins).
class ClockOffset {
 public:
  static constexpr std::int64_t kHintRtt = 9999;

  void add(std::int64_t sent, std::int64_t received, std::int64_t server);
  // A rough offset from a service time seen in a message, only while no sample exists.
  void hint(std::int64_t local, std::int64_t server);
  std::int64_t value() const;
  bool known() const;

 private:
  struct Sample {
    std::int64_t offset = 0;
    std::int64_t rtt = 0;
  };
  std::vector<Sample> _samples;  // oldest first, at most 12
};

enum class SteerKind { none, seek, play, pause, rate };

struct Steer {
  SteerKind kind = SteerKind::none;
  double to = 0;
  bool play = false;
  double rate = 1.0;
  bool easing = false;

  static const Steer noop;
  static const Steer plainPause;
  std::string toString() const;
  bool operator==(const Steer&) const = default;
};

struct LocalPlayback {
  double pos = 0;
  bool paused = false;
  double rate = 1.0;
  bool easing = false;
  bool loaded = false;
};

struct LastSeek {
  std::int64_t at = 0;  // local ms
  double to = 0;
};

class PartyClock {
 public:
  // The party's position at service time now.
  static double position(const PartyState& s, std::int64_t now);
  // Playing with no hold in force.
  static bool runs(const PartyState& s, std::int64_t now);

  static Steer steer(const PartyState& s, const LocalPlayback& local, std::int64_t now, bool fresh, double lead);
  static Steer whileLoading(const Steer& steer, bool loading, const LocalPlayback& local, bool running);
  static Steer patience(const Steer& steer, bool fresh, const LocalPlayback& local, std::int64_t now,
                        std::optional<LastSeek> lastSeek);
};

// The learned lead a start into an unbuffered place needs, in seconds.
class StartTiming {
 public:
  double lead(std::int64_t now) const;
  void ready(std::int64_t now);
  void moved(std::int64_t now, bool loaded);

 private:
  double _learned = 1.5;
  std::optional<std::int64_t> _movedAt;
};

}  // namespace bl::party
