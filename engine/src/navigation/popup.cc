#include "ui/navigation/popup.h"

#include "ui/focus/focus.h"
#include "ui/focus/shortcuts.h"

#include <algorithm>
#include <cmath>

#include "../widgets/layer_fade.h"
#include "ui/built_in_turns.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/render_view.h"
#include "ui/semantics.h"
#include "ui/stage.h"

namespace ui {
namespace {

struct RenderPopupLayout final : RenderBox {
  struct Props {
    std::shared_ptr<const PopupLayoutDelegate> delegate;
    bool operator==(const Props&) const = default;
  };
  explicit RenderPopupLayout(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    const Size size = constraints().biggest();
    setSize(size);
    if (RenderBox* c = child(); c && _p.delegate) {
      c->layout(_p.delegate->childConstraints(Constraints::loose(size)));
      positionChild(*c, _p.delegate->position(size, c->size()));
    }
  }
  Props _p;
};

class AnchoredDelegate : public PopupLayoutDelegate {
 public:
  explicit AnchoredDelegate(AnchoredPopupOptions o) : _o(o) {}
  Constraints childConstraints(const Constraints& container) const override {
    const double w = std::max(0.0, container.maxWidth - _o.padding.horizontal() - 2 * _o.margin);
    const double h = std::max(0.0, container.maxHeight - _o.padding.vertical() - 2 * _o.margin);
    return Constraints::loose({w, h});
  }
  Offset position(Size container, Size child) const override {
    return placeAnchoredPopup(_o, container, child).rect.topLeft();
  }

 private:
  AnchoredPopupOptions _o;
};

bool isUnder(const FocusNode* node, const FocusNode* above) {
  for (; node; node = node->parent())
    if (node == above) return true;
  return false;
}

// Keys go to the top modal route, not to the page beneath it: the route takes the
// focus once it shows (a view inside that asks for focus still wins, its request
// comes later), and hands it back to where it was once it has gone.
class RouteFocusView final : public StatefulView {
 public:
  explicit RouteFocusView(Ref child) : child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  const Ref child;
};

class RouteFocusState final : public State<RouteFocusView> {
 public:
  Ref build(Context& cx) override {
    if (!_route) {
      _route = &focusNodeOf(cx);
      _routeAlive = _route->alive();
      _scheduler = &cx.stage().scheduler();
      _scheduler->addPostFrameCallback([this, alive = _alive.guard()] {
        if (alive) takeFocus();
      });
    }
    return view().child;
  }

  void dispose() override {
    if (!_before) return;
    _scheduler->addPostFrameCallback(
        [before = _before, beforeAlive = _beforeAlive, route = _route, routeAlive = _routeAlive] {
          if (!beforeAlive || !before->manager()) return;
          // Focus that moved on elsewhere meanwhile stays there.
          const FocusNode* now = before->manager()->primaryFocus();
          if (now && !(routeAlive && isUnder(now, route))) return;
          before->requestFocus();
        });
  }

 private:
  void takeFocus() {
    FocusManager* m = _routeAlive ? _route->manager() : nullptr;
    if (!m) return;
    FocusNode* now = m->primaryFocus();
    if (now && isUnder(now, _route)) return;
    if (now) {
      _before = now;
      _beforeAlive = now->alive();
    }
    _route->requestFocus();
  }

  FocusNode* _route = nullptr;
  base::AliveGuard _routeAlive;
  FocusNode* _before = nullptr;
  base::AliveGuard _beforeAlive;
  FrameScheduler* _scheduler = nullptr;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> RouteFocusView::createState() const { return std::make_unique<RouteFocusState>(); }

// Keeps v within [lo, hi]; lo wins when the range is empty (a popup larger
// than the room starts at the near edge).
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

Ref PopupLayout(std::shared_ptr<const PopupLayoutDelegate> delegate, Ref child) {
  return make<RenderView<RenderPopupLayout>>(RenderPopupLayout::Props{std::move(delegate)}, Refs{std::move(child)});
}

PopupPlacement placeAnchoredPopup(const AnchoredPopupOptions& o, Size container, Size popup) {
  const Rect& a = o.anchor;
  const double below = container.height - o.padding.bottom - o.margin - (a.bottom() + o.gap);
  const double above = (a.top() - o.gap) - (o.padding.top + o.margin);
  const bool flip = popup.height > below && above > below;
  const double top = flip ? a.top() - o.gap - popup.height : a.bottom() + o.gap;
  const double y =
      clampTo(top, o.padding.top + o.margin, container.height - o.padding.bottom - o.margin - popup.height);
  const double x =
      clampTo(a.left(), o.padding.left + o.margin, container.width - o.padding.right - o.margin - popup.width);
  return {Rect{x, y, popup.width, popup.height}, flip};
}

Ref AnchoredPopup(AnchoredPopupOptions o, Ref child) {
  return PopupLayout(std::make_shared<AnchoredDelegate>(o), std::move(child));
}

ModalRoute::ModalRoute(ModalRouteOptions o, Entrance entrance)
    : ViewRoute(o.settings, o.durations), _o(std::move(o)), _entrance(entrance) {}

Ref ModalRoute::buildPage(Context& cx) { return _o.builder ? _o.builder(cx) : Nothing(); }

Ref ModalRoute::buildTransition(Context&, const Animation<double>& animation, const Animation<double>&, Ref page) {
  const double t = animation.value();
  const double eased = 1 - std::pow(1 - t, 3);
  // While it moves the content lives in a layer, painted ahead while unseen: the fade and the
  // scale lay the same pixels down again. At rest it paints in place, the layer given back
  // without a paint once its pixels are those in place.
  Ref content = LayerFadeHandingBack(eased, std::move(page), t < 1);
  if (_entrance == Entrance::fadeScale) content = Transform({.scale = 0.95 + 0.05 * eased}, std::move(content));
  if (_ahead) content = TurnsScope(_ahead, Unseen(_held, std::move(content)));
  return Stack({.fit = StackFit::expand}, {PositionedFill(barrier(t)), PositionedFill(std::move(content))});
}

void ModalRoute::didPush() {
  if (!_o.buildAhead) {
    ViewRoute::didPush();
    return;
  }
  _held = true;
  std::weak_ptr<Route> weak = weak_from_this();
  const auto self = [weak]() -> ModalRoute* {
    auto r = weak.lock();
    return r ? static_cast<ModalRoute*>(r.get()) : nullptr;
  };
  // Once every piece is built, and what idle turns paint ahead is painted, the entrance begins;
  // one popped meanwhile has nothing left to show.
  _ahead = makeTurns([self] {
    if (ModalRoute* r = self())
      r->_settling = IdleWork::whenSettled([self] {
        ModalRoute* route = self();
        if (!route || !std::exchange(route->_held, false) || !route->isActive()) return;
        route->ViewRoute::didPush();
      });
  });
}

Ref ModalRoute::barrier(double t) {
  // Taps outside the content land here and never reach the routes below.
  std::weak_ptr<Route> weak = weak_from_this();
  // A reader hears a barrier that closes the route as a button with its label, and no other.
  const bool heard = _o.barrierDismissible && !_o.barrierLabel.empty();
  SemanticsOptions said;
  if (heard) said = {.label = _o.barrierLabel, .role = SemanticsRole::button};
  return ExcludeSemantics(
      Semantics(std::move(said),
                GestureDetector({.onTap =
                                     [weak] {
                                       if (auto r = weak.lock()) static_cast<ModalRoute&>(*r).dismissByBarrier();
                                     },
                                 .behavior = HitBehavior::opaque},
                                ColoredBox(_o.barrierColor.withOpacity(_o.barrierColor.opacity() * t)))),
      !heard);
}

Ref ModalRoute::withDismiss(Ref page) {
  std::weak_ptr<Route> weak = weak_from_this();
  auto dismiss = action<DismissIntent>(
      [weak](const DismissIntent&) {
        if (auto r = weak.lock()) static_cast<ModalRoute&>(*r).dismissByBarrier();
      },
      [weak](const DismissIntent&) {
        auto r = weak.lock();
        return r && r->isCurrent() && static_cast<ModalRoute&>(*r)._o.barrierDismissible;
      });
  // The route's own node holds the focus; the scope below keeps a view inside that
  // asks for focus (autofocus) from seeing it as already taken.
  Ref focused = Focus({.debugLabel = "modal route", .skipTraversal = true},
                      make<RouteFocusView>(FocusScope({.debugLabel = "modal page"}, std::move(page))));
  return Shortcuts({{Activator::of("Escape"), intent<DismissIntent>()}}, Actions({dismiss}, std::move(focused)),
                   "ModalRoute");
}

bool ModalRoute::dismissByBarrier() {
  if (!_o.barrierDismissible || !isCurrent()) return false;
  // A pop guard inside (a request under way) keeps the route, as the system back does.
  return navigator()->maybePop();
}

std::shared_ptr<ModalRoute> popupRoute(ModalRouteOptions o) {
  return std::make_shared<ModalRoute>(std::move(o), ModalRoute::Entrance::fade);
}

base::Task<std::any> showMenuAt(NavigatorState& nav, Offset windowPosition, std::function<Ref(Context&)> panel,
                                ModalRouteOptions o) {
  // The navigator's own origin, when it does not fill the window from its corner.
  const Rect frame = nav.mounted() ? nav.context().rect().value_or(Rect{}) : Rect{};
  const Rect anchor{windowPosition.x - frame.x, windowPosition.y - frame.y, 0, 0};
  o.builder = [anchor, panel = std::move(panel)](Context& cx) {
    return AnchoredPopup({.anchor = anchor, .gap = 0}, panel(cx));
  };
  return nav.push(popupRoute(std::move(o)));
}

std::shared_ptr<ModalRoute> dialogRoute(ModalRouteOptions o) {
  if (o.barrierColor.isTransparent()) o.barrierColor = Color(0x8A000000);
  auto builder = std::move(o.builder);
  o.builder = [builder](Context& cx) { return Center(builder ? builder(cx) : Nothing()); };
  return std::make_shared<ModalRoute>(std::move(o), ModalRoute::Entrance::fadeScale);
}

}  // namespace ui
