#include "core/telemetry/trail_navigator_observer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>
#include <typeinfo>

#include "core/telemetry/trail.h"
#include "ui/element.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"

namespace bl {

namespace {

// Views that only wrap the screen: passed through into their children.
bool isWrapper(const std::string& name) {
  static const std::set<std::string, std::less<>> kWrappers = {
      "Builder",
      "ProfileGate",
      "StatefulBuilder",
      "LayoutBuilder",
      "Semantics",
      "RepaintBoundary",
      "KeyedSubtree",
      "Focus",
      "FocusScope",
      "Shortcuts",
      "Actions",
      "ScrollConfiguration",
      "PrimaryScrollController",
      "IgnorePointer",
      "AbsorbPointer",
      "ListenableBuilder",
      "AnimatedBuilder",
      "ValueListenableBuilder",
      "Offstage",
      "TickerMode",
      "PageStorage",
      "MediaQuery",
      "DefaultTextStyle",
      "AnimatedDefaultTextStyle",
      "Material",
      "PhysicalModel",
      "NotificationListener",
      "InheritedNotifier",
      "InheritedView",
      // The page transitions of our navigator.
      "AnimatedRebuild",
      "Opacity",
      "FadeTransition",
      "SlideTransition",
      "Transform",
      "FractionalTranslation",
      "RouteScope",
      "RenderView",
  };
  return kWrappers.contains(name);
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
  const std::string name = TrailNavigatorObserver::shortTypeName(typeid(e.view()));
  if (!isWrapper(name)) return name;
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
