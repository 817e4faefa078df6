/*
 * Turns a route stack into a tree of views and lets the views below find their navigator and route
 * through inherited scopes. NavigatorState hears the stack's change signal and the status changes
 * of the shown routes; either one calls setState, and build works out afresh which pages are
 * covered, barred or kept in layers. Each page passes through AnimatedRebuild, which keeps the
 * built page across ticks and renews just the transition around it. Pop guards register with the
 * route that RouteScope names, and overlay entries are stacked after the routes. Teardown drops
 * the subscriptions first, so nothing asks for a rebuild while heroes, entries and observers are
 * let go.
 */
#include "ui/navigation/navigator.h"

#include <cmath>
#include <stdexcept>

#include "hero_controller.h"
#include "route_focus.h"
#include "../widgets/layer_fade.h"
#include "ui/built_in_turns.h"
#include "ui/layout.h"
#include "ui/navigation/page_transitions.h"
#include "ui/navigation/popup.h"
#include "ui/semantics.h"

namespace ui {
namespace {

// Marks the subtree of a navigator.
class NavigatorScope : public InheritedView {
 public:
  NavigatorScope(NavigatorState* state, Ref child) : InheritedView(std::move(child)), state(state) {}
  NavigatorState* const state;
  // A rebuild of the same navigator hands down the same state pointer, so dependants are told only
  // when the state itself differs.
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const NavigatorScope&>(old).state != state;
  }
};

// Marks the page of a route.
class RouteScope : public InheritedView {
 public:
  RouteScope(ViewRoute* route, Ref child, Key key) : InheritedView(std::move(child), std::move(key)), route(route) {}
  ViewRoute* const route;
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const RouteScope&>(old).route != route;
  }
};

// Rebuilds its child from two animations on every change of either. The page inside is built
// again only when this view or what the page read through its context changes: a tick builds the
// transition around the page it has.
class AnimatedRebuild : public StatefulView {
 public:
  using PageBuilder = std::function<Ref(Context&)>;
  using TransitionBuilder = std::function<Ref(Context&, Ref page)>;
  AnimatedRebuild(std::shared_ptr<const Animation<double>> a, std::shared_ptr<const Animation<double>> b,
                  PageBuilder page, TransitionBuilder transition)
      : a(std::move(a)), b(std::move(b)), page(std::move(page)), transition(std::move(transition)) {}
  // Either may be null; listen() then keeps an empty subscription in its place.
  std::shared_ptr<const Animation<double>> a, b;
  PageBuilder page;
  TransitionBuilder transition;
  std::unique_ptr<StateBase> createState() const override;
};

// Keeps the built page between ticks. A tick calls setState with _page still set, so build reuses
// it; clearing _page is the one way to ask for a new page.
class AnimatedRebuildState : public State<AnimatedRebuild> {
 public:
  void initState() override { listen(); }
  // The page is built with this state's own context, so whatever it depends on is recorded here
  // and a change arrives in this call. Without the reset the page would go on showing the old
  // value.
  void didChangeDependencies() override { _page = nullptr; }
  void didUpdateView(const AnimatedRebuild& old) override {
    // The page builder is a std::function and cannot be compared with the old one, so a new view
    // is taken to mean a new page.
    _page = nullptr;
    if (old.a != view().a || old.b != view().b) listen();
  }
  void dispose() override {
    _a.reset();
    _b.reset();
  }
  Ref build(Context& cx) override {
    if (!_page) _page = view().page(cx);
    // Hands over a copy of the Ref: the transition may move from its argument while _page stays
    // for the next tick.
    return view().transition(cx, _page);
  }

 private:
  // Also serves to switch animations, as assigning to _a and _b replaces the subscriptions they
  // held.
  void listen() {
    _a = view().a ? view().a->listen([this] { setState(); }) : base::Subscription();
    _b = view().b ? view().b->listen([this] { setState(); }) : base::Subscription();
  }
  base::Subscription _a, _b;
  Ref _page;
};

std::unique_ptr<StateBase> AnimatedRebuild::createState() const { return std::make_unique<AnimatedRebuildState>(); }

class NavigatorPopGuard : public StatefulView {
 public:
  NavigatorPopGuard(PopGuardOptions o, Ref child) : options(std::move(o)), child(std::move(child)) {}
  PopGuardOptions options;
  Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

// This state is itself the guard the route asks. It reads the options from the current view at
// each call, so a rebuilt view takes effect without registering again. The route is given a raw
// pointer, so the state must be taken off a route before it leaves it or goes away.
class NavigatorPopGuardState : public State<NavigatorPopGuard>, public PopGuard {
 public:
  void didChangeDependencies() override {
    const RouteScope* scope = context().dependOn<RouteScope>();
    ViewRoute* route = scope ? scope->route : nullptr;
    // This also runs for changes that leave the route as it was; returning here keeps the guard
    // from being added twice.
    if (route == _route) return;
    if (_route) _route->removePopGuard(this);
    _route = route;
    if (_route) _route->addPopGuard(this);
  }
  void dispose() override {
    if (_route) _route->removePopGuard(this);
    _route = nullptr;
  }
  Ref build(Context&) override { return view().child; }

  bool canPop() const override { return view().options.canPop; }
  void onPopInvoked(bool didPop, const std::any& result) override {
    if (view().options.onPopInvoked) view().options.onPopInvoked(didPop, result);
  }

 private:
  ViewRoute* _route = nullptr;
};

std::unique_ptr<StateBase> NavigatorPopGuard::createState() const { return std::make_unique<NavigatorPopGuardState>(); }

class OverlayEntryView : public StatelessView {
 public:
  OverlayEntryView(std::function<Ref(Context&)> builder, Key key)
      : StatelessView(std::move(key)), builder(std::move(builder)) {}
  std::function<Ref(Context&)> builder;
  Ref build(Context& cx) const override { return builder(cx); }
};

class PageTransitionsScope : public InheritedView {
 public:
  PageTransitionsScope(PageTransitionsBuilderRef builder, Ref child)
      : InheritedView(std::move(child)), builder(std::move(builder)) {}
  const PageTransitionsBuilderRef builder;
  // Compares pointers: another builder object counts as a change even if it would act the same.
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const PageTransitionsScope&>(old).builder != builder;
  }
};

// Routes and entries keep their elements by identity.
Key identityKey(const void* p) { return Key(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p))); }

}  // namespace

// ---- routes

ViewRoute* ViewRoute::of(Context& cx) {
  const RouteScope* s = cx.find<RouteScope>();
  return s ? s->route : nullptr;
}

PageRoute::PageRoute(PageRouteOptions o)
    : ViewRoute(std::move(o.settings), o.durations),
      _builder(std::move(o.builder)),
      _transition(o.transition),
      _opaque(o.opaque) {}

// Picks up the navigator's transitions once and keeps them in _themed, so a later change of theme
// does not touch this route. With no navigator or no theme, _themed stays null and the route keeps
// its own durations.
void PageRoute::install() {
  if (_transition == PageTransition::themed && navigator() && navigator()->pageTransitions()) {
    _themed = navigator()->pageTransitions();
    setDurations(_themed->durations());
  }
  ViewRoute::install();
}

Ref PageRoute::buildTransition(Context& cx, const Animation<double>& animation, const Animation<double>& secondary,
                               Ref page) {
  // Set by install() just for routes that left the choice to the theme, so it goes before the
  // switch.
  if (_themed) return _themed->buildTransitions(cx, animation, secondary, std::move(page));
  const double t = animation.value();
  switch (_transition) {
    case PageTransition::none:
      return page;
    case PageTransition::fade:
      return Opacity(t, std::move(page));
    // A themed route that found no theme moves as fadeUp does.
    case PageTransition::themed:
    case PageTransition::fadeUp: {
      // Eased: quick at first, settling gently, the same way back.
      const double eased = 1 - std::pow(1 - t, 3);
      // At t = 0.5, eased is 1 - 0.125 = 0.875: the page is 87.5% opaque and 24 * 0.125 = 3 px
      // below its place. At t = 1 the offset is 0.
      return Opacity(eased, Transform({.translate = {0, 24 * (1 - eased)}}, std::move(page)));
    }
  }
  return page;
}

std::shared_ptr<PageRoute> pageRoute(PageRouteOptions o) { return std::make_shared<PageRoute>(std::move(o)); }

Ref PageTransitionsTheme(PageTransitionsBuilderRef builder, Ref child) {
  return make<PageTransitionsScope>(std::move(builder), std::move(child));
}

// Registers a dependency, so NavigatorState::didChangeDependencies runs again when the builder
// changes. Null when no theme stands above.
PageTransitionsBuilderRef pageTransitionsOf(Context& cx) {
  const auto* s = cx.dependOn<PageTransitionsScope>();
  return s ? s->builder : nullptr;
}

// ---- navigator

std::unique_ptr<StateBase> Navigator::createState() const { return std::make_unique<NavigatorState>(); }

NavigatorState* Navigator::maybeOf(Context& cx) {
  const NavigatorScope* s = cx.find<NavigatorScope>();
  return s ? s->state : nullptr;
}

NavigatorState& Navigator::of(Context& cx) {
  NavigatorState* s = maybeOf(cx);
  if (!s) throw std::logic_error("Navigator::of: no navigator above this view");
  return *s;
}

// Climbs the parent links that didChangeDependencies sets, and throws through of() when there is
// no navigator at all.
NavigatorState& Navigator::rootOf(Context& cx) {
  NavigatorState* s = &of(cx);
  while (s->parent()) s = s->parent();
  return *s;
}

// The order matters: observers, the route factory and the page transitions go in before the first
// routes, because observers hear those pushes too, a named route is made by the factory, and
// PageRoute::install reads the transitions.
void NavigatorState::initState() {
  const NavigatorOptions& o = view().options;
  _heroes = std::make_shared<HeroController>(*this);
  _stack.addObserver(_heroes.get());
  _stack.setRouteFactory(o.onGenerateRoute);
  _stack.setPageTransitions(pageTransitionsOf(context()));
  for (auto* obs : o.observers) _stack.addObserver(obs);
  // Ready-made routes win over the named one; with neither routes nor a factory the stack starts
  // empty.
  if (!o.initialRoutes.empty()) {
    for (const auto& r : o.initialRoutes) _stack.addInitialRoute(r);
  } else if (o.onGenerateRoute) {
    _stack.addInitialRouteNamed(o.initialRoute);
  }
  _changes = _stack.changed.connect([this] {
    if (mounted()) setState();
  });
}

void NavigatorState::didChangeDependencies() {
  // The navigator's own context lies above the NavigatorScope it builds, so this finds the
  // enclosing navigator and not itself.
  const NavigatorScope* outer = context().find<NavigatorScope>();
  _parent = outer ? outer->state : nullptr;
  // Routes pushed from now on take the new transitions; those already in keep theirs.
  _stack.setPageTransitions(pageTransitionsOf(context()));
}

// Takes all old observers off before adding the new ones, so one that is in both lists ends up
// registered once. The initial routes are not read again: the stack keeps the routes it has.
void NavigatorState::didUpdateView(const Navigator& old) {
  for (auto* obs : old.options.observers) _stack.removeObserver(obs);
  for (auto* obs : view().options.observers) _stack.addObserver(obs);
  _stack.setRouteFactory(view().options.onGenerateRoute);
}

void NavigatorState::dispose() {
  _changes.reset();
  _transitions.clear();
  _heroes->endAll();
  _stack.removeObserver(_heroes.get());
  // Callers may still hold their entries; with the host cleared, a later remove() or
  // markNeedsBuild() does nothing.
  for (auto& e : _entries) e->_host = nullptr;
  _entries.clear();
  for (auto* obs : view().options.observers) _stack.removeObserver(obs);
}

namespace {
// A route is read as a page, or a dialog over the pages below it, with its title; one on its way
// out is not read, nor one under a modal route's barrier (it takes no input there either).
SemanticsOptions routeSemantics(const ViewRoute& route, bool unheard) {
  return {.label = route.settings().title,
          .role = route.opaque() ? SemanticsRole::page : SemanticsRole::dialog,
          .flags = {.hidden = unheard},
          .container = true};
}
}  // namespace

Ref NavigatorState::build(Context&) {
  std::vector<ViewRoute*> shown;
  for (const auto& r : _stack.routes())
    if (auto* v = dynamic_cast<ViewRoute*>(r.get())) shown.push_back(v);
  // Splits the list: below this index stand the active routes, bottom to top, and from it on those
  // going out, which are thus painted above the active ones.
  const std::size_t active = shown.size();
  for (const auto& r : _stack.exiting())
    if (auto* v = dynamic_cast<ViewRoute*>(r.get())) shown.push_back(v);

  // Below the highest active opaque route that has fully come in, pages stay
  // mounted but are neither laid out nor painted.
  std::size_t covered = 0;
  // With home, an arrived opaque detail and a menu that is not opaque, covered is 1 and just home
  // goes offstage. Routes going out are not looked at, so a pop shows the pages below at once.
  for (std::size_t i = active; i-- > 0;) {
    if (shown[i]->opaque() && shown[i]->animation() && shown[i]->animation()->isCompleted()) {
      covered = i;
      break;
    }
  }

  std::size_t barred = 0;
  // Also leaves out the routes going out: a closing dialog no longer silences the page under it.
  // With no modal route barred stays 0 and bars nothing.
  for (std::size_t i = active; i-- > 0;) {
    if (dynamic_cast<ModalRoute*>(shown[i])) {
      barred = i;
      break;
    }
  }

  // The pages under a tinted barrier that comes or goes keep their pixels in layers meanwhile: the
  // tint's fade over them, and the route's own, lay those pixels down again instead of painting them.
  // The frame that ends the fade lays them so too; the layers are then given back unpainted.
  std::size_t tinted = 0;
  // Starts from the end of the whole list, as a barrier going out fades too.
  for (std::size_t i = shown.size(); i-- > 0;) {
    auto* modal = dynamic_cast<ModalRoute*>(shown[i]);
    if (modal && !modal->options().barrierColor.isTransparent() && modal->animation() &&
        !modal->animation()->isCompleted()) {
      tinted = i;
      break;
    }
  }

  // Listeners are renewed on each build to match the routes now shown. Completion is what moves
  // covered and tinted, so without them a page would stay painted below one that has fully come
  // in.
  _transitions.clear();
  for (ViewRoute* route : shown) {
    if (route->animation())
      _transitions.push_back(route->listenStatus([this](AnimationStatus) {
        if (mounted()) setState();
      }));
  }

  Refs children;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ViewRoute* route = shown[i];
    // The builders below own the route through self, so it stays valid for them after the stack
    // has let it go.
    auto self = std::static_pointer_cast<ViewRoute>(route->shared_from_this());
    Ref page = make<AnimatedRebuild>(
        route->animation(), route->secondaryAnimation(),
        [self](Context& cx) {
          Ref built = self->buildPage(cx);
          // Wrapped in with the page and not in the transition, so ticks reuse it along with the
          // page.
          if (auto* modal = dynamic_cast<ModalRoute*>(self.get())) built = modal->withDismiss(std::move(built));
          return built;
        },
        [self](Context& cx, Ref built) {
          return self->buildTransition(cx, *self->animation(), *self->secondaryAnimation(), std::move(built));
        });
    // True for top at the last active route alone. Modal routes take the focus through the view
    // that withDismiss puts around their page, so this scope must not take it as well.
    page = RouteFocusScope({.top = i + 1 == active, .takesFocus = !dynamic_cast<ModalRoute*>(route), .pushed = i > 0},
                           std::move(page));
    // The wrapper stays whatever its flag says; taking it in and out would change the tree above
    // the page and cost the page its state. With covered = 1 and a dialog fading at index 2, page
    // 1 gets a layer and page 0, offstage, does not.
    page = LayerFadeHandingBack(1, std::move(page), i >= covered && i < tinted);
    Ref entry = make<RouteScope>(
        route, Offstage(i < covered, Semantics(routeSemantics(*route, i >= active || i < barred), std::move(page))),
        identityKey(route));
    children.push_back(std::move(entry));
  }
  for (const auto& e : _entries) children.push_back(make<OverlayEntryView>(e->_builder, identityKey(e.get())));
  return make<NavigatorScope>(this, Stack({.fit = StackFit::expand}, std::move(children)));
}

// An entry that already has a host, this one or another, is removed first, so it is listed once
// and comes to stand on top.
void NavigatorState::insertOverlay(std::shared_ptr<OverlayEntry> entry) {
  if (entry->_host) entry->remove();
  entry->_host = this;
  _entries.push_back(std::move(entry));
  if (mounted()) setState();
}

void NavigatorState::removeOverlay(OverlayEntry& entry) {
  std::erase_if(_entries, [&](const auto& e) { return e.get() == &entry; });
  entry._host = nullptr;
  if (mounted()) setState();
}

void OverlayEntry::remove() {
  if (_host) _host->removeOverlay(*this);
}

// Goes through the host's setState, so the whole navigator builds again, pages included, since
// each AnimatedRebuild then receives a new view.
void OverlayEntry::markNeedsBuild() {
  if (_host && _host->mounted()) _host->setState();
}

Ref PopGuardView(PopGuardOptions o, Ref child) { return make<NavigatorPopGuard>(std::move(o), std::move(child)); }

}  // namespace ui
