/*
 * Keeps the device's continue-watching list and watched marks in step with the signed-in account
 * on the service. Local changes arrive through the ContinueWatching hooks set in start, become one
 * queued op per title, and are sent by a single drain. A refresh drains first, then reads the
 * service's list, sends what the device is ahead on and merges the rest. An account change raises
 * _generation, which work resuming after an await compares with the value it began with, to
 * discard results for the earlier account. The outbox in preferences carries unsent ops over a
 * restart.
 */
#include "features/home/data/playback_progress_sync.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/api/iso_time.h"
#include "core/app_lifecycle.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "features/auth/auth_service.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

using base::Json;

std::unique_ptr<PlaybackProgressSync>* slot() {
  static std::unique_ptr<PlaybackProgressSync> s;
  return &s;
}

// How long ago `at` was; a stored time too far back for the arithmetic counts as the oldest.
std::int64_t ageOf(std::int64_t now, std::int64_t at) {
  std::int64_t age = 0;
  // Overflow with a negative `at` means a far past, so the age is the maximum and the drain drops
  // the op; otherwise `at` lies too far ahead and the age is 0.
  if (__builtin_sub_overflow(now, at, &age)) return at < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
  return age;
}

// An integer, or a text that is wholly a decimal integer.
std::optional<std::int64_t> intFromText(const Json* v) {
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (!v->is_string()) return std::nullopt;
  const std::string& s = v->get_ref<const std::string&>();
  std::int64_t out = 0;
  const char* begin = s.data();
  const char* end = s.data() + s.size();
  // std::from_chars takes a minus but no plus, so the plus is stepped over here. "+12" gives 12;
  // "12a", "+" and an empty text give nullopt.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return out;
}

// Absent or null reads absent; another kind than text fails the item.
bool textOrAbsent(const Json& j, const char* key, std::optional<std::string>& out) {
  const Json* v = base::member(j, key);
  if (!v || v->is_null()) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

Json textOrNull(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

std::optional<std::string> viewerId() {
  const auto& user = AuthService::instance().user();
  if (!user) return std::nullopt;
  return user->id;
}

}  // namespace

// ---------------------------------------------------------------- operations

Json PendingProgress::toJson() const {
  Json j = Json::object();
  j["k"] = removal ? "d" : "p";
  if (body) j["b"] = *body;
  j["t"] = time;
  return j;
}

// Requires a time on every op and a body on every progress op, which is what lets the drain
// dereference body unchecked. A "k" other than "d" is read as progress.
std::optional<PendingProgress> PendingProgress::fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto t = intFromText(base::member(j, "t"));
  if (!t) return std::nullopt;
  PendingProgress op;
  op.time = *t;
  if (const Json* k = base::member(j, "k"); k && k->is_string() && k->get<std::string>() == "d") {
    op.removal = true;
    return op;
  }
  const Json* b = base::member(j, "b");
  if (!b || !b->is_object()) return std::nullopt;
  op.body = *b;
  return op;
}

Json PlaybackProgressSync::poolWrite(const ContinueEntry& e) {
  Json payload = Json::object();
  payload["title"] = e.title;
  payload["poster"] = textOrNull(e.poster);
  payload["backdrop"] = textOrNull(e.backdrop);
  payload["fileKey"] = textOrNull(e.fileKey);
  Json body = Json::object();
  body["contentId"] = e.contentId;
  body["position"] = e.position;
  body["duration"] = e.duration;
  body["seasonKey"] = textOrNull(e.seasonKey);
  body["episodeIndex"] = e.episodeIndex ? Json(*e.episodeIndex) : Json(nullptr);
  body["episodeLabel"] = textOrNull(e.episodeLabel);
  body["payload"] = std::move(payload);
  return body;
}

// Rejects an item instead of repairing it: the id, position, duration and time must all parse, and
// a "local:" season key is refused, just as _owe doesn't send such entries.
std::optional<ContinueEntry> PlaybackProgressSync::entryFromPool(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  auto id = intFromText(base::member(item, "contentId"));
  auto position = intFromText(base::member(item, "position"));
  auto duration = intFromText(base::member(item, "duration"));
  auto updated = base::readString(item, "updatedAt");
  std::optional<std::int64_t> updatedAt = updated ? parseIsoMs(*updated) : std::nullopt;
  if (!id || !position || !duration || !updatedAt || *id <= 0) return std::nullopt;
  static const Json empty = Json::object();
  const Json* p = base::member(item, "payload");
  const Json& payload = p && p->is_object() ? *p : empty;
  std::optional<std::string> seasonKey;
  if (const Json* k = base::member(item, "seasonKey"); k && k->is_string()) seasonKey = k->get<std::string>();
  if (seasonKey && seasonKey->rfind("local:", 0) == 0) return std::nullopt;
  auto index = intFromText(base::member(item, "episodeIndex"));
  // Zero position and duration together with a season and an index mark an episode that is up
  // next. Otherwise at least 15 must be played and some must remain: 15 of 16 passes, 14 of 100
  // and 100 of 100 don't.
  const bool upNext = *position == 0 && *duration == 0 && seasonKey && index;
  if (!upNext && (*position < 15 || *duration <= *position)) return std::nullopt;

  ContinueEntry e;
  std::optional<std::string> seriesTitle, title;
  if (!textOrAbsent(item, "episodeLabel", e.episodeLabel) || !textOrAbsent(payload, "seriesTitle", seriesTitle) ||
      !textOrAbsent(payload, "title", title) || !textOrAbsent(payload, "fileKey", e.fileKey) ||
      !textOrAbsent(payload, "poster", e.poster) || !textOrAbsent(payload, "backdrop", e.backdrop)) {
    return std::nullopt;
  }
  e.contentId = *id;
  e.title = seriesTitle ? *seriesTitle : title ? *title : tr("Continue watching");
  e.position = *position;
  e.duration = *duration;
  e.updatedAt = *updatedAt;
  e.seasonKey = seasonKey;
  e.episodeIndex = index;
  return e;
}

// Doubles from 20 s with each failure: 0 earlier failures give 20 s, 1 gives 40, 4 gives 320, and
// from 5 on the 640 is clamped to 600. Capping the shift at 5 keeps a long run of failures from
// overflowing it.
std::int64_t PlaybackProgressSync::retryDelayMs(int failuresBefore) {
  const std::int64_t seconds = 20LL << std::min(failuresBefore, 5);
  return std::clamp<std::int64_t>(seconds, 20, 600) * 1000;
}

// ---------------------------------------------------------------- the sync

PlaybackProgressSync& PlaybackProgressSync::instance() {
  auto* s = slot();
  if (!*s) s->reset(new PlaybackProgressSync());
  return **s;
}

// The hooks capture `this`, so they are cleared before the instance is destroyed. Only a started
// instance has set them, hence the check.
void PlaybackProgressSync::resetForTest() {
  if (*slot() && (*slot())->_started) {
    auto& cw = ContinueWatching::instance();
    cw.onReport = nullptr;
    cw.onRemove = nullptr;
    cw.onClear = nullptr;
  }
  slot()->reset();
}

PlaybackProgressSync::PlaybackProgressSync() : now([] { return base::clock().wallMs(); }) {}

// A second call does nothing, so the hooks and listeners are set once. The closing _authChanged
// picks up a viewer who signed in before the listener existed.
void PlaybackProgressSync::start() {
  if (_started) return;
  _started = true;
  auto& cw = ContinueWatching::instance();
  cw.onReport = [this](const ContinueEntry& e) { _report(e); };
  cw.onRemove = [this](std::int64_t id) { _remove(id); };
  cw.onClear = [this] { _cleared(); };
  base::spawn(WatchedEpisodes::instance().load());
  _auth = AuthService::instance().listen([this] { _authChanged(); });
  _lifecycle = AppLifecycle::onResume([this] { didResume(); });
  _authChanged();
}

void PlaybackProgressSync::didResume() {
  if (_account) base::spawn(refresh());
}

std::vector<std::int64_t> PlaybackProgressSync::pendingTitles() const {
  std::vector<std::int64_t> out;
  for (const auto& [id, op] : _ops) out.push_back(id);
  return out;
}

const PlaybackProgressSync::Op* PlaybackProgressSync::_opFor(std::int64_t contentId) const {
  for (const auto& [id, op] : _ops)
    if (id == contentId) return &op;
  return nullptr;
}

// Compares the shared pointer, not the contents: if a newer op for the title was queued while this
// one was in flight, the newer one stays in the queue.
void PlaybackProgressSync::_dropIfSame(std::int64_t contentId, const Op& op) {
  std::erase_if(_ops, [&](const auto& p) { return p.first == contentId && p.second == op; });
}

bool PlaybackProgressSync::_knows(std::int64_t contentId) const {
  return std::find(_known.begin(), _known.end(), contentId) != _known.end();
}
void PlaybackProgressSync::_know(std::int64_t contentId) {
  if (!_knows(contentId)) _known.push_back(contentId);
}
void PlaybackProgressSync::_unknow(std::int64_t contentId) { std::erase(_known, contentId); }

// ---- queuing

void PlaybackProgressSync::_report(const ContinueEntry& entry) {
  // A finished title, like a removal, is stored at once; plain progress stays in memory until some
  // later store of the outbox.
  const bool final = entry.duration >= 1 && ContinueWatching::finished(entry.position, entry.duration, entry.isFilm());
  auto op = std::make_shared<const PendingProgress>(PendingProgress{false, poolWrite(entry), now()});
  _queue(entry.contentId, std::move(op), final);
}

void PlaybackProgressSync::_remove(std::int64_t contentId) {
  auto op = std::make_shared<const PendingProgress>(PendingProgress{true, std::nullopt, now()});
  _queue(contentId, std::move(op), true);
}

// Keeps at most one op per title. A newer op takes over the older one's place in the queue, so
// frequent reports neither pile up nor lose their turn. With no account, nothing is queued.
void PlaybackProgressSync::_queue(std::int64_t contentId, Op op, bool storeNow) {
  if (!_account) return;
  bool replaced = false;
  for (auto& [id, existing] : _ops) {
    if (id == contentId) {
      existing = op;
      replaced = true;
      break;
    }
  }
  if (!replaced) _ops.emplace_back(contentId, std::move(op));
  if (storeNow) _storeOutbox();
  if (!_drainRun) base::spawn(_drain());
}

// ---- the drain

base::Task<void> PlaybackProgressSync::_drain() {
  std::shared_ptr<Run> run = _drainRun;
  if (!run) {
    run = std::make_shared<Run>();
    // Set before the spawn, so a caller arriving during the drain joins this run and two loops
    // don't send the same op.
    _drainRun = run;
    base::spawn(_runDrain(run));
  }
  co_await run->done.wait();
}

base::Task<void> PlaybackProgressSync::_runDrain(std::shared_ptr<Run> run) {
  base::AliveGuard alive = _alive.guard();
  _retry.cancel();
  bool failed = false;
  while (!_ops.empty() && !failed) {
    const std::int64_t id = _ops.front().first;
    const Op op = _ops.front().second;
    const std::int64_t generation = _generation;
    const std::int64_t age = ageOf(now(), op->time);
    // AuthService may already report another viewer before _authChanged has run, so the viewer is
    // asked again for each op. Ops for the wrong viewer or older than kMaxAgeMs are dropped
    // unsent.
    if (!_account || viewerId() != _account || age > kMaxAgeMs) {
      _dropIfSame(id, op);
      continue;
    }
    std::optional<std::string> result;
    std::optional<int> status;
    bool sent = false;
    bool serviceFailure = false;
    try {
      if (op->removal) {
        std::string path = std::string(kProgressPath) + "/" + std::to_string(id);
        // An op that waited tells the service its age instead of a clock time, so the two clocks
        // needn't agree. An op younger than kAgeNoteMs goes without it.
        if (age >= kAgeNoteMs) path += "?ageMs=" + std::to_string(age);
        auto call = api().del(std::move(path));
        co_await call;
      } else {
        Json body = *op->body;
        if (age >= kAgeNoteMs) body["ageMs"] = age;
        auto call = api().postJson(kProgressPath, std::move(body), false);
        Decoded answer = co_await call;
        if (answer && answer->is_object()) result = base::readString(*answer, "result");
      }
      sent = true;
    } catch (const ApiException& e) {
      status = e.status();
      serviceFailure = true;
    } catch (const std::exception& e) {
      base::debugLog("progress", std::string("send failed: ") + e.what());
    }
    if (!alive) co_return;
    // The viewer changed meanwhile: this answer is about an outbox that is gone.
    if (generation != _generation) continue;
    if (sent) {
      _dropIfSame(id, op);
      _failures = 0;
      // The answer decides whether the service still lists the title: "saved" and "advanced" make
      // it known, "done" and a removal make it unknown. "stale" leaves _known alone and notes the
      // title for the next mergeRemote.
      if (op->removal) {
        _unknow(id);
      } else if (result == "saved" || result == "advanced") {
        _know(id);
      } else if (result == "done") {
        _unknow(id);
      } else if (result == "stale") {
        if (std::find(_stale.begin(), _stale.end(), id) == _stale.end()) _stale.push_back(id);
      }
      if (result == "advanced" || result == "stale") _startRefreshSoon();
      continue;
    }
    // Refusals in the 400s are final except 401, 408 and 429. A 404 drops the op and the loop goes
    // on; a 429, a 503 or an error without a status stops the loop and leaves the op queued for
    // the retry.
    if (serviceFailure && status && *status >= 400 && *status <= 499 && *status != 401 && *status != 408 &&
        *status != 429) {
      // The service will never take this one.
      _dropIfSame(id, op);
      continue;
    }
    failed = true;
  }
  if (failed) {
    // The delay uses the count before this failure, so the first one waits 20 s. _failures returns
    // to 0 when an op gets through.
    const int before = _failures++;
    _retry = base::Timer::once(retryDelayMs(before), [this] { base::spawn(_drain()); });
  }
  // Even after a full success the outbox is rewritten if ops are on disk, since otherwise they'd
  // be loaded and sent again after a restart. When nothing was stored, the write is skipped.
  if (failed || _storedOps > 0) _storeOutbox();
  // The run is released before its waiters are woken, so one that calls _drain again starts a new
  // loop instead of joining a finished one.
  if (_drainRun == run) _drainRun.reset();
  run->done.set();
}

void PlaybackProgressSync::_startRefreshSoon() {
  // The refresh's own drain joins this one, so it reads the list once this drain ends.
  if (!_refreshRun) base::spawn(refresh());
}

// ---- the stored outbox

void PlaybackProgressSync::_storeOutbox() {
  if (!_account) return;
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) return;
    Json ops = Json::object();
    for (const auto& [id, op] : _ops) ops[std::to_string(id)] = op->toJson();
    Json known = Json::array();
    for (std::int64_t id : _known) known.push_back(id);
    Json stored = Json::object();
    stored["account"] = *_account;
    stored["ops"] = std::move(ops);
    stored["known"] = std::move(known);
    stored["synced"] = _synced;
    prefs->setString(kOutboxKey, base::dumpJson(stored));
    _storedOps = _ops.size();
  } catch (const std::exception& e) {
    base::debugLog("progress", std::string("outbox not stored: ") + e.what());
  }
}

// Reads the stored outbox at most once per account period: _outboxLoaded is set before the read,
// so even a failed one isn't repeated until _reset.
void PlaybackProgressSync::_loadOutbox(std::int64_t generation) {
  if (_outboxLoaded || !_account || generation != _generation) return;
  _outboxLoaded = true;
  try {
    auto prefs = AppStorage::prefs();
    auto text = prefs ? prefs->getString(kOutboxKey) : std::nullopt;
    auto stored = text ? base::parseJson(*text) : std::nullopt;
    const Json* account = stored ? base::member(*stored, "account") : nullptr;
    // Another account's outbox is never read, let alone sent.
    if (stored && stored->is_object() && account && account->is_string() && account->get<std::string>() == *_account) {
      if (auto synced = intFromText(base::member(*stored, "synced"))) _synced = *synced;
      if (const Json* ops = base::member(*stored, "ops"); ops && ops->is_object()) {
        for (const auto& [key, value] : ops->items()) {
          auto id = intFromText(&static_cast<const Json&>(Json(key)));
          auto op = PendingProgress::fromJson(value);
          // An op queued since sign-in is newer than the stored one for the same title, so the
          // stored one is skipped.
          if (!id || !op || _opFor(*id)) continue;
          _ops.emplace_back(*id, std::make_shared<const PendingProgress>(std::move(*op)));
        }
        _storedOps = ops->size();
      }
      if (const Json* known = base::member(*stored, "known"); known && known->is_array()) {
        for (const Json& k : *known)
          if (auto id = intFromText(&k)) _know(*id);
      }
    }
  } catch (const std::exception& e) {
    base::debugLog("progress", std::string("outbox not read: ") + e.what());
  }
  // With no earlier sync, the present becomes the baseline: _owe won't send titles that the
  // service lacks and that last changed before it, so a first sign-in doesn't upload the device's
  // old list.
  if (_synced == 0) _synced = now();
}

// ---- refresh

base::Task<void> PlaybackProgressSync::refresh() {
  if (!_account) co_return;
  std::shared_ptr<Run> run = _refreshRun;
  if (!run) {
    run = std::make_shared<Run>();
    _refreshRun = run;
    base::spawn(_runRefresh(run, _generation));
  }
  co_await run->done.wait();
}

// Queues the local entries that are newer than the service's and says whether there were any. If
// the service has time 1000 for a title, a local change at 1500 is queued and one at 900 isn't.
// For an unlisted title that isn't in _known, _synced stands in for the service's time, so only
// changes since the last finished refresh count.
bool PlaybackProgressSync::_owe(const Json& items) {
  std::map<std::int64_t, ContinueEntry> remote;
  for (const Json& item : items)
    if (auto e = entryFromPool(item)) remote.emplace(e->contentId, std::move(*e));
  bool queued = false;
  auto list = ContinueWatching::instance().entries();
  for (const ContinueEntry& l : *list) {
    if (_opFor(l.contentId) || l.isUpNext() || (l.seasonKey && l.seasonKey->rfind("local:", 0) == 0)) continue;
    std::int64_t theirs = 0;
    auto s = remote.find(l.contentId);
    if (s == remote.end()) {
      if (_knows(l.contentId)) continue;  // the service dropped it
      theirs = _synced;
    } else {
      if (s->second.position == l.position && l.namesSameEpisode(s->second.seasonKey, s->second.episodeIndex)) continue;
      theirs = s->second.updatedAt;
    }
    if (theirs < l.updatedAt) {
      // Added without _queue, since the caller drains right after. The op carries the entry's own
      // time and not now(), so its age counts from the change itself.
      _ops.emplace_back(l.contentId,
                        std::make_shared<const PendingProgress>(PendingProgress{false, poolWrite(l), l.updatedAt}));
      queued = true;
    }
  }
  return queued;
}

base::Task<void> PlaybackProgressSync::_runRefresh(std::shared_ptr<Run> run, std::int64_t g) {
  base::AliveGuard alive = _alive.guard();
  auto moved = [&] { return !alive || _generation != g; };
  try {
    auto loading = ContinueWatching::instance().load();
    co_await loading;
    if (moved()) throw std::runtime_error("viewer changed");
    // The order matters: the local list and the outbox are loaded, then the drain sends waiting
    // ops, and only then is the service's list read, so that it can reflect them.
    _loadOutbox(g);
    auto draining = _drain();
    co_await draining;
    if (moved()) throw std::runtime_error("viewer changed");
    auto reading = api().getJson(kProgressPath, {.fresh = true, .retry = false});
    Decoded list = co_await reading;
    if (moved()) throw std::runtime_error("viewer changed");
    const Json* found = list ? base::member(*list, "items") : nullptr;
    if (!found || !found->is_array()) throw std::runtime_error("no items");
    Json items = *found;
    if (_owe(items)) {
      auto again = _drain();
      co_await again;
      if (moved()) throw std::runtime_error("viewer changed");
      auto second = api().getJson(kProgressPath, {.fresh = true, .retry = false});
      Decoded next = co_await second;
      if (moved()) throw std::runtime_error("viewer changed");
      const Json* nextItems = next ? base::member(*next, "items") : nullptr;
      if (nextItems && nextItems->is_array()) items = *nextItems;
    }
    std::vector<std::int64_t> listed;
    std::vector<ContinueEntry> remote;
    for (const Json& item : items) {
      if (!item.is_object()) continue;
      auto id = intFromText(base::member(item, "contentId"));
      if (!id || *id <= 0) continue;
      // A title counts as listed even when entryFromPool rejects its item, so an unreadable item
      // isn't taken for a removal. Titles with a waiting op are kept out of the merge, which would
      // otherwise set the unsent local change against older data.
      listed.push_back(*id);
      if (_opFor(*id)) continue;
      if (auto e = entryFromPool(item)) remote.push_back(std::move(*e));
    }
    auto isListed = [&](std::int64_t id) { return std::find(listed.begin(), listed.end(), id) != listed.end(); };
    std::set<std::int64_t> removed;
    // A list of 20 or more may be cut short, so absence from it proves nothing.
    if (items.size() < 20) {
      for (std::int64_t id : _known)
        if (!isListed(id) && !_opFor(id)) removed.insert(id);
    }
    std::erase_if(_known, [&](std::int64_t id) { return removed.count(id) > 0; });
    for (std::int64_t id : listed) _know(id);
    std::set<std::int64_t> stale(_stale.begin(), _stale.end());
    _stale.clear();
    auto merging = ContinueWatching::instance().mergeRemote(std::move(remote), std::move(stale), std::move(removed));
    co_await merging;
    if (moved()) throw std::runtime_error("viewer changed");
    // Moved forward after the merge has finished, so a refresh that fails earlier keeps the older
    // baseline and its unsent changes still count in _owe.
    _synced = now();
    _storeOutbox();
  } catch (const std::exception& e) {
    if (alive) base::debugLog("progress", std::string("refresh ended: ") + e.what());
  }
  if (!alive) co_return;
  // A newer account's refresh may occupy _refreshRun by now, so it is released only if it is this
  // run. The waiters are woken either way, also after a failure.
  if (_refreshRun == run) _refreshRun.reset();
  run->done.set();
}

// ---- watched marks

base::Task<void> PlaybackProgressSync::refreshWatched(std::int64_t contentId) {
  if (!_account || contentId < 1) co_return;
  std::shared_ptr<Run> run;
  if (auto it = _watchedLoads.find(contentId); it != _watchedLoads.end()) {
    run = it->second;
  } else {
    run = std::make_shared<Run>();
    _watchedLoads[contentId] = run;
    base::spawn(_runWatched(run, contentId, _generation));
  }
  co_await run->done.wait();
}

base::Task<void> PlaybackProgressSync::_runWatched(std::shared_ptr<Run> run, std::int64_t contentId, std::int64_t g) {
  base::AliveGuard alive = _alive.guard();
  try {
    // Notes how many writes had finished before the request. A different count afterwards, or a
    // write still under way, means the answer may predate a mark, and it is discarded.
    const std::int64_t doneBefore = _writesDone[contentId];
    auto reading = api().getJson(std::string(kProgressPath) + "/episodes/" + std::to_string(contentId),
                                 {.fresh = true, .retry = false});
    Decoded answer = co_await reading;
    if (!alive) co_return;
    // A mark written meanwhile wins over this older answer.
    if (_generation == g && answer && answer->is_object() && _writesBusy[contentId] == 0 &&
        _writesDone[contentId] == doneBefore) {
      WatchedRows rows;
      if (const Json* items = base::member(*answer, "items"); items && items->is_array()) {
        for (const Json& item : *items)
          if (auto row = WatchedEpisode::fromJson(item)) rows.push_back(std::move(*row));
      }
      auto& watched = WatchedEpisodes::instance();
      // A waiting op means the service hasn't heard of the latest change, so its rows go to
      // mergeRemote; otherwise they go to replaceRemote.
      auto applying = _opFor(contentId) ? watched.mergeRemote(contentId, std::move(rows))
                                        : watched.replaceRemote(contentId, std::move(rows));
      co_await applying;
    }
  } catch (const std::exception& e) {
    if (alive) base::debugLog("progress", std::string("watched read failed: ") + e.what());
  }
  if (!alive) co_return;
  if (_generation == g) {
    if (auto it = _watchedLoads.find(contentId); it != _watchedLoads.end() && it->second == run)
      _watchedLoads.erase(it);
  }
  run->done.set();
}

// Ends one write: the busy count falls and its entry goes at zero, while the done count grows. Two
// overlapping writes take busy from 2 to 1 to 0, and _runWatched accepts an answer only at 0 with
// done unchanged.
void PlaybackProgressSync::_writeFinished(std::int64_t contentId) {
  if (--_writesBusy[contentId] <= 0) _writesBusy.erase(contentId);
  ++_writesDone[contentId];
}

// Changes the mark on the device first, then tells the service, and reverses the change if that
// fails. Returns true only when the service accepted it.
base::Task<bool> PlaybackProgressSync::setWatched(std::int64_t contentId, std::int64_t episodeIndex,
                                                  std::optional<std::string> episodeLabel, std::string seasonKey,
                                                  bool watched) {
  if (!_account || contentId <= 0 || seasonKey.empty()) co_return false;
  base::AliveGuard alive = _alive.guard();
  const std::int64_t g = _generation;
  ++_writesBusy[contentId];
  auto& marks = WatchedEpisodes::instance();
  auto changing = watched ? marks.mark(contentId, episodeIndex, episodeLabel, seasonKey)
                          : marks.unmark(contentId, episodeIndex, episodeLabel, seasonKey);
  const bool changed = co_await changing;
  bool ok = false;
  try {
    Json body = Json::object();
    body["seasonKey"] = seasonKey;
    body["episodeIndex"] = episodeIndex;
    body["episodeLabel"] = textOrNull(episodeLabel);
    body["watched"] = watched;
    auto call = api().putJson(std::string(kProgressPath) + "/episodes/" + std::to_string(contentId), std::move(body));
    co_await call;
    ok = true;
  } catch (const std::exception& e) {
    base::debugLog("progress", std::string("watched mark refused: ") + e.what());
  }
  if (!alive) co_return false;
  // Undone only if the call changed something: an episode that was already watched stays so when
  // the request fails. After an account change the marks are left alone.
  if (!ok && changed && _generation == g) {
    auto undoing = watched ? marks.unmark(contentId, episodeIndex, episodeLabel, seasonKey)
                           : marks.mark(contentId, episodeIndex, episodeLabel, seasonKey);
    co_await undoing;
    if (!alive) co_return false;
  }
  _writeFinished(contentId);
  co_return ok;
}

// Works like setWatched for a list of episodes, but undoes through the SeasonChange that setSeason
// returned. A season successfully marked watched is also passed to followSeasonMark, so that the
// continue-watching entry can follow.
base::Task<bool> PlaybackProgressSync::setSeasonWatched(std::int64_t contentId, std::vector<GuideEpisode> episodes,
                                                        std::string seasonKey, bool watched) {
  if (!_account || contentId <= 0 || seasonKey.empty() || episodes.empty()) co_return false;
  base::AliveGuard alive = _alive.guard();
  const std::int64_t g = _generation;
  ++_writesBusy[contentId];
  auto changing = WatchedEpisodes::instance().setSeason(contentId, episodes, seasonKey, watched);
  std::optional<SeasonChange> change = co_await changing;
  Decoded answer;
  bool ok = false;
  try {
    Json list = Json::array();
    for (const auto& e : episodes)
      list.push_back(Json{{"episodeIndex", e.index}, {"episodeLabel", textOrNull(e.label)}});
    Json body = Json::object();
    body["seasonKey"] = seasonKey;
    body["watched"] = watched;
    body["episodes"] = std::move(list);
    auto call = api().putJson(std::string(kProgressPath) + "/episodes/" + std::to_string(contentId) + "/season",
                              std::move(body));
    answer = co_await call;
    ok = true;
  } catch (const std::exception& e) {
    base::debugLog("progress", std::string("season mark refused: ") + e.what());
  }
  if (!alive) co_return false;
  if (!ok) {
    if (change && _generation == g) {
      auto undoing = WatchedEpisodes::instance().undoSeason(contentId, std::move(*change));
      co_await undoing;
      if (!alive) co_return false;
    }
    _writeFinished(contentId);
    co_return false;
  }
  if (watched && _generation == g) {
    std::optional<std::string> progress = answer ? base::readString(*answer, "progress") : std::nullopt;
    std::optional<UpNextPlace> upNext;
    const Json* next = answer ? base::member(*answer, "next") : nullptr;
    // "next" is used only with "advanced", and only if it has a non-empty season key and an index
    // of 0 or more; otherwise upNext stays empty. "removed" is passed on as a flag instead.
    if (progress == "advanced" && next && next->is_object()) {
      const Json* key = base::member(*next, "seasonKey");
      const Json* index = base::member(*next, "episodeIndex");
      if (key && key->is_string() && !key->get<std::string>().empty() && index && index->is_number_integer() &&
          index->get<std::int64_t>() >= 0) {
        UpNextPlace place{index->get<std::int64_t>(), std::nullopt, key->get<std::string>()};
        if (const Json* label = base::member(*next, "episodeLabel"); label && label->is_string())
          place.episodeLabel = label->get<std::string>();
        upNext = std::move(place);
      }
    }
    std::set<std::int64_t> indexes;
    for (const auto& e : episodes) indexes.insert(e.index);
    auto following = ContinueWatching::instance().followSeasonMark(contentId, std::move(indexes), std::move(upNext),
                                                                   progress == "removed", seasonKey);
    co_await following;
    if (!alive) co_return true;
  }
  _writeFinished(contentId);
  co_return true;
}

// ---- accounts

void PlaybackProgressSync::_reset() {
  _retry.cancel();
  _failures = 0;
  _ops.clear();
  _known.clear();
  _stale.clear();
  _outboxLoaded = false;
  _storedOps = 0;
  _synced = 0;
}

void PlaybackProgressSync::_authChanged() {
  std::optional<std::string> id = viewerId();
  if (id == _account) return;
  _account = id;
  // Must rise before the refresh is spawned, since that run takes the new value as its own. Runs
  // from the former account then fail their comparison and leave the new state alone.
  ++_generation;
  _refreshRun.reset();
  _reset();
  _watchedLoads.clear();
  if (_account) base::spawn(refresh());
}

// Clears the account as well, so later reports aren't queued until an auth notification finds a
// viewer again; as _account is then empty, that viewer counts as new.
void PlaybackProgressSync::_cleared() {
  _account.reset();
  ++_generation;
  _refreshRun.reset();
  _reset();
  try {
    if (auto prefs = AppStorage::prefs()) prefs->remove(kOutboxKey);
  } catch (...) {
  }
}

}  // namespace bl
