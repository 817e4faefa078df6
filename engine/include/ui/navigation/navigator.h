#pragma once
// The navigator view: a route stack shown as a stack of pages, each page in
// its route's transition. Views find the navigator they are in with
// Navigator::of, the outermost one with Navigator::rootOf, and a navigator
// anywhere through a GlobalKey on it (key.currentState<NavigatorState>()).
//
//   ui::make<ui::Navigator>(ui::NavigatorOptions{
//       .initialRoute = "AppShell", .onGenerateRoute = routes, .observers = {&depth}}, shellKey)
//
//   auto picker = ui::pageRoute({.builder = [](ui::Context&) { return Picker(); }});
//   auto picked = co_await ui::Navigator::of(cx).stack().pushFor<int>(picker);
//
// Make the route in a statement of its own: GCC 12 miscompiles an options
// temporary inside a co_await expression (the route's name is left pointing
// into the coroutine's frame).
//
// Routes below an opaque route that has fully come in stay mounted offstage,
// so their state lives on.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/observe/subscription.h"
#include "ui/navigation/route_stack.h"
#include "ui/navigation/transition_route.h"
#include "ui/view.h"

namespace ui {

class NavigatorState;
class HeroController;

// A route that shows a page.
class ViewRoute : public TransitionRoute {
 public:
  using TransitionRoute::TransitionRoute;
  virtual Ref buildPage(Context& cx) = 0;
  // The page inside its transition; animation runs 0 to 1 as the route comes
  // in, secondary as the route above it comes in.
  virtual Ref buildTransition(Context& cx, const Animation<double>& animation, const Animation<double>& secondary,
                              Ref page) {
    return page;
  }
  // Whether it covers the routes below once it has come in.
  virtual bool opaque() const { return true; }

  // The route whose page holds cx; nullptr outside of any.
  static ViewRoute* of(Context& cx);
};

// themed: the PageTransitionsTheme above the navigator (its durations replace
// the route's), or fadeUp where there is none.
enum class PageTransition { themed, fadeUp, fade, none };

struct PageRouteOptions {
  RouteSettings settings;
  std::function<Ref(Context&)> builder;
  TransitionDurations durations = {};
  PageTransition transition = PageTransition::themed;
  bool opaque = true;
};

// A full page that comes in by the theme's page transition, or fades in while
// rising a little (or only fades, or cuts).
class PageRoute : public ViewRoute {
 public:
  explicit PageRoute(PageRouteOptions o);
  Ref buildPage(Context& cx) override { return _builder(cx); }
  Ref buildTransition(Context& cx, const Animation<double>& animation, const Animation<double>& secondary,
                      Ref page) override;
  bool opaque() const override { return _opaque; }

 protected:
  void install() override;

 private:
  std::function<Ref(Context&)> _builder;
  PageTransition _transition;
  bool _opaque;
  std::shared_ptr<const PageTransitionsBuilder> _themed;
};

std::shared_ptr<PageRoute> pageRoute(PageRouteOptions o);

struct NavigatorOptions {
  // Routes to start with, bottom first; when empty, initialRoute comes from onGenerateRoute.
  std::vector<std::shared_ptr<Route>> initialRoutes;
  std::string initialRoute = "/";
  RouteStack::RouteFactory onGenerateRoute;
  std::vector<NavigatorObserver*> observers;
};

class Navigator : public StatefulView {
 public:
  explicit Navigator(NavigatorOptions o, Key key = {}) : StatefulView(std::move(key)), options(std::move(o)) {}
  const NavigatorOptions options;
  std::unique_ptr<StateBase> createState() const override;

  // The nearest navigator above cx; nullptr when there is none.
  static NavigatorState* maybeOf(Context& cx);
  // The nearest one; throws std::logic_error when there is none.
  static NavigatorState& of(Context& cx);
  // The outermost one.
  static NavigatorState& rootOf(Context& cx);
};

// A view above every route of a navigator (drag images, toasts, tooltips).
class OverlayEntry {
 public:
  explicit OverlayEntry(std::function<Ref(Context&)> builder) : _builder(std::move(builder)) {}
  // Takes it off its navigator.
  void remove();
  // Builds it again at the next frame.
  void markNeedsBuild();
  bool mounted() const { return _host != nullptr; }

 private:
  friend class NavigatorState;
  std::function<Ref(Context&)> _builder;
  NavigatorState* _host = nullptr;
};

class NavigatorState : public State<Navigator> {
 public:
  RouteStack& stack() { return _stack; }
  // The navigator around this one, or nullptr for the root.
  NavigatorState* parent() const { return _parent; }

  base::Task<std::any> push(std::shared_ptr<Route> route) { return _stack.push(std::move(route)); }
  bool pop(std::any result = {}) { return _stack.pop(std::move(result)); }
  bool maybePop(std::any result = {}) { return _stack.maybePop(std::move(result)); }
  bool canPop() const { return _stack.canPop(); }
  void popUntil(const RouteStack::RoutePredicate& p) { _stack.popUntil(p); }

  // Puts an entry above every route (and above earlier entries).
  void insertOverlay(std::shared_ptr<OverlayEntry> entry);
  const std::vector<std::shared_ptr<OverlayEntry>>& overlayEntries() const { return _entries; }
  // The shared-element flights between this navigator's routes (ui/navigation/hero.h).
  HeroController& heroes() { return *_heroes; }

  void initState() override;
  void didChangeDependencies() override;
  void didUpdateView(const Navigator& old) override;
  void dispose() override;
  Ref build(Context& cx) override;

 private:
  friend class OverlayEntry;
  void removeOverlay(OverlayEntry& entry);

  RouteStack _stack;
  std::vector<std::shared_ptr<OverlayEntry>> _entries;
  std::shared_ptr<HeroController> _heroes;
  NavigatorState* _parent = nullptr;
  base::Subscription _changes;
  // The shown routes' transitions: a page that has fully come in (or starts to
  // leave) covers (or uncovers) the pages below it.
  std::vector<base::Subscription> _transitions;
};

// Keeps the pop of its route (the system back, Escape, maybePop) while
// canPop is false; onPopInvoked hears every attempt and whether it popped.
struct PopGuardOptions {
  bool canPop = true;
  std::function<void(bool didPop, const std::any& result)> onPopInvoked;
};
Ref PopGuardView(PopGuardOptions o, Ref child);

}  // namespace ui
