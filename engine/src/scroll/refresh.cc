/*
 * Wraps a scrollable child and turns a pull past its top edge into a refresh, with an indicator
 * drawn over the child meanwhile. Scroll notifications reach heard(), which keeps the pulled
 * distance in _pull. Once the drag is over, release() clears the pull and starts the refresh task
 * if the trigger distance was reached. build() derives the indicator from _pull and _refreshing,
 * which change through setState.
 */
#include "ui/scroll/refresh.h"

#include <algorithm>

#include "base/async/alive.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"

namespace ui {
namespace {

constexpr double kIndicatorSize = 36;

class RefreshView final : public StatefulView {
 public:
  RefreshView(RefreshIndicatorOptions o, Ref child) : options(std::move(o)), child(std::move(child)) {}
  const RefreshIndicatorOptions options;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class RefreshState final : public State<RefreshView> {
 public:
  Ref build(Context&) override {
    Ref list = ScrollNotificationListener([this](const ScrollNotification& n) { return heard(n); }, view().child);
    if (_pull <= 0 && !_refreshing) return Stack({.fit = StackFit::expand}, {list});
    const RefreshIndicatorOptions& o = view().options;
    const double progress = o.triggerDistance > 0 ? _pull / o.triggerDistance : 1;
    // With a trigger distance of 80, a pull of 40 puts the top at 40 - 36 = 4, and pulls beyond
    // 120 leave it at 84.
    const double top = _refreshing ? o.restOffset : std::min(_pull, o.triggerDistance * 1.5) - kIndicatorSize;
    // _pull is 0 during a refresh, so a custom indicator has to go by _refreshing then, not by
    // progress.
    Ref indicator = o.indicator ? o.indicator(progress, _refreshing) : ring(progress);
    return Stack(
        {.fit = StackFit::expand},
        {list, Positioned({.left = 0, .top = top, .right = 0},
                          Center(Keyed("refresh-indicator",
                                       Sized({.width = kIndicatorSize, .height = kIndicatorSize}, indicator))))});
  }

 private:
  static Ref ring(double progress) {
    const Color c = Color(0xFF3A3A3A).withOpacity(std::clamp(progress, 0.3, 1.0));
    return Box({.decoration = {.color = Color(0xFFFFFFFF), .shape = Shape::circle, .border = Border::all(c, 3)}});
  }

  bool heard(const ScrollNotification& n) {
    if (n.axis != ScrollAxis::vertical || _refreshing) return false;
    using K = ScrollNotification::Kind;
    if (n.kind == K::overscroll && n.byUser && n.overscroll < 0 && n.offset >= n.minExtent) {
      // Held at the top edge: the pull grows with the finger.
      setPull(_pull - n.overscroll);
    } else if (n.kind == K::update && n.byUser && n.offset < n.minExtent) {
      // Bouncing content follows the finger past the edge.
      setPull(n.minExtent - n.offset);
    } else if (n.kind == K::update && n.byUser && n.delta > 0 && _pull > 0) {
      setPull(std::max(0.0, _pull - n.delta));
    } else if (n.kind == K::end || (n.kind == K::update && !n.byUser && _pull > 0 && n.offset >= n.minExtent)) {
      // Content springing back sends updates below minExtent that match no branch, so the pull is
      // kept until the edge is reached and judged here.
      release();
    }
    return false;
  }
  void setPull(double p) {
    if (p != _pull) setState([&] { _pull = p; });
  }
  void release() {
    if (_pull <= 0) return;
    const bool trigger = _pull >= view().options.triggerDistance && view().options.onRefresh;
    setState([&] {
      _pull = 0;
      _refreshing = trigger;
    });
    if (!trigger) return;
    // The task holds its own copy of onRefresh, so it does not depend on the view's options while
    // it is suspended.
    base::spawn(base::launch([this, alive = _alive.guard(), run = view().options.onRefresh]() -> base::Task<> {
      try {
        auto task = run();
        co_await task;
      } catch (...) {
        // A failed refresh ends the same way; the caller reports its own errors.
      }
      // alive is tested first, because mounted() reads this state, which may be gone when the task
      // ends.
      if (alive && mounted()) setState([&] { _refreshing = false; });
    }));
  }

  double _pull = 0;
  bool _refreshing = false;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> RefreshView::createState() const { return std::make_unique<RefreshState>(); }

}  // namespace

Ref RefreshIndicator(RefreshIndicatorOptions o, Ref child) { return make<RefreshView>(std::move(o), std::move(child)); }

}  // namespace ui
