/*
 * Delivers per-frame callbacks with elapsed time. A Ticker requests one frame at a time from its
 * fixed source or the currently installed one, and requests the next after each tick while it is
 * active and unmuted. Frame sources hold one-shot requests and release them as a batch, either
 * from a clock timer or when frame() is called by hand.
 */
#include "ui/animation/ticker.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/async/clock.h"

namespace ui {

namespace {

// About 60 frames a second on base::Clock. Timers are armed on whichever clock
// is installed; when a test swaps clocks, a timer armed on the old one is
// forgotten (never cancelled there: that clock may be gone).
class ClockFrameSource final : public FrameSource {
 public:
  std::uint64_t requestFrame(FrameCallback fn) override {
    std::uint64_t id = _next++;
    _pending.emplace(id, std::move(fn));
    arm();
    return id;
  }

  void cancelFrame(std::uint64_t id) override { _pending.erase(id); }

 private:
  void arm() {
    base::Clock* now = &base::clock();
    // One timer serves the whole batch; further requests on the same clock just join _pending.
    if (_armedOn == now) return;
    _armedOn = now;
    std::uint64_t generation = ++_generation;
    now->schedule(16, [this, generation] {
      // If a timer armed as generation 1 fires after another clock was armed as 2, it stops here
      // and leaves the batch to the newer one.
      if (generation != _generation) return;
      // Cleared before the callbacks run, so a request made inside one arms a new timer.
      _armedOn = nullptr;
      auto due = std::move(_pending);
      _pending.clear();
      const std::int64_t t = base::clock().nowMs();
      for (auto& [id, fn] : due) fn(t);
    });
  }

  std::uint64_t _next = 1;
  std::uint64_t _generation = 0;
  base::Clock* _armedOn = nullptr;
  std::map<std::uint64_t, FrameCallback> _pending;
};

// Installed sources, the current one last.
std::vector<FrameSource*>& installed() {
  static std::vector<FrameSource*> v;
  return v;
}

FrameSource& defaultSource() {
  static ClockFrameSource* s = new ClockFrameSource();  // outlives every ticker
  return *s;
}

bool isAvailable(FrameSource* source) {
  return source == &defaultSource() || std::find(installed().begin(), installed().end(), source) != installed().end();
}

class DefaultTickerProvider final : public TickerProvider {
 public:
  std::unique_ptr<Ticker> createTicker(Ticker::TickFn fn) override { return std::make_unique<Ticker>(std::move(fn)); }
};

}  // namespace

FrameSource& FrameSource::instance() { return installed().empty() ? defaultSource() : *installed().back(); }

void FrameSource::install(FrameSource* source) {
  if (!source) {
    installed().clear();
    return;
  }
  // Installing a source again moves it to the top without a duplicate, so a single uninstall
  // removes it.
  std::erase(installed(), source);
  installed().push_back(source);
}

void FrameSource::uninstall(FrameSource* source) { std::erase(installed(), source); }

std::uint64_t ManualFrameSource::requestFrame(FrameCallback fn) {
  std::uint64_t id = _next++;
  _pending.emplace_back(id, std::move(fn));
  return id;
}

void ManualFrameSource::cancelFrame(std::uint64_t id) {
  std::erase_if(_pending, [id](const auto& p) { return p.first == id; });
}

void ManualFrameSource::frame(std::int64_t frameTimeMs) {
  // The batch is moved out first, so requests made by a callback wait for the next frame and do
  // not disturb the loop.
  auto due = std::move(_pending);
  _pending.clear();
  for (auto& [id, fn] : due) fn(frameTimeMs);
}

void ManualFrameSource::frame() { frame(base::clock().nowMs()); }

Ticker::Ticker(TickFn fn, FrameSource* source) : _fn(std::move(fn)), _fixedSource(source) {}

Ticker::~Ticker() {
  *_alive = false;
  unschedule();
}

void Ticker::start() {
  _startMs = base::clock().nowMs();
  _active = true;
  schedule();
}

void Ticker::stop() {
  _active = false;
  unschedule();
}

// Muting stops the ticks but not the time: started at 1000 and muted from 1100 to 1500, a ticker
// reports 516 for a frame at 1516.
void Ticker::setMuted(bool muted) {
  if (_muted == muted) return;
  _muted = muted;
  if (_muted) {
    unschedule();
  } else {
    schedule();
  }
}

std::int64_t Ticker::elapsedMs() const { return _active ? base::clock().nowMs() - _startMs : 0; }

void Ticker::schedule() {
  // Keeps at most one request outstanding, so calling start() on a running ticker resets its start
  // time without doubling its ticks.
  if (!_active || _muted || _scheduledOn) return;
  FrameSource& source = _fixedSource ? *_fixedSource : FrameSource::instance();
  _scheduledOn = &source;
  std::weak_ptr<bool> alive = _alive;
  _request = source.requestFrame([this, alive](std::int64_t t) {
    auto a = alive.lock();
    // The flag is checked before any member is touched, because a request can outlive its ticker.
    if (!a || !*a) return;
    _scheduledOn = nullptr;
    onFrame(t);
  });
}

void Ticker::unschedule() {
  if (!_scheduledOn) return;
  // The installed source may have changed since; cancel on the one asked while it is still
  // installed (one taken off may be gone).
  if (_fixedSource || isAvailable(_scheduledOn)) _scheduledOn->cancelFrame(_request);
  _scheduledOn = nullptr;
}

void Ticker::onFrame(std::int64_t frameTimeMs) {
  // A batch being delivered can no longer be cancelled, so a ticker stopped by an earlier callback
  // in it is dropped here.
  if (!_active || _muted) return;
  std::weak_ptr<bool> alive = _alive;
  auto keep = _fn;  // the callback may destroy this ticker
  // A frame stamped before the start counts as 0: with a start at 1000, 990 gives 0 and 1016 gives
  // 16.
  keep(frameTimeMs > _startMs ? frameTimeMs - _startMs : 0);
  auto a = alive.lock();
  if (a && *a) schedule();
}

TickerProvider& TickerProvider::defaultProvider() {
  static DefaultTickerProvider p;
  return p;
}

}  // namespace ui
