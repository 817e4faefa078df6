/*
 * Runs one user's voice in a party: joining a room, push-to-talk, and a ducking level reported
 * through onDuck while someone speaks. listen starts connect, which fetches credentials, makes a
 * room, binds its callbacks and joins; passing failures and lost rooms go to retryLater. holdStart
 * and holdEnd switch the microphone through setMic, and refresh rebuilds the voice list from the
 * room. Waits can outlast the state that began them, so connecting and leaving raise _connectGen,
 * holds and leaving raise _holdGen, and late results are checked against these numbers.
 */
#include "features/watch_party/data/party_voice.h"

#include <algorithm>
#include <limits>

#include "base/async/task.h"
#include "base/log/log.h"
#include "core/app_lifecycle.h"
#include "ui/input/key_handlers.h"

namespace bl::party {

namespace {

constexpr int kMaxRetries = 5;
constexpr double kOthersTalk = 0.18;
constexpr double kOwnTalk = 0.6;

std::int64_t nowMs() { return base::clock().nowMs(); }

// The task holds its own reference, so the room lives until the disconnect ends although the
// caller has let go of it. Errors are swallowed because nobody waits for the result.
void disconnectQuietly(std::shared_ptr<VoiceRoom> room) {
  if (!room) return;
  base::spawn(base::launch([room]() -> base::Task<> {
    try {
      auto leaving = room->disconnect();
      co_await leaving;
    } catch (...) {
    }
  }));
}

}  // namespace

std::shared_ptr<PartyVoice> PartyVoice::create(PartyVoiceOptions options) {
  return std::shared_ptr<PartyVoice>(new PartyVoice(std::move(options)));
}

// _othersAt starts far in the past so that duckTarget does not take the first moments for a pause
// after someone spoke. Half the minimum, not the minimum itself, keeps now - _othersAt from
// overflowing.
PartyVoice::PartyVoice(PartyVoiceOptions options)
    : roomFactory([](MemberTest test) { return VoiceRoom::create(std::move(test)); }),
      credentials([](std::string code) { return WatchPartyApi::voice(std::move(code)); }),
      _o(std::move(options)),
      _othersAt(std::numeric_limits<std::int64_t>::min() / 2) {
  // A window that loses the focus never hears the key up of a held T: the hold ends here.
  _focusLoss = AppLifecycle::changes().connect([this](const std::string& state) {
    if (state != "resumed") holdEnd();
  });
}

PartyVoice::~PartyVoice() = default;

void PartyVoice::changed() {
  if (!_disposed) notify();
}

// Both halves are needed: roomEnded drops the room without raising the generation, so the number
// alone would still match.
bool PartyVoice::current(std::uint64_t generation, const VoiceRoom* room) const {
  return generation == _connectGen && _room.get() == room;
}

void PartyVoice::listen() {
  // While a retry is pending the status is reconnecting, so a second call does not start a
  // parallel connect.
  if (_status != VoiceStatus::off || _voicesOff || _disposed) return;
  _wanted = true;
  _attempts = 0;
  _error.reset();
  bindKeys(true);
  base::spawn(connect());
}

// The generation is checked after each wait before anything is written, since doLeave or a newer
// connect may have taken over. keep holds the object alive meanwhile.
base::Task<> PartyVoice::connect() {
  auto keep = shared_from_this();
  const std::uint64_t g = ++_connectGen;
  _status = VoiceStatus::connecting;
  changed();
  VoiceAccess access;
  try {
    auto asking = credentials(_o.code);
    access = co_await asking;
  } catch (const ApiException& e) {
    if (g != _connectGen) co_return;
    _status = VoiceStatus::off;
    // A status from 400 to 499 ends the attempt and shows the service's message. Other API errors,
    // one without a status included, are retried.
    const bool refused = e.status() && *e.status() >= 400 && *e.status() <= 499;
    if (refused) {
      _wanted = false;
      _error = e.message();
      changed();
      co_return;
    }
    changed();
    retryLater();
    co_return;
  }
  if (g != _connectGen) co_return;
  std::shared_ptr<VoiceRoom> room = roomFactory ? std::shared_ptr<VoiceRoom>(roomFactory(_o.isMember)) : nullptr;
  if (!room) {
    // No room can be made here: no voice, and nothing to retry.
    _wanted = false;
    bindKeys(false);
    _status = VoiceStatus::off;
    changed();
    co_return;
  }
  // Stored before binding and joining, because callbacks are dropped unless current finds their
  // room here.
  _room = room;
  bindRoom(*room, g);
  bool failed = false;
  try {
    auto joining = room->connect(access.url, access.token);
    co_await joining;
  } catch (...) {
    failed = true;
  }
  if (!current(g, room.get())) co_return;
  if (failed) {
    // Must be empty before the retry, whose timer connects only while no room is held.
    _room.reset();
    disconnectQuietly(room);
    reset();
    retryLater();
    co_return;
  }
  _attempts = 0;
  _status = VoiceStatus::on;
  refresh();
  tellParty();
  if (_holding) setMic(true, _holdGen);
}

void PartyVoice::retryLater() {
  if (_wanted && _attempts < kMaxRetries) {
    // Doubles from one second up to a cap: attempts 0 to 4 wait 1000, 2000, 4000, 8000 and 8000
    // ms. A successful join or a new listen starts the count again.
    const std::int64_t delay = std::min<std::int64_t>(std::int64_t{1000} << _attempts, 8000);
    ++_attempts;
    _status = VoiceStatus::reconnecting;
    changed();
    std::weak_ptr<PartyVoice> weak = weak_from_this();
    _retry = base::Timer::once(delay, [weak] {
      auto self = weak.lock();
      if (self && self->_wanted && !self->_room) base::spawn(self->connect());
    });
    return;
  }
  if (_wanted) _error = "Voice dropped. Tap to try again.";
  _wanted = false;
  _status = VoiceStatus::off;
  tellParty();
  changed();
}

void PartyVoice::reset() {
  _status = VoiceStatus::off;
  _voices.clear();
  _speaking.clear();
  _weakLink = _talking = _micDenied = false;
  duckSoon();
}

// The callbacks hold only a weak reference, so room and owner do not keep each other alive. live
// makes late calls from a dropped or replaced room do nothing; raw is compared, never
// dereferenced.
void PartyVoice::bindRoom(VoiceRoom& room, std::uint64_t g) {
  std::weak_ptr<PartyVoice> weak = weak_from_this();
  const VoiceRoom* raw = &room;
  auto live = [weak, g, raw]() -> std::shared_ptr<PartyVoice> {
    auto self = weak.lock();
    return self && self->current(g, raw) ? self : nullptr;
  };
  room.bind({
      .changed =
          [live] {
            if (auto self = live()) self->refresh();
          },
      .reconnecting =
          [live](bool again) {
            if (auto self = live()) {
              self->_status = again ? VoiceStatus::reconnecting : VoiceStatus::on;
              self->refresh();
            }
          },
      .weakLink =
          [live](bool weakNow) {
            if (auto self = live(); self && self->_weakLink != weakNow) {
              self->_weakLink = weakNow;
              self->changed();
            }
          },
      .ended =
          [live](VoiceEnd why) {
            if (auto self = live()) self->roomEnded(why);
          },
  });
}

void PartyVoice::roomEnded(VoiceEnd why) {
  std::shared_ptr<VoiceRoom> old = std::move(_room);
  disconnectQuietly(old);
  // Comes before the switch because it sets the status to off; after it, retryLater's reconnecting
  // would be lost and tellParty would report that voice had ended.
  reset();
  switch (why) {
    case VoiceEnd::byMe:
      break;
    case VoiceEnd::otherDevice:
      _wanted = false;
      _error = "Voice moved to your other device.";
      break;
    case VoiceEnd::removed:
      _wanted = false;
      break;
    case VoiceEnd::lost:
      retryLater();
      break;
  }
  tellParty();
  changed();
}

void PartyVoice::refresh() {
  if (!_room) return;
  _talking = _holding && _room->microphoneOn();
  std::vector<VoiceParticipant> kept;
  for (const auto& p : _room->participants())
    if (_o.isMember && _o.isMember(p.id)) kept.push_back(p);
  // The user's own entry goes first and is not copied to _speaking, so one's own talk ducks to
  // 0.6, not to 0.18.
  _voices = {VoiceParticipant{.id = _o.userId, .talking = _talking}};
  _speaking.clear();
  for (const auto& p : kept) {
    _voices.push_back(p);
    if (p.talking) _speaking.push_back(p.id);
  }
  duckSoon();
  changed();
}

void PartyVoice::membersChanged() {
  if (!_room) return;
  _room->recheckMembers();
  refresh();
}

// Calls beat only when being in voice changes, and reconnecting counts as in. A first report of
// not being in voice is recorded without a beat.
void PartyVoice::tellParty() {
  const bool inVoice = _status == VoiceStatus::on || _status == VoiceStatus::reconnecting;
  if (_told && *_told == inVoice) return;
  const bool first = !_told;
  _told = inVoice;
  if (first && !inVoice) return;
  if (_o.beat) _o.beat();
}

// ---------------------------------------------------------------- push-to-talk

void PartyVoice::holdStart() {
  if (_holding || _disposed) return;
  _holding = true;
  _holdStart = nowMs();
  const std::uint64_t h = ++_holdGen;
  duckSoon();
  changed();
  // Holding the key overrides voices-off; the flag must be cleared first, as listen refuses while
  // it is set.
  if (_voicesOff) setVoices(true);
  if (_status == VoiceStatus::off) listen();
  if (_status == VoiceStatus::on && h == _holdGen && _holding) setMic(true, h);
  // Otherwise the microphone opens when the room is up (connect's last step).
}

void PartyVoice::holdEnd() {
  if (!_holding) return;
  _holding = false;
  // The new number makes an opening that is still waiting in setMic stale.
  const std::uint64_t h = ++_holdGen;
  setMic(false, h);
  // A press under 250 ms counts as a tap and brings up the hint, unless the microphone was
  // refused.
  if (nowMs() - _holdStart < 250 && !_micDenied) flashHint();
  duckSoon();
  changed();
}

void PartyVoice::flashHint() {
  _hint = "Hold to talk";
  std::weak_ptr<PartyVoice> weak = weak_from_this();
  _hintTimer = base::Timer::once(1800, [weak] {
    if (auto self = weak.lock()) {
      self->_hint.reset();
      self->changed();
    }
  });
}

void PartyVoice::setMic(bool on, std::uint64_t h) {
  auto keep = shared_from_this();
  base::spawn(_mic.run([keep, on, h]() -> base::Task<> {
    PartyVoice& v = *keep;
    std::shared_ptr<VoiceRoom> room = v._room;
    if (!room) co_return;
    // An opening whose hold is already over is dropped; a closing goes ahead whenever there is a
    // room.
    if (on && (h != v._holdGen || !v._holding)) co_return;
    try {
      auto switching = room->setMicrophone(on);
      const bool nowOn = co_await switching;
      if (on) {
        v._micDenied = !nowOn;
        if (nowOn) {
          v._error.reset();
        } else {
          v._error = "Allow the microphone to talk.";
        }
        // The hold can end while the switch is under way, so a microphone that opened too late is
        // closed again.
        if (nowOn && (h != v._holdGen || !v._holding)) {
          auto closing = room->setMicrophone(false);
          co_await closing;
        }
      }
    } catch (...) {
      if (on) {
        v._micDenied = true;
        v._error = "Allow the microphone to talk.";
      }
    }
    v.refresh();
  }));
}

void PartyVoice::bindKeys(bool on) {
  _keysBound = on;
  if (!on) {
    _keys.reset();
    return;
  }
  if (_keys) return;
  _keys = ui::addGlobalKeyHandler([this](const ui::KeyEvent& e, bool typing) {
    return onKey({.down = e.down,
                  .repeat = e.repeat,
                  .name = e.key,
                  .control = e.modifiers.control,
                  .meta = e.modifiers.meta,
                  .alt = e.modifiers.alt},
                 typing);
  });
}

bool PartyVoice::onKey(const Key& key, bool textFieldFocused) {
  if (!_keysBound || _locked || textFieldFocused) return false;
  if (key.name != "t" && key.name != "T") return false;
  if (key.control || key.meta || key.alt) return false;
  if (key.down && !key.repeat) {
    holdStart();
  } else if (!key.down) {
    holdEnd();
  }
  return true;
}

void PartyVoice::setVoices(bool on) {
  // Set before listen, which checks it. If storing fails, the choice still applies to this object.
  _voicesOff = !on;
  try {
    if (_o.writeVoicesOff) _o.writeVoicesOff(!on);
  } catch (const std::exception& e) {
    base::debugLog("party", std::string("voices-off not stored: ") + e.what());
  }
  if (on) {
    listen();
  } else {
    leave();
  }
  changed();
}

void PartyVoice::setLocked(bool locked) {
  _locked = locked;
  // onKey ignores the key up while locked, so a running hold has to end here.
  if (locked) holdEnd();
  changed();
}

// ---------------------------------------------------------------- ducking

double PartyVoice::duckTarget(std::int64_t now) {
  if (!_speaking.empty()) {
    _othersAt = now;
    return kOthersTalk;
  }
  // The low level outlasts the last other voice by 600 ms, which bridges short pauses. Heard last
  // at 1000, others still count at 1599; from 1600 the target is 0.6 during a hold, otherwise 1.0.
  if (now - _othersAt >= 600) return _holding ? kOwnTalk : 1.0;
  return kOthersTalk;
}

// Falls three times as fast as it rises: a 30 ms tick takes off 0.2 but adds about 0.067. The
// clamp lands exactly on the target, so the equality test can end the movement.
double PartyVoice::duckStep(std::int64_t elapsed, double level, double target) {
  if (level == target) return level;
  if (level < target) return std::min(target, level + static_cast<double>(elapsed) / 450.0);
  return std::max(target, level - static_cast<double>(elapsed) / 150.0);
}

void PartyVoice::duckSoon() {
  if (_duckTimer.active() || _disposed) return;
  // Starts the measure afresh, or the first step would count the idle time since the last run.
  _duckTick = nowMs();
  std::weak_ptr<PartyVoice> weak = weak_from_this();
  _duckTimer = base::Timer::periodic(30, [weak] {
    auto self = weak.lock();
    if (!self) return;
    const std::int64_t now = nowMs();
    const std::int64_t elapsed = now - self->_duckTick;
    self->_duckTick = now;
    const double target = self->duckTarget(now);
    const double level = duckStep(elapsed, self->_duck, target);
    if (level != self->_duck) {
      self->_duck = level;
      if (self->onDuck) self->onDuck(level);
    }
    // Stops only at full level with nothing to lower. Below that it keeps ticking, since only a
    // tick notices that the 600 ms have passed.
    if (self->_duck >= 1.0 && target == 1.0) self->_duckTimer.cancel();
  });
}

// ---------------------------------------------------------------- leaving

void PartyVoice::doLeave() {
  _wanted = false;
  _retry.cancel();
  ++_connectGen;
  ++_holdGen;
  _holding = false;
  bindKeys(false);
  std::shared_ptr<VoiceRoom> old = std::move(_room);
  reset();
  disconnectQuietly(old);
  tellParty();
  changed();
}

void PartyVoice::leave() {
  _resumeWanted = false;
  doLeave();
}

void PartyVoice::suspend() {
  if (_wanted || _status != VoiceStatus::off) {
    // doLeave rather than leave, which would clear the wish to resume.
    doLeave();
    _resumeWanted = true;
  }
}

void PartyVoice::resume() {
  if (!_resumeWanted) return;
  _resumeWanted = false;
  listen();
}

void PartyVoice::dispose() {
  if (_disposed) return;
  // Runs before _disposed is set, so its last change is still notified. Its reset may start the
  // duck timer, which is why the timers are cancelled afterwards.
  leave();
  _hintTimer.cancel();
  _duckTimer.cancel();
  // The timer is gone, so the listener is given full level directly instead of staying ducked.
  if (_duck != 1.0) {
    _duck = 1.0;
    if (onDuck) onDuck(1.0);
  }
  _disposed = true;
}

}  // namespace bl::party
