#pragma once
// RouteStack: a navigator's stack of routes and its operations, apart from
// how the routes are shown. The navigator view keeps one and puts the
// routes' views in its overlay.
//
//   auto answer = co_await stack.pushFor<bool>(std::make_shared<ConfirmRoute>());
//   // ... elsewhere: stack.pop(true);   answer == true; none when dismissed without one

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/observe/signal.h"
#include "ui/navigation/route.h"

namespace ui {

class PageTransitionsBuilder;

class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(Route& route, Route* previous) {}
  virtual void didPop(Route& route, Route* previous) {}
  virtual void didRemove(Route& route, Route* previous) {}
  virtual void didReplace(Route* newRoute, Route* oldRoute) {}
};

class RouteStack {
 public:
  using RouteFactory = std::function<std::shared_ptr<Route>(const RouteSettings&)>;
  using RoutePredicate = std::function<bool(const Route&)>;

  RouteStack() = default;
  RouteStack(const RouteStack&) = delete;
  RouteStack& operator=(const RouteStack&) = delete;
  ~RouteStack();

  // Named routes come from the factory; the initial route is added without a transition.
  void setRouteFactory(RouteFactory factory) { _factory = std::move(factory); }
  void addInitialRoute(std::shared_ptr<Route> route);
  void addInitialRouteNamed(const std::string& name, std::any arguments = {});

  // Gives the pop result; an empty any when popped without one or removed.
  base::Task<std::any> push(std::shared_ptr<Route> route);
  base::Task<std::any> pushNamed(const std::string& name, std::any arguments = {});
  template <typename T>
  base::Task<std::optional<T>> pushFor(std::shared_ptr<Route> route) {
    std::any r = co_await push(std::move(route));
    if (const T* v = std::any_cast<T>(&r)) co_return *v;
    co_return std::nullopt;
  }
  // Pushes route and pops the current one with result.
  base::Task<std::any> pushReplacement(std::shared_ptr<Route> route, std::any result = {});
  // Pushes route, then removes the routes below it until one satisfies the predicate.
  base::Task<std::any> pushAndRemoveUntil(std::shared_ptr<Route> route, RoutePredicate predicate);

  // Pops the current route, guards or not; false when only the first route is left.
  bool pop(std::any result = {});
  // Pops unless a guard refuses (then the guards hear the attempt). Answers
  // whether the request was handled here: false at the first route.
  bool maybePop(std::any result = {});
  bool canPop() const { return _routes.size() > 1; }
  void popUntil(const RoutePredicate& predicate);
  // Swaps a route on the stack for another without transitions; the old one completes with none.
  void replace(Route& oldRoute, std::shared_ptr<Route> newRoute);
  void removeRoute(Route& route);

  // The page transitions around the navigator's view, for routes to adopt as they are installed.
  void setPageTransitions(std::shared_ptr<const PageTransitionsBuilder> b) { _pageTransitions = std::move(b); }
  const std::shared_ptr<const PageTransitionsBuilder>& pageTransitions() const { return _pageTransitions; }

  void addObserver(NavigatorObserver* observer);
  void removeObserver(NavigatorObserver* observer);

  const std::vector<std::shared_ptr<Route>>& routes() const { return _routes; }
  Route* current() const { return _routes.empty() ? nullptr : _routes.back().get(); }
  // Routes that were popped and are still running their exit.
  const std::vector<std::shared_ptr<Route>>& exiting() const { return _exiting; }

  // Any change of the stack or of the exiting routes.
  base::Signal<> changed;

  static bool isFirstRoute(const Route& r) { return r.isFirst(); }
  static RoutePredicate withName(std::string name);

 private:
  friend class Route;
  std::shared_ptr<Route> generate(const std::string& name, std::any arguments);
  void attach(Route& route);
  void exitFinished(Route& route);
  void popTop(std::any result);
  template <typename F>
  void eachObserver(F f) {
    auto copy = _observers;
    for (auto* o : copy) f(*o);
  }

  std::vector<std::shared_ptr<Route>> _routes;
  std::vector<std::shared_ptr<Route>> _exiting;
  std::vector<NavigatorObserver*> _observers;
  std::shared_ptr<const PageTransitionsBuilder> _pageTransitions;
  RouteFactory _factory;
};

}  // namespace ui
