/*
 * Mutes and unmutes a state's tickers according to the TickerModeScope above it, and tracks the
 * frame callbacks that state requests. A scope's flag already includes the scopes outside it, so
 * tickerModeOf reads a single value. StateTickers holds plain pointers to tickers its callers own,
 * and a ticker takes itself off that list when it is destroyed. updateTickerMode reads the flag
 * again and passes it to the listed tickers.
 */
#include "ui/animation/ticker_mode.h"

#include <algorithm>

#include "ui/animation/animated_state.h"
#include "ui/stage.h"

namespace ui {

namespace {
class TickerModeView final : public StatelessView {
 public:
  TickerModeView(bool enabled, Ref child) : _enabled(enabled), _child(std::move(child)) {}
  // An inner true cannot undo an outer false: true && false still makes a disabled scope.
  Ref build(Context& cx) const override { return make<TickerModeScope>(_enabled && tickerModeOf(cx), _child); }

 private:
  bool _enabled;
  Ref _child;
};
}  // namespace

Ref TickerMode(bool enabled, Ref child) { return make<TickerModeView>(enabled, std::move(child)); }

bool tickerModeOf(Context& cx) {
  const TickerModeScope* s = cx.dependOn<TickerModeScope>();
  return !s || s->enabled;
}

class StateTickers::Tracked final : public Ticker {
 public:
  Tracked(TickFn fn, StateTickers& owner) : Ticker(std::move(fn), &owner), _owner(&owner), _alive(owner._alive) {}
  ~Tracked() override {
    auto a = _alive.lock();
    // The owner may have gone first: then the lock fails or the flag reads false, and its list
    // must not be touched.
    if (a && *a) std::erase(_owner->_tickers, this);
  }

 private:
  StateTickers* _owner;
  std::weak_ptr<bool> _alive;
};

StateTickers::~StateTickers() { *_alive = false; }

std::unique_ptr<Ticker> StateTickers::createTicker(Ticker::TickFn fn) {
  auto t = std::make_unique<Tracked>(std::move(fn), *this);
  // updateTickerMode reaches tickers already listed, so a new one has to take over the current
  // mode here.
  t->setMuted(_muted);
  _tickers.push_back(t.get());
  return t;
}

std::uint64_t StateTickers::requestFrame(FrameCallback fn) {
  if (!_state.mounted()) return 0;  // a state off the tree gets no frames
  FrameScheduler& s = _state.context().stage().scheduler();
  std::uint64_t id = s.scheduleFrameCallback(std::move(fn));
  // The scheduler is kept beside the id so that cancelFrame goes back to the one that issued it.
  _requests.emplace_back(id, &s);
  if (_requests.size() > 64) _requests.erase(_requests.begin());  // old ones have run
  return id;
}

void StateTickers::cancelFrame(std::uint64_t id) {
  if (id == 0) return;
  for (auto it = _requests.begin(); it != _requests.end(); ++it) {
    if (it->first == id) {
      // Cancelling a callback that already ran is harmless.
      if (_state.mounted()) static_cast<FrameScheduler*>(it->second)->cancelFrameCallback(id);
      _requests.erase(it);
      return;
    }
  }
}

void StateTickers::updateTickerMode() {
  if (!_state.mounted()) return;
  _muted = !tickerModeOf(_state.context());
  for (Tracked* t : _tickers) t->setMuted(_muted);
}

}  // namespace ui
