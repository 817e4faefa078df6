// The session's join, event stream, state, heartbeat, reconnection and end.
#include "features/watch_party/data/party_session.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl::party {

namespace {

using base::Json;

constexpr const char* kVoicesOffKey = "bl:wp:voices-off";

// An unbiased draw of 0 to 35: bytes of 252 or more are drawn again.
std::string secureBase36(std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  while (out.size() < length) {
    // For the usual 16 characters one block of 32 bytes is nearly always enough; the outer loop
    // draws again when too many bytes were rejected.
    std::array<unsigned char, 32> bytes{};
    // getrandom may return fewer bytes than asked, so the loop below stops at got and leaves the
    // zero-filled rest unused.
    const ssize_t got = getrandom(bytes.data(), bytes.size(), 0);
    // Throws rather than fall back to a weaker source. The constructor calls this, so create() can
    // throw too.
    if (got <= 0) throw std::runtime_error("no secure random source");
    for (ssize_t i = 0; i < got && out.size() < length; ++i)
      if (bytes[i] < 252) out.push_back(kDigits[bytes[i] % 36]);
  }
  return out;
}

bool memberOf(const PartyState& s, const std::string& id) {
  return std::any_of(s.members.begin(), s.members.end(), [&](const PartyMember& m) { return m.id == id; });
}

void writeVoicesOff(bool off) {
  if (auto prefs = AppStorage::prefs()) prefs->setBool(kVoicesOffKey, off);
}

// A missing store, a missing value and a failing read all give false, meaning voices are not off.
bool readVoicesOff() {
  try {
    if (auto prefs = AppStorage::prefs()) return prefs->getBool(kVoicesOffKey).value_or(false);
  } catch (const std::exception&) {
  }
  return false;
}

// Status 0 stands for a failure that carries no HTTP status.
Json statusDetail(const ApiException& e) { return Json{{"status", e.status().value_or(0)}, {"message", e.message()}}; }

}  // namespace

std::string PartySession::makeTab() { return secureBase36(16); }

std::int64_t PartySession::localNow() { return base::clock().wallMs(); }

// The session owns the voice part, and the voice part calls back into the session. The callbacks
// hold weak pointers, as strong ones would form a cycle and keep both alive. They are made after
// construction because a weak pointer needs the shared one first.
std::shared_ptr<PartySession> PartySession::create(std::string code, std::string userId) {
  auto s = std::shared_ptr<PartySession>(new PartySession(std::move(code), std::move(userId)));
  std::weak_ptr<PartySession> weak = s;
  s->_voice = PartyVoice::create({
      .code = s->code,
      .isMember =
          [weak](const std::string& id) {
            auto self = weak.lock();
            // Before the first state has arrived nobody counts as a member.
            return self && self->_state && memberOf(*self->_state, id);
          },
      .userId = s->userId,
      .beat =
          [weak] {
            if (auto self = weak.lock()) self->beat();
          },
      .writeVoicesOff = writeVoicesOff,
  });
  s->_voiceSub = s->_voice->listen([weak] {
    if (auto self = weak.lock()) self->changed();
  });
  return s;
}

// The tab is drawn once for the object, so a rejoin through start() presents the same one to the
// service.
PartySession::PartySession(std::string c, std::string u) : code(std::move(c)), userId(std::move(u)), tab(makeTab()) {}

PartySession::~PartySession() = default;

void PartySession::changed() {
  if (!_disposed) notify();
}

std::int64_t PartySession::serverNow() const { return localNow() + _clock.value(); }

// Returns the function that unsubscribes. Listeners are found by id because std::function values
// cannot be compared, and the weak pointer lets the caller run it after the session is gone.
std::function<void()> PartySession::onState(std::function<void()> fn) {
  const std::uint64_t id = _nextListener++;
  _listeners.push_back({id, std::move(fn)});
  std::weak_ptr<PartySession> weak = weak_from_this();
  return [weak, id] {
    if (auto self = weak.lock()) std::erase_if(self->_listeners, [id](const Listener& l) { return l.id == id; });
  };
}

void PartySession::log(const std::string& kind, const std::string& name, std::optional<Json> detail) {
  try {
    // Built on the first entry, so other methods must test _log before flushing or closing it. The
    // sender copies code and tab and does not need the session to be alive.
    if (!_log) {
      std::weak_ptr<PartySession> weak = weak_from_this();
      const std::string c = code, t = tab;
      _log = std::make_unique<PartyLog>([c, t](Json entries) { return WatchPartyApi::log(c, t, std::move(entries)); },
                                        [weak] {
                                          auto self = weak.lock();
                                          return self ? self->serverNow() : localNow();
                                        });
    }
    // A failure to log ends here, so callers can log in the middle of a state change without
    // guarding it.
    _log->log(kind, name, std::move(detail));
  } catch (const std::exception& e) {
    base::debugLog("party", std::string("log entry lost: ") + e.what());
  }
}

// ---------------------------------------------------------------- joining

base::Task<> PartySession::start() {
  // Joins or rejoins: clock samples, join, first state, then stream and heartbeat. keep holds the
  // session alive across the awaits, and _stopped is tested after them because stop() may have run
  // meanwhile.
  auto keep = shared_from_this();
  _stopped = false;
  _phase = PartyPhase::connecting;
  _errorText.reset();
  changed();
  auto sampling = sample(3);
  co_await sampling;
  if (_stopped) co_return;
  PartyState joined;
  try {
    auto joining = WatchPartyApi::join(code, tab);
    joined = co_await joining;
  } catch (const ApiException& e) {
    if (!_stopped) {
      joinFailed(e);
      log("error", "join_failed", statusDetail(e));
    }
    co_return;
  }
  if (_stopped) co_return;
  // The phase is still connecting here, so applyState does not take a missing membership as a
  // reason to start another join.
  applyState(std::move(joined));
  // A state that is no longer live makes applyState end and stop the session; going on would set
  // the phase back to live.
  if (_stopped) co_return;
  log("sync", _everJoined ? "rejoined" : "joined",
      Json{{"clockOffsetMs", _clock.value()}, {"clockKnown", _clock.known()}});
  // Set after the log line above, which uses the old value to tell a first join from a later one.
  _everJoined = true;
  _phase = PartyPhase::live;
  ++_joins;
  changed();
  openEvents();
  std::weak_ptr<PartySession> weak = weak_from_this();
  _heartbeat = base::Timer::periodic(kHeartbeatMs, [weak] {
    if (auto self = weak.lock()) self->beat();
  });
  watchLifecycle();
  askAvailability();
}

// A 403 counts as a removal when its message contains "removed"; any other 403 is a plain error.
// 404 and 410 mean the party is over.
void PartySession::joinFailed(const ApiException& e) {
  const auto status = e.status();
  if (status == 403 && e.message().find("removed") != std::string::npos) {
    _phase = PartyPhase::kicked;
  } else if (status == 404 || status == 410) {
    _phase = PartyPhase::ended;
  } else {
    _phase = PartyPhase::error;
  }
  _errorText = e.message();
  changed();
}

base::Task<> PartySession::sample(int n) {
  auto keep = shared_from_this();
  for (int i = 0; i < n; ++i) {
    // The local times before and after the request go in with the server's time. A failed or empty
    // answer just leaves one sample fewer.
    const std::int64_t sent = localNow();
    try {
      auto asking = WatchPartyApi::clock();
      const std::optional<std::int64_t> server = co_await asking;
      if (server) _clock.add(sent, localNow(), *server);
    } catch (const ApiException&) {
    }
  }
}

void PartySession::askAvailability() {
  base::spawn(base::launch([keep = shared_from_this()]() -> base::Task<> {
    PartySession& s = *keep;
    PartyAvailability a;
    try {
      auto asking = WatchPartyApi::available();
      a = co_await asking;
    } catch (const ApiException&) {
      co_return;
    }
    if (s._stopped) co_return;
    // Notifies on a real change only, as this runs again after every successful rejoin.
    if (a.voice != s._voiceOn || a.premiumLimits != s._premiumLimits) {
      s._voiceOn = a.voice;
      s._premiumLimits = a.premiumLimits;
      s.changed();
    }
    if (!a.voice || s._phase != PartyPhase::live) co_return;
    // The stored choice is handed over before listening begins, so that listening starts with it
    // in place.
    s._voice->setVoicesOffFlag(readVoicesOff());
    if (!s._stopped) s._voice->listen();
  }));
}

// ---------------------------------------------------------------- the event stream

void PartySession::openEvents() {
  if (_stopped) return;
  // The new generation makes the former reader stale before its stream is cancelled. Otherwise it
  // would take the cancellation for a drop and reconnect, leaving two streams. Cancelling the
  // retry prevents a second opening later.
  ++_streamGen;
  _events.cancel();
  _retry.cancel();
  base::spawn(readEvents(_streamGen));
}

base::Task<> PartySession::readEvents(std::uint64_t generation) {
  auto keep = shared_from_this();
  try {
    auto opening = api().openStream(WatchPartyApi::partyPath(code) + "/events", QueryMap{{"tab", tab}});
    ApiStream stream = co_await opening;
    if (staleStream(generation)) co_return;
    if (stream.response.status() != 200) {
      const int status = stream.response.status();
      // The body is read to its end before the throw, which lands in the catch below and so takes
      // the same reconnect path as a network failure.
      auto draining = stream.response.drain();
      co_await draining;
      throw ApiException("events " + std::to_string(status), {.status = status});
    }
    _connected = true;
    // A working stream resets the backoff, so the next drop waits 2 seconds again.
    _reconnects = 0;
    if (_downSince) {
      log("sync", "stream_back", Json{{"downMs", localNow() - *_downSince}});
      _downSince.reset();
    }
    changed();
    _events = partyEvents(std::move(stream));
    while (true) {
      auto reading = _events.next();
      std::optional<PartyEvent> event = co_await reading;
      if (staleStream(generation)) co_return;
      // No event means the service closed the stream; this leaves the loop and reconnects.
      if (!event) break;
      try {
        handle(*event);
      } catch (...) {
        // One event's failure ends that event only.
        base::reportUncaught(std::current_exception());
      }
      // The event just handled may itself have ended the session or opened a newer stream, as
      // "bye" does.
      if (staleStream(generation)) co_return;
    }
  } catch (const std::exception& e) {
    if (staleStream(generation)) co_return;
    base::debugLog("party", std::string("event stream: ") + e.what());
  }
  if (staleStream(generation)) co_return;
  reconnect();
}

void PartySession::reconnect() {
  _connected = false;
  changed();
  if (_stopped || _phase != PartyPhase::live) return;
  // Set at the first drop and kept through failed retries, so one outage gives one log entry and
  // downMs spans all of it.
  if (!_downSince) {
    _downSince = localNow();
    log("error", "stream_dropped", Json{{"reconnects", _reconnects}});
  }
  // The waits are 2, 4, 8 and 16 seconds, then 30: the shift stops at 4, giving 32, which is
  // capped.
  const std::int64_t seconds = std::min<std::int64_t>(std::int64_t{2} << std::min(_reconnects, 4), 30);
  ++_reconnects;
  std::weak_ptr<PartySession> weak = weak_from_this();
  _retry = base::Timer::once(seconds * 1000, [weak] {
    auto self = weak.lock();
    if (!self || self->_stopped) return;
    // Events sent during the gap are not replayed here, so the whole state is fetched beside the
    // new stream.
    base::spawn(self->refresh());
    self->openEvents();
  });
}

// A payload of the wrong shape is ignored. A throw from a reader reaches readEvents, which reports
// it and goes on with the next event.
void PartySession::handle(const PartyEvent& e) {
  const Json& d = e.data;
  if (e.name == "hello") {
    if (d.is_object()) {
      const Json* now = base::member(d, "now");
      _clock.hint(localNow(), now && now->is_number() ? now->get<std::int64_t>() : 0);
    }
  } else if (e.name == "state") {
    if (d.is_object()) applyState(PartyState::fromJson(d));
  } else if (e.name == "presence") {
    if (d.is_array()) applyPresence(d);
  } else if (e.name == "reaction") {
    if (d.is_object()) otherReaction(d);
  } else if (e.name == "chat") {
    ++_chatCount;
    changed();
  } else if (e.name == "superseded") {
    log("sync", "superseded_by_other_device");
    endWith(PartyPhase::superseded);
  } else if (e.name == "kicked") {
    log("sync", "removed_by_host");
    endWith(PartyPhase::kicked);
  } else if (e.name == "ended") {
    // The event does not end the session by itself: the state is fetched, and applyState does the
    // ending with the reason it carries.
    base::spawn(refresh());
  } else if (e.name == "bye") {
    log("sync", "stream_renewed");
    // An announced renewal opens the next stream at once, with no wait and no drop logged.
    openEvents();
  }
}

void PartySession::applyPresence(const Json& list) {
  // A member list has nothing to attach to before the first state. Unlike applyState, this neither
  // runs the state listeners nor rejoins when the user is absent from the list.
  if (!_state) return;
  std::vector<PartyMember> members;
  for (const auto& m : list)
    if (m.is_object()) members.push_back(PartyMember::fromJson(m));
  _state = _state->withMembers(std::move(members));
  _voice->membersChanged();
  changed();
}

void PartySession::endWith(PartyPhase phase) {
  // The phase is set before stop(), and listeners are told last, so they see the final phase with
  // everything already stopped.
  _phase = phase;
  stop();
  changed();
}

// ---------------------------------------------------------------- states

void PartySession::applyState(PartyState next) {
  // Even a state dropped on the next line carries a usable server time.
  _clock.hint(localNow(), next.now);
  // Answers can overtake each other: with version 7 held and live, a late 6 is dropped, while
  // another 7 is applied. Once the held state is not live, any version is accepted.
  if (_state && next.v < _state->v && _state->live) return;
  std::optional<PartyState> before = std::move(_state);
  _state = std::move(next);
  const PartyState& now = *_state;
  if (before && before->v < now.v && localNow() < _ownUntil) windowRule(now);
  // Iterates over a copy, since a listener may subscribe or unsubscribe while it runs. One that
  // throws does not keep the others from running.
  const std::vector<Listener> listeners = _listeners;
  for (const auto& l : listeners) {
    try {
      l.fn();
    } catch (...) {
    }
  }
  _voice->membersChanged();
  if (_state->live) {
    // Tested in the live phase only; during a join the membership is still being settled. The
    // rejoin notifies by itself, hence the early return.
    if (_phase == PartyPhase::live && !memberOf(*_state, userId)) {
      log("sync", "dropped_rejoining");
      base::spawn(start());
      return;
    }
    announce(before, *_state);
  } else {
    log("sync", "party_ended", Json{{"reason", _state->endedReason ? Json(*_state->endedReason) : Json(nullptr)}});
    _phase = PartyPhase::ended;
    stop();
  }
  changed();
}

base::Task<> PartySession::refresh() {
  auto keep = shared_from_this();
  try {
    auto reading = WatchPartyApi::state(code);
    PartyState s = co_await reading;
    if (_disposed) co_return;
    applyState(std::move(s));
  } catch (const ApiException& e) {
    if (_disposed) co_return;
    // Other failures are ignored, and the state already held stays in place.
    if (e.status() == 404 || e.status() == 410) {
      _phase = PartyPhase::ended;
      changed();
    }
  }
}

// ---------------------------------------------------------------- heartbeats

void PartySession::beat() {
  if (_stopped || _phase != PartyPhase::live) return;
  base::spawn(base::launch([keep = shared_from_this()]() -> base::Task<> {
    PartySession& s = *keep;
    const VoiceStatus vs = s._voice->status();
    // Before the first state v is left empty. A voice connection that is reconnecting still counts
    // as taking part.
    HeartbeatRequest request{.buffering = s.buffering,
                             .pos = s.pos,
                             .v = s._state ? std::optional<std::int64_t>(s._state->v) : std::nullopt,
                             .voice = vs == VoiceStatus::on || vs == VoiceStatus::reconnecting};
    HeartbeatAnswer a;
    try {
      auto beating = WatchPartyApi::heartbeat(s.code, s.tab, request);
      a = co_await beating;
    } catch (const ApiException& e) {
      if (s._stopped) co_return;
      // Logs the first failure of a run; the length of the run follows in heartbeat_back, so three
      // failures give two entries.
      if (++s._beatsFailed == 1) s.log("error", "heartbeat_failed", statusDetail(e));
      if (e.status() == 404 || e.status() == 410) s.endWith(PartyPhase::ended);
      co_return;
    }
    if (s._stopped) co_return;
    // Tested before membership, so that a session replaced elsewhere ends instead of joining
    // again.
    if (a.superseded) {
      s.endWith(PartyPhase::superseded);
      co_return;
    }
    // The service no longer counts this tab as a member although the party is live, so the session
    // joins again. The rest of this answer is dropped, as the join brings a fresh state.
    if (!a.member && s._state && s._state->live) {
      auto again = s.start();
      co_await again;
      co_return;
    }
    if (a.looking != s._looking) {
      s._looking = static_cast<int>(a.looking);
      s.changed();
    }
    if (a.state) s.applyState(std::move(*a.state));
    if (s._beatsFailed > 0) {
      s.log("sync", "heartbeat_back", Json{{"failed", s._beatsFailed}});
      s._beatsFailed = 0;
    }
  }));
}

// ---------------------------------------------------------------- hidden and shown

void PartySession::watchLifecycle() {
  // A rejoin finds the subscription in place and keeps it; stop() drops it, so a later start()
  // connects anew.
  if (_lifecycle) return;
  std::weak_ptr<PartySession> weak = weak_from_this();
  _lifecycle = AppLifecycle::changes().connect([weak](const std::string& state) {
    auto self = weak.lock();
    if (!self) return;
    if (state == "hidden") {
      self->_hidden = true;
      self->hidden();
    } else if (AppLifecycle::inFront(state) && self->_hidden) {
      self->_hidden = false;
      self->shown();
    }
  });
}

void PartySession::hidden() {
  _voice->suspend();
  if (_log) _log->flush();
  // Captures copies instead of the session, so the request can finish after the session is gone.
  // The heartbeat and the stream are left running.
  base::spawn(base::launch([c = code, t = tab]() -> base::Task<> {
    try {
      auto going = WatchPartyApi::away(c, t);
      co_await going;
    } catch (const ApiException&) {
    }
  }));
}

void PartySession::shown() {
  if (_stopped) return;
  base::spawn(sample(1));
  beat();
  // Opening here also cancels a pending retry, so a returning user does not sit out the backoff.
  if (!_connected) openEvents();
  _voice->resume();
}

// ---------------------------------------------------------------- ending

void PartySession::stop() {
  // Set first, so whatever the steps below set off already sees a stopped session. Nothing here
  // tells the service about leaving; leave() and dispose() do that.
  _stopped = true;
  _voice->leave();
  if (_log) _log->flush();
  _heartbeat.cancel();
  _retry.cancel();
  // As in openEvents, the generation moves on before the cancel, so the reader ends without
  // reconnecting.
  ++_streamGen;
  _events.cancel();
  _lifecycle.reset();
  _connected = false;
}

base::Task<> PartySession::leave() {
  auto keep = shared_from_this();
  // Logged before stop(), whose flush then includes this entry.
  log("click", "leave_party");
  stop();
  try {
    auto leaving = WatchPartyApi::leave(code, tab);
    co_await leaving;
  } catch (const ApiException&) {
  }
}

void PartySession::dispose() {
  if (_disposed) return;
  // After leave() or an ended party the session is already stopped, and no away request is sent.
  if (!_stopped) {
    base::spawn(base::launch([c = code, t = tab]() -> base::Task<> {
      try {
        auto going = WatchPartyApi::away(c, t);
        co_await going;
      } catch (const ApiException&) {
      }
    }));
  }
  stop();
  if (_log) _log->close();
  _noticeTimer.cancel();
  _floatTimers.clear();
  // The subscription goes before the voice part is disposed, so its last changes do not reach
  // changed().
  _voiceSub.reset();
  _voice->dispose();
  _disposed = true;
}

}  // namespace bl::party
