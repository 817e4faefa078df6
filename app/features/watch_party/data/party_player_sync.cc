// Player sync: the steering step and how its decisions reach the player, the
// viewer's input, buffering stalls and readiness during holds.
#include "features/watch_party/data/party_player_sync.h"

#include <algorithm>
#include <cmath>

#include "base/async/task.h"

namespace bl::party {

namespace {

using base::Json;

Json orNull(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
Json orNull(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The end of a hold is exclusive: at now == until it is already over.
bool holdInForce(const PartyState& s, std::int64_t now) { return s.hold && now < s.hold->until; }

}  // namespace

PartyPlayerSync::PartyPlayerSync(PartyPlayerSyncOptions options)
    : _o(std::move(options)), _session(*_o.session), _player(*_o.player) {}

PartyPlayerSync::~PartyPlayerSync() { stop(); }

std::int64_t PartyPlayerSync::localNow() { return base::clock().wallMs(); }

// ---------------------------------------------------------------- lifecycle

void PartyPlayerSync::start() {
  _stopped = false;
  // For the first 1.5 s _viewers() is false, so play and pause events from the player starting up
  // are not taken for the viewer's. The first step that finds a loaded player sets this window
  // again.
  _settledAt = localNow() + 1500;
  _subs += _player.playingStream().connect([this](bool playing) { _playingChanged(playing); });
  _subs += _player.bufferingStream().connect([this](bool buffering) { _bufferingChanged(buffering); });
  _tick = base::Timer::periodic(kTickMs, [this] { step(); });
  // The session calls its state listeners from a copy of their list: one
  // removed during that call may still be reached.
  _removeListener = _session.onState([this, a = _alive.guard()] {
    // The guard is tested first because the sync may already be gone when this runs, and _stopped
    // could then not be read.
    if (a && !_stopped) step();
  });
  step();
}

void PartyPlayerSync::stop() {
  _stopped = true;
  _tick.cancel();
  _stallTimer.cancel();
  _checkTimer.cancel();
  _denyTimer.cancel();
  // The exchange empties the member before the call, so a second stop(), such as the destructor's
  // after an explicit one, does not remove the listener twice.
  if (_removeListener) std::exchange(_removeListener, nullptr)();
  _subs.clear();
}

void PartyPlayerSync::quietFor() { _quietFor(5000); }

// Taking the later end means a short quiet span never cuts a longer one: the 200 ms of a refusal
// leaves a running 5 s span as it is.
void PartyPlayerSync::_quietFor(std::int64_t spanMs) { _quietUntil = std::max(_quietUntil, localNow() + spanMs); }

// ---------------------------------------------------------------- readings

const PartyState* PartyPlayerSync::liveState() const {
  const auto& s = _session.state();
  return s && s->live ? &*s : nullptr;
}

double PartyPlayerSync::_pos() const { return static_cast<double>(_player.position()) / 1000.0 + _o.timelineOffset; }

bool PartyPlayerSync::_paused() const {
  // A player that is buffering but wishes to play counts as running, so a seek that should play on
  // sends it no needless play command.
  return !_player.playing() && !(_player.buffering() && _o.wantsPlay && _o.wantsPlay());
}

bool PartyPlayerSync::_canPlay() const {
  if (_player.buffering()) return false;
  // Near the end nothing more can be buffered, so a buffer reaching within 250 ms of the duration
  // is enough, however little lies ahead of the position.
  return _player.buffer() - _player.position() > 250 || _player.duration() - _player.buffer() <= 250;
}

bool PartyPlayerSync::_viewers() const {
  const std::int64_t now = localNow();
  return now > _viewerUntil && now > _quietUntil && now > _settledAt;
}

// Whether party second x can be reached from what is buffered: at least 4 s ahead of the position
// and 1.1 s of playback short of the buffered end. At 95.5 s with 130 s buffered and rate 1, x =
// 100.5 passes (99.5 to 128.9); with 96 s buffered it does not. A target behind the position never
// passes.
bool PartyPlayerSync::_loaded(double x) const {
  const double at = x - _o.timelineOffset;
  const double position = static_cast<double>(_player.position()) / 1000.0;
  const double buffered = static_cast<double>(_player.buffer()) / 1000.0;
  return at >= position + 4 && at <= buffered - _rate * 1.1;
}

bool PartyPlayerSync::_started(double pos) const {
  // Readings just after a seek may still describe the old place, so for 500 ms they prove nothing.
  if (_lastSyncSeek && localNow() - _lastSyncSeek->at < 500) return false;
  if (_canPlay()) return true;
  return _lastSyncSeek && std::abs(pos - _lastSyncSeek->to) > 0.3;
}

// ---------------------------------------------------------------- the step

void PartyPlayerSync::step() {
  const PartyState* s = liveState();
  if (!s || _session.phase() != PartyPhase::live) return;
  if (!_o.playsItem || !_o.playsItem(s->item)) return;
  if (_player.duration() <= 0) return;
  const std::int64_t local = localNow();
  if (_firstStep) {
    _firstStep = false;
    // Loading may have outlasted the window set in start(), so it is counted again from the first
    // usable step.
    _settledAt = local + 1500;
  }
  const double pos = _pos();
  _session.pos = pos;
  _session.scene(pos);
  s = liveState();  // a moment picture may not change the state, but nothing is assumed
  // Steering rests while the session's own-action window or a play/pause check is open. This
  // return comes before _lastActionAt is updated, so a party action that arrives meanwhile still
  // counts as fresh in the next step that gets past here.
  if (!s || local < _session.ownUntil() || local < _checkUntil) return;

  const std::int64_t now = _session.serverNow();
  const bool fresh = s->lastAt != _lastActionAt;
  _lastActionAt = s->lastAt;
  const double party = PartyClock::position(*s, now);
  const bool running = PartyClock::runs(*s, now);
  const std::int64_t v = s->v;

  const double end = static_cast<double>(_player.duration()) / 1000.0 + _o.timelineOffset;
  // Leaves a player that stopped at the end alone. For a 3600 s film without offset that means
  // party at 3599 s or later and player at 3598.5 s or later.
  if (!_player.playing() && party >= end - 1 && pos >= end - 1.5) return;

  const LocalPlayback snapshot{
      .pos = pos, .paused = _paused(), .rate = _rate, .easing = _easing, .loaded = _loaded(party)};
  if (_started(pos)) _timing.ready(local);
  const double lead = _timing.lead(local);
  const bool loading = (s->playing && holdInForce(*s, now) && !fresh) || _player.buffering();

  // The decision passes three stages: steer compares player and party, whileLoading adjusts the
  // result for a hold or buffering, and patience may withhold a seek while an earlier one is
  // landing. What remains is logged and carried out.
  const Steer steered = PartyClock::steer(*s, snapshot, now, fresh, lead);
  const Steer held = PartyClock::whileLoading(steered, loading, snapshot, running);
  const Steer d = PartyClock::patience(
      held, fresh, snapshot, local,
      _lastSyncSeek ? std::optional<LastSeek>(LastSeek{_lastSyncSeek->at, _lastSyncSeek->to}) : std::nullopt);
  // A withheld seek is logged once; the flag is cleared when a seek is carried out or a waiting
  // player is started.
  if (held.kind == SteerKind::seek && d.kind == SteerKind::none && !_pullWaitLogged) {
    _pullWaitLogged = true;
    _session.log("sync", "pull_wait",
                 Json{{"at", pos}, {"behind", party - pos}, {"loading", _player.buffering()}, {"v", v}});
  }
  // A seek to nearly the same place within 3 s would restart loading, so it is dropped. After a
  // seek to 100.5, a target of 100.7 is skipped but 101.0 goes through. Readiness is still
  // checked.
  if (d.kind == SteerKind::seek && _lastSyncSeek && local - _lastSyncSeek->at < 3000 &&
      std::abs(d.to - _lastSyncSeek->to) < 0.3)
    return _maybeReady(v, now);

  logDecision(d, pos, party, lead, running, fresh, v);
  carryOut(d, *s, running, pos);
  _maybeReady(v, now);
}

void PartyPlayerSync::logDecision(const Steer& d, double pos, double party, double lead, bool running, bool fresh,
                                  std::int64_t v) {
  const std::int64_t local = localNow();
  switch (d.kind) {
    case SteerKind::none:
      return;
    case SteerKind::seek: {
      // The viewer's own seek is being undone: sought 130 s, pulled to 100 s after 3500 ms, for
      // example.
      if (_viewerSeek && local - _viewerSeek->at < 4000 && std::abs(d.to - _viewerSeek->to) > 2.5)
        _session.log(
            "error", "snap_back",
            Json{{"wanted", _viewerSeek->to}, {"pulledTo", d.to}, {"msAfter", local - _viewerSeek->at}, {"v", v}});
      Json detail{{"from", pos}, {"to", d.to}, {"fresh", fresh}, {"v", v}};
      if (!d.play && running) detail["lead"] = std::round(lead * 10) / 10;
      _session.log("sync", "pulled_to_party", detail);
      break;
    }
    case SteerKind::play:
      _session.log("sync", "followed_play", Json{{"at", pos}, {"v", v}});
      break;
    case SteerKind::pause:
      if (!running)
        _session.log("sync", "followed_pause", Json{{"at", pos}, {"v", v}});
      else if (!_waiting)
        _session.log("sync", "wait_ahead", Json{{"at", pos}, {"ahead", pos - party}, {"v", v}});
      break;
    case SteerKind::rate:
      if (d.easing != _loggedEasing) {
        _loggedEasing = d.easing;
        _session.log("sync", d.easing ? "easing" : "in_step", Json{{"drift", party - pos}, {"rate", d.rate}});
      }
      break;
  }
  // Remembers a wait so that repeated pauses log it once. A none decision has returned above and
  // leaves the flag unchanged.
  _waiting = d.kind == SteerKind::pause && running;
}

void PartyPlayerSync::carryOut(const Steer& d, const PartyState& s, bool running, double pos) {
  const std::int64_t local = localNow();
  switch (d.kind) {
    case SteerKind::none:
      return;
    case SteerKind::seek: {
      // The quiet span must begin before the commands below, or the play and pause events they
      // cause could be sent to the party as the viewer's.
      _quietFor();
      _easing = false;
      changeRate(d.rate);
      _lastSyncSeek = Mark{local, d.to};
      _pullWaitLogged = false;
      // _loaded must be asked before seekExact, while position and buffer still describe the place
      // the player is leaving.
      _timing.moved(local, _loaded(d.to));
      // Converts to player milliseconds and keeps them inside the film. Party second 5 with offset
      // 20 gives -15000, so 0; party second 3700 in a 3600 s film gives 3599750.
      std::int64_t ms = std::max<std::int64_t>(0, std::llround((d.to - _o.timelineOffset) * 1000));
      if (const std::int64_t last = _player.duration() - 250; last > 0) ms = std::min(ms, last);
      _o.seekExact(ms);
      if (d.play && _paused())
        _o.play();
      else if (!d.play && !_paused())
        _o.pause();
      return;
    }
    case SteerKind::play:
      _quietFor();
      // The player waited where the last seek put it and starts now. Moving the mark to this
      // moment makes the spans counted from that seek run from the start of playback.
      if (running && _lastSyncSeek && std::abs(_lastSyncSeek->to - pos) <= 0.3) {
        _lastSyncSeek = Mark{local, pos};
        _pullWaitLogged = false;
      }
      changeRate(d.rate);
      _o.play();
      return;
    case SteerKind::pause:
      _quietFor();
      _easing = false;
      changeRate(s.rate);
      _o.pause();
      return;
    case SteerKind::rate:
      _easing = d.easing;
      changeRate(d.rate);
      return;
  }
}

void PartyPlayerSync::changeRate(double rate) {
  // _rate is the rate last commanded, not one read from the player; steps that ask for the same
  // rate send nothing.
  if (std::abs(rate - _rate) < 0.001) return;
  _rate = rate;
  _o.setRate(rate);
}

// ---------------------------------------------------------------- holds and stalls

void PartyPlayerSync::_maybeReady(std::int64_t v, std::int64_t now) {
  const PartyState* s = liveState();
  if (!s || !holdInForce(*s, now) || v == _readyVersion || !_canPlay()) return;
  const auto& users = s->hold->users;
  // Readiness is sent just by members the hold names.
  if (std::find(users.begin(), users.end(), _session.userId) == users.end()) return;
  if (std::abs(_pos() - s->pos) >= 4) return;
  _readyVersion = v;
  _session.buffering = false;
  // Ending the stall here keeps the later end of buffering from sending a second "ready".
  _stallOver();
  send("ready");
}

void PartyPlayerSync::_bufferingChanged(bool buffering) {
  if (!buffering) {
    // A stall shorter than kCheckMs ends here unreported.
    _stallTimer.cancel();
    if (_stalled && _canPlay()) {
      _stallOver();
      send("ready");
    }
    return;
  }
  const PartyState* s = liveState();
  if (!s || !PartyClock::runs(*s, _session.serverNow())) return;
  _stallTimer = base::Timer::once(kCheckMs, [this] {
    // Asked again when the timer fires, since a player the viewer has paused meanwhile is not
    // stalled.
    if (!_player.buffering() || (_o.wantsPlay && !_o.wantsPlay())) return;
    _session.buffering = true;
    _stalled = true;
    _stallStart = localNow();
    _session.log("sync", "buffering", Json{{"at", _pos()}});
    send("buffering");
  });
}

void PartyPlayerSync::_stallOver() {
  if (!_stalled) return;
  _stalled = false;
  _session.buffering = false;
  const Json ms = _stallStart ? Json(localNow() - *_stallStart) : Json(nullptr);
  _stallStart.reset();
  _session.log("sync", "buffering_over", Json{{"ms", ms}});
}

// ---------------------------------------------------------------- play and pause from outside

void PartyPlayerSync::_playingChanged(bool playing) {
  if (playing && !_seenFirstPlay) {
    _seenFirstPlay = true;
    return;
  }
  if (!liveState() || !_viewers() || _player.buffering()) return;
  const double noted = _pos();
  _checkTimer.cancel();
  // Steps pause until the check is done; otherwise one could undo the viewer's change before it is
  // sent.
  _checkUntil = localNow() + kCheckMs;
  _checkTimer = base::Timer::once(kCheckMs, [this, playing, noted] { checkPlaying(playing, noted); });
}

void PartyPlayerSync::checkPlaying(bool playing, double noted) {
  _checkUntil = 0;
  const PartyState* s = liveState();
  if (!s || !_viewers() || _player.playing() != playing || _player.buffering()) return;
  const double pos = _pos();
  // A jump of more than 1 s means a seek caused the change. Normal playback moves about 0.7 s
  // during the check and stays under the limit.
  if (std::abs(pos - noted) > 1) return;
  const bool runs = PartyClock::runs(*s, _session.serverNow());
  const bool steers = _session.canControl();
  // A guest's change that brings the player to what the party is doing needs no refusal.
  if (!steers && playing == runs) return;
  _session.log("click", playing ? "play_outside_controls" : "pause_outside_controls", Json{{"at", pos}});
  if (!steers) return _deny(playing ? "play" : "pause");
  if (playing && !runs)
    send("play", {.pos = pos});
  else if (!playing && s->playing)
    send("pause", {.pos = pos});
}

// ---------------------------------------------------------------- the viewer

void PartyPlayerSync::viewerPlay() { _viewer("play"); }
void PartyPlayerSync::viewerPause() { _viewer("pause"); }
void PartyPlayerSync::viewerSeeked(std::int64_t toMs, std::string via) {
  _viewer("seek", std::nullopt, toMs, std::move(via));
}
void PartyPlayerSync::viewerRate(double rate) { _viewer("rate", rate); }

void PartyPlayerSync::viewerPicked(const std::string& what, const std::string& label) {
  _session.log("click", what, Json{{"label", label}, {"at", _pos()}});
}

void PartyPlayerSync::_viewer(const std::string& type, std::optional<double> rate, std::optional<std::int64_t> toMs,
                              std::optional<std::string> via) {
  std::optional<double> to;
  if (toMs) to = static_cast<double>(*toMs) / 1000.0 + _o.timelineOffset;
  _session.log("click", type, Json{{"at", _pos()}, {"to", orNull(to)}, {"via", orNull(via)}, {"rate", orNull(rate)}});
  const PartyState* s = liveState();
  if (!s || _session.phase() != PartyPhase::live) return;
  // The play or pause event that follows this input falls inside the window, so it is not reported
  // again as coming from outside the controls.
  _viewerUntil = localNow() + 1500;
  if (!_session.canControl()) return _deny(type);
  if (type == "play" || type == "pause") {
    send(type, {.pos = _pos()});
  } else if (type == "seek" && to) {
    _viewerSeek = Mark{localNow(), *to};
    send("seek", {.pos = *to});
  } else if (type == "rate" && rate && std::abs(*rate - s->rate) > 0.001) {
    send("rate", {.rate = *rate});
  }
}

void PartyPlayerSync::_deny(const std::string& type) {
  const PartyState* s = liveState();
  const std::string control = s && s->control == PartyControl::everyone ? "everyone" : "host";
  _session.log("sync", "control_refused", Json{{"type", type}, {"control", control}});
  _quietFor(200);
  const std::int64_t local = localNow();
  if (local - _noticeAt > 4000) {
    _noticeAt = local;
    const std::optional<PartyMember> host = s ? s->host() : std::nullopt;
    _session.flash((host ? host->name : std::string("The host")) + " controls playback in this party");
  }
  // Makes the next step treat the party's last action as fresh, so the guest's player is brought
  // back without the patience shown to ordinary drift. The 50 ms delay lets the change being
  // refused reach the player first.
  _lastActionAt = -1;
  _denyTimer = base::Timer::once(50, [this] { step(); });
}

void PartyPlayerSync::send(std::string type, ActOptions options) {
  base::spawn(_session.act(std::move(type), std::move(options)));
}

}  // namespace bl::party
