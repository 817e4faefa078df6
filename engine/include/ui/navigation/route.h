#pragma once
// Routes: the entries of a navigator's stack. A route is pushed, becomes
// current, is popped with a result that its pusher awaits, and then leaves
// (at once, or when its exit transition ends).
//
// Pop guards: views inside a route register guards on it; a guard that
// refuses makes maybePop (the system back, Escape) leave the route where it
// is, and every guard hears that a pop was attempted and whether it happened.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "base/async/event.h"
#include "base/async/task.h"

namespace ui {

class RouteStack;

struct RouteSettings {
  std::string name;
  std::any arguments;
  // What a screen reader calls the page or dialog.
  std::string title;
};

enum class PopDisposition {
  pop,       // the route may be popped
  doNotPop,  // a guard refuses
  bubble,    // the first route: the pop belongs to whoever is around the navigator
};

class PopGuard {
 public:
  virtual ~PopGuard() = default;
  virtual bool canPop() const = 0;
  // After every pop attempt on the guard's route: whether the route was popped.
  virtual void onPopInvoked(bool didPop, const std::any& result) = 0;
};

class Route : public std::enable_shared_from_this<Route> {
 public:
  explicit Route(RouteSettings settings = {}) : _settings(std::move(settings)) {}
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;
  virtual ~Route() = default;

  const RouteSettings& settings() const { return _settings; }
  // The navigator it is on; nullptr before it is pushed and after it left.
  RouteStack* navigator() const { return _navigator; }
  bool isCurrent() const;
  bool isFirst() const;
  // On the stack (not popped or removed).
  bool isActive() const;

  // The pop result (an empty any for none); ready once the route is popped or removed.
  base::Task<std::any> popped();
  bool isComplete() const { return _completed.isSet(); }

  void addPopGuard(PopGuard* guard);
  void removePopGuard(PopGuard* guard);
  virtual PopDisposition popDisposition() const;

 protected:
  // Hooks for kinds of routes. install runs before the route joins the stack.
  virtual void install() {}
  virtual void didPush() {}  // pushed: an entrance transition may start
  virtual void didAdd() {}   // put on the stack without a transition (initial routes)
  virtual void didReplace(Route* old) { (void)old; }
  // Popped: the route calls finishExit() when its exit is over (by default at once).
  virtual void didPop(const std::any& result) {
    (void)result;
    finishExit();
  }
  virtual void didPopNext(Route* next) { (void)next; }  // the route above it left
  virtual void didChangeNext(Route* next) { (void)next; }
  virtual void disposeRoute() {}

  // Ends the exit of a popped route: it leaves the navigator's views.
  void finishExit();

 private:
  friend class RouteStack;
  void complete(std::any result);
  void notifyGuards(bool didPop, const std::any& result);

  RouteSettings _settings;
  RouteStack* _navigator = nullptr;
  bool _active = false;
  base::Event _completed;
  std::any _result;
  std::vector<PopGuard*> _guards;
};

}  // namespace ui
