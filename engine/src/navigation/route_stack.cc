/*
 * Keeps a stack of routes and settles a result for whoever pushed one. A push attaches the route,
 * appends it, runs its entrance hook and hands back a task on its result. A pop takes the top off,
 * settles that result at once and parks the route in _exiting, where it stays until finishExit
 * leads to exitFinished and its disposal. Removing a route or replacing it in place skips that
 * exit and disposes of it directly. _active tells a route on the stack from one that is leaving,
 * while _navigator stays set until disposal.
 */
#include "ui/navigation/route_stack.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

// ---- Route

bool Route::isCurrent() const { return _navigator && _active && _navigator->current() == this; }

bool Route::isFirst() const { return _navigator && _active && _navigator->routes().front().get() == this; }

bool Route::isActive() const { return _active; }

base::Task<std::any> Route::popped() {
  auto self = shared_from_this();  // keeps the result alive for the awaiter
  co_await _completed.wait();
  co_return self->_result;
}

void Route::addPopGuard(PopGuard* guard) { _guards.push_back(guard); }

void Route::removePopGuard(PopGuard* guard) { std::erase(_guards, guard); }

// Guards are asked before the position, so a first route with a refusing guard answers doNotPop.
// Without one it answers bubble, and maybePop returns false to leave the request to its caller.
PopDisposition Route::popDisposition() const {
  for (const PopGuard* g : _guards)
    if (!g->canPop()) return PopDisposition::doNotPop;
  return isFirst() ? PopDisposition::bubble : PopDisposition::pop;
}

// Does nothing while the route is still on the stack, or once exitFinished has cleared _navigator,
// so a repeated call is harmless.
void Route::finishExit() {
  if (_navigator && !_active) _navigator->exitFinished(*this);
}

void Route::complete(std::any result) {
  // The first result wins; later calls leave _result untouched for the awaiter.
  if (_completed.isSet()) return;
  _result = std::move(result);
  _completed.set();
}

void Route::notifyGuards(bool didPop, const std::any& result) {
  // A guard may add or remove guards while it is being told, so the loop walks a copy and the
  // lookup skips those removed meanwhile.
  auto copy = _guards;
  for (PopGuard* g : copy)
    if (std::find(_guards.begin(), _guards.end(), g) != _guards.end()) g->onPopInvoked(didPop, result);
}

// ---- RouteStack

RouteStack::~RouteStack() {
  for (auto& r : _routes) {
    r->_active = false;
    r->disposeRoute();
    r->_navigator = nullptr;
    r->complete({});
  }
  // These were completed when they were popped or replaced, so only disposal is left.
  for (auto& r : _exiting) {
    r->disposeRoute();
    r->_navigator = nullptr;
  }
}

std::shared_ptr<Route> RouteStack::generate(const std::string& name, std::any arguments) {
  std::shared_ptr<Route> r = _factory ? _factory(RouteSettings{name, std::move(arguments)}) : nullptr;
  if (!r) throw std::invalid_argument("no route named \"" + name + "\"");
  return r;
}

void RouteStack::attach(Route& route) {
  // A route that is still attached, even one playing its exit, is refused here before the caller
  // has changed the stack.
  if (route._navigator) throw std::logic_error("route \"" + route.settings().name + "\" is already on a navigator");
  route._navigator = this;
  route._active = true;
  route.install();
}

void RouteStack::addInitialRoute(std::shared_ptr<Route> route) {
  Route* previous = current();
  attach(*route);
  _routes.push_back(route);
  route->didAdd();
  if (previous) previous->didChangeNext(route.get());
  eachObserver([&](NavigatorObserver& o) { o.didPush(*route, previous); });
  changed.emit();
}

void RouteStack::addInitialRouteNamed(const std::string& name, std::any arguments) {
  addInitialRoute(generate(name, std::move(arguments)));
}

base::Task<std::any> RouteStack::push(std::shared_ptr<Route> route) {
  Route* previous = current();
  attach(*route);
  _routes.push_back(route);
  route->didPush();
  if (previous) previous->didChangeNext(route.get());
  eachObserver([&](NavigatorObserver& o) { o.didPush(*route, previous); });
  changed.emit();
  return route->popped();
}

base::Task<std::any> RouteStack::pushNamed(const std::string& name, std::any arguments) {
  return push(generate(name, std::move(arguments)));
}

void RouteStack::popTop(std::any result) {
  std::shared_ptr<Route> top = _routes.back();
  _routes.pop_back();
  top->_active = false;
  // Parked before didPop, because a route may call finishExit from that hook and exitFinished
  // looks for it in _exiting. The local top keeps it alive for the calls that follow.
  _exiting.push_back(top);
  Route* below = current();
  top->complete(result);
  top->notifyGuards(true, result);
  top->didPop(result);
  if (below) below->didPopNext(top.get());
  eachObserver([&](NavigatorObserver& o) { o.didPop(*top, below); });
  changed.emit();
}

bool RouteStack::pop(std::any result) {
  if (!canPop()) return false;
  popTop(std::move(result));
  return true;
}

bool RouteStack::maybePop(std::any result) {
  Route* top = current();
  if (!top) return false;
  switch (top->popDisposition()) {
    case PopDisposition::doNotPop:
      // Returns true although nothing was popped: the request counts as handled, and the guards
      // hear didPop as false.
      top->notifyGuards(false, result);
      return true;
    case PopDisposition::bubble:
      return false;
    case PopDisposition::pop:
      popTop(std::move(result));
      return true;
  }
  return false;
}

void RouteStack::popUntil(const RoutePredicate& predicate) {
  while (canPop() && !predicate(*current())) popTop({});
}

base::Task<std::any> RouteStack::pushReplacement(std::shared_ptr<Route> route, std::any result) {
  std::shared_ptr<Route> old = _routes.empty() ? nullptr : _routes.back();
  attach(*route);
  if (old) {
    _routes.pop_back();
    old->_active = false;
    _exiting.push_back(old);
  }
  _routes.push_back(route);
  route->didPush();
  if (old) {
    old->complete(std::move(result));
    // The argument was moved into complete, so the hook gets the stored result.
    old->didPop(old->_result);
  }
  eachObserver([&](NavigatorObserver& o) { o.didReplace(route.get(), old.get()); });
  changed.emit();
  return route->popped();
}

base::Task<std::any> RouteStack::pushAndRemoveUntil(std::shared_ptr<Route> route, RoutePredicate predicate) {
  // Pushing first means the stack never runs empty. With AppShell and b2 on it and a predicate
  // that accepts the first route, pushing e removes b2 and stops at AppShell; if nothing matches,
  // e alone remains.
  base::Task<std::any> answer = push(route);
  while (_routes.size() > 1) {
    Route& below = *_routes[_routes.size() - 2];
    if (predicate(below)) break;
    removeRoute(below);
  }
  return answer;
}

void RouteStack::replace(Route& oldRoute, std::shared_ptr<Route> newRoute) {
  auto it = std::find_if(_routes.begin(), _routes.end(), [&](const auto& r) { return r.get() == &oldRoute; });
  if (it == _routes.end()) throw std::logic_error("replace: the route is not on this navigator");
  std::shared_ptr<Route> old = *it;
  attach(*newRoute);
  *it = newRoute;
  newRoute->didReplace(old.get());
  old->_active = false;
  // No exit run here: the old route is disposed of on the spot and its awaiter receives an empty
  // result.
  old->disposeRoute();
  old->_navigator = nullptr;
  old->complete({});
  if (it != _routes.begin()) (*(it - 1))->didChangeNext(newRoute.get());
  eachObserver([&](NavigatorObserver& o) { o.didReplace(newRoute.get(), old.get()); });
  changed.emit();
}

void RouteStack::removeRoute(Route& route) {
  auto it = std::find_if(_routes.begin(), _routes.end(), [&](const auto& r) { return r.get() == &route; });
  if (it == _routes.end()) return;
  // The erase may drop the last other reference, so this copy keeps the route alive for its hooks
  // and the observers.
  std::shared_ptr<Route> gone = *it;
  Route* previous = it == _routes.begin() ? nullptr : (it - 1)->get();
  _routes.erase(it);
  gone->_active = false;
  gone->disposeRoute();
  gone->_navigator = nullptr;
  gone->complete({});
  eachObserver([&](NavigatorObserver& o) { o.didRemove(*gone, previous); });
  changed.emit();
}

void RouteStack::exitFinished(Route& route) {
  auto it = std::find_if(_exiting.begin(), _exiting.end(), [&](const auto& r) { return r.get() == &route; });
  if (it == _exiting.end()) return;
  std::shared_ptr<Route> gone = *it;
  // Taken off the list before disposal, so a finishExit arriving during it finds nothing and
  // disposal is not repeated.
  _exiting.erase(it);
  gone->disposeRoute();
  gone->_navigator = nullptr;
  changed.emit();
}

void RouteStack::addObserver(NavigatorObserver* observer) { _observers.push_back(observer); }

void RouteStack::removeObserver(NavigatorObserver* observer) { std::erase(_observers, observer); }

RouteStack::RoutePredicate RouteStack::withName(std::string name) {
  return [name = std::move(name)](const Route& r) { return r.settings().name == name; };
}

}  // namespace ui
