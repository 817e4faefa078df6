#pragma once
// Under both player screens: the connection watch (network or stream at
// fault, bounded reconnects, then give up), problem reports from the viewer,
// verdicts on downloaded files, the played-to-end rule that ignores seeks,
// and when a resume seek that did not take is repeated. Times in milliseconds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

class PlaybackConnection : public base::Notifier {
 public:
  PlaybackConnection(std::function<void()> onGaveUp, std::function<base::Task<bool>()> probe,
                     std::function<base::Task<>()> reconnect, int reachableTries = 0);
  ~PlaybackConnection() override;

  void lost();
  void stalled(bool isStalled);
  void recovered();
  void dispose();

  bool offline() const { return _offline; }
  bool lostNotice() const { return _lostNotice; }
  int attempts() const { return _attempts; }
  bool asking() const { return _asking; }
  bool probePending() const { return _timer.active(); }

  static constexpr int offlineTries = 3;
  static constexpr std::int64_t retryDelayMs = 3000;
  static constexpr std::int64_t stallDelayMs = 5000;

 private:
  void _askIn(std::int64_t delayMs);
  base::Task<> _ask();
  void _setOffline(bool value);
  void _stop();

  std::function<void()> _onGaveUp;
  std::function<base::Task<bool>()> _probe;
  std::function<base::Task<>()> _reconnect;
  int _reachableTries;
  bool _offline = false;
  bool _lostNotice = false;
  bool _stalledNow = false;
  bool _wasOffline = false;
  int _attempts = 0;
  base::Timer _timer;
  bool _asking = false;
  bool _disposed = false;
  base::AliveFlag _alive;
};

enum class PlaybackProblem { unplayable, subtitleDrift };
std::string faultCode(PlaybackProblem p);
std::string menuLabel(PlaybackProblem p);

class PlaybackReport {
 public:
  // True when the report was recorded (or waits in the error box already).
  static bool send(PlaybackProblem problem, std::optional<std::int64_t> contentId,
                   std::optional<std::string> episodeLabel, std::optional<std::string> fileKey);
  static std::string detailFor(std::optional<std::int64_t> contentId, std::optional<std::string_view> episodeLabel,
                               std::optional<std::string_view> fileKey);
};

struct LocalBytesVerdict {
  std::string viewerMessage;
  std::string faultDetail;
};
std::optional<LocalBytesVerdict> judgeLocalBytes(bool exists, std::optional<std::int64_t> expected, std::int64_t size);
std::string describeMb(std::int64_t bytes);
std::string localGiveUpComplaint(bool exists, bool readable, std::int64_t size);

// How far the viewer really watched. Play after a jump ahead of what was
// watched counts only once it has run as long as the stretch jumped over, so
// a seek into the credits is not watching to them; a skip of marked stretches
// (an intro, credits with more story) carries the reach to its target.
class PlayedReach {
 public:
  void observe(std::int64_t position);
  // A seek; the first one after a reset is the opening's start.
  void seekedTo(std::int64_t position);
  // A skip over a marked stretch.
  void skippedTo(std::int64_t position);
  void reset();
  bool reachedEnd(std::int64_t duration, bool film = false) const;
  // The playhead (play or seek) lies in the end stretch of reachedEnd.
  bool playheadAtEnd(std::int64_t duration, bool film = false) const;

  std::optional<std::int64_t> lastSeen;
  std::int64_t furthest = 0;
  std::int64_t playhead = 0;
  // Where play may go on from and count: the opening's start, a skip's target.
  std::int64_t carried = 0;
  // Play still owed after a jump ahead before it counts again.
  std::int64_t owed = 0;
};

bool resumeFallbackWorthArming(std::int64_t resume);
bool resumeFallbackNeeded(std::int64_t duration, std::int64_t position, bool pastStart, std::int64_t pending,
                          std::int64_t resume);

}  // namespace bl
