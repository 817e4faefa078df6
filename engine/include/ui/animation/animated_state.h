#pragma once
// AnimatedState<V>: the state of a view that owns animation controllers. It is
// their ticker provider: tickers run on the stage's frames (so Tester::pump
// and pumpAndSettle drive them) and are muted under a TickerMode that is off.
//
//   class PulseState : public ui::AnimatedState<Pulse> {
//     void initState() override {
//       _c = ui::AnimationController::make({.durationMs = 1400, .vsync = vsync()});
//       _c->repeat();
//     }
//     ui::AnimationControllerRef _c;
//   };
//
// A subclass that overrides didChangeDependencies calls AnimatedState's too.

#include <memory>
#include <vector>

#include "ui/animation/ticker.h"
#include "ui/view.h"

namespace ui {

// Tickers for one state: frames from the state's stage, muted by its TickerMode.
class StateTickers final : public TickerProvider, public FrameSource {
 public:
  explicit StateTickers(StateBase& state) : _state(state) {}
  ~StateTickers() override;

  std::unique_ptr<Ticker> createTicker(Ticker::TickFn fn) override;
  std::uint64_t requestFrame(FrameCallback fn) override;
  void cancelFrame(std::uint64_t id) override;

  // Reads the ticker mode at the state's place and mutes or unmutes every ticker.
  void updateTickerMode();
  bool muted() const { return _muted; }

 private:
  class Tracked;
  StateBase& _state;
  std::vector<Tracked*> _tickers;
  std::vector<std::pair<std::uint64_t, void*>> _requests;  // frame request -> its scheduler
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _muted = false;
};

template <typename V>
class AnimatedState : public State<V> {
 public:
  TickerProvider* vsync() { return &_tickers; }
  void didChangeDependencies() override { _tickers.updateTickerMode(); }

 private:
  StateTickers _tickers{*this};
};

}  // namespace ui
