#pragma once
// PlaybackProgressSync keeps the continue-watching list and the watched marks
// of the signed-in viewer in step with the service.
//
// - Writes leave through an outbox: one pending operation per title (the latest
//   position, or a removal), sent in order by one drain, retried after 20 s
//   doubling to 600 s, and stored under "bl:progress-outbox:v1" tagged with the
//   account, so finished positions and removals survive a restart.
// - A refresh sends what is pending, reads the service's list, pushes the local
//   entries the service lacks or holds older, and merges the list in.
// - Everything belongs to one account: a change of viewer drops the in-memory
//   state, and answers that arrive for an earlier account are dropped.
//
//   PlaybackProgressSync::instance().start();             // once, at start-up
//   co_await PlaybackProgressSync::instance().refresh();  // before resuming a title

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/subscription.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/watched_episodes.h"

namespace bl {

// One outbox operation: a position to write, or a removal.
struct PendingProgress {
  bool removal = false;
  std::optional<base::Json> body;  // present for a write
  std::int64_t time = 0;           // when it was made, ms since the epoch

  // {"k": "d"|"p", "b": body, "t": time}
  base::Json toJson() const;
  static std::optional<PendingProgress> fromJson(const base::Json& j);
};

class PlaybackProgressSync {
 public:
  static constexpr const char* kOutboxKey = "bl:progress-outbox:v1";
  static constexpr const char* kProgressPath = "/api/watch-progress";
  // Older operations are dropped unsent.
  static constexpr std::int64_t kMaxAgeMs = 2'592'000'000;
  // From this age on, the service is told how old an operation is.
  static constexpr std::int64_t kAgeNoteMs = 30'000;

  static PlaybackProgressSync& instance();
  // Drops the sync and takes its hooks out of the continue-watching store.
  static void resetForTest();

  // Once per process: hooks into the stores, follows the sign-in state.
  void start();
  // Completes when the refresh ends; at once without an account. Never throws.
  base::Task<void> refresh();
  // Reads the title's watched episodes from the service. Never throws.
  base::Task<void> refreshWatched(std::int64_t contentId);
  // Marks locally at once, then tells the service; a refusal undoes the mark.
  base::Task<bool> setWatched(std::int64_t contentId, std::int64_t episodeIndex,
                              std::optional<std::string> episodeLabel, std::string seasonKey, bool watched);
  base::Task<bool> setSeasonWatched(std::int64_t contentId, std::vector<GuideEpisode> episodes, std::string seasonKey,
                                    bool watched);
  // The app came back to the front.
  void didResume();

  // The viewer the sync works for; marking is offered only with one.
  const std::optional<std::string>& account() const { return _account; }
  // Milliseconds since the epoch.
  std::function<std::int64_t()> now;

  // The titles with a pending operation, in sending order.
  std::vector<std::int64_t> pendingTitles() const;
  bool draining() const { return bool(_drainRun); }
  bool refreshing() const { return bool(_refreshRun); }

  // A progress item of the service's list as a continue entry; none when unusable.
  static std::optional<ContinueEntry> entryFromPool(const base::Json& item);
  // The write body of an entry.
  static base::Json poolWrite(const ContinueEntry& entry);
  // The wait before the next drain after a failure, given the failures before it.
  static std::int64_t retryDelayMs(int failuresBefore);

 private:
  PlaybackProgressSync();

  struct Run {
    base::Event done;
  };
  using Op = std::shared_ptr<const PendingProgress>;

  void _report(const ContinueEntry& entry);
  void _remove(std::int64_t contentId);
  void _cleared();
  void _authChanged();
  void _reset();
  void _queue(std::int64_t contentId, Op op, bool storeNow);
  base::Task<void> _drain();
  base::Task<void> _runDrain(std::shared_ptr<Run> run);
  base::Task<void> _runRefresh(std::shared_ptr<Run> run, std::int64_t generation);
  base::Task<void> _runWatched(std::shared_ptr<Run> run, std::int64_t contentId, std::int64_t generation);
  bool _owe(const base::Json& items);
  void _storeOutbox();
  void _loadOutbox(std::int64_t generation);
  void _startRefreshSoon();

  const Op* _opFor(std::int64_t contentId) const;
  void _dropIfSame(std::int64_t contentId, const Op& op);
  void _know(std::int64_t contentId);
  void _unknow(std::int64_t contentId);
  bool _knows(std::int64_t contentId) const;
  void _writeFinished(std::int64_t contentId);

  std::optional<std::string> _account;
  std::int64_t _generation = 0;
  std::vector<std::pair<std::int64_t, Op>> _ops;
  std::vector<std::int64_t> _known;  // in the order titles joined
  std::vector<std::int64_t> _stale;
  std::int64_t _synced = 0;
  bool _outboxLoaded = false;
  std::size_t _storedOps = 0;
  int _failures = 0;
  base::Timer _retry;
  std::shared_ptr<Run> _drainRun;
  std::shared_ptr<Run> _refreshRun;
  std::map<std::int64_t, std::shared_ptr<Run>> _watchedLoads;
  std::map<std::int64_t, int> _writesBusy;
  std::map<std::int64_t, std::int64_t> _writesDone;
  bool _started = false;
  base::Subscription _auth;
  base::Subscription _lifecycle;
  base::AliveFlag _alive;
};

}  // namespace bl
