/*
 * Turns measured download rates and buffer state into moves up or down a ladder of files, and
 * holds the timing rules for claims, hand-back and link renewal. ThroughputEstimator::add collects
 * the samples, and sameTimelineRungs sorts the ladder by rate, so a higher index means a heavier
 * file. decide reads both through AbrState and changes nothing itself. It relies on upHoldSeconds,
 * which nextUpHold computes but does not store, so the result must be written back between ticks
 * before a step up can happen.
 */
#include "features/player/data/adaptive_bitrate.h"

#include <algorithm>
#include <cmath>

#include "core/utils/pattern.h"
#include "features/player/data/playback_env.h"

namespace bl {

// A decay factor per second, about 0.794: raised to 3 seconds it gives 0.5.
double ThroughputEstimator::fastDecay() { return std::exp(std::log(0.5) / 3); }
double ThroughputEstimator::slowDecay() { return std::exp(std::log(0.5) / 10); }

void ThroughputEstimator::add(double rate, double seconds) {
  // The negated comparisons also reject NaN, which would otherwise stay in both averages for good.
  if (!(seconds >= 0.5) || !(rate >= 0) || !std::isfinite(rate)) return;
  double cf = std::pow(fastDecay(), seconds);
  double cs = std::pow(slowDecay(), seconds);
  // Both averages start at 0 and so read low at first: one second at 1000 leaves fastAverage near
  // 206, which _corrected divides by 0.206 to get 1000 back.
  fastAverage = (1 - cf) * rate + cf * fastAverage;
  slowAverage = (1 - cs) * rate + cs * slowAverage;
  weightSeconds += seconds;
}

double ThroughputEstimator::_corrected(double average, double decay) const {
  double d = std::pow(decay, weightSeconds);
  // With no samples d is 1, and the result is 0 instead of 0 / 0.
  return 1 - d > 0 ? average / (1 - d) : 0;
}

double ThroughputEstimator::fast() const { return _corrected(fastAverage, fastDecay()); }

double ThroughputEstimator::conservative() const {
  double f = fast();
  double s = _corrected(slowAverage, slowDecay());
  // std::min with a NaN depends on argument order. A NaN result fails the >= tests in upCase, so
  // it blocks a step up.
  if (std::isnan(f) || std::isnan(s)) return NAN;
  return std::min(f, s);
}

namespace {
// Sorting makes the order of tracks irrelevant: {" AMH", "eng "} and {"eng", "amh"} both become
// "amh|eng". Repeated languages are kept and do count.
std::string signature(const std::vector<std::string>& languages) {
  std::vector<std::string> parts;
  for (const auto& l : languages) {
    std::string t = lowerText(trimView(l));
    if (!t.empty()) parts.push_back(t);
  }
  std::sort(parts.begin(), parts.end());
  return joinText(parts, "|");
}
}  // namespace

std::vector<Rung> sameTimelineRungs(const std::vector<RungSource>& sources, const RungSource& current) {
  if (!current.durationMs || *current.durationMs <= 0) return {};
  std::string sig = signature(current.languages);
  std::vector<Rung> rungs;
  std::vector<std::string> seen;
  for (const auto& s : sources) {
    if (!s.durationMs || *s.durationMs <= 0 || s.sizeBytes <= 0) continue;
    if (std::llabs(*s.durationMs - *current.durationMs) > 1500) continue;
    if (signature(s.languages) != sig) continue;
    // Keys are noted after the other checks pass, so a rejected entry does not block a later
    // usable one with the same key.
    if (std::find(seen.begin(), seen.end(), s.fileKey) != seen.end()) continue;
    seen.push_back(s.fileKey);
    rungs.push_back(
        {s.fileKey, static_cast<double>(s.sizeBytes) / (static_cast<double>(*s.durationMs) / 1000), s.height});
  }
  std::stable_sort(rungs.begin(), rungs.end(),
                   [](const Rung& a, const Rung& b) { return a.bytesPerSecond < b.bytesPerSecond; });
  return rungs;
}

int highestWithin(const std::vector<Rung>& rungs, double rate) {
  // Rung 0 is also the answer when no rung fits or the list is empty, so check for an empty ladder
  // before indexing with it.
  int best = 0;
  for (std::size_t i = 0; i < rungs.size(); ++i) {
    if (rungs[i].bytesPerSecond <= rate) best = static_cast<int>(i);
  }
  return best;
}

bool upCase(const AbrState& s) {
  int next = s.current + 1;
  if (next > s.ceiling || next < 0 || next >= static_cast<int>(s.rungs.size())) return false;
  if (s.estimator.weightSeconds < 2) return false;
  double rate = s.rungs[static_cast<std::size_t>(next)].bytesPerSecond;
  double c = s.estimator.conservative();
  // A buffer of 40 s accepts a bare match; from 15 s a 35 % margin is needed, so a rung of 400
  // asks for 540.
  if (s.bufferAheadSeconds >= 40) return c >= rate;
  if (s.bufferAheadSeconds >= 15) return c >= 1.35 * rate;
  return false;
}

// One tick without a case for moving up resets the hold, so the 6 s that decide asks for must be
// unbroken.
double nextUpHold(const AbrState& s, double tickSeconds) { return upCase(s) ? s.upHoldSeconds + tickSeconds : 0; }

AbrDecision decide(const AbrState& s) {
  double usable = 0.85 * s.estimator.fast();
  int top = static_cast<int>(s.rungs.size()) - 1;
  if (s.rungs.size() < 2) return {AbrMove::stay, std::nullopt, ""};
  if (s.stalledSeconds >= 1.2 && s.current > 0) {
    // A fast reading of 400 gives usable 340 and a limit of 272 here. The cap at current - 1
    // forces a real step down even if the estimate still fits the current rung.
    int target = s.estimator.weightSeconds >= 2 ? std::min(s.current - 1, highestWithin(s.rungs, 0.8 * usable)) : 0;
    return {AbrMove::down, target, "stalled"};
  }
  // The stall rule stands above this line so that a stall can move during the cooldown.
  if (s.sinceSwitchSeconds < 8) return {AbrMove::stay, std::nullopt, "cooldown"};
  if (s.current > 0 && s.bufferAheadSeconds < 6 && s.estimator.weightSeconds >= 2 && s.current <= top &&
      s.rungs[static_cast<std::size_t>(s.current)].bytesPerSecond > usable) {
    return {AbrMove::down, std::min(s.current - 1, highestWithin(s.rungs, usable)), "draining"};
  }
  if (s.current >= top) return {AbrMove::stay, std::nullopt, "steady"};
  if (s.playedSeconds < 6) return {AbrMove::stay, std::nullopt, tr("warming up")};
  if (s.lastMoveDown && s.sinceSwitchSeconds < 30) return {AbrMove::stay, std::nullopt, tr("just stepped down")};
  if (!upCase(s)) return {AbrMove::stay, std::nullopt, "steady"};
  if (s.upHoldSeconds < 6) return {AbrMove::stay, std::nullopt, "steady"};
  return {AbrMove::up, s.current + 1, tr("link fits")};
}

void RungPenalty::strike(const std::string& fileKey, std::int64_t nowMs) {
  int n = 0;
  if (auto it = records.find(fileKey); it != records.end()) n = it->second.strikes;
  std::int64_t hold = capMs;
  // The holds run 60, 120, 240, 480 s, then 960 cut to 900. From the sixth strike the shift is
  // skipped, which keeps it from overflowing.
  if (n < 5) hold = std::min(capMs, baseMs << n);
  records[fileKey] = Record{n + 1, nowMs + hold};
}

// Stops just below the nearest penalised rung, even if a higher one is free. A penalty ending
// exactly at nowMs no longer counts.
int RungPenalty::ceiling(const std::vector<Rung>& rungs, int current, std::int64_t nowMs) const {
  for (int i = current + 1; i < static_cast<int>(rungs.size()); ++i) {
    auto it = records.find(rungs[static_cast<std::size_t>(i)].fileKey);
    if (it != records.end() && it->second.untilMs > nowMs) return i - 1;
  }
  return static_cast<int>(rungs.size()) - 1;
}

std::optional<double> parseCacheSpeed(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto v = parseDoubleText(trimView(text));
  if (!v || !std::isfinite(*v) || *v <= 0) return std::nullopt;
  return v;
}

std::optional<std::int64_t> claimRetryDelay(std::optional<int> status, std::optional<std::int64_t> retryAfterMs,
                                            double jitter) {
  // An absent status also compares unequal to 429 and yields no retry.
  if (status != 429 || (retryAfterMs && *retryAfterMs > 3000)) return std::nullopt;
  double j = std::isfinite(jitter) ? std::min(1.0, std::max(0.0, jitter)) : 0;
  auto w = static_cast<std::int64_t>(std::llround(600 + 250 * j));
  return std::max(w, retryAfterMs.value_or(0));
}

bool handBackSame(std::int64_t a, std::int64_t b) { return std::llabs(a - b) <= 5; }

bool handBackLive(bool playing, bool buffering, std::optional<std::int64_t> first, std::int64_t position,
                  std::int64_t handOverPoint) {
  // The position must have left both reference points by more than 5 ms, so a player that reports
  // playing but stands still is not live.
  return playing && !buffering && first && !handBackSame(position, *first) && !handBackSame(position, handOverPoint);
}

HandBackStep handBackStep(int catchUps, std::int64_t lagMs, bool inStep, bool passedHandOver, bool failed, int reopens,
                          std::int64_t elapsedMs) {
  if (inStep) return HandBackStep::finish;
  // Catching up is tested before failure and timeout, and wins over both while fewer than three
  // tries are used.
  if (lagMs > 250 && catchUps < 3) return HandBackStep::catchUp;
  bool timedOut = elapsedMs >= 20'000;
  if (passedHandOver) return timedOut ? HandBackStep::finish : HandBackStep::wait;
  if (failed || timedOut) return reopens > 1 ? HandBackStep::giveUp : HandBackStep::reopen;
  return HandBackStep::wait;
}

std::int64_t renewRetryDelay(int attempt) {
  if (attempt <= 1) return 20'000;
  // Attempt 2 waits 40 s and attempt 5 would wait 320 s, cut to 300. The bound of 10 keeps the
  // shift small for large attempts.
  int exponent = std::min(10, std::max(0, attempt - 1));
  return std::min<std::int64_t>(300'000, 20'000ll << exponent);
}

bool streamLinkLapsing(std::int64_t expiresAtMs, std::int64_t nowMs) { return !(expiresAtMs > nowMs + 120'000); }

bool mpvErrorIsForbidden(std::string_view text) {
  std::string t = lowerText(text);
  // A bare "403" is not enough, since the digits may appear in unrelated text.
  return contains(t, "403") && (contains(t, "forbidden") || contains(t, "http error"));
}

}  // namespace bl
