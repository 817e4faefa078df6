/*
 * Lets a page be refreshed by pulling it down or, in the desktop layout, through DesktopRefresh.
 * Both ways end in show(), which runs the page's onRefresh and draws a spinner over the page until
 * it is done. In the desktop layout each state lists itself in one shared vector when it builds,
 * and DesktopRefresh picks from it the one on screen. The vector holds bare pointers, so a state
 * has to take itself out on dispose.
 */
#include "features/shell/app_refresh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/async/alive.h"
#include "features/shell/desktop_shell.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/ticker_mode.h"
#include "ui/animation/transitions.h"
#include "ui/canvas.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"

namespace bl {

namespace {

class SpinnerPainter final : public ui::Painter {
 public:
  SpinnerPainter(double turn, ui::Color color, ui::Color background)
      : _turn(turn), _color(color), _background(background) {}
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const ui::Offset c{size.width / 2, size.height / 2};
    canvas.drawCircle(c, size.width / 2, {.color = _background});
    // For the 40 wide spinner the radius is 20 - 9 = 11. The arc covers three quarters of the
    // circle and its start follows the turn: at 0.25 it begins a quarter of the way round.
    const double r = size.width / 2 - 9;
    ui::Path arc;
    arc.addArc(ui::Rect{c.x - r, c.y - r, 2 * r, 2 * r}, _turn * 2 * std::numbers::pi, 1.5 * std::numbers::pi);
    canvas.drawPath(
        arc, {.color = _color, .style = ui::PaintStyle::stroke, .strokeWidth = 2.5, .cap = ui::StrokeCap::round});
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    return static_cast<const SpinnerPainter&>(old)._turn != _turn;
  }

 private:
  double _turn;
  ui::Color _color, _background;
};

}  // namespace

class AppRefreshState final : public ui::AnimatedState<AppRefresh> {
 public:
  void initState() override { _spin = ui::AnimationController::make({.durationMs = 1000, .vsync = vsync()}); }
  void dispose() override {
    unregister();
    _spin->stop();
  }

  // Shows the indicator and runs the refresh (once at a time).
  void show() {
    if (_running) return;
    _running = true;
    _spin->repeat();
    setState();
    base::spawn(base::launch([this, alive = _alive.guard()]() -> base::Task<> {
      // A failed refresh must not escape from here, or _running would stay true and each later
      // show() would return at once.
      try {
        if (view().options.onRefresh) {
          auto refreshing = view().options.onRefresh();
          co_await refreshing;
        }
      } catch (...) {
        // The page shows its own failures.
      }
      if (!alive) co_return;
      _running = false;
      _spin->stop();
      setState();
    }));
  }

  ui::Ref build(ui::Context& cx) override {
    _tickersOn = ui::tickerModeOf(cx);
    _route = ui::ViewRoute::of(cx);
    _wide = DesktopShell::of(cx);
    // Removing before adding keeps a rebuilt state from being listed twice, and drops it once the
    // layout is no longer the desktop one. It also moves the state to the back, where onScreen()
    // looks first.
    unregister();
    if (_wide) DesktopRefresh::targets().push_back(this);

    const AppRefreshOptions& o = view().options;
    ui::Ref page = ui::ScrollNotificationListener(
        [this](const ui::ScrollNotification& n) {
          if (_wide) return false;  // only the shortcut refreshes on the desktop
          onScroll(n);
          return false;
        },
        o.child);
    if (!_running) return page;
    auto spin = _spin;
    ui::Ref spinner = ui::AnimatedBuilder(spin, [spin, o](ui::Context&, ui::Ref) -> ui::Ref {
      return ui::CustomPaint(
          {.painter = std::make_shared<SpinnerPainter>(spin->value(), o.color, o.backgroundColor), .size = {40, 40}});
    });
    // The 20 is half the spinner's height, so its centre sits at edgeOffset plus displacement.
    return ui::Stack({.fit = ui::StackFit::passthrough},
                     {page, ui::Positioned({.left = 0, .top = o.edgeOffset + o.displacement - 20, .right = 0},
                                           ui::Center(ui::Keyed("refresh-indicator", spinner)))});
  }

  bool tickersOn() const { return _tickersOn; }
  ui::ViewRoute* route() const { return _route; }

 private:
  void unregister() {
    auto& t = DesktopRefresh::targets();
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
  }

  // A pull past the top by more than the displacement, let go, refreshes.
  void onScroll(const ui::ScrollNotification& n) {
    if (n.axis != ui::ScrollAxis::vertical) return;
    if (n.kind == ui::ScrollNotification::Kind::start) _pulled = 0;
    // Overscroll past the top is negative, so subtracting it adds to the pull: -15 and -30 make
    // 45, enough for a displacement of 40. Movement that is not the user's own is left out.
    if (n.kind == ui::ScrollNotification::Kind::overscroll && n.byUser && n.overscroll < 0) _pulled -= n.overscroll;
    if (n.kind == ui::ScrollNotification::Kind::end) {
      if (_pulled >= view().options.displacement) show();
      _pulled = 0;
    }
  }

  ui::AnimationControllerRef _spin;
  base::AliveFlag _alive;
  bool _running = false;
  bool _tickersOn = true;
  bool _wide = false;
  double _pulled = 0;
  ui::ViewRoute* _route = nullptr;
};

std::unique_ptr<ui::StateBase> AppRefresh::createState() const { return std::make_unique<AppRefreshState>(); }

std::vector<AppRefreshState*>& DesktopRefresh::targets() {
  static std::vector<AppRefreshState*> t;
  return t;
}

AppRefreshState* DesktopRefresh::onScreen() {
  auto& t = targets();
  for (auto it = t.rbegin(); it != t.rend(); ++it) {
    AppRefreshState* s = *it;
    if (!s->mounted() || !s->tickersOn()) continue;
    // A state without a route counts as on screen; one with a route has to be on the current one.
    if (!s->route() || s->route()->isCurrent()) return s;
  }
  return nullptr;
}

bool DesktopRefresh::available() { return onScreen() != nullptr; }

bool DesktopRefresh::refresh() {
  AppRefreshState* s = onScreen();
  if (!s) return false;
  // show() returns quietly when a refresh is already running, and the answer is true in that case
  // as well.
  s->show();
  return true;
}

}  // namespace bl
