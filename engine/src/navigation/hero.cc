/*
 * Moves a tagged view between two routes during a page transition. Each HeroState registers with
 * its navigator's controller; after a push or pop the controller waits for a frame, pairs the
 * views of the two routes by tag and starts a Flight for each measurable pair. A flight hides both
 * views and draws a copy in the navigator's overlay, placed by the moving route's animation, until
 * that animation ends or another flight needs one of the views.
 */
#include "ui/navigation/hero.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/async/alive.h"
#include "hero_controller.h"
#include "ui/animation/lerp.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"

namespace ui {

class HeroView final : public StatefulView {
 public:
  HeroView(HeroOptions o, Ref child) : options(std::move(o)), child(std::move(child)) {}
  const HeroOptions options;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class HeroState final : public State<HeroView> {
 public:
  void didChangeDependencies() override {
    NavigatorState* nav = Navigator::maybeOf(context());
    HeroController* c = nav ? &nav->heroes() : nullptr;
    // This can run more than once, so registration moves only when the controller differs;
    // otherwise the hero would be listed twice. Without a navigator there is no controller, and
    // the hero does not fly.
    if (c != _controller) {
      if (_controller) _controller->remove(this);
      _controller = c;
      if (_controller) _controller->add(this);
    }
    _route = ViewRoute::of(context());
  }
  void dispose() override {
    // The controller keeps raw pointers, so the state must leave its list before it goes away.
    if (_controller) _controller->remove(this);
    _controller = nullptr;
  }
  // Kept in place (and in the tree) while its flight shows it elsewhere.
  Ref build(Context&) override { return Opacity(_hidden ? 0 : 1, view().child); }

  void setHidden(bool hidden) {
    if (hidden != _hidden) setState([&] { _hidden = hidden; });
  }
  ViewRoute* route() const { return _route; }
  const Key& tag() const { return view().options.tag; }
  base::AliveGuard guard() const { return _alive.guard(); }

 private:
  HeroController* _controller = nullptr;
  ViewRoute* _route = nullptr;
  bool _hidden = false;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> HeroView::createState() const { return std::make_unique<HeroState>(); }

Ref Hero(HeroOptions o, Ref child) { return make<HeroView>(std::move(o), std::move(child)); }

// ---- flights

struct HeroController::Flight {
  HeroState* from = nullptr;  // in the route below
  HeroState* to = nullptr;    // in the route that moves
  // Checked at landing before the raw pointers above are used, since a page may be gone by then.
  base::AliveGuard fromAlive, toAlive;
  Rect fromRect, toRect;
  Ref child;
  Curve curve;
  std::shared_ptr<const Animation<double>> animation;
  std::shared_ptr<OverlayEntry> entry;
  base::Subscription status, moved;
};

HeroController::HeroController(NavigatorState& nav) : _nav(nav) {}

HeroController::~HeroController() { endAll(); }

void HeroController::add(HeroState* h) { _heroes.push_back(h); }

void HeroController::remove(HeroState* h) { std::erase(_heroes, h); }

void HeroController::didPush(Route& route, Route* previous) { prepare(route, previous); }

void HeroController::didPop(Route& route, Route* previous) { prepare(route, previous); }

// Push and pop share this path: in both, `route` is the one whose animation is followed and
// `previous` the one beneath it. If either is not a ViewRoute, or there is no animation, nothing
// flies.
void HeroController::prepare(Route& route, Route* previous) {
  auto* moving = dynamic_cast<ViewRoute*>(&route);
  auto* below = dynamic_cast<ViewRoute*>(previous);
  if (!moving || !below || !moving->animation() || !_nav.mounted()) return;
  // Both pages must be built and laid out where they will be: measure after the next frame.
  std::weak_ptr<Route> movingRef = moving->weak_from_this(), belowRef = below->weak_from_this();
  Stage& stage = _nav.context().stage();
  // The routes are held weakly and the controller through a guard, since any of them may be gone
  // when the frame ends; the callback then does nothing.
  stage.scheduler().addPostFrameCallback([this, alive = _alive.guard(), movingRef, belowRef] {
    auto m = movingRef.lock();
    auto b = belowRef.lock();
    if (alive && m && b) start(static_cast<ViewRoute&>(*m), static_cast<ViewRoute&>(*b));
  });
  stage.requestFrame();
}

void HeroController::start(ViewRoute& moving, ViewRoute& below) {
  const auto& anim = moving.animation();
  // A transition that has already ended, as one of zero duration does, leaves no motion to follow.
  if (!anim || anim->isCompleted() || anim->isDismissed() || !_nav.mounted()) return;
  RenderBox* navBox = _nav.context().renderBox();
  if (!navBox) return;
  // The copy is placed in the navigator's own space, so rectangles are shifted by its origin: with
  // the navigator at x 50, a view at x 60 is at 10.
  const Offset origin = navBox->localToGlobal({});
  auto local = [&](HeroState* h) -> std::optional<Rect> {
    std::optional<Rect> r = h->context().rect();
    if (r) r = r->translate({-origin.x, -origin.y});
    return r;
  };
  for (HeroState* to : std::vector<HeroState*>(_heroes)) {
    // `to` belongs to the moving route on a pop as well. There the animation runs from 1 down to 0
    // and carries the copy from toRect back to fromRect.
    if (to->route() != &moving) continue;
    auto from = std::find_if(_heroes.begin(), _heroes.end(),
                             [&](HeroState* h) { return h->route() == &below && h->tag() == to->tag(); });
    if (from == _heroes.end()) continue;
    // A tag already flying (a push popped at once) lands where it is before the new flight.
    endWhere([&](const Flight& f) { return f.to == to || f.from == *from || f.to == *from || f.from == to; });
    const std::optional<Rect> fromRect = local(*from), toRect = local(to);
    if (!fromRect || !toRect) continue;
    auto f = std::make_shared<Flight>();
    f->from = *from;
    f->to = to;
    f->fromAlive = (*from)->guard();
    f->toAlive = to->guard();
    f->fromRect = *fromRect;
    f->toRect = *toRect;
    f->child = to->view().child;
    f->curve = to->view().options.curve;
    f->animation = anim;
    // A plain pointer for the listeners whose subscriptions the flight owns; a shared one would
    // make the flight keep itself alive.
    Flight* raw = f.get();
    // The overlay may build once more after the flight ended: it then shows nothing.
    f->entry = std::make_shared<OverlayEntry>([weak = std::weak_ptr<Flight>(f)](Context&) -> Ref {
      auto raw = weak.lock();
      if (!raw) return Nothing();
      // The clamp applies to the animation value before the curve, so the curve is given input
      // from 0 to 1 only.
      const double t = std::clamp(raw->animation->value(), 0.0, 1.0);
      const Rect r = Lerp<Rect>::lerp(raw->fromRect, raw->toRect, raw->curve(t));
      // The flying copy keeps its own state apart from the hidden ones and takes no input.
      return Positioned({.left = r.x, .top = r.y, .width = r.width, .height = r.height}, raw->child);
    });
    f->status = anim->listenStatus([this, raw](AnimationStatus s) {
      if (s == AnimationStatus::completed || s == AnimationStatus::dismissed) {
        endWhere([raw](const Flight& x) { return &x == raw; });
      }
    });
    f->moved = anim->listen([raw] { raw->entry->markNeedsBuild(); });
    f->from->setHidden(true);
    f->to->setHidden(true);
    _nav.insertOverlay(f->entry);
    _flights.push_back(std::move(f));
  }
}

// Matching flights leave _flights before any of them is landed, so a callback set off by landing
// does not meet a half-edited list. `ending` keeps them alive through the second loop.
void HeroController::endWhere(const std::function<bool(const Flight&)>& match) {
  std::vector<std::shared_ptr<Flight>> ending;
  for (auto it = _flights.begin(); it != _flights.end();) {
    if (match(**it)) {
      ending.push_back(*it);
      it = _flights.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& f : ending) {
    f->status.reset();
    f->entry->remove();
    if (f->fromAlive) f->from->setHidden(false);
    if (f->toAlive) f->to->setHidden(false);
  }
}

void HeroController::endAll() {
  endWhere([](const Flight&) { return true; });
}

}  // namespace ui
