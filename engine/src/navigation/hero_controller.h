#pragma once
// The navigator's part of shared-element flights: it knows the tagged views of its routes and
// starts a flight for each tag that the moving route and the route below it share.

#include <functional>
#include <memory>
#include <vector>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "ui/navigation/route_stack.h"

namespace ui {

class NavigatorState;
class HeroState;
class ViewRoute;

class HeroController : public NavigatorObserver {
 public:
  explicit HeroController(NavigatorState& nav);
  ~HeroController() override;

  void add(HeroState* hero);
  void remove(HeroState* hero);
  void didPush(Route& route, Route* previous) override;
  void didPop(Route& route, Route* previous) override;
  // Lands every flight at once (the navigator goes away).
  void endAll();

 private:
  struct Flight;
  void prepare(Route& route, Route* previous);
  void start(ViewRoute& moving, ViewRoute& below);
  void endWhere(const std::function<bool(const Flight&)>& match);

  NavigatorState& _nav;
  std::vector<HeroState*> _heroes;
  std::vector<std::shared_ptr<Flight>> _flights;
  base::AliveFlag _alive;
};

}  // namespace ui
