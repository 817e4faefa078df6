/*
 * Keeps the viewer's marks in memory and in step with the service. A sign-in loads them; a toggle
 * changes them at once, sends the call, then settles or rolls back. Writes in flight are recorded
 * so that a load landing meanwhile does not undo them. The store's own notification says that
 * something changed, while InteractionEvents says what. Work resumed after an await compares
 * _generation with the value it started from, because clear() raises it and an answer for an
 * earlier session must not touch the marks.
 */
#include "features/content/data/interactions_store.h"

#include <exception>
#include <memory>

#include "core/api/api_client.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "features/auth/auth_service.h"

namespace bl {

namespace {

// The slot itself is never deleted, so no destructor runs on it at program exit; resetForTest()
// only empties it, and the next instance() builds a fresh object.
std::unique_ptr<InteractionEvents>& eventsSlot() {
  static auto* slot = new std::unique_ptr<InteractionEvents>();
  return *slot;
}

std::unique_ptr<InteractionsStore>& storeSlot() {
  static auto* slot = new std::unique_ptr<InteractionsStore>();
  return *slot;
}

InteractionEvents& events() { return InteractionEvents::instance(); }

std::string markPath(Interaction kind) { return std::string("/api/interactions/") + pathOf(kind); }

// Adding carries the id in a JSON body, removing carries it in the path, as in DELETE
// /api/interactions/liked/3.
base::Task<> send(Interaction kind, std::int64_t id, bool add) {
  if (add) {
    auto call = api().postJson(markPath(kind), base::Json{{"contentId", id}});
    co_await call;
  } else {
    auto call = api().del(markPath(kind) + "/" + std::to_string(id));
    co_await call;
  }
}

}  // namespace

const char* pathOf(Interaction kind) {
  switch (kind) {
    case Interaction::watchlist:
      return "watchlist";
    case Interaction::watched:
      return "watched";
    case Interaction::liked:
      return "liked";
  }
  return "";
}

std::string InteractionChange::toString() const {
  return trf("InteractionChange({0}, {1}, active: {2}{3}{4})",
             {pathOf(interaction), std::to_string(contentId), active ? "true" : "false", rollback ? ", rollback" : "",
              settled ? ", settled" : ""});
}

InteractionEvents& InteractionEvents::instance() {
  auto& slot = eventsSlot();
  if (!slot) slot = std::make_unique<InteractionEvents>();
  return *slot;
}

void InteractionEvents::resetForTest() { eventsSlot().reset(); }

// Listeners get no argument and read last(), so the change must be stored before notify().
void InteractionEvents::emit(InteractionChange change) {
  _last = change;
  ++_changeCount;
  notify();
}

void InteractionEvents::wholesale() {
  _last.reset();
  ++_changeCount;
  notify();
}

InteractionsStore& InteractionsStore::instance() {
  auto& slot = storeSlot();
  if (!slot) slot.reset(new InteractionsStore());
  return *slot;
}

void InteractionsStore::resetForTest() { storeSlot().reset(); }

// All three kinds get an entry here, since has() reads with at(), which throws on a missing key.
InteractionsStore::InteractionsStore()
    : _marks{{Interaction::watchlist, {}}, {Interaction::watched, {}}, {Interaction::liked, {}}} {
  _auth = AuthService::instance().listen([this] { _onAuth(); });
}

void InteractionsStore::_onAuth() {
  const auto& user = AuthService::instance().user();
  if (!user) {
    clear();
    return;
  }
  // Another account's marks must go before the load. clear() also resets _loaded and _loading,
  // which would otherwise make load() return early.
  if (_ownerId && *_ownerId != user->id) clear();
  base::spawn(load());
}

base::Task<> InteractionsStore::load(LoadOptions options) {
  const auto& user = AuthService::instance().user();
  if (!user) {
    clear();
    co_return;
  }
  // A forced load skips the _loaded check but still gives way to one already running.
  if (_loading || (_loaded && !options.force)) co_return;
  const std::int64_t g = _generation;
  _loading = true;
  _ownerId = user->id;
  try {
    auto fetching = fetchInteractions();
    const ApiInteractions answer = co_await fetching;
    // Leaves _loading alone: clear() has already reset it, and a newer load may have set it again.
    if (_generation != g) co_return;
    replaceMarks(answer);
  } catch (...) {
    // A failed load keeps the marks; a later load tries again.
  }
  if (_generation == g) _loading = false;
}

// Takes over the service's sets whole, then lays the in-flight marks on top before anyone is
// notified.
void InteractionsStore::replaceMarks(const ApiInteractions& answer) {
  _marks[Interaction::watchlist] = answer.watchlist;
  _marks[Interaction::watched] = answer.watched;
  _marks[Interaction::liked] = answer.liked;
  // The service may not have seen a write still in flight: its mark stays as the viewer set it.
  for (const auto& [mark, pending] : _inFlight) set(mark.first, mark.second, pending.active);
  _loaded = true;
  notify();
  events().wholesale();
}

void InteractionsStore::clear() {
  // Makes every load and toggle still waiting see a different generation and drop its effect on
  // the marks.
  ++_generation;
  _loading = false;
  _ownerId.reset();
  _pendingWrites.clear();
  _inFlight.clear();
  for (auto& [kind, set] : _marks) set.clear();
  _loaded = false;
  notify();
  events().wholesale();
}

// Changes only the local marks: no request is sent, and the generation stays, so writes in flight
// still settle or roll back.
void InteractionsStore::clearKind(Interaction kind) {
  _marks[kind].clear();
  notify();
  events().wholesale();
}

void InteractionsStore::set(Interaction kind, std::int64_t id, bool active) {
  if (active) {
    _marks[kind].insert(id);
  } else {
    _marks[kind].erase(id);
  }
}

// Two quick toggles of an unliked title leave count 2 and active false, the state of the later
// one.
void InteractionsStore::beginWrite(Interaction kind, std::int64_t id, bool active) {
  ++_pendingWrites[kind];
  Pending& p = _inFlight[{kind, id}];
  ++p.count;
  p.active = active;
}

// Entries are removed when they reach zero, so pendingWrites() is empty once nothing is in flight.
void InteractionsStore::_retireWrite(Interaction kind, std::int64_t id) {
  auto it = _pendingWrites.find(kind);
  const int n = it == _pendingWrites.end() ? 1 : it->second;
  if (n - 1 <= 0) {
    _pendingWrites.erase(kind);
  } else {
    _pendingWrites[kind] = n - 1;
  }
  if (auto p = _inFlight.find({kind, id}); p != _inFlight.end() && --p->second.count <= 0) _inFlight.erase(p);
}

base::Task<bool> InteractionsStore::toggle(Interaction kind, std::int64_t id) {
  const std::int64_t g = _generation;
  const bool was = has(kind, id);
  const bool now = !was;
  // Read before any mark changes: marking a title watched also takes it off the watchlist, but
  // only a title that was on it is restored on failure.
  const bool dropWatchlist = kind == Interaction::watched && now && has(Interaction::watchlist, id);
  set(kind, id, now);
  if (dropWatchlist) set(Interaction::watchlist, id, false);
  notify();
  events().emit({.interaction = kind, .contentId = id, .active = now});
  if (dropWatchlist) events().emit({.interaction = Interaction::watchlist, .contentId = id, .active = false});
  // Recorded before the first await, so a load that lands during the call already finds the write.
  beginWrite(kind, id, now);
  if (dropWatchlist) beginWrite(Interaction::watchlist, id, false);
  // Kept instead of handled in the catch, so that success and failure both pass the generation
  // check first.
  std::exception_ptr failure;
  try {
    auto sending = send(kind, id, now);
    co_await sending;
  } catch (...) {
    failure = std::current_exception();
  }
  // The marks were cleared meanwhile, so nothing is settled or rolled back, but the caller still
  // learns how the call ended.
  if (_generation != g) {
    if (failure) std::rethrow_exception(failure);
    co_return now;
  }
  if (failure) {
    _retireWrite(kind, id);
    if (dropWatchlist) _retireWrite(Interaction::watchlist, id);
    set(kind, id, was);
    if (dropWatchlist) set(Interaction::watchlist, id, true);
    notify();
    events().emit({.interaction = kind, .contentId = id, .active = was, .rollback = true});
    if (dropWatchlist)
      events().emit({.interaction = Interaction::watchlist, .contentId = id, .active = true, .rollback = true});
    std::rethrow_exception(failure);
  }
  _retireWrite(kind, id);
  events().emit({.interaction = kind, .contentId = id, .active = now, .settled = true});
  // The watchlist call goes out only after the service took the watched mark, so a failure of the
  // first call leaves no second one to undo.
  if (dropWatchlist) {
    auto clearing = _settleWatchlistClear(id, g);
    co_await clearing;
  }
  co_return now;
}

// Swallows a failed call: the watched mark stands and toggle() still returns true, while only the
// watchlist mark comes back with a rollback event.
base::Task<> InteractionsStore::_settleWatchlistClear(std::int64_t id, std::int64_t g) {
  bool ok = true;
  try {
    auto sending = send(Interaction::watchlist, id, false);
    co_await sending;
  } catch (...) {
    ok = false;
  }
  if (_generation != g) co_return;
  _retireWrite(Interaction::watchlist, id);
  if (ok) {
    events().emit({.interaction = Interaction::watchlist, .contentId = id, .active = false, .settled = true});
    co_return;
  }
  set(Interaction::watchlist, id, true);
  notify();
  events().emit({.interaction = Interaction::watchlist, .contentId = id, .active = true, .rollback = true});
}

}  // namespace bl
