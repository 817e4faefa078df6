// The controller's half that reads the account's TVs, follows the connected
// TV and lets it go. Sending commands lives in cast_commands.cc.
#include "features/cast/data/cast_controller.h"

#include <algorithm>

#include "base/log/log.h"
#include "core/api/api_exception.h"
#include "core/app_lifecycle.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;

// The instance sits in a replaceable pointer, so resetForTest() can drop it and the next
// instance() call builds a new one.
std::shared_ptr<CastController>& slot() {
  static std::shared_ptr<CastController> controller;
  return controller;
}

// Only a JSON true counts; a missing key, 1 or "true" reads as false.
bool literalTrue(const Json& j, std::string_view key) {
  const Json* m = base::member(j, key);
  return m && m->is_boolean() && m->get<bool>();
}

class LiveCastServer final : public CastServer {
 public:
  base::Task<CastDevices> devices() override { return CastApi::devices(); }
  base::Task<std::unique_ptr<CastEventSource>> events(std::string id) override { return CastApi::events(id); }
  base::Task<std::int64_t> command(std::string id, CastCommand c) override { return CastApi::command(id, c); }
  base::Task<> release(std::string id) override { return CastApi::release(id); }
  base::Task<std::optional<std::string>> poster(std::int64_t id) override { return CastApi::poster(id); }
};

}  // namespace

std::shared_ptr<CastServer> CastServer::live() { return std::make_shared<LiveCastServer>(); }

CastController::CastController(CastTimings timings, std::shared_ptr<CastServer> server)
    : _timings(std::move(timings)), _server(std::move(server)) {}

CastController::~CastController() {
  if (!_disposed) dispose();
}

CastController& CastController::instance() {
  if (!slot()) slot() = std::make_shared<CastController>();
  return *slot();
}

void CastController::resetForTest() { slot().reset(); }

bool CastController::canCast() const {
  return _available && std::any_of(_devices.begin(), _devices.end(), [](const CastDevice& d) { return d.online; });
}

// Nothing is offered while a TV is connected. Otherwise the first listed TV with a running title
// wins, passing over watch parties and TVs the viewer has declined.
std::optional<CastDevice> CastController::offer() const {
  if (!_available || _tv) return std::nullopt;
  for (const CastDevice& d : _devices) {
    const CastState* s = d.liveState();
    if (!s || !s->contentId || s->ended || (s->party && !s->party->empty())) continue;
    if (_declined.count(d.id)) continue;
    return d;
  }
  return std::nullopt;
}

// ---- the device list ----

base::Task<bool> CastController::refresh(bool force) {
  // A running read is joined, even by a forced call. The local pointer keeps the shared result in
  // reach after reset() or the reader clears _refreshing.
  if (auto shared = _refreshing) {
    co_await shared->done.wait();
    co_return shared->result;
  }
  // With fresh at 20000, an answer 19999 ms old is still good and one of 20000 ms is asked again.
  // Only a successful read sets _lastAsk, so a failure does not hold back the next try.
  if (!force && now() - _lastAsk < _timings.fresh) co_return true;
  auto read = std::make_shared<SharedRead>();
  _refreshing = read;
  auto alive = _alive.guard();
  const bool ok = co_await _ask();
  // After a reset() another read may sit in _refreshing, so a read clears only its own entry. The
  // result is stored before the event is set, because waiters read it as soon as they wake, and
  // both steps happen even if the controller is gone.
  if (alive && _refreshing == read) _refreshing.reset();
  read->result = ok;
  read->done.set();
  co_return ok;
}

base::Task<bool> CastController::_ask() {
  auto alive = _alive.guard();
  const std::int64_t generation = _generation;
  CastDevices answer;
  bool ok = true;
  try {
    answer = co_await _server->devices();
  } catch (const std::exception& e) {
    base::debugLog("cast", std::string("devices: ") + e.what());
    ok = false;
  }
  // A read that a reset overtook belongs to the account before it.
  if (!ok || !alive || _disposed || generation != _generation) co_return false;
  _lastAsk = now();
  _available = answer.available;
  _devices = _afterStop(sortDevices(std::move(answer.devices)));
  // The offset is service time minus local time: 1000500 against 1000000 gives 500, to be added to
  // local time.
  if (answer.now) _offset = *answer.now - now();
  _know(_available && !_devices.empty());
  if (_tv) {
    const std::string id = _tv->id;
    const bool listed = std::any_of(_devices.begin(), _devices.end(), [&](const CastDevice& d) { return d.id == id; });
    // A TV that has left the list is let go without a notice.
    if (!_available || !listed) disconnect();
  }
  notify();
  co_return true;
}

// Storage is touched only on a change, and false is kept as a missing key, which wake() reads as
// false. A storage error is logged while the value in memory stands.
void CastController::_know(bool known) {
  if (known == _known) return;
  _known = known;
  try {
    if (auto prefs = AppStorage::prefs()) {
      if (known)
        prefs->setBool(kKnownKey, true);
      else
        prefs->remove(kKnownKey);
    }
  } catch (const std::exception& e) {
    base::debugLog("cast", std::string("cast.known not kept: ") + e.what());
  }
}

// For a short while after a stop, the list may still show the title as playing. Its state is
// cleared so that offer() does not propose the TV just stopped. With a stop at 100000 and a window
// of 15000, this lasts through 114999; at 115000 the stop is forgotten.
std::vector<CastDevice> CastController::_afterStop(std::vector<CastDevice> list) {
  if (!_lastStop) return list;
  if (now() - _lastStop->at >= _timings.stopped) {
    _lastStop.reset();
    return list;
  }
  for (CastDevice& d : list) {
    const CastState* s = d.liveState();
    if (d.id == _lastStop->id && s && s->contentId && !s->ended) d.state.reset();
  }
  return list;
}

// ---- watching ----

std::function<void()> CastController::watch() {
  _arm();
  // The first watcher starts the one periodic timer that all watchers share; the last to leave
  // cancels it.
  if (++_watchers == 1) _watchTimer = base::Timer::periodic(_timings.refresh, [this] { _tick(); });
  base::spawn(refresh());
  // The flag is shared by all copies of the returned function, so calling several of them lowers
  // the count once. The guard makes a call after the controller's end do nothing.
  auto ended = std::make_shared<bool>(false);
  return [this, ended, alive = _alive.guard()] {
    if (*ended || !alive) return;
    *ended = true;
    if (--_watchers <= 0) _watchTimer.cancel();
  };
}

// An account with an empty list is not polled, nor is a hidden window. A new watch or a return to
// the window still asks.
void CastController::_tick() {
  if (!_devices.empty() && _hiddenAt == 0) base::spawn(refresh());
}

// A device that had TVs before starts watching at launch; others wait until a screen calls watch()
// or a TV is connected.
base::Task<> CastController::wake() {
  try {
    if (auto prefs = AppStorage::prefs()) _known = prefs->getBool(kKnownKey).value_or(false);
  } catch (const std::exception&) {
  }
  // The watch is kept for the rest of the process.
  if (_known && !_disposed && _watchers == 0) (void)watch();
  co_return;
}

void CastController::_arm() {
  if (_armed) return;
  _armed = true;
  _lifecycle = AppLifecycle::changes().connect([this](const std::string& state) { lifecycleChanged(state); });
}

void CastController::lifecycleChanged(const std::string& state) {
  if (state == "hidden") {
    // The first hidden report sets the time, so repeats do not shorten the absence.
    if (_hiddenAt == 0) _hiddenAt = now();
    return;
  }
  // Shown without the focus is still shown: only a return from hidden counts.
  if (state == "inactive" && _hiddenAt == 0) return;
  if (state != "resumed" && state != "inactive") return;
  // This is worked out before _hiddenAt is cleared. Hidden at 50000 with a limit of 15000, a
  // return at 65000 counts as away.
  const bool away = _hiddenAt != 0 && now() - _hiddenAt >= _timings.away;
  _hiddenAt = 0;
  if (_watchers > 0) base::spawn(refresh());
  // After a long absence the stream is replaced even if it looks open. After a short one it is
  // opened only when there is neither a stream nor a retry waiting.
  if (_tv && (away || (!_events && !_retryTimer.active()))) _listen(_tv->id);
}

// ---- connecting and following ----

void CastController::connect(const CastDevice& device, std::optional<SentTitle> sent) {
  _arm();
  // Pending commands, the sent title and the countdowns belong to the previous TV. Connecting to
  // the same TV again keeps them.
  if (!_tv || _tv->id != device.id) {
    _pending.clear();
    _sent.reset();
    _offlineTimer.cancel();
    _idleTimer.cancel();
  }
  if (sent) _sent = std::move(sent);
  if (_lastStop && _lastStop->id == device.id) _lastStop.reset();
  // Picking a TV takes back an earlier refusal, so it can be offered again after a disconnect.
  _declined.erase(device.id);
  _tv = ConnectedTv{.id = device.id, .name = device.name, .online = device.online, .borrowed = device.borrowed};
  _state = device.online ? device.state : std::nullopt;
  _wantPoster();
  _wantMarkers();
  _listen(device.id);
  _watchTimers();
  notify();
}

// The flag is set before the source is cancelled, so a _follow() woken by the cancel leaves
// without scheduling a reconnect. It also reaches a follow whose stream has not opened yet.
void CastController::_cancelEvents() {
  if (!_events) return;
  _events->cancelled = true;
  if (_events->source) _events->source->cancel();
  _events.reset();
}

void CastController::_listen(const std::string& id) {
  _cancelEvents();
  _retryTimer.cancel();
  auto follow = std::make_shared<Follow>();
  _events = follow;
  base::spawn(_follow(id, follow));
}

// Every wait is followed by the alive and cancelled checks, as the controller may be gone or
// another stream may have taken over. An end without an event and an error both lead to _ended().
base::Task<> CastController::_follow(std::string id, std::shared_ptr<Follow> follow) {
  auto alive = _alive.guard();
  try {
    std::unique_ptr<CastEventSource> source = co_await _server->events(id);
    if (!alive || follow->cancelled) {
      source->cancel();
      co_return;
    }
    follow->source = std::move(source);
    for (;;) {
      std::optional<CastEvent> event = co_await follow->source->next();
      if (!alive || follow->cancelled) co_return;
      if (!event) break;
      _onEvent(*event);
      // Handling an event can itself disconnect or open another stream, as "gone" and "bye" do, so
      // the check is needed again before the next read.
      if (!alive || follow->cancelled) co_return;
    }
  } catch (const std::exception& e) {
    if (!alive || follow->cancelled) co_return;
    base::debugLog("cast", std::string("events of ") + id + ": " + e.what());
  }
  _ended(id);
}

// The waits climb the ladder and stay on its last step: 2, 5, 15, then 30 seconds each time, until
// a hello sets _retries back to zero. The ladder needs at least one entry, as at() throws on an
// empty one.
void CastController::_ended(const std::string& id) {
  _events.reset();
  const auto& ladder = _timings.reconnect;
  const std::int64_t wait = ladder.at(std::min<std::size_t>(static_cast<std::size_t>(_retries), ladder.size() - 1));
  ++_retries;
  _retryTimer = base::Timer::once(wait, [this, id] { base::spawn(_reconnect(id)); });
}

// The list is read first, because that read disconnects a TV no longer on the account. A stream or
// retry that began meanwhile is left alone.
base::Task<> CastController::_reconnect(std::string id) {
  auto alive = _alive.guard();
  co_await refresh(true);
  if (!alive || _disposed) co_return;
  if (_tv && _tv->id == id && !_events && !_retryTimer.active()) _listen(id);
}

void CastController::_onEvent(const CastEvent& event) {
  const Json& data = event.data;
  if (event.name == "hello") {
    if (!data.is_object()) return;
    _retries = 0;
    if (const Json* n = base::member(data, "now"); n && n->is_number())
      _offset = static_cast<std::int64_t>(n->get<double>()) - now();
    const Json* device = base::member(data, "device");
    const bool isObject = device && device->is_object();
    if (_tv && isObject) {
      if (auto name = base::readString(*device, "name"); name && *name != _tv->name) _tv = _tv->with(*name, {});
    }
    // A hello without a device object counts as offline.
    _presence(isObject && literalTrue(*device, "online"));
  } else if (event.name == "state") {
    std::optional<CastState> report;
    try {
      report = CastState::maybe(data);
    } catch (const base::JsonTypeError& e) {
      base::debugLog("cast", std::string("state dropped: ") + e.what());
      // A report that cannot be read is dropped and the last good state stays.
      return;
    }
    _onState(std::move(report));
  } else if (event.name == "presence") {
    _presence(data.is_object() && literalTrue(data, "online"));
  } else if (event.name == "gone") {
    const std::string line = _goneLine();
    disconnect();
    base::spawn(refresh(true));
    _say(line);
  } else if (event.name == "bye") {
    // A bye reopens the stream at once, without a step on the reconnect ladder.
    if (_tv) _listen(_tv->id);
  }
}

// A TV showing a watch party is let go, unless a load from here is still pending against this very
// report: the party may be what the load is about to replace.
void CastController::_onState(std::optional<CastState> report) {
  if (_tv && report && report->party && !report->party->empty()) {
    const std::int64_t t = now();
    const bool loading = std::any_of(_pending.begin(), _pending.end(),
                                     [&](const auto& e) { return e->type == "load" && isPending(*e, &*report, t); });
    if (!loading) {
      const std::string name = _tv->name;
      disconnect();
      _say(trf("{0} is showing a watch party now.", {name}));
      return;
    }
  }
  // The state goes in first because the steps below read it. Pruning comes before the timers,
  // since a load entry still in the list holds off the idle countdown.
  _state = std::move(report);
  _wantPoster();
  _wantMarkers();
  _prune();
  _watchTimers();
  notify();
}

// Going offline also drops the last report, so view() has nothing to show until a new one arrives.
void CastController::_presence(bool online) {
  if (!_tv) return;
  if (online != _tv->online) _tv = _tv->with({}, online);
  if (!online) _state.reset();
  _watchTimers();
  notify();
}

// Only the type is looked at, so a load counts until it is pruned or dropped.
bool CastController::_loadPending() const {
  return std::any_of(_pending.begin(), _pending.end(), [](const auto& e) { return e->type == "load"; });
}

// A countdown already running is left alone, so repeated reports do not extend it. By default an
// offline TV goes after 3 minutes with a notice, and an idle one after 10 minutes without.
void CastController::_watchTimers() {
  if (!_tv) return;
  if (_tv->online) {
    _offlineTimer.cancel();
  } else if (!_offlineTimer.active()) {
    _offlineTimer = base::Timer::once(_timings.offline, [this] {
      if (!_tv) return;
      const std::string name = _tv->name;
      disconnect();
      _say(trf("{0} went offline.", {name}));
    });
  }
  const bool idle = _tv->online && (!_state || !_state->contentId) && !_loadPending();
  if (!idle)
    _idleTimer.cancel();
  else if (!_idleTimer.active())
    _idleTimer = base::Timer::once(_timings.idle, [this] { disconnect(); });
}

// The text needs the connected TV, so callers build it before disconnect() clears it.
std::string CastController::_goneLine() const {
  if (!_tv) return tr("That TV is not on your account any more.");
  if (_tv->borrowed) return trf("{0} was disconnected. Use the code on its screen to connect again.", {_tv->name});
  return trf("{0} is not on your account any more.", {_tv->name});
}

// Clearing the pending list and the marker key also turns away work still under way: a late loader
// no longer finds its entry, and a late marker answer no longer matches the key.
void CastController::disconnect() {
  _cancelEvents();
  _offlineTimer.cancel();
  _idleTimer.cancel();
  _retryTimer.cancel();
  _loadTimer.cancel();
  _markerTimer.cancel();
  _markerKey.clear();
  _markers.reset();
  _tv.reset();
  _state.reset();
  _sent.reset();
  _pending.clear();
  if (!_disposed) notify();
}

// ---- markers and posters ----

void CastController::_wantMarkers() {
  // The key names the title, season and file, as in "7|s1|3:42". While it stays the same, new
  // reports fetch nothing; an empty key only clears the old markers.
  std::string key;
  if (_state && _state->file && _state->contentId)
    key = std::to_string(*_state->contentId) + "|" + _state->seasonKey.value_or("") + "|" +
          std::to_string(_state->file->channelId) + ":" + std::to_string(_state->file->messageId);
  if (key == _markerKey) return;
  _markerKey = key;
  _markers.reset();
  _markerTimer.cancel();
  if (!key.empty()) base::spawn(_fetchMarkers(key, *_state->file, *_state->contentId, _state->seasonKey, 0));
}

base::Task<> CastController::_fetchMarkers(std::string key, CastFile file, std::int64_t contentId,
                                           std::optional<std::string> season, int tries) {
  auto alive = _alive.guard();
  StreamMarkersAnswer answer = co_await fetchStreamMarkers(file.channelId, contentId, file.messageId, season);
  if (!alive || _disposed || _markerKey != key) co_return;
  // Counting starts at 0, so the first fetch is followed by at most 12 more. After that, or when
  // no retry is suggested, the answer is kept even if it has no markers.
  if (!answer.markers && answer.retryAfterMs && ++tries <= 12) {
    // The suggested wait is never shortened, only raised to the minimum: 2000 becomes 15000 by
    // default, while 20000 stays.
    const std::int64_t wait = std::max(*answer.retryAfterMs, _timings.markerWait);
    _markerTimer = base::Timer::once(wait, [this, key, file, contentId, season, tries] {
      base::spawn(_fetchMarkers(key, file, contentId, season, tries));
    });
    co_return;
  }
  _markers = answer.markers;
  notify();
}

void CastController::_wantPoster() {
  if (!_state || !_state->contentId) return;
  const std::int64_t id = *_state->contentId;
  // No poster is asked for a title sent from here, one asked before, or while a load is pending.
  if ((_sent && _sent->contentId == id) || _posterAsked.count(id) || _loadPending()) return;
  _posterAsked.insert(id);
  base::spawn(_askPoster(id));
}

base::Task<> CastController::_askPoster(std::int64_t contentId) {
  auto alive = _alive.guard();
  std::optional<std::string> poster;
  bool failed = false;
  try {
    poster = co_await _server->poster(contentId);
  } catch (const std::exception&) {
    failed = true;
  }
  if (!alive) co_return;
  // A failed call may be tried again with a later report; an answer without a poster is final.
  if (failed) _posterAsked.erase(contentId);
  if (failed || _disposed || !poster) co_return;
  auto copy = _posters;
  copy[contentId] = *poster;
  _posters = std::move(copy);
  notify();
}

// ---- letting go ----

void CastController::decline(const std::string& deviceId) {
  if (_declined.insert(deviceId).second) notify();
}

// The TV plays on, as no command is sent. Declining it keeps offer() from proposing it straight
// away.
void CastController::leave() {
  if (!_tv) return;
  _declined.insert(_tv->id);
  disconnect();
}

// An offline TV gets no command and is simply let go. The copy keeps the TV's id and presence as
// they were when the call began, whatever happens to _tv during the wait.
base::Task<> CastController::stop() {
  if (!_tv) co_return;
  const ConnectedTv tv = *_tv;
  if (tv.online) {
    auto alive = _alive.guard();
    std::exception_ptr error;
    CastCommand press = CastPress{"stop"};
    try {
      co_await _server->command(tv.id, std::move(press));
    } catch (...) {
      error = std::current_exception();
    }
    if (!alive || _disposed) co_return;
    // A stop the service refused leaves the TV playing: say so and keep it in sight.
    if (error) {
      if (_tv && _tv->id == tv.id) _failed(tv.id, error);
      notify();
      co_return;
    }
  }
  // The stop is noted and the list cleaned before disconnect(), which notifies screens: by then
  // offer() must no longer find the stopped title.
  _lastStop = LastStop{now(), tv.id};
  _devices = _afterStop(std::move(_devices));
  if (_tv && _tv->id == tv.id) disconnect();
}

base::Task<> CastController::release(std::string deviceId) {
  if (_tv && _tv->id == deviceId) disconnect();
  // The TV leaves the list before the service answers; the refresh at the end brings it back if
  // the service still has it.
  std::erase_if(_devices, [&](const CastDevice& d) { return d.id == deviceId; });
  notify();
  auto alive = _alive.guard();
  bool say = false;
  try {
    co_await _server->release(deviceId);
  } catch (const ApiException& e) {
    // A 404 means the TV is already gone, which is what was wanted, so no notice is given.
    say = e.status() != 404;
  } catch (const std::exception&) {
    say = true;
  }
  if (!alive) co_return;
  if (say) _say(tr("Couldn't disconnect that TV. Check your connection and try again."));
  co_await refresh(true);
}

base::Task<bool> CastController::adopt(std::string deviceId) {
  auto alive = _alive.guard();
  // The outcome of the read is not checked: if it failed, the search runs over the list already
  // held.
  co_await refresh(true);
  if (!alive || _disposed) co_return false;
  for (const CastDevice& d : _devices) {
    if (d.id != deviceId) continue;
    connect(d);
    co_return true;
  }
  co_return false;
}

void CastController::reset() {
  // Raising the generation makes a read under way discard its answer, and clearing _refreshing
  // lets the next refresh start its own instead of joining it. With _lastAsk at zero the freshness
  // window cannot hold that refresh back.
  ++_generation;
  _refreshing.reset();
  _declined.clear();
  _devices.clear();
  _available = false;
  _lastAsk = 0;
  _lastStop.reset();
  _know(false);
  disconnect();
}

void CastController::dispose() {
  // Set first, so the disconnect() below stays silent and coroutines that resume later see it and
  // stop.
  _disposed = true;
  _lifecycle.reset();
  _watchTimer.cancel();
  disconnect();
}

void CastController::_say(const std::string& text) {
  if (!_disposed) _notices.emit(text);
}

}  // namespace bl
