/*
 * Supplies the current clock and the timers built on it. Timer keeps a shared State and schedules
 * a callback on whichever clock is installed when it is armed; RealClock hands that to the GLib
 * main loop, while FakeClock keeps it in a map ordered by due time until advance() reaches it.
 * Both clocks drop their record of a timer before running its callback, so the callback may
 * schedule or cancel freely.
 */
#include "base/async/clock.h"

#include <glib.h>

#include <vector>

namespace base {

namespace {
RealClock& realClock() {
  static RealClock* c = new RealClock();  // never destroyed: timers may outlive statics
  return *c;
}
Clock* g_installed = nullptr;
}  // namespace

Clock& Clock::instance() { return g_installed ? *g_installed : realClock(); }
void Clock::install(Clock* c) { g_installed = c; }

// ---- RealClock

struct RealClock::Entry {
  RealClock* owner;
  TimerId id;
  std::function<void()> fn;
};

std::int64_t RealClock::nowMs() const { return g_get_monotonic_time() / 1000; }
std::int64_t RealClock::wallMs() const { return g_get_real_time() / 1000; }

TimerId RealClock::schedule(std::int64_t delayMs, std::function<void()> fn) {
  TimerId id = _next++;
  // GLib owns the entry from here: the destroy notify below deletes it, both after firing and when
  // cancel() removes the source.
  auto* e = new Entry{this, id, std::move(fn)};
  guint source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delayMs < 0 ? 0 : delayMs),
      [](gpointer data) -> gboolean {
        auto* entry = static_cast<Entry*>(data);
        // Forgotten before fn runs, so a cancel() of this id from inside the callback finds
        // nothing and does not remove the source being dispatched.
        entry->owner->_sources.erase(entry->id);
        auto fn = std::move(entry->fn);
        fn();
        return G_SOURCE_REMOVE;
      },
      e, [](gpointer data) { delete static_cast<Entry*>(data); });
  _sources[id] = source;
  return id;
}

void RealClock::cancel(TimerId id) {
  auto it = _sources.find(id);
  if (it == _sources.end()) return;
  g_source_remove(it->second);
  _sources.erase(it);
}

// ---- FakeClock

FakeClock::FakeClock(std::int64_t wallStartMs) : _wallStart(wallStartMs) {}
FakeClock::~FakeClock() = default;

TimerId FakeClock::schedule(std::int64_t delayMs, std::function<void()> fn) {
  TimerId id = _next++;
  std::int64_t due = _now + (delayMs < 0 ? 0 : delayMs);
  _timers.emplace(Key{due, id}, std::move(fn));
  _dueOf[id] = due;
  return id;
}

void FakeClock::cancel(TimerId id) {
  auto it = _dueOf.find(id);
  if (it == _dueOf.end()) return;
  _timers.erase(Key{it->second, id});
  _dueOf.erase(it);
}

void FakeClock::advance(std::int64_t ms) {
  const std::int64_t end = _now + (ms < 0 ? 0 : ms);
  while (!_timers.empty()) {
    auto it = _timers.begin();
    // A timer due exactly at the end still fires: advance(1000) from 0 includes one due at 1000.
    if (it->first.due > end) break;
    // Time stops at each due moment, so a 50 ms timer armed by a callback at 100 is due at 150,
    // not 50 after the end.
    _now = it->first.due;
    auto fn = std::move(it->second);
    _dueOf.erase(it->first.id);
    _timers.erase(it);
    fn();
  }
  _now = end;
}

std::int64_t FakeClock::nextDueIn() const {
  if (_timers.empty()) return -1;
  return _timers.begin()->first.due - _now;
}

// ---- Timer

Timer::Timer(Timer&& o) noexcept : _state(std::move(o._state)) {}
Timer& Timer::operator=(Timer&& o) noexcept {
  if (this != &o) {
    cancel();
    _state = std::move(o._state);
  }
  return *this;
}

void Timer::arm(const std::shared_ptr<State>& s, std::int64_t delayMs) {
  s->armed = true;
  s->clock = &clock();
  s->clockLifetime = s->clock->lifetime();
  // Held weakly, so a scheduled callback does not keep the state of a destroyed Timer alive.
  std::weak_ptr<State> weak = s;
  s->id = s->clock->schedule(delayMs, [weak] {
    auto st = weak.lock();
    if (!st || !st->armed) return;
    if (st->interval > 0) {
      // Armed again before the callback runs, so that a cancel() inside the callback stops the
      // next tick too.
      arm(st, st->interval);
    } else {
      st->armed = false;
    }
    auto fn = st->fn;  // the callback may destroy the handle
    fn();
  });
}

Timer Timer::once(std::int64_t delayMs, std::function<void()> fn) {
  Timer t;
  t._state = std::make_shared<State>();
  t._state->fn = std::move(fn);
  arm(t._state, delayMs);
  return t;
}

Timer Timer::periodic(std::int64_t intervalMs, std::function<void()> fn) {
  Timer t;
  t._state = std::make_shared<State>();
  t._state->interval = intervalMs < 1 ? 1 : intervalMs;
  t._state->fn = std::move(fn);
  arm(t._state, t._state->interval);
  return t;
}

void Timer::cancel() {
  if (!_state) return;
  // The raw clock pointer is used only while its lifetime token lives; a Timer may outlast a fake
  // clock.
  if (_state->armed && _state->clock && !_state->clockLifetime.expired()) _state->clock->cancel(_state->id);
  _state->armed = false;
  _state.reset();
}

}  // namespace base
