// The controller's sending half: commands go out at once with an optimistic
// trace that the view shows until the TV's report catches up, a load gets a
// start check, and a refused command turns into a notice.
#include <algorithm>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "features/cast/data/cast_controller.h"

namespace bl {

// The view is taken before the new entry is pushed, so the trace builds on what the viewer sees
// now, earlier unconfirmed commands included. The result is false with no TV connected or when the
// service call fails.
base::Task<bool> CastController::send(CastCommand command) {
  if (!_tv) co_return false;
  const std::int64_t t = now();
  const std::optional<RemoteView> v = view(t);
  auto entry = std::make_shared<Pending>(pendingFor(command, v ? &*v : nullptr, t));
  _push(entry);
  notify();
  const std::string id = _tv->id;
  co_return co_await _post(id, entry, std::move(command));
}

// A TV that is already connected keeps its event stream and pending commands; only the sent title
// changes.
base::Task<bool> CastController::cast(CastDevice device, CastLoad load, SentTitle sent) {
  if (!_tv || _tv->id != device.id) connect(device, sent);
  _sent = std::move(sent);
  CastCommand command = std::move(load);
  co_return co_await send(std::move(command));
}

// True means the load is being prepared, not that the TV took it. A named device is connected even
// if it is offline, while without one the connected TV must be online.
bool CastController::castTitle(std::optional<CastDevice> device, SentTitle sent, CastLoader loader) {
  if (device && (!_tv || _tv->id != device->id)) connect(*device, sent);
  if (!_tv || (!device && !_tv->online)) return false;
  // The entry reads contentId before sent is moved away below. It holds the load's place while the
  // loader runs, which also keeps the idle timer from letting the TV go.
  auto entry = std::make_shared<Pending>(Pending{.type = "load", .at = now(), .contentId = sent.contentId});
  _sent = std::move(sent);
  _push(entry);
  notify();
  base::spawn(_loadThenPost(_tv->id, entry, std::move(loader)));
  return true;
}

// A loader that throws is treated like one that gave no load: the entry goes, the idle timer may
// run again, and the viewer gets no notice.
base::Task<> CastController::_loadThenPost(std::string id, std::shared_ptr<Pending> entry, CastLoader loader) {
  auto alive = _alive.guard();
  std::optional<CastLoad> load;
  try {
    load = co_await loader();
  } catch (const std::exception&) {
  }
  if (!alive || _disposed) co_return;
  // A load built after its entry went (start check, failure, another TV) stays here.
  if (!_holds(entry)) co_return;
  if (!load) {
    _drop(entry);
    _watchTimers();
    notify();
    co_return;
  }
  CastCommand command = std::move(*load);
  co_await _post(id, entry, std::move(command));
}

// Two clocks are passed on: service time for the TV's report and local time for the pending
// entries. With an offset of 500, local 10000 is read as 10500 against the report.
std::optional<RemoteView> CastController::view(std::optional<std::int64_t> at) const {
  if (!_state || !_state->contentId) return std::nullopt;
  const std::int64_t t = at.value_or(now());
  return viewOf(*_state, _pending, t + _offset, t);
}

RemotePhase CastController::phase() const {
  return remotePhase(_tv && _tv->online, _state ? &*_state : nullptr, _pending, now());
}

std::optional<double> CastController::skipIntroTo() const {
  if (!_state) return std::nullopt;
  const std::optional<RemoteView> v = view();
  if (!v) return std::nullopt;
  return introEnd(_markers ? &*_markers : nullptr, *_state, v->position);
}

// Entries are compared by pointer, so two equal commands stay distinct.
bool CastController::_holds(const std::shared_ptr<Pending>& entry) const {
  return std::find(_pending.begin(), _pending.end(), entry) != _pending.end();
}

void CastController::_drop(const std::shared_ptr<Pending>& entry) { std::erase(_pending, entry); }

// Entries that the last report has settled or that have run out are left behind here. A load also
// starts its check and, by being pending, stops the idle countdown.
void CastController::_push(std::shared_ptr<Pending> entry) {
  const std::int64_t t = now();
  const CastState* state = _state ? &*_state : nullptr;
  PendingList kept;
  for (const auto& e : _pending)
    if (isPending(*e, state, t)) kept.push_back(e);
  kept.push_back(entry);
  _pending = std::move(kept);
  if (entry->type != "load") return;
  _startCheck(std::move(entry));
  _watchTimers();
}

// When the window ends the entry goes in any case; the notice comes only if the load did not
// start. An entry that has already left the list needs no check.
void CastController::_startCheck(std::shared_ptr<Pending> entry) {
  _loadTimer = base::Timer::once(kLoadWindowMs, [this, entry] {
    if (!_holds(entry)) return;
    _drop(entry);
    _watchTimers();
    notify();
    // The load counts as started once the TV's report reaches its number: for a load numbered 41,
    // reports 41 and 42 do, 40 does not. Without a number from the service it never counts.
    const bool started = entry->seq && _state && _state->seq >= *entry->seq;
    if (!started && _tv && _tv->online) _say(trf("{0} did not start it. Check the TV, then try again.", {_tv->name}));
  });
}

// The result tells whether the service took the command, even if the entry was dropped meanwhile.
// The number is stored only on an entry still held, for the start check to compare.
base::Task<bool> CastController::_post(std::string id, std::shared_ptr<Pending> entry, CastCommand command) {
  auto alive = _alive.guard();
  std::int64_t seq = 0;
  std::exception_ptr error;
  try {
    seq = co_await _server->command(id, std::move(command));
  } catch (...) {
    error = std::current_exception();
  }
  if (!alive) co_return false;
  if (!error) {
    if (_holds(entry)) {
      entry->seq = seq;
      notify();
    }
    co_return true;
  }
  if (_holds(entry)) {
    _drop(entry);
    _watchTimers();
  }
  // A late failure for a TV that is no longer connected must not disconnect or blame the one that
  // replaced it.
  if (_tv && _tv->id == id) _failed(id, error);
  if (!_disposed) notify();
  co_return false;
}

// An exception other than ApiException leaves the status empty and ends in the last branch, as a
// connection problem. The "unknown" 404 has to be tested before the plain 404, which would
// otherwise take it.
void CastController::_failed(const std::string& id, const std::exception_ptr& error) {
  std::optional<int> status;
  std::string code;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    status = e.status();
    code = e.code().value_or("");
  } catch (...) {
  }
  // The TV is marked offline, and a new stream is opened because its hello reports the presence
  // afresh.
  if (status == 409 && code == "offline") {
    _presence(false);
    _listen(id);
  } else if (status == 403 && code == "premium") {
    _say(tr("Playing on a TV is part of Premium."));
  } else if (status == 404 && code == "unknown") {
    const std::string line = _goneLine();
    disconnect();
    base::spawn(refresh(true));
    _say(line);
  } else if (status == 404) {
    // canCast() and offer() stay empty until a later device read says casting is available again.
    _available = false;
    disconnect();
    _say(tr("Playing on a TV is switched off for now."));
  } else if (status == 401) {
    disconnect();
    _say(tr("Sign in again to use your TV."));
  } else if (status == 429) {
    _say(tr("That was a lot of presses. Give it a moment."));
  } else {
    _say(tr("Couldn't reach Brisalune. Check your connection and try again."));
  }
}

void CastController::_prune() {
  const std::int64_t t = now();
  const CastState* state = _state ? &*_state : nullptr;
  if (std::all_of(_pending.begin(), _pending.end(), [&](const auto& e) { return isPending(*e, state, t); })) return;
  PendingList kept;
  for (const auto& e : _pending)
    if (isPending(*e, state, t)) kept.push_back(e);
  _pending = std::move(kept);
}

}  // namespace bl
