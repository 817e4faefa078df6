#include "core/telemetry/trail_navigator_observer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/telemetry/trail.h"
#include "ui/element.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"
#include "ui/view.h"

namespace bl {

namespace {

// This engine's views that only wrap the screen, passed through into their child: built
// views that pass their child on, keys, focus and shortcut scopes, the route's transitions,
// and render objects that only paint or place their one child (named by their render object:
// every render view is a ui::RenderView<RO>). Inherited data of any kind passes too.
bool isWrapper(std::string_view name) {
  static const std::set<std::string, std::less<>> kWrappers = {
      // Built views.
      "BuilderView",
      "LayoutBuilderView",
      "AnimatedBuilderView",
      "AnimatedRebuild",
      "LifecycleListenerView",
      "ProfileGate",
      // Keys, focus, shortcuts and actions.
      "KeyedView",
      "FocusView",
      "RouteFocusView",
      "RouteFocusScopeView",
      "ShortcutsView",
      "ActionsView",
      "ScrollNotificationListenerView",
      // Built views that only set inherited data.
      "DefaultTextStyleMerge",
      "TickerModeView",
      // Render objects of one child that add no look of their own to find the screen by.
      "RenderBoundary",
      "RenderOpacity",
      "RenderLayerFade",
      "RenderTransform",
      "RenderFractionalTranslation",
      "RenderOffstage",
      "RenderIgnorePointer",
      "RenderHitBox",
      "RenderSemanticsAnnotation",
  };
  return kWrappers.contains(name);
}

constexpr std::string_view kRenderView = "ui::RenderView<";

// A view's name for the wrapper list: a render view's is its render object's.
std::string wrapperName(const std::type_info& type, bool& isRenderView) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                        &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  isRenderView = name.starts_with(kRenderView) && name.ends_with('>');
  if (isRenderView) name = name.substr(kRenderView.size(), name.size() - kRenderView.size() - 1);
  if (auto colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
  return name;
}

ui::Element* firstOfRoute(ui::Element& e, const ui::Route& route) {
  if (ui::ViewRoute::of(e) == &route) return &e;
  ui::Element* found = nullptr;
  e.visitChildren([&](ui::Element& child) {
    if (!found) found = firstOfRoute(child, route);
  });
  return found;
}

std::optional<std::string> firstScreen(ui::Element& e, int& budget) {
  bool isRenderView = false;
  const bool inherited = dynamic_cast<const ui::InheritedView*>(&e.view()) != nullptr;
  if (!inherited && !isWrapper(wrapperName(typeid(e.view()), isRenderView))) {
    // A layout or a painted box is not a screen: the route's own name stands.
    if (isRenderView) return std::nullopt;
    return TrailNavigatorObserver::shortTypeName(typeid(e.view()));
  }
  if (budget-- <= 0) return std::nullopt;
  std::optional<std::string> found;
  bool looked = false;
  e.visitChildren([&](ui::Element& child) {
    if (looked) return;
    looked = true;
    found = firstScreen(child, budget);
  });
  return found;
}

bool isPage(const ui::Route& route) { return dynamic_cast<const ui::PageRoute*>(&route) != nullptr; }

}  // namespace

std::string TrailNavigatorObserver::shortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                        &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  if (auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
  if (auto colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
  return name;
}

std::optional<std::string> TrailNavigatorObserver::screenOf(ui::Element& root, const ui::Route& route) {
  try {
    ui::Element* start = firstOfRoute(root, route);
    if (!start) return std::nullopt;
    int budget = kWrapperBudget;
    return firstScreen(*start, budget);
  } catch (...) {
    return std::nullopt;
  }
}

void TrailNavigatorObserver::note(ui::Route& route) {
  if (!isPage(route)) return;
  const std::string& name = route.settings().name;
  if (!name.empty() && name[0] != '/') {
    Trail::route(name);
    return;
  }
  std::weak_ptr<ui::Route> weak = route.weak_from_this();
  auto lookUp = [weak, fallback = shortTypeName(typeid(route))] {
    auto held = weak.lock();
    std::optional<std::string> screen;
    if (held && stage && stage->rootElement()) screen = screenOf(*stage->rootElement(), *held);
    Trail::route(screen.value_or(fallback));
  };
  if (stage) {
    stage->scheduler().addPostFrameCallback(std::move(lookUp));
    stage->requestFrame();
  } else {
    lookUp();
  }
}

void TrailNavigatorObserver::didPush(ui::Route& route, ui::Route*) { note(route); }

void TrailNavigatorObserver::didPop(ui::Route&, ui::Route* previous) {
  if (previous) note(*previous);
}

void TrailNavigatorObserver::didReplace(ui::Route* newRoute, ui::Route*) {
  if (newRoute) note(*newRoute);
}

}  // namespace bl
