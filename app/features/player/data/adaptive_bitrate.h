#pragma once
// Rules behind quality switching of a premium stream: the download-rate
// estimator, the rung ladder of files sharing one timeline, the per-second
// decision, the penalty of rungs that failed a step up, and the small rules
// of claims, seamless hand-back and link renewal. Rates are bytes per second,
// durations seconds unless a name says milliseconds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class ThroughputEstimator {
 public:
  static double fastDecay();  // half-life 3 s
  static double slowDecay();  // half-life 10 s
  void add(double rate, double seconds);
  double fast() const;
  double conservative() const;
  double _corrected(double average, double decay) const;

  double fastAverage = 0;
  double slowAverage = 0;
  double weightSeconds = 0;
};

struct RungSource {
  std::string fileKey;
  std::int64_t sizeBytes = 0;
  std::optional<std::int64_t> durationMs;
  std::optional<int> height;
  std::vector<std::string> languages;
};

struct Rung {
  std::string fileKey;
  double bytesPerSecond = 0;
  std::optional<int> height;
};

std::vector<Rung> sameTimelineRungs(const std::vector<RungSource>& sources, const RungSource& current);
int highestWithin(const std::vector<Rung>& rungs, double rate);

struct AbrState {
  std::vector<Rung> rungs;
  int current = 0;
  double bufferAheadSeconds = 0;
  double stalledSeconds = 0;
  double playedSeconds = 0;
  double sinceSwitchSeconds = 0;
  bool lastMoveDown = false;
  double upHoldSeconds = 0;
  ThroughputEstimator estimator;
  int ceiling = 0;
};

enum class AbrMove { stay, up, down };

struct AbrDecision {
  AbrMove move = AbrMove::stay;
  std::optional<int> target;
  std::string reason;
};

AbrDecision decide(const AbrState& state);
bool upCase(const AbrState& state);
double nextUpHold(const AbrState& state, double tickSeconds);

class RungPenalty {
 public:
  static constexpr std::int64_t baseMs = 60'000;
  static constexpr std::int64_t capMs = 900'000;
  struct Record {
    int strikes = 0;
    std::int64_t untilMs = 0;
  };
  void strike(const std::string& fileKey, std::int64_t nowMs);
  int ceiling(const std::vector<Rung>& rungs, int current, std::int64_t nowMs) const;
  std::map<std::string, Record> records;
};

struct StepUpLadder {
  bool locked = false;
  bool lock() {
    locked = true;
    return true;
  }
};

std::optional<double> parseCacheSpeed(std::string_view text);
// The wait before one more claim after a failed one (429 only), or none.
std::optional<std::int64_t> claimRetryDelay(std::optional<int> status, std::optional<std::int64_t> retryAfterMs,
                                            double jitter);

// Positions in milliseconds.
bool handBackSame(std::int64_t a, std::int64_t b);
bool handBackLive(bool playing, bool buffering, std::optional<std::int64_t> firstPositionAfterHandOver,
                  std::int64_t position, std::int64_t handOverPoint);
enum class HandBackStep { catchUp, finish, giveUp, reopen, wait };
HandBackStep handBackStep(int catchUps, std::int64_t lagMs, bool inStep, bool passedHandOver, bool failed, int reopens,
                          std::int64_t elapsedMs);

std::int64_t renewRetryDelay(int attempt);  // milliseconds
bool streamLinkLapsing(std::int64_t expiresAtMs, std::int64_t nowMs);
bool mpvErrorIsForbidden(std::string_view text);

}  // namespace bl
