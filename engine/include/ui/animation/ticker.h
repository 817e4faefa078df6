#pragma once
// Tickers: a callback once per frame with the time since the ticker started.
//
// Frames come from a FrameSource. The view widget and the Tester install their
// stage's scheduler (frames follow the window's frame clock, or Tester::pump);
// without one, a clock-driven source ticks about every 16 ms on base::Clock,
// so the fake clock drives it.
//
// A muted ticker keeps its time but is not called and asks for no frames
// (hidden tabs under a ticker-mode switch).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

using FrameCallback = std::function<void(std::int64_t frameTimeMs)>;

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Runs fn once, at the next frame, with the frame's time on base::Clock.
  virtual std::uint64_t requestFrame(FrameCallback fn) = 0;
  virtual void cancelFrame(std::uint64_t id) = 0;

  // The source installed last (and not taken off yet), or the clock-driven default.
  static FrameSource& instance();
  // Installs a source over the current one; nullptr takes every installed one off
  // and restores the default. The caller keeps ownership.
  static void install(FrameSource* source);
  // Takes source off, wherever it is among the installed ones (owners may go in any order).
  static void uninstall(FrameSource* source);
};

// A source whose frames run when its owner says so (the stage, tests).
class ManualFrameSource : public FrameSource {
 public:
  std::uint64_t requestFrame(FrameCallback fn) override;
  void cancelFrame(std::uint64_t id) override;
  // Runs the callbacks asked for before this call (not those they ask for) at frameTimeMs.
  void frame(std::int64_t frameTimeMs);
  // frame() at base::clock().nowMs().
  void frame();
  bool hasPending() const { return !_pending.empty(); }

 private:
  std::uint64_t _next = 1;
  std::vector<std::pair<std::uint64_t, FrameCallback>> _pending;
};

class Ticker {
 public:
  using TickFn = std::function<void(std::int64_t elapsedMs)>;

  // source: nullptr follows FrameSource::instance() at each frame request.
  explicit Ticker(TickFn fn, FrameSource* source = nullptr);
  virtual ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // Starts counting from base::clock().nowMs(); the first tick comes with the next frame.
  void start();
  // Stops; no further ticks.
  void stop();
  bool isActive() const { return _active; }
  bool isTicking() const { return _active && !_muted; }

  void setMuted(bool muted);
  bool muted() const { return _muted; }

  // Time since start() on base::Clock.
  std::int64_t elapsedMs() const;

 private:
  void schedule();
  void unschedule();
  void onFrame(std::int64_t frameTimeMs);

  TickFn _fn;
  FrameSource* _fixedSource;
  FrameSource* _scheduledOn = nullptr;
  std::uint64_t _request = 0;
  std::int64_t _startMs = 0;
  bool _active = false;
  bool _muted = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Who makes tickers: states make them muted when a ticker-mode switch above
// them is off. The default provider makes plain tickers on the default source.
class TickerProvider {
 public:
  virtual ~TickerProvider() = default;
  virtual std::unique_ptr<Ticker> createTicker(Ticker::TickFn fn) = 0;

  static TickerProvider& defaultProvider();
};

}  // namespace ui
