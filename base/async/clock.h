#pragma once
// Time for the whole process. The real clock runs timers on the GLib main loop;
// tests install a FakeClock and advance it, so no test waits on wall time.
//
//   base::Timer t = base::Timer::once(5000, [] { ... });   // destroying t cancels
//   co_await base::delay(400);

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace base {

using TimerId = std::uint64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds, for intervals and ages.
  virtual std::int64_t nowMs() const = 0;
  // Milliseconds since the Unix epoch, for stored times.
  virtual std::int64_t wallMs() const = 0;
  virtual TimerId schedule(std::int64_t delayMs, std::function<void()> fn) = 0;
  virtual void cancel(TimerId id) = 0;

  // The installed clock (the real one unless a test installed another).
  static Clock& instance();
  // Installs a clock; nullptr restores the real one. The caller keeps ownership.
  static void install(Clock* clock);

  // Expires with the clock: a timer that outlives the clock it was armed on (a test's
  // fake clock) has nothing left to cancel.
  std::weak_ptr<const void> lifetime() const { return _lifetime; }

 private:
  std::shared_ptr<const int> _lifetime = std::make_shared<const int>(0);
};

inline Clock& clock() { return Clock::instance(); }

class RealClock final : public Clock {
 public:
  std::int64_t nowMs() const override;
  std::int64_t wallMs() const override;
  TimerId schedule(std::int64_t delayMs, std::function<void()> fn) override;
  void cancel(TimerId id) override;

 private:
  struct Entry;
  std::map<TimerId, unsigned> _sources;
  TimerId _next = 1;
};

// advance(ms) fires every timer due within the step in time order (ties in the
// order they were armed), each once, including timers armed by those timers.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t wallStartMs = 1'750'000'000'000);
  ~FakeClock() override;

  std::int64_t nowMs() const override { return _now; }
  std::int64_t wallMs() const override { return _wallStart + _now; }
  TimerId schedule(std::int64_t delayMs, std::function<void()> fn) override;
  void cancel(TimerId id) override;

  void advance(std::int64_t ms);
  // Fires what is due now (delay 0 timers) without moving time.
  void flush() { advance(0); }
  std::size_t pendingTimers() const { return _timers.size(); }
  // Milliseconds until the next timer, or -1 when none is armed.
  std::int64_t nextDueIn() const;

 private:
  struct Key {
    std::int64_t due;
    TimerId id;
    bool operator<(const Key& o) const { return due != o.due ? due < o.due : id < o.id; }
  };
  std::int64_t _now = 0;
  std::int64_t _wallStart;
  TimerId _next = 1;
  std::map<Key, std::function<void()>> _timers;
  std::map<TimerId, std::int64_t> _dueOf;
};

// Installs a FakeClock for the lifetime of the object (tests).
class ScopedFakeClock {
 public:
  explicit ScopedFakeClock(std::int64_t wallStartMs = 1'750'000'000'000) : clock(wallStartMs) {
    Clock::install(&clock);
  }
  ~ScopedFakeClock() { Clock::install(nullptr); }
  FakeClock* operator->() { return &clock; }
  FakeClock clock;
};

// A timer handle: destroying it (or cancel()) stops the timer.
class Timer {
 public:
  Timer() = default;
  Timer(Timer&& o) noexcept;
  Timer& operator=(Timer&& o) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { cancel(); }

  static Timer once(std::int64_t delayMs, std::function<void()> fn);
  static Timer periodic(std::int64_t intervalMs, std::function<void()> fn);

  void cancel();
  bool active() const { return _state && _state->armed; }

 private:
  struct State {
    TimerId id = 0;
    bool armed = false;
    std::int64_t interval = 0;
    std::function<void()> fn;
    Clock* clock = nullptr;
    std::weak_ptr<const void> clockLifetime;
  };
  static void arm(const std::shared_ptr<State>& s, std::int64_t delayMs);
  std::shared_ptr<State> _state;
};

// co_await delay(ms): resumes after ms on the installed clock.
struct DelayAwaiter {
  std::int64_t ms;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    clock().schedule(ms, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};
inline DelayAwaiter delay(std::int64_t ms) { return {ms}; }

}  // namespace base
