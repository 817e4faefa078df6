/*
 * Keeps the list of titles the viewer can resume, newest first, and answers where to start
 * playing. The entries are an immutable shared list: a change builds a new vector and hands it to
 * _install, which swaps it in, writes it to the preferences and notifies. The stored list is read
 * once and merged under whatever was recorded meanwhile. An entry holds the position of its
 * current episode, and the marks inside it hold those of the title's other episodes. Positions and
 * durations are in seconds, the updatedAt stamps in milliseconds.
 */
#include "features/home/data/continue_watching.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/api/api_json.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "features/home/data/stored_json.h"
#include "features/home/data/watched_episodes.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

using base::Json;

// Gives out the holder and not the object, so that resetForTest can destroy the instance and
// instance() can make a fresh one.
std::unique_ptr<ContinueWatching>* slot() {
  static std::unique_ptr<ContinueWatching> s;
  return &s;
}

// A stored number: an integer, or a real cut toward zero.
std::optional<std::int64_t> wholeOf(const Json& v) { return v.is_number() ? apiInt(v) : std::nullopt; }

// A known key is overwritten where it stands; a new one goes to the end. The order matters,
// because record() trims the surplus from the front.
void putMark(EpisodeMarks& marks, const std::string& key, EpisodeMark mark) {
  for (auto& [k, m] : marks) {
    if (k == key) {
      m = std::move(mark);
      return;
    }
  }
  marks.emplace_back(key, std::move(mark));
}

void dropMark(EpisodeMarks& marks, const std::string& key) {
  std::erase_if(marks, [&](const auto& p) { return p.first == key; });
}

// An "up next" entry stays without a position. Others need a duration and at least 15 seconds
// played. A finished film is dropped, while an episode near its end stays, as the title may go on.
bool usable(const ContinueEntry& e) {
  if (e.isUpNext()) return true;
  if (e.duration < 1 || e.position < 15) return false;
  return !e.isFilm() || !ContinueWatching::finished(e.position, e.duration, true);
}

std::vector<ContinueEntry> usableNewestFirst(std::vector<ContinueEntry> all) {
  std::erase_if(all, [](const ContinueEntry& e) { return !usable(e); });
  // Stable, so entries with the same stamp keep their order.
  std::stable_sort(all.begin(), all.end(),
                   [](const ContinueEntry& a, const ContinueEntry& b) { return a.updatedAt > b.updatedAt; });
  return all;
}

// Either half is enough to count as naming an episode, while episodeKeyOf needs both. With only
// one half the callers get no key, and so no mark.
bool namesAnEpisode(const std::optional<std::string>& seasonKey, std::optional<std::int64_t> index) {
  return seasonKey || index;
}

}  // namespace

// ---------------------------------------------------------------- data

std::optional<std::string> episodeKeyOf(const std::optional<std::string>& seasonKey,
                                        std::optional<std::int64_t> episodeIndex) {
  if (!seasonKey || !episodeIndex) return std::nullopt;
  // Index 3 of season "s1" gives "3@s1". followSeasonMark builds the same form by hand, so the two
  // must stay alike.
  return std::to_string(*episodeIndex) + "@" + *seasonKey;
}

// A short list in place of an object: [120,1500], or [120,1500,"f"] when the file is known.
Json EpisodeMark::toJson() const {
  Json a = Json::array({position, duration});
  if (fileKey) a.push_back(*fileKey);
  return a;
}

// Never fails on a bad shape: what cannot be read stays at its default or becomes 0, and the
// readers treat a duration of 0 as no mark.
EpisodeMark EpisodeMark::fromJson(const Json& j) {
  EpisodeMark m;
  if (!j.is_array()) return m;
  if (j.size() >= 1) m.position = wholeOf(j[0]).value_or(0);
  if (j.size() >= 2) m.duration = wholeOf(j[1]).value_or(0);
  if (j.size() >= 3 && j[2].is_string()) m.fileKey = j[2].get<std::string>();
  return m;
}

// Has the same members as appendJson, which writes the stored text. A member added to one belongs
// in the other and in fromJson.
Json ContinueEntry::toJson() const {
  Json j = Json::object();
  j["contentId"] = contentId;
  j["title"] = title;
  if (poster) j["poster"] = *poster;
  if (backdrop) j["backdrop"] = *backdrop;
  if (episodeLabel) j["episodeLabel"] = *episodeLabel;
  if (seasonKey) j["seasonKey"] = *seasonKey;
  if (episodeIndex) j["episodeIndex"] = *episodeIndex;
  if (fileKey) j["fileKey"] = *fileKey;
  j["position"] = position;
  j["duration"] = duration;
  j["updatedAt"] = updatedAt;
  if (!episodes.empty()) {
    Json marks = Json::object();
    for (const auto& [k, m] : episodes) marks[k] = m.toJson();
    j["episodes"] = std::move(marks);
  }
  return j;
}

namespace {

void appendText(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the stretch that needs no escaping
  for (std::size_t i = 0; i < s.size(); ++i) {
    // As a signed char, a UTF-8 byte would be negative and be taken for a control character.
    const auto u = static_cast<unsigned char>(s[i]);
    if (u >= 0x20 && u != '"' && u != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    if (u < 0x20) {
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += '\\';
      out += static_cast<char>(u);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

// Written without escaping, so it is for fixed names only; keys that come from data go through
// appendText.
void appendKey(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

// Starts with a comma, so it must come after a first member; an absent value writes nothing, not
// even the comma.
void appendTextMember(std::string& out, std::string_view key, const std::optional<std::string>& value) {
  if (!value) return;
  out += ',';
  appendKey(out, key);
  appendText(out, *value);
}

void appendNumberMember(std::string& out, std::string_view key, std::int64_t value) {
  out += ',';
  appendKey(out, key);
  out += std::to_string(value);
}

}  // namespace

// Writes straight into the caller's buffer without building a Json tree. contentId and title are
// written for each entry, which is what lets the later members begin with a comma.
void ContinueEntry::appendJson(std::string& out) const {
  out += '{';
  appendKey(out, "contentId");
  out += std::to_string(contentId);
  out += ',';
  appendKey(out, "title");
  appendText(out, title);
  appendTextMember(out, "poster", poster);
  appendTextMember(out, "backdrop", backdrop);
  appendTextMember(out, "episodeLabel", episodeLabel);
  appendTextMember(out, "seasonKey", seasonKey);
  if (episodeIndex) appendNumberMember(out, "episodeIndex", *episodeIndex);
  appendTextMember(out, "fileKey", fileKey);
  appendNumberMember(out, "position", position);
  appendNumberMember(out, "duration", duration);
  appendNumberMember(out, "updatedAt", updatedAt);
  if (!episodes.empty()) {
    out += ',';
    appendKey(out, "episodes");
    out += '{';
    bool first = true;
    for (const auto& [k, m] : episodes) {
      if (!first) out += ',';
      first = false;
      // A mark's key contains the season key, which is data, so it is escaped.
      appendText(out, k);
      out += ":[";
      out += std::to_string(m.position);
      out += ',';
      out += std::to_string(m.duration);
      if (m.fileKey) {
        out += ',';
        appendText(out, *m.fileKey);
      }
      out += ']';
    }
    out += '}';
  }
  out += '}';
}

ContinueEntry ContinueEntry::fromJson(const Json& j) {
  // The throw reaches _read(), which skips this entry and goes on with the next.
  if (!j.is_object()) throw base::JsonTypeError("an entry is not an object");
  ContinueEntry e;
  // Missing or null reads as none (or 0); another kind than the key's fails the entry.
  e.contentId = numericAt(j, "contentId").value_or(0);
  e.title = textAt(j, "title").value_or("");
  e.poster = textAt(j, "poster");
  e.backdrop = textAt(j, "backdrop");
  e.episodeLabel = textAt(j, "episodeLabel");
  e.seasonKey = textAt(j, "seasonKey");
  e.episodeIndex = numericAt(j, "episodeIndex");
  e.fileKey = textAt(j, "fileKey");
  e.position = numericAt(j, "position").value_or(0);
  e.duration = numericAt(j, "duration").value_or(0);
  e.updatedAt = numericAt(j, "updatedAt").value_or(0);
  if (const Json* marks = base::member(j, "episodes"); marks && marks->is_object()) {
    for (const auto& [k, v] : marks->items()) {
      // A mark of the wrong shape is passed over; it does not cost the entry.
      if (!v.is_array()) continue;
      e.episodes.emplace_back(k, EpisodeMark::fromJson(v));
    }
  }
  return e;
}

// The pointer leads into this entry's marks and is good only while they are unchanged.
const EpisodeMark* ContinueEntry::markAt(const std::string& key) const {
  for (const auto& [k, m] : episodes)
    if (k == key) return &m;
  return nullptr;
}

double ContinueEntry::progress() const {
  if (duration < 1) return 0;
  return std::clamp(static_cast<double>(position) / static_cast<double>(duration), 0.0, 1.0);
}

// The entry's own position counts for its current episode, a mark for another one. A progress of 0
// is returned as none, so the caller sees no difference between unstarted and unknown.
std::optional<double> ContinueEntry::episodeProgress(const std::optional<std::string>& key,
                                                     std::optional<std::int64_t> index) const {
  if (namesSameEpisode(key, index)) {
    double p = progress();
    if (p > 0) return p;
    return std::nullopt;
  }
  auto k = episodeKeyOf(key, index);
  const EpisodeMark* m = k ? markAt(*k) : nullptr;
  if (!m || m->duration <= 0) return std::nullopt;
  double p = std::clamp(static_cast<double>(m->position) / static_cast<double>(m->duration), 0.0, 1.0);
  if (p > 0) return p;
  return std::nullopt;
}

std::string ContinueEntry::remainingLabel() const {
  if (isUpNext()) return tr("Up next");
  const std::int64_t left = duration - position;
  if (left < 1) return {};
  // Rounded to the nearest minute but never below 1: 20 seconds left gives 1, 90 seconds gives 2.
  // From 60 minutes on it is split, so 5400 seconds reads 1h 30m and 7200 reads 2h.
  const std::int64_t minutes = std::max<std::int64_t>(1, std::llround(static_cast<double>(left) / 60.0));
  if (minutes < 60) return trf("{0}m left", {minutes});
  const std::int64_t hours = minutes / 60;
  if (minutes % 60 == 0) return trf("{0}h left", {hours});
  return trf("{0}h {1}m left", {hours, minutes % 60});
}

// ---------------------------------------------------------------- store

ContinueWatching& ContinueWatching::instance() {
  auto* s = slot();
  if (!*s) s->reset(new ContinueWatching());
  return **s;
}

void ContinueWatching::resetForTest() { slot()->reset(); }

ContinueWatching::ContinueWatching()
    : now([] { return base::clock().wallMs(); }), _entries(std::make_shared<const std::vector<ContinueEntry>>()) {}

// How many seconds before the end count as the end. An episode of 1500 has min(150, 90) = 90. A
// film of 7200 has 8 percent, 576, and one of 9000 is held at 600. For a film of 500 the plain 50
// is more than its 40, hence the max.
std::int64_t ContinueWatching::tailFor(std::int64_t duration, bool film) {
  const std::int64_t plain = std::min<std::int64_t>(duration / 10, 90);
  if (!film) return plain;
  return std::max(plain, std::min<std::int64_t>(duration * 8 / 100, 600));
}

// The pointer leads into the current list and must not be used after _install, which may free that
// list.
const ContinueEntry* ContinueWatching::_find(std::int64_t contentId) const {
  for (const auto& e : *_entries)
    if (e.contentId == contentId) return &e;
  return nullptr;
}

std::optional<ContinueEntry> ContinueWatching::entryFor(std::int64_t contentId) const {
  if (const ContinueEntry* e = _find(contentId)) return *e;
  return std::nullopt;
}

// Keeps stamps rising even if the wall clock went back: with the newest entry at 1000 and the
// clock at 900 it gives 1001. Without this a fresh entry could sort behind an older one.
std::int64_t ContinueWatching::_stamp() const {
  std::int64_t stamp = now();
  std::int64_t newest = 0;
  bool any = false;
  for (const auto& e : *_entries) {
    newest = any ? std::max(newest, e.updatedAt) : e.updatedAt;
    any = true;
  }
  if (any && newest >= stamp) stamp = newest + 1;
  return stamp;
}

// Does nothing while writing is barred, which _read sets when the stored text was unreadable. A
// write that cannot be made leaves _dirty set, and flushIfDirty() tries again later.
void ContinueWatching::_write() {
  if (!_mayWrite) return;
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) {
      _dirty = true;
      return;
    }
    std::string text;
    // Sized from the last text written, so the buffer seldom has to grow.
    text.reserve(_writtenBytes + 1024);
    text += '[';
    // mergeRemote may leave more entries in memory than the limit; only the first, newest ones are
    // stored.
    const std::size_t n = std::min(_entries->size(), kMaxEntries);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) text += ',';
      (*_entries)[i].appendJson(text);
    }
    text += ']';
    _writtenBytes = text.size();
    // _dirty is cleared after this call and not before, so a throw here still leaves the write
    // owed.
    prefs->setString(kKey, text);
    _dirty = false;
  } catch (const std::exception& e) {
    _dirty = true;
    base::debugLog("continue", std::string("write refused: ") + e.what());
  }
}

// The one way in for changes by the viewer or the service. The old list is replaced and not
// edited, so anyone still holding it keeps a whole one.
void ContinueWatching::_install(std::vector<ContinueEntry> next) {
  _entries = std::make_shared<const std::vector<ContinueEntry>>(std::move(next));
  // What is written during the load lacks the stored entries, so this tells _read to write again
  // once both are merged.
  if (_loadStarted && !_loaded) _touchedWhileLoading = true;
  _write();
  notify();
}

// The first call starts the read; later ones wait for that same read and do not start another.
base::Task<void> ContinueWatching::load() {
  if (!_loadStarted) {
    _loadStarted = true;
    base::spawn(_read());
  }
  co_await _loadDone.wait();
}

base::Task<void> ContinueWatching::_read() {
  const std::int64_t generation = _generation;
  auto finish = [this] {
    _loaded = true;
    _loadDone.set();
  };
  // Taken before the wait, since the store may be destroyed while the text is being read.
  base::AliveGuard alive = _alive.guard();
  auto reading = detail::readStoredList(kKey);
  detail::StoredList stored = co_await reading;
  if (!alive) co_return;
  // The stored text is left as it is rather than replaced by a new list; _clear lifts the bar.
  if (!stored.readable) _mayWrite = false;
  // A clear while the text was being read: the list belonged to the viewer who left.
  if (generation != _generation || !stored.list) {
    // The waiters in load() are released here too; without this they would wait for good.
    finish();
    co_return;
  }
  std::vector<ContinueEntry> loaded;
  for (const Json& item : *stored.list) {
    if (!item.is_object()) continue;
    try {
      loaded.push_back(ContinueEntry::fromJson(item));
    } catch (const std::exception& e) {
      // One bad entry costs only itself.
      base::debugLog("continue", std::string("skipped a stored entry: ") + e.what());
    }
  }
  // Positions recorded while the list was being read are newer than it.
  std::vector<ContinueEntry> merged = *_entries;
  for (auto& e : loaded) {
    // An entry already in memory wins whole: the stored one, marks included, is not mixed into it.
    bool held = std::any_of(merged.begin(), merged.end(), [&](const auto& m) { return m.contentId == e.contentId; });
    if (!held) merged.push_back(std::move(e));
  }
  const bool rewrite = _touchedWhileLoading;
  _entries = std::make_shared<const std::vector<ContinueEntry>>(usableNewestFirst(std::move(merged)));
  // The merged list must be in place first, because this releases the waiters in load().
  finish();
  if (rewrite) _write();
  notify();
}

// Takes one report from the player. It first settles whether the report counts at all, then moves
// the position of the episode being left into the marks, and last puts the new entry at the front,
// or drops the title if it is finished.
base::Task<void> ContinueWatching::record(RecordArgs a) {
  const std::int64_t p = a.position;
  const std::int64_t d = a.duration;
  if (d <= 0) co_return;
  const ContinueEntry* e = _find(a.contentId);
  const bool callNamesEpisode = a.seasonKey && a.episodeIndex;
  const std::optional<std::string> callKey = episodeKeyOf(a.seasonKey, a.episodeIndex);

  std::int64_t prevPosition = 0;
  std::int64_t prevDuration = 0;
  if (e) {
    // For another episode of the title the position to protect is in that episode's mark. Without
    // a mark it stays 0 and the guard below does not apply.
    if (e->namesEpisode() && callNamesEpisode && !e->namesSameEpisode(a.seasonKey, a.episodeIndex)) {
      if (const EpisodeMark* m = e->markAt(*callKey)) {
        prevPosition = m->position;
        prevDuration = m->duration;
      }
    } else {
      prevPosition = e->position;
      prevDuration = e->duration;
    }
  }
  // A player that starts from 0 never overwrites a real resume point.
  if (!a.deliberate && prevPosition > 0) {
    // With 1400 of 2700 stored the limit is min(1350, 120) = 120, so a report of 20 is ignored. In
    // a clip of 100 seconds the limit is 50. A deliberate seek back skips this test.
    const std::int64_t limit = std::min<std::int64_t>(prevDuration / 2, 120);
    if (p < limit && prevPosition >= limit) co_return;
  }

  // Any sign of an episode, even just a label, makes it not a film, and so gives it the shorter
  // tail.
  const bool film = !a.seasonKey && !a.episodeIndex && !a.episodeLabel;
  const bool done = finished(p, d, film);
  if (done && callNamesEpisode) {
    // Started on its own; the list does not wait for the watched mark.
    base::spawn(WatchedEpisodes::instance().mark(a.contentId, *a.episodeIndex, a.episodeLabel, *a.seasonKey));
  }
  if (!done && p < 15) co_return;

  // A repeat of the front entry, as from a paused player, costs no write and no notice. It is not
  // skipped while a write is owed, nor when the front has a backdrop, which the new entry would
  // not carry.
  if (!_dirty && !done && !_entries->empty()) {
    const ContinueEntry& f = _entries->front();
    if (f.contentId == a.contentId && f.position == p && f.duration == d && f.title == a.title &&
        f.poster == a.poster && f.episodeLabel == a.episodeLabel && f.fileKey == a.fileKey && !f.backdrop &&
        f.namesSameEpisode(a.seasonKey, a.episodeIndex)) {
      co_return;
    }
  }

  EpisodeMarks marks = e ? e->episodes : EpisodeMarks{};
  // The viewer moved to another episode. The place in the old one is kept as a mark if it is at
  // least 15 seconds in and not yet in its tail: 1420 of 1500 leaves 80, less than 90, and is not
  // kept.
  if (e && e->namesEpisode() && !e->namesSameEpisode(a.seasonKey, a.episodeIndex) && e->position >= 15 &&
      e->duration - e->position >= tailFor(e->duration)) {
    putMark(marks, *e->episodeKey(), {e->position, e->duration, e->fileKey});
  }
  // The entry itself now holds this episode's position, and a mark beside it would be a second,
  // older one.
  if (callKey) dropMark(marks, *callKey);
  // The front holds the marks added first, so those go.
  if (marks.size() > kMaxMarks) marks.erase(marks.begin(), marks.end() - kMaxMarks);

  ContinueEntry made;
  made.contentId = a.contentId;
  made.title = a.title;
  made.poster = a.poster;
  made.episodeLabel = a.episodeLabel;
  made.seasonKey = a.seasonKey;
  made.episodeIndex = a.episodeIndex;
  made.fileKey = a.fileKey;
  made.position = p;
  made.duration = d;
  made.updatedAt = _stamp();

  std::vector<ContinueEntry> next;
  next.reserve(std::min(_entries->size() + 1, kMaxEntries));
  // A finished title gets no new entry, and its old one is skipped below, so its marks go with it.
  if (!done) {
    made.episodes = std::move(marks);
    next.push_back(made);
  }
  for (const auto& other : *_entries) {
    if (other.contentId == a.contentId) continue;
    // The new entry took one place, so a full list loses its last, oldest entry.
    if (!done && next.size() >= kMaxEntries) break;
    next.push_back(other);
  }
  // Has to run before _install, which empties next. A finished title is reported from made, as it
  // is no longer in the list.
  if (onReport) onReport(done ? made : next.front());
  _install(std::move(next));
}

// Asks in order: a position just handed over, then the same file, then the same episode. The
// answer is 0 when nothing fits or too little is left to be worth resuming.
std::int64_t ContinueWatching::positionFor(std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                                           const std::optional<std::string>& seasonKey,
                                           const std::optional<std::string>& fileKey) {
  if (_pendingHandOver && _pendingHandOver->contentId == contentId) {
    const std::int64_t age = base::clock().nowMs() - _pendingHandOver->madeAtMs;
    // Two minutes in milliseconds. A match uses the hand-over up, so it serves one start; a
    // request for another episode of the title leaves it waiting.
    if (age > 120'000) {
      _pendingHandOver.reset();
    } else if (_pendingHandOver->episodeIndex == episodeIndex && _pendingHandOver->seasonKey == seasonKey) {
      const std::int64_t at = _pendingHandOver->position;
      _pendingHandOver.reset();
      return at;
    }
  }
  const ContinueEntry* e = _find(contentId);
  if (!e) return 0;
  // A known file decides before the episode does, and here at least 90 seconds must be left,
  // whatever the length.
  if (fileKey) {
    auto leftEnough = [](std::int64_t position, std::int64_t duration) { return duration - position >= 90; };
    if (e->fileKey == fileKey) return leftEnough(e->position, e->duration) ? e->position : 0;
    for (const auto& [k, m] : e->episodes) {
      if (m.fileKey == fileKey) return leftEnough(m.position, m.duration) ? m.position : 0;
    }
    // The entry knows its file and it is another one, so its position does not carry over. An
    // entry without a file falls through to the episode test.
    if (e->fileKey) return 0;
  }
  if (namesAnEpisode(seasonKey, episodeIndex) && !e->namesSameEpisode(seasonKey, episodeIndex)) {
    auto k = episodeKeyOf(seasonKey, episodeIndex);
    const EpisodeMark* m = k ? e->markAt(*k) : nullptr;
    if (!m || m->duration <= 0) return 0;
    // A mark at 1450 of 1500 has 50 left, less than the tail of 90, so the episode starts from the
    // beginning.
    if (m->duration - m->position < tailFor(m->duration)) return 0;
    return m->position;
  }
  if (e->duration - e->position < tailFor(e->duration)) return 0;
  return e->position;
}

// Unlike positionFor, this gives the stored position even in the tail and leaves a pending
// hand-over alone.
std::optional<EpisodeMark> ContinueWatching::markFor(std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                                                     const std::optional<std::string>& seasonKey) const {
  const ContinueEntry* e = _find(contentId);
  if (!e) return std::nullopt;
  if (namesAnEpisode(seasonKey, episodeIndex) && !e->namesSameEpisode(seasonKey, episodeIndex)) {
    auto k = episodeKeyOf(seasonKey, episodeIndex);
    const EpisodeMark* m = k ? e->markAt(*k) : nullptr;
    if (!m || m->duration < 1) return std::nullopt;
    return *m;
  }
  if (e->duration < 1) return std::nullopt;
  return EpisodeMark{e->position, e->duration, e->fileKey};
}

// Holds one position at a time: a new one replaces the last, and a position below 1 cancels it.
void ContinueWatching::handOver(std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                                const std::optional<std::string>& seasonKey, std::int64_t position) {
  if (position < 1) {
    _pendingHandOver.reset();
    return;
  }
  _pendingHandOver = HandOver{base::clock().nowMs(), contentId, episodeIndex, seasonKey, position};
}

// Gives the current episode a new season key and index while its position and stamp stay. It acts
// only if the entry still names the old episode; when both places give the same key, or neither
// gives one, nothing is done.
base::Task<void> ContinueWatching::rekey(std::int64_t contentId, std::optional<std::int64_t> fromIndex,
                                         std::optional<std::string> fromKey, std::optional<std::int64_t> toIndex,
                                         std::optional<std::string> toKey) {
  const auto toEpisode = episodeKeyOf(toKey, toIndex);
  if (episodeKeyOf(fromKey, fromIndex) == toEpisode) co_return;
  const ContinueEntry* e = _find(contentId);
  if (!e || !e->namesSameEpisode(fromKey, fromIndex)) co_return;
  std::vector<ContinueEntry> next = *_entries;
  for (auto& entry : next) {
    if (entry.contentId != contentId) continue;
    entry.seasonKey = toKey;
    entry.episodeIndex = toIndex;
    // The entry now stands for this episode, so a mark under the same key would be a second
    // position for it.
    if (toEpisode) dropMark(entry.episodes, *toEpisode);
    break;
  }
  _install(std::move(next));
}

base::Task<void> ContinueWatching::repointFile(std::int64_t contentId, std::optional<std::string> from,
                                               std::optional<std::string> to) {
  if (from == to) co_return;
  const ContinueEntry* e = _find(contentId);
  // Compared as optionals, so an empty "from" fits an entry without a file. The files named in the
  // marks are not changed.
  if (!e || e->fileKey != from) co_return;
  std::vector<ContinueEntry> next = *_entries;
  for (auto& entry : next) {
    if (entry.contentId != contentId) continue;
    entry.fileKey = to;
    break;
  }
  _install(std::move(next));
}

base::Task<void> ContinueWatching::remove(std::int64_t contentId) {
  // Called even when the title is not in the list.
  if (onRemove) onRemove(contentId);
  std::vector<ContinueEntry> next;
  for (const auto& e : *_entries)
    if (e.contentId != contentId) next.push_back(e);
  _install(std::move(next));
  co_return;
}

// Brings the entry in line after episodes of a season were marked. The marks of those episodes go;
// then the title is removed, or only loses the marks, or gives way to an "up next" entry for the
// proposed episode.
base::Task<void> ContinueWatching::followSeasonMark(std::int64_t contentId, std::set<std::int64_t> indexes,
                                                    std::optional<UpNextPlace> upNext, bool removed,
                                                    std::string seasonKey) {
  const ContinueEntry* e = _find(contentId);
  if (!e) co_return;
  std::set<std::string> keys;
  for (std::int64_t i : indexes) keys.insert(std::to_string(i) + "@" + seasonKey);
  EpisodeMarks marks = e->episodes;
  const std::size_t before = marks.size();
  std::erase_if(marks, [&](const auto& p) { return keys.count(p.first) > 0; });
  const bool dropped = marks.size() != before;

  std::vector<ContinueEntry> next;
  if (removed) {
    for (const auto& other : *_entries)
      if (other.contentId != contentId) next.push_back(other);
  } else if (!upNext) {
    // Nothing changed, so nothing is written and no one is notified.
    if (!dropped) co_return;
    next = *_entries;
    for (auto& entry : next)
      if (entry.contentId == contentId) {
        entry.episodes = std::move(marks);
        break;
      }
  } else {
    auto own = e->episodeKey();
    // The place in the current episode is saved as a mark before the new entry replaces it, unless
    // that episode is among the marked ones or is in its tail.
    if (own && !keys.count(*own) && e->position >= 15 && e->duration - e->position >= tailFor(e->duration)) {
      putMark(marks, *own, {e->position, e->duration, e->fileKey});
    }
    ContinueEntry up;
    up.contentId = contentId;
    up.title = e->title;
    up.poster = e->poster;
    up.backdrop = e->backdrop;
    // The stamp is newer than the others, in keeping with its place at the front.
    up.updatedAt = _stamp();
    up.episodeLabel = upNext->episodeLabel;
    up.seasonKey = upNext->seasonKey;
    up.episodeIndex = upNext->episodeIndex;
    up.episodes = std::move(marks);
    next.push_back(std::move(up));
    for (const auto& other : *_entries)
      if (other.contentId != contentId) next.push_back(other);
  }
  _install(std::move(next));
}

// Joins the service's entries to the local ones. A remote entry replaces a local one only if it is
// newer, or if the local one is listed as stale, when the times do not count.
base::Task<void> ContinueWatching::mergeRemote(std::vector<ContinueEntry> remote, std::set<std::int64_t> stale,
                                               std::set<std::int64_t> removed) {
  std::vector<ContinueEntry> map;
  for (const auto& e : *_entries)
    if (!removed.count(e.contentId)) map.push_back(e);
  for (auto& r : remote) {
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& m) { return m.contentId == r.contentId; });
    const bool isStale = stale.count(r.contentId) > 0;
    if (it != map.end()) {
      const ContinueEntry& l = *it;
      // The viewer already started the episode the service proposes.
      if (r.isUpNext() && !l.isUpNext() && !isStale && l.namesSameEpisode(r.seasonKey, r.episodeIndex)) continue;
      // On equal stamps the local entry stays: 1000 against 1000 changes nothing.
      if (!isStale && l.updatedAt >= r.updatedAt) continue;
      // A copy, because l refers to the element that is overwritten below.
      EpisodeMarks marks = l.episodes;
      if (l.namesEpisode() && !l.namesSameEpisode(r.seasonKey, r.episodeIndex)) {
        // The local place in another episode lives on as a mark. The remote marks come after it
        // and win where the keys are the same.
        putMark(marks, *l.episodeKey(), {l.position, l.duration, l.fileKey});
      }
      for (auto& [k, m] : r.episodes) putMark(marks, k, m);
      r.episodes = std::move(marks);
      *it = std::move(r);
    } else {
      map.push_back(std::move(r));
    }
  }
  _install(usableNewestFirst(std::move(map)));
  co_return;
}

base::Task<void> ContinueWatching::clearLocal() { return instance()._clear(); }

base::Task<void> ContinueWatching::_clear() {
  if (onClear) onClear();
  // Makes a read still under way drop its list, which would otherwise bring the cleared entries
  // back.
  ++_generation;
  _entries = std::make_shared<const std::vector<ContinueEntry>>();
  notify();
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) {
      _mayWrite = true;
      // The old text is still stored, so the empty list is owed and flushIfDirty() writes it over
      // the old one later.
      _dirty = true;
      co_return;
    }
    for (const std::string& key : prefs->keys()) {
      // The list's own key is left for the step below, which has a second way to empty it.
      if (key.rfind(kPrefix, 0) == 0 && key != kKey) prefs->remove(key);
    }
    try {
      prefs->remove(kKey);
    } catch (...) {
      // If the key cannot be removed, an empty list in its place reads the same at the next start.
      prefs->setString(kKey, "[]");
    }
    // Whatever could not be read is gone now, so there is nothing left to protect from writing.
    _mayWrite = true;
    _dirty = false;
  } catch (const std::exception& e) {
    _mayWrite = true;
    _dirty = true;
    base::debugLog("continue", std::string("wipe refused: ") + e.what());
  }
}

base::Task<void> ContinueWatching::flushIfDirty() {
  if (_dirty) _write();
  co_return;
}

}  // namespace bl
