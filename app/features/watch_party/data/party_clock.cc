/*
 * Works out what a member's player must do to stay with the party. ClockOffset estimates the gap
 * between local and service time; position() and runs() use a service time to tell where the party
 * is and whether it moves, and steer() compares that with the local player and picks one
 * correction. whileLoading() and patience() take such a correction and may hold its seek back.
 * StartTiming learns the lead for steer(). The PartyClock methods keep nothing between calls, so
 * the caller passes in the last seek and the playback state.
 */
#include "features/watch_party/data/party_clock.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace bl::party {

namespace {

constexpr std::size_t kMaxSamples = 12;

double clampLead(double x) { return std::clamp(x, 1.5, 12.0); }
double round3(double x) { return std::round(x * 1000) / 1000; }

const char* kindName(SteerKind k) {
  switch (k) {
    case SteerKind::none:
      return "none";
    case SteerKind::seek:
      return "seek";
    case SteerKind::play:
      return "play";
    case SteerKind::pause:
      return "pause";
    case SteerKind::rate:
      return "rate";
  }
  return "none";
}

// The end is exclusive: at now == until the party already runs.
bool holdInForce(const PartyState& s, std::int64_t now) { return s.hold && now < s.hold->until; }

}  // namespace

// ---------------------------------------------------------------- clock

void ClockOffset::add(std::int64_t sent, std::int64_t received, std::int64_t server) {
  // A local clock that stepped back would give a negative trip; it counts as 0.
  const std::int64_t rtt = std::max<std::int64_t>(0, received - sent);
  // The midpoint can be wrong by up to half the trip, so very slow samples are dropped.
  if (rtt > 10000) return;
  const auto mid = static_cast<std::int64_t>(std::llround(static_cast<double>(sent + received) / 2.0));
  _samples.push_back({server - mid, rtt});
  // Dropping the oldest, even if it was the fastest, lets the estimate follow a clock that drifts.
  if (_samples.size() > kMaxSamples) _samples.erase(_samples.begin());
}

void ClockOffset::hint(std::int64_t local, std::int64_t server) {
  if (!_samples.empty()) return;
  _samples.push_back({server - local, kHintRtt});
}

std::int64_t ClockOffset::value() const {
  const Sample* best = nullptr;
  // The strict comparison keeps the older of two equally fast samples.
  for (const auto& s : _samples)
    if (!best || s.rtt < best->rtt) best = &s;
  return best ? best->offset : 0;
}

bool ClockOffset::known() const {
  return std::any_of(_samples.begin(), _samples.end(), [](const Sample& s) { return s.rtt < kHintRtt; });
}

// ---------------------------------------------------------------- steering

const Steer Steer::noop{};
const Steer Steer::plainPause{.kind = SteerKind::pause};

std::string Steer::toString() const {
  std::ostringstream out;
  out << "Steer(SteerKind." << kindName(kind) << ", to: " << to << ", play: " << (play ? "true" : "false")
      << ", rate: " << rate << ")";
  return out.str();
}

double PartyClock::position(const PartyState& s, std::int64_t now) {
  if (!s.playing || holdInForce(s, now)) return s.pos;
  // Time under a hold does not count: with at 0, a hold until 5000 and now 7000, the party has
  // moved 2 s.
  const std::int64_t from = s.hold ? std::max(s.at, s.hold->until) : s.at;
  return s.pos + static_cast<double>(std::max<std::int64_t>(0, now - from)) / 1000.0 * s.rate;
}

bool PartyClock::runs(const PartyState& s, std::int64_t now) { return s.playing && !holdInForce(s, now); }

// The order of the cases matters. d is positive when the player is ahead; fresh skips the waiting
// and narrows the seek limit to 0.75 s.
Steer PartyClock::steer(const PartyState& s, const LocalPlayback& local, std::int64_t now, bool fresh, double lead) {
  const double P = position(s, now);
  const double d = local.pos - P;
  const double ad = std::abs(d);
  if (!runs(s, now)) {
    if (ad > 0.4) return {.kind = SteerKind::seek, .to = P, .play = false, .rate = s.rate};
    return local.paused ? Steer::noop : Steer::plainPause;
  }
  const bool cold = !fresh && !local.loaded;
  // Up to 15 s ahead, a paused or cold player can wait for the party instead of seeking back.
  if (!fresh && d > 0 && d <= 15) {
    if (local.paused && d > 0.25) return Steer::noop;
    if (!local.paused && cold && d > 2.5) return Steer::plainPause;
  }
  const bool behindCold = cold && d < 0;
  const double L = clampLead(lead) * s.rate;
  const double limit = fresh ? 0.75 : behindCold ? std::max(2.5, L) : 2.5;
  if (ad > limit) {
    if (behindCold) {
      // Lands ahead and paused, so the party catches up while the player loads. The cap of 14
      // keeps the landing inside the 15 s waiting range above: lead 12 at rate 1.25 gives 15, cut
      // to 14.
      const double to = std::round((P + std::min(L, 14.0)) * 1000) / 1000;
      return {.kind = SteerKind::seek, .to = to, .play = false, .rate = s.rate};
    }
    return {.kind = SteerKind::seek, .to = P, .play = true, .rate = s.rate};
  }
  if (local.paused) return {.kind = SteerKind::play, .to = 0, .play = true, .rate = s.rate};
  // Easing starts beyond 0.35 s but ends only within 0.12 s, so the rate does not flip back and
  // forth at one threshold.
  const double band = local.easing ? 0.12 : 0.35;
  if (ad > band) {
    const double catchUp = round3(s.rate * (d >= 0 ? 0.94 : 1.06));
    if (std::abs(local.rate - catchUp) < 0.001) return Steer::noop;
    return {.kind = SteerKind::rate, .rate = catchUp, .easing = true};
  }
  if (std::abs(local.rate - s.rate) < 0.001) return Steer::noop;
  return {.kind = SteerKind::rate, .rate = s.rate, .easing = false};
}

Steer PartyClock::whileLoading(const Steer& steer, bool loading, const LocalPlayback& local, bool running) {
  if (steer.kind != SteerKind::seek || running || !loading) return steer;
  if (std::abs(steer.to - local.pos) < 4) return local.paused ? Steer::noop : Steer::plainPause;
  return steer;
}

Steer PartyClock::patience(const Steer& steer, bool fresh, const LocalPlayback& local, std::int64_t now,
                           std::optional<LastSeek> lastSeek) {
  // now must come from the same local clock as lastSeek->at, whereas steer() takes service time.
  if (steer.kind != SteerKind::seek || fresh || !lastSeek || now - lastSeek->at >= 6000) return steer;
  // Still within 0.3 s of the last target, the player has hardly moved since, so another seek is
  // held back.
  if (std::abs(local.pos - lastSeek->to) <= 0.3) return Steer::noop;
  return steer;
}

// ---------------------------------------------------------------- start lead

double StartTiming::lead(std::int64_t now) const {
  if (!_movedAt) return _learned;
  const double e = static_cast<double>(now - *_movedAt) / 1000.0;
  // An unfinished start raises the lead as it drags on: after 4 s it is at least 4.5.
  return std::max(_learned, clampLead(e + 0.5));
}

void StartTiming::ready(std::int64_t now) {
  if (!_movedAt) return;
  _learned = clampLead(static_cast<double>(now - *_movedAt) / 1000.0 + 0.5);
  _movedAt.reset();
}

void StartTiming::moved(std::int64_t now, bool loaded) {
  // Must come before _movedAt changes, or the time already spent on an unfinished start would be
  // lost.
  _learned = lead(now);
  if (loaded) {
    _movedAt.reset();
  } else {
    _movedAt = now;
  }
}

}  // namespace bl::party
