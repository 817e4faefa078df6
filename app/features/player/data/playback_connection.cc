/*
 * Decides when a broken or stalled stream should reconnect, words the problem reports and download
 * complaints, and tracks how far a title was really played. PlaybackConnection runs on one timer:
 * lost and stalled schedule a probe, and its answer leads to a reconnect, another wait or giving
 * up, until recovered clears the state. PlayedReach takes position updates and seeks, and keeps
 * the playhead apart from the furthest point reached by playing.
 */
#include "features/player/data/playback_connection.h"

#include <algorithm>
#include <cmath>

#include "core/telemetry/qoe_fault.h"
#include "core/utils/pattern.h"
#include "features/player/data/playback_env.h"

namespace bl {

PlaybackConnection::PlaybackConnection(std::function<void()> onGaveUp, std::function<base::Task<bool>()> probe,
                                       std::function<base::Task<>()> reconnect, int reachableTries)
    : _onGaveUp(std::move(onGaveUp)),
      _probe(std::move(probe)),
      _reconnect(std::move(reconnect)),
      _reachableTries(reachableTries) {}

PlaybackConnection::~PlaybackConnection() { dispose(); }

// The notice goes up at once, but only the first ask runs without delay; after a reconnect attempt
// the next one waits retryDelayMs. A probe already running will see the notice when it returns.
void PlaybackConnection::lost() {
  if (_disposed) return;
  if (!_lostNotice) {
    _lostNotice = true;
    notify();
  }
  if (_asking) return;
  _askIn(_attempts > 0 ? retryDelayMs : 0);
}

void PlaybackConnection::stalled(bool isStalled) {
  if (_disposed || isStalled == _stalledNow) return;
  _stalledNow = isStalled;
  if (isStalled) {
    if (!_timer.active() && !_asking) _askIn(stallDelayMs);
    return;
  }
  // While a loss is being handled, the end of a stall must not cancel the pending retry; recovered
  // clears that state.
  if (!_lostNotice) {
    _timer.cancel();
    _wasOffline = false;
    _setOffline(false);
  }
}

void PlaybackConnection::recovered() {
  if (_disposed) return;
  _timer.cancel();
  bool changed = _lostNotice || _offline;
  _lostNotice = _offline = _wasOffline = _stalledNow = false;
  _attempts = 0;
  if (changed) notify();
}

void PlaybackConnection::dispose() {
  _disposed = true;
  _timer.cancel();
}

void PlaybackConnection::_askIn(std::int64_t delayMs) {
  _timer.cancel();
  // The callback holds a bare this, so dispose has to cancel the timer before the object goes
  // away.
  _timer = base::Timer::once(delayMs, [this] { base::spawn(_ask()); });
}

void PlaybackConnection::_setOffline(bool value) {
  if (_offline == value) return;
  _offline = value;
  notify();
}

void PlaybackConnection::_stop() {
  _lostNotice = false;
  notify();
  if (_onGaveUp) _onGaveUp();
}

base::Task<> PlaybackConnection::_ask() {
  // The object can be destroyed while the probe is awaited, so the guard is tested before a member
  // is touched.
  auto alive = _alive.guard();
  _asking = true;
  bool reachable = false;
  try {
    reachable = co_await _probe();
  } catch (...) {
    if (alive) _asking = false;
    throw;
  }
  if (!alive) co_return;
  _asking = false;
  // The stream may have recovered during the probe, and then there is nothing left to do.
  if (_disposed || (!_lostNotice && !_stalledNow)) co_return;
  if (reachable) {
    _setOffline(false);
    if (!_lostNotice) {
      // A stall on a reachable network is left to buffering. If the network was away during the
      // stall, it is raised to a loss so that the reconnect below runs.
      if (_wasOffline && _stalledNow) {
        _lostNotice = true;
        notify();
      } else {
        _wasOffline = false;
        co_return;
      }
    }
    // Allowance 3 means three reconnects; if the stream is lost again, the fourth successful probe
    // gives up.
    int allowance = _wasOffline ? offlineTries : _reachableTries;
    if (_attempts < allowance) {
      ++_attempts;
      co_await _reconnect();
    } else {
      _stop();
    }
    co_return;
  }
  // Being offline uses up no attempt, so probing goes on until the network answers or the state is
  // cleared.
  _wasOffline = true;
  _setOffline(true);
  _askIn(retryDelayMs);
}

std::string faultCode(PlaybackProblem p) {
  return p == PlaybackProblem::unplayable ? "reported_unplayable" : "reported_sub_drift";
}

std::string menuLabel(PlaybackProblem p) {
  return p == PlaybackProblem::unplayable ? "This file won't play" : "Subtitles are out of sync";
}

std::string PlaybackReport::detailFor(std::optional<std::int64_t> contentId,
                                      std::optional<std::string_view> episodeLabel,
                                      std::optional<std::string_view> fileKey) {
  static const Pattern space(R"(\s+)");
  std::vector<std::string> parts;
  parts.push_back("file=" + (fileKey ? std::string(*fileKey) : std::string("local")));
  if (contentId && *contentId > 0) parts.push_back("content=" + std::to_string(*contentId));
  // Whitespace is removed because spaces separate the parts: "S01 E02" becomes "ep=S01E02".
  if (episodeLabel && !trimView(*episodeLabel).empty()) parts.push_back("ep=" + space.replaceAll(*episodeLabel, ""));
  return joinText(parts, " ");
}

bool PlaybackReport::send(PlaybackProblem problem, std::optional<std::int64_t> contentId,
                          std::optional<std::string> episodeLabel, std::optional<std::string> fileKey) {
  std::optional<std::string_view> label, key;
  if (episodeLabel) label = *episodeLabel;
  if (fileKey) key = *fileKey;
  std::string detail = detailFor(contentId, label, key);
  auto& env = playbackEnv();
  if (!env.qoeFault) return QoeFault::record(faultCode(problem), "player", std::move(detail));
  env.qoeFault(faultCode(problem), "player", std::move(detail));
  return true;
}

std::string describeMb(std::int64_t bytes) {
  auto mb = std::llround(static_cast<double>(bytes) / 1048576);
  // A small file that is not empty shows as 1 MB, since 0 would read as empty.
  if (bytes >= 1 && mb == 0) return "1";
  return std::to_string(mb);
}

namespace {
constexpr std::string_view kTail = "Delete it in Downloads and fetch it again.";
}

std::optional<LocalBytesVerdict> judgeLocalBytes(bool exists, std::optional<std::int64_t> expected, std::int64_t size) {
  std::string tail(kTail);
  if (!exists) return LocalBytesVerdict{trf("This download is no longer on disk. {0}", {tail}), "file_on_disk=missing"};
  if (size <= 0) {
    std::string of = expected && *expected >= 1 ? trf(" — 0 of {0} MB", {describeMb(*expected)}) : "";
    return LocalBytesVerdict{trf("This download is empty{0}. {1}", {of, tail}), "file_on_disk=empty"};
  }
  // Below nine tenths counts as partial: of 1000 expected bytes, 899 fails and 900 passes. Integer
  // products avoid rounding.
  if (expected && *expected > 0 && size * 10 < *expected * 9) {
    return LocalBytesVerdict{
        trf("This download is incomplete — {0} of {1} MB. {2}", {describeMb(size), describeMb(*expected), tail}),
        "file_on_disk=partial"};
  }
  return std::nullopt;
}

std::string localGiveUpComplaint(bool exists, bool readable, std::int64_t size) {
  if (!exists) return tr("This download is no longer on disk. Delete it in Downloads and fetch it again.");
  if (readable) {
    return trf("This downloaded file would not play — {0} MB on disk. Delete it in Downloads and fetch it again.",
               {describeMb(size)});
  }
  return tr(
      "This app can no longer read this download — that happens after the app is removed and installed again. "
      "Delete it in Downloads and fetch it again.");
}

namespace {

// The end stretch in which a title counts as played to its end.
std::int64_t endTailMs(std::int64_t duration, bool film) {
  std::int64_t seconds = duration / 1000;
  std::int64_t tail = std::min<std::int64_t>(seconds / 10, 90);
  if (film) tail = std::max(tail, std::min<std::int64_t>(seconds * 8 / 100, 600));
  return std::max<std::int64_t>(tail, 5) * 1000;
}

constexpr std::int64_t kPlayStepMs = 2000;

}  // namespace

// Steps of up to kPlayStepMs count as playing; a larger or backward one is a jump. Jumping from a
// furthest point of 60000 to 100000 leaves 38000 owed, and furthest stays put until that much has
// been played.
void PlayedReach::observe(std::int64_t position) {
  if (lastSeen) {
    const std::int64_t advance = position - *lastSeen;
    if (advance > 0 && advance <= kPlayStepMs) {
      playhead = position;
      owed = std::max<std::int64_t>(0, owed - advance);
      if (owed == 0) furthest = std::max(furthest, position);
    } else if (advance != 0) {
      owed = std::max<std::int64_t>(0, position - std::max(furthest, carried) - kPlayStepMs);
    }
  }
  lastSeen = position;
}

void PlayedReach::seekedTo(std::int64_t position) {
  if (position > 0) playhead = position;
  // Before the first observation this is the starting point, so resuming there creates no debt.
  if (!lastSeen) carried = std::max<std::int64_t>(position, 0);
}

void PlayedReach::skippedTo(std::int64_t position) {
  seekedTo(position);
  // A skip raises carried even during playback, so the jump it causes is not owed.
  carried = std::max(carried, position);
}

void PlayedReach::reset() { *this = PlayedReach(); }

bool PlayedReach::reachedEnd(std::int64_t duration, bool film) const {
  if (duration <= 0 || furthest <= 0) return false;
  return duration - furthest <= endTailMs(duration, film);
}

// Uses the playhead, which a seek moves at once, so seeking to the end satisfies this but not
// reachedEnd.
bool PlayedReach::playheadAtEnd(std::int64_t duration, bool film) const {
  return duration > 0 && playhead > 0 && duration - playhead <= endTailMs(duration, film);
}

bool resumeFallbackWorthArming(std::int64_t resume) { return resume > 10'000; }

// Applies only to a resume point beyond 10 seconds while the position is still within the first 5.
bool resumeFallbackNeeded(std::int64_t duration, std::int64_t position, bool pastStart, std::int64_t pending,
                          std::int64_t resume) {
  return resumeFallbackWorthArming(resume) && !pastStart && pending > 0 && duration > 0 && position <= 5000;
}

}  // namespace bl
