#pragma once
// The device's continue-watching list: one entry per title that is partway
// watched, newest first, at most 20 stored under "bl:continue:v1". Players
// record into it every 10 s; launchers ask it where to resume. The progress
// sync installs the three hooks and keeps the list in step with the service.
//
//   auto& cw = bl::ContinueWatching::instance();
//   co_await cw.record({.contentId = 7, .title = "A film", .position = 1200, .duration = 6000});
//   std::int64_t from = cw.positionFor(7);  // 1200
//
// Positions and durations are whole seconds; updatedAt is milliseconds since
// the epoch. Every change builds a new list; a list once handed out never changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/async/alive.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/notifier.h"

namespace bl {

// The saved place of an episode other than the entry's own.
struct EpisodeMark {
  std::int64_t position = 0;
  std::int64_t duration = 0;
  std::optional<std::string> fileKey;

  // [position, duration] or [position, duration, fileKey].
  base::Json toJson() const;
  static EpisodeMark fromJson(const base::Json& j);
  bool operator==(const EpisodeMark&) const = default;
};

// Episode key to mark, in insertion order.
using EpisodeMarks = std::vector<std::pair<std::string, EpisodeMark>>;

// "<index>@<seasonKey>", absent when either part is absent.
std::optional<std::string> episodeKeyOf(const std::optional<std::string>& seasonKey,
                                        std::optional<std::int64_t> episodeIndex);

struct ContinueEntry {
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> poster;
  std::optional<std::string> backdrop;
  std::optional<std::string> episodeLabel;
  std::optional<std::string> seasonKey;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::string> fileKey;
  std::int64_t position = 0;
  std::int64_t duration = 0;
  std::int64_t updatedAt = 0;
  EpisodeMarks episodes;

  base::Json toJson() const;
  // The same JSON as toJson, written straight into text (the list is written every 10 s).
  void appendJson(std::string& out) const;
  // Throws base::JsonTypeError when a value has the wrong kind.
  static ContinueEntry fromJson(const base::Json& j);

  bool isFilm() const { return !seasonKey && !episodeIndex && !episodeLabel; }
  bool isUpNext() const { return position == 0 && duration == 0 && seasonKey && episodeIndex; }
  bool namesEpisode() const { return seasonKey && episodeIndex; }
  std::optional<std::string> episodeKey() const { return episodeKeyOf(seasonKey, episodeIndex); }
  bool namesSameEpisode(const std::optional<std::string>& key, std::optional<std::int64_t> index) const {
    return seasonKey == key && episodeIndex == index;
  }
  const EpisodeMark* markAt(const std::string& key) const;

  double progress() const;
  std::optional<double> episodeProgress(const std::optional<std::string>& key, std::optional<std::int64_t> index) const;
  std::string remainingLabel() const;
};

struct RecordArgs {
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> poster;
  std::optional<std::string> seasonKey;
  std::optional<std::int64_t> episodeIndex;
  std::optional<std::string> episodeLabel;
  std::int64_t position = 0;
  std::int64_t duration = 0;
  std::optional<std::string> fileKey;
  // A seek the viewer made: may step back past a saved resume point.
  bool deliberate = false;
};

// The next episode the service proposes after a season mark.
struct UpNextPlace {
  std::int64_t episodeIndex = 0;
  std::optional<std::string> episodeLabel;
  std::string seasonKey;
};

class ContinueWatching : public base::Notifier {
 public:
  using List = std::shared_ptr<const std::vector<ContinueEntry>>;

  static constexpr const char* kKey = "bl:continue:v1";
  static constexpr const char* kPrefix = "bl:continue:";
  static constexpr std::size_t kMaxEntries = 20;
  static constexpr std::size_t kMaxMarks = 200;

  static ContinueWatching& instance();
  static void resetForTest();

  const List& entries() const { return _entries; }

  // Reads the stored list once per process; every call awaits that one read.
  base::Task<void> load();
  base::Task<void> record(RecordArgs args);
  // Where to resume, in seconds; 0 means from the start.
  std::int64_t positionFor(std::int64_t contentId, std::optional<std::int64_t> episodeIndex = std::nullopt,
                           const std::optional<std::string>& seasonKey = std::nullopt,
                           const std::optional<std::string>& fileKey = std::nullopt);
  // The raw saved place of a title or one of its episodes.
  std::optional<EpisodeMark> markFor(std::int64_t contentId, std::optional<std::int64_t> episodeIndex = std::nullopt,
                                     const std::optional<std::string>& seasonKey = std::nullopt) const;
  std::optional<ContinueEntry> entryFor(std::int64_t contentId) const;
  // A start time a link carried; positionFor takes it within 120 s. A position below 1 clears it.
  void handOver(std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                const std::optional<std::string>& seasonKey, std::int64_t position);
  base::Task<void> rekey(std::int64_t contentId, std::optional<std::int64_t> fromIndex,
                         std::optional<std::string> fromKey, std::optional<std::int64_t> toIndex,
                         std::optional<std::string> toKey);
  base::Task<void> repointFile(std::int64_t contentId, std::optional<std::string> from, std::optional<std::string> to);
  base::Task<void> remove(std::int64_t contentId);
  base::Task<void> followSeasonMark(std::int64_t contentId, std::set<std::int64_t> indexes,
                                    std::optional<UpNextPlace> upNext, bool removed, std::string seasonKey);
  // The service's entries win when newer, stale, or new; removed titles go.
  base::Task<void> mergeRemote(std::vector<ContinueEntry> remote, std::set<std::int64_t> stale,
                               std::set<std::int64_t> removed);
  // Empties the list and every stored continue-watching key. Never fails.
  static base::Task<void> clearLocal();
  base::Task<void> flushIfDirty();

  // The finished rule: less than the tail left.
  static std::int64_t tailFor(std::int64_t duration, bool film = false);
  static bool finished(std::int64_t position, std::int64_t duration, bool film) {
    return duration - position < tailFor(duration, film);
  }

  // Installed by the progress sync.
  std::function<void(const ContinueEntry&)> onReport;
  std::function<void(std::int64_t)> onRemove;
  std::function<void()> onClear;
  // Milliseconds since the epoch.
  std::function<std::int64_t()> now;

  bool dirty() const { return _dirty; }

 private:
  ContinueWatching();

  struct HandOver {
    std::int64_t madeAtMs = 0;  // monotonic
    std::int64_t contentId = 0;
    std::optional<std::int64_t> episodeIndex;
    std::optional<std::string> seasonKey;
    std::int64_t position = 0;
  };

  base::Task<void> _read();
  base::Task<void> _clear();
  const ContinueEntry* _find(std::int64_t contentId) const;
  std::int64_t _stamp() const;
  // Replaces the list, writes it, then notifies.
  void _install(std::vector<ContinueEntry> next);
  void _write();

  List _entries;
  bool _loadStarted = false;
  bool _loaded = false;
  base::Event _loadDone;
  bool _mayWrite = true;
  bool _dirty = false;
  // Raised by every clear, so a read that finishes afterwards is dropped.
  std::int64_t _generation = 0;
  std::optional<HandOver> _pendingHandOver;
  bool _touchedWhileLoading = false;
  std::size_t _writtenBytes = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
