/*
 * Keeps the watched marks of each title in memory and mirrors the whole map as JSON into the
 * preferences. Queries look only at memory. Since a write replaces all that is stored, changes
 * first await the one read of the old text; undoSeason relies on the setSeason before it having
 * done so. Two tests of equality are at work: an episode counts as watched by place or by label
 * numbers, while duplicate rows are judged by place alone. Listeners are told after each change in
 * memory, before the write.
 */
#include "features/home/data/watched_episodes.h"

#include <glib.h>

#include <algorithm>

#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "features/home/data/stored_json.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

using base::Json;

// Holding the store through a pointer lets resetForTest destroy it and the next instance() call
// build a new one.
std::unique_ptr<WatchedEpisodes>* slot() {
  static std::unique_ptr<WatchedEpisodes> s;
  return &s;
}

// One shared empty list lets rows() return a reference even for a title without marks.
const WatchedRows& noRows() {
  static const WatchedRows none;
  return none;
}

// Reads 1..maxDigits digits; fails when more digits follow.
bool readNumber(std::string_view s, std::size_t& at, std::size_t maxDigits, int& out) {
  std::size_t start = at;
  while (at < s.size() && g_ascii_isdigit(s[at])) ++at;
  const std::size_t n = at - start;
  // The whole run of digits is measured before it is judged, so a long number fails instead of
  // being cut: with a limit of 3, "2024" gives n = 4 and no result. The limit also keeps std::stoi
  // within the range of int.
  if (n == 0 || n > maxDigits) return false;
  out = std::stoi(std::string(s.substr(start, n)));
  return true;
}

void skipSpace(std::string_view s, std::size_t& at) {
  while (at < s.size() && g_ascii_isspace(s[at])) ++at;
}

bool sameNumbers(const WatchedEpisode& row, const EpisodeNumbers& n) {
  // An empty optional never equals a number, so a row stored without its numbers cannot match
  // here.
  return row.season == n.season && row.episode == n.episode;
}

// Drops the rows of that place, and of those numbers when the label has them.
WatchedRows withoutEpisode(const WatchedRows& rows, const std::string& seasonKey, std::int64_t index,
                           const std::optional<std::string>& label) {
  const auto numbers = episodeNumbersOf(label);
  WatchedRows out;
  for (const auto& r : rows) {
    if (r.seasonKey == seasonKey && r.episodeIndex == index) continue;
    // One call can drop several rows: S01E03 held under two season keys loses both.
    if (numbers && sameNumbers(r, *numbers)) continue;
    out.push_back(r);
  }
  return out;
}

// Compares place only, so the same episode may hold one row in each variant of its season.
bool holdsRow(const WatchedRows& rows, const WatchedEpisode& row) {
  return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.sameRowAs(row); });
}

}  // namespace

// Spaces may stand before either letter and at the end, but not between a letter and its digits:
// "s2 e5" reads, "s 2e5" does not.
std::optional<EpisodeNumbers> episodeNumbersOf(const std::optional<std::string>& label) {
  if (!label) return std::nullopt;
  std::string_view s = *label;
  std::size_t at = 0;
  EpisodeNumbers n;
  skipSpace(s, at);
  if (at >= s.size() || g_ascii_tolower(s[at]) != 's') return std::nullopt;
  ++at;
  if (!readNumber(s, at, 3, n.season)) return std::nullopt;
  skipSpace(s, at);
  if (at >= s.size() || g_ascii_tolower(s[at]) != 'e') return std::nullopt;
  ++at;
  if (!readNumber(s, at, 4, n.episode)) return std::nullopt;
  skipSpace(s, at);
  // Any text left over rejects the label: "S01E03 Pilot" stops at the P and gives none.
  if (at != s.size()) return std::nullopt;
  return n;
}

Json WatchedEpisode::toJson() const {
  Json j = Json::object();
  j["seasonKey"] = seasonKey;
  j["episodeIndex"] = episodeIndex;
  // Unknown numbers are left out rather than written as null; fromJson takes a missing key as
  // none.
  if (season) j["season"] = *season;
  if (episode) j["episode"] = *episode;
  return j;
}

std::optional<WatchedEpisode> WatchedEpisode::fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const Json* key = base::member(j, "seasonKey");
  const Json* index = base::member(j, "episodeIndex");
  if (!key || !key->is_string() || key->get<std::string>().empty()) return std::nullopt;
  // The order of the tests matters: pointer, then type, then value, so get runs only on an
  // integer.
  if (!index || !index->is_number_integer() || index->get<std::int64_t>() < 0) return std::nullopt;
  WatchedEpisode w{key->get<std::string>(), index->get<std::int64_t>(), std::nullopt, std::nullopt};
  // A bad or missing number does not cost the row; it can then be matched by place alone.
  if (const Json* s = base::member(j, "season"); s && s->is_number_integer()) w.season = s->get<std::int64_t>();
  if (const Json* e = base::member(j, "episode"); e && e->is_number_integer()) w.episode = e->get<std::int64_t>();
  return w;
}

WatchedEpisode WatchedEpisode::finished(std::string seasonKey, std::int64_t episodeIndex,
                                        const std::optional<std::string>& label) {
  WatchedEpisode w{std::move(seasonKey), episodeIndex, std::nullopt, std::nullopt};
  if (auto n = episodeNumbersOf(label)) {
    w.season = n->season;
    w.episode = n->episode;
  }
  return w;
}

bool episodeIsWatched(const WatchedRows& rows, std::int64_t episodeIndex, const std::optional<std::string>& label,
                      const std::string& seasonKey) {
  if (rows.empty()) return false;
  const auto numbers = episodeNumbersOf(label);
  for (const auto& r : rows) {
    if (r.seasonKey == seasonKey && r.episodeIndex == episodeIndex) return true;
    // Numbers match whatever the season key: a row at s1-1080, index 2, with season 1 and episode
    // 3 also answers for s1-720, index 7, labelled S01E03.
    if (numbers && sameNumbers(r, *numbers)) return true;
  }
  return false;
}

WatchedRows mergeWatchedEpisodes(const WatchedRows& base, const WatchedRows& extra) {
  WatchedRows out = base;
  // A place already held keeps the row from base, numbers included; the incoming copy is dropped.
  for (const auto& row : extra)
    if (!holdsRow(out, row)) out.push_back(row);
  // Trims from the front, where the oldest rows are: 2000 rows and one new one make 2001, and the
  // first is erased.
  if (out.size() > WatchedEpisodes::kMaxRows) out.erase(out.begin(), out.end() - WatchedEpisodes::kMaxRows);
  return out;
}

// ---------------------------------------------------------------- store

WatchedEpisodes& WatchedEpisodes::instance() {
  auto* s = slot();
  // The constructor is private, so std::make_unique could not reach it.
  if (!*s) s->reset(new WatchedEpisodes());
  return **s;
}

void WatchedEpisodes::resetForTest() { slot()->reset(); }

// The reference points into _byTitle and holds only until the next _put or clear. Callers must
// finish with it before they store the title again.
const WatchedRows& WatchedEpisodes::rows(std::int64_t contentId) const {
  for (const auto& [id, rows] : _byTitle)
    if (id == contentId) return rows;
  return noRows();
}

std::vector<std::int64_t> WatchedEpisodes::titles() const {
  std::vector<std::int64_t> out;
  for (const auto& [id, rows] : _byTitle) out.push_back(id);
  return out;
}

void WatchedEpisodes::_put(std::int64_t contentId, WatchedRows rows) {
  // The rows come in by value, so erasing the old entry cannot destroy what is about to be stored.
  std::erase_if(_byTitle, [&](const auto& p) { return p.first == contentId; });
  // An empty row list still gets an entry, so a title whose last mark was removed keeps one of the
  // 60 places.
  _byTitle.emplace_back(contentId, std::move(rows));
  if (_byTitle.size() > kMaxTitles) _byTitle.erase(_byTitle.begin(), _byTitle.end() - kMaxTitles);
}

// Must come after load(): the text is replaced as a whole, and stored marks not yet in memory
// would be lost.
void WatchedEpisodes::_write() {
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) return;
    Json list = Json::array();
    for (const auto& [id, rows] : _byTitle) {
      Json episodes = Json::array();
      for (const auto& r : rows) episodes.push_back(r.toJson());
      list.push_back(Json{{"contentId", id}, {"episodes", std::move(episodes)}});
    }
    prefs->setString(kKey, base::dumpJson(list));
  } catch (const std::exception& e) {
    // The marks stay in memory; the next write stores them.
    base::debugLog("watched", std::string("write refused: ") + e.what());
  }
}

base::Task<void> WatchedEpisodes::load() {
  if (!_readStarted) {
    // Set before the read is spawned, so a second caller arriving meanwhile only waits. It is not
    // lowered again, not even by a clear.
    _readStarted = true;
    base::spawn(_read());
  }
  co_await _readDone.wait();
}

base::Task<void> WatchedEpisodes::_read() {
  const std::int64_t generation = _generation;
  base::AliveGuard alive = _alive.guard();
  auto reading = detail::readStoredList(kKey);
  detail::StoredList stored = co_await reading;
  // The store may have been destroyed during the await, so the guard is asked before any member is
  // touched, _generation included.
  if (!alive) co_return;
  // Cleared while reading: the stored marks belonged to the viewer who left.
  if (generation != _generation || !stored.list) {
    // The event is set on this path too, or tasks waiting in load() would not resume.
    _readDone.set();
    co_return;
  }
  std::vector<std::pair<std::int64_t, WatchedRows>> read;
  for (const Json& item : *stored.list) {
    const Json* id = base::member(item, "contentId");
    const Json* episodes = base::member(item, "episodes");
    // One malformed item is skipped without giving up the rest of the list.
    if (!id || !id->is_number_integer() || !episodes || !episodes->is_array()) continue;
    WatchedRows rows;
    for (const Json& e : *episodes)
      if (auto row = WatchedEpisode::fromJson(e)) rows.push_back(std::move(*row));
    const std::int64_t contentId = id->get<std::int64_t>();
    // When a title is listed twice, its last entry wins.
    std::erase_if(read, [&](const auto& p) { return p.first == contentId; });
    read.emplace_back(contentId, std::move(rows));
  }
  // Marks made while the text was being read join the stored ones.
  auto memory = std::move(_byTitle);
  _byTitle = std::move(read);
  if (_byTitle.size() > kMaxTitles) _byTitle.erase(_byTitle.begin(), _byTitle.end() - kMaxTitles);
  // Stored rows come first and those from memory behind them, so the row limit spares the newer
  // marks. Each _put also moves its title to the end. The explicit this is needed because the
  // binding named rows hides the method.
  for (auto& [id, rows] : memory) _put(id, mergeWatchedEpisodes(this->rows(id), rows));
  _readDone.set();
  notify();
}

base::Task<bool> WatchedEpisodes::mark(std::int64_t contentId, std::int64_t episodeIndex,
                                       std::optional<std::string> label, std::string seasonKey) {
  if (contentId <= 0 || seasonKey.empty() || episodeIndex < 0) co_return false;
  WatchedEpisode row = WatchedEpisode::finished(std::move(seasonKey), episodeIndex, label);
  // Numbers do not count here: an episode already shown as watched through another variant still
  // gets a row of its own.
  if (holdsRow(rows(contentId), row)) co_return false;
  _put(contentId, mergeWatchedEpisodes(rows(contentId), {row}));
  notify();
  // The mark already shows in memory. _read merges it with the stored rows, and only then may the
  // map be written.
  auto reading = load();
  co_await reading;
  _write();
  co_return true;
}

base::Task<bool> WatchedEpisodes::unmark(std::int64_t contentId, std::int64_t episodeIndex,
                                         std::optional<std::string> label, std::string seasonKey) {
  // Unlike mark, this waits before changing anything: a row removed earlier would come back when
  // the stored rows are merged in.
  auto reading = load();
  co_await reading;
  const WatchedRows& before = rows(contentId);
  WatchedRows after = withoutEpisode(before, seasonKey, episodeIndex, label);
  // withoutEpisode only drops rows, so equal sizes mean nothing matched.
  if (after.size() == before.size()) co_return false;
  _put(contentId, std::move(after));
  notify();
  _write();
  co_return true;
}

bool WatchedEpisodes::isWatched(std::int64_t contentId, const std::string& seasonKey, std::int64_t episodeIndex,
                                const std::optional<std::string>& label) const {
  return episodeIsWatched(rows(contentId), episodeIndex, label, seasonKey);
}

bool WatchedEpisodes::isSeasonWatched(std::int64_t contentId, const std::string& seasonKey,
                                      const std::vector<GuideEpisode>& episodes) const {
  // std::all_of is true for an empty range, which would show a season without episodes as watched.
  if (episodes.empty()) return false;
  const WatchedRows& r = rows(contentId);
  return std::all_of(episodes.begin(), episodes.end(),
                     [&](const GuideEpisode& e) { return episodeIsWatched(r, e.index, e.label, seasonKey); });
}

std::optional<double> WatchedEpisodes::progressOrWatched(std::optional<double> progress, std::int64_t contentId,
                                                         const std::string& seasonKey, std::int64_t episodeIndex,
                                                         const std::optional<std::string>& label) const {
  // A known position wins over the mark, even 0.0; without one, a marked episode reads as
  // complete.
  if (progress) return progress;
  if (isWatched(contentId, seasonKey, episodeIndex, label)) return 1.0;
  return std::nullopt;
}

base::Task<std::optional<SeasonChange>> WatchedEpisodes::setSeason(std::int64_t contentId,
                                                                   std::vector<GuideEpisode> episodes,
                                                                   std::string seasonKey, bool watched) {
  auto reading = load();
  co_await reading;
  const WatchedRows before = rows(contentId);
  WatchedRows now = before;
  bool changed = false;
  for (const auto& e : episodes) {
    if (!watched) {
      WatchedRows fewer = withoutEpisode(now, seasonKey, e.index, e.label);
      if (fewer.size() != now.size()) {
        now = std::move(fewer);
        changed = true;
      }
    } else if (!episodeIsWatched(now, e.index, e.label, seasonKey)) {
      now = mergeWatchedEpisodes(now, {WatchedEpisode::finished(seasonKey, e.index, e.label)});
      changed = true;
    }
  }
  if (!changed) co_return std::nullopt;
  SeasonChange change;
  // Comparing the lists before and after also catches rows pushed out by the limit. Adding 3
  // episodes to a title with 2000 rows puts the 3 oldest into removed, so undoSeason can bring
  // them back.
  for (const auto& r : now)
    if (!holdsRow(before, r)) change.added.push_back(r);
  for (const auto& r : before)
    if (!holdsRow(now, r)) change.removed.push_back(r);
  _put(contentId, std::move(now));
  notify();
  _write();
  co_return change;
}

base::Task<void> WatchedEpisodes::undoSeason(std::int64_t contentId, SeasonChange change) {
  WatchedRows kept;
  // Works on the rows as they are now, so marks made since at other places stay. Restored rows go
  // to the end, not to their former position.
  for (const auto& r : rows(contentId))
    if (!holdsRow(change.added, r)) kept.push_back(r);
  _put(contentId, mergeWatchedEpisodes(kept, change.removed));
  notify();
  _write();
  co_return;
}

base::Task<void> WatchedEpisodes::replaceRemote(std::int64_t contentId, WatchedRows remote) {
  auto reading = load();
  co_await reading;
  const WatchedRows& mine = rows(contentId);
  // Neither order nor numbers count: rows at index 0 and 1 equal the same two places listed as 1
  // and 0, and nothing is written.
  const bool same = mine.size() == remote.size() &&
                    std::all_of(mine.begin(), mine.end(), [&](const auto& r) { return holdsRow(remote, r); });
  if (same) co_return;
  _put(contentId, std::move(remote));
  notify();
  _write();
}

base::Task<void> WatchedEpisodes::mergeRemote(std::int64_t contentId, WatchedRows remote) {
  if (remote.empty()) co_return;
  auto reading = load();
  co_await reading;
  const WatchedRows& mine = rows(contentId);
  WatchedRows merged = mergeWatchedEpisodes(mine, remote);
  // A title at the row limit keeps its count while the oldest rows give way.
  if (merged == mine) co_return;
  _put(contentId, std::move(merged));
  notify();
  _write();
}

base::Task<void> WatchedEpisodes::clearLocal() { return instance()._clear(); }

base::Task<void> WatchedEpisodes::_clear() {
  ++_generation;
  _byTitle.clear();
  notify();
  try {
    // Memory is emptied first, so the marks are gone from view even when the preferences cannot be
    // reached.
    if (auto prefs = AppStorage::prefs()) prefs->remove(kKey);
  } catch (...) {
  }
  co_return;
}

}  // namespace bl
