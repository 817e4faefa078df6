// The trail's screen names: the first view of a pushed page under the engine's own wrappers.
#include "core/telemetry/trail_navigator_observer.h"

#include <gtest/gtest.h>

#include "core/telemetry/telemetry_fixture.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/focus/shortcuts.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl {
namespace {

class TitleScreen : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context&) const override { return ui::Padding({.all = 4}, ui::Sized({.width = 10})); }
};

// Data a feature shares with its screens, as the shell's scopes do.
class FeatureScope : public ui::InheritedView {
 public:
  explicit FeatureScope(ui::Ref child) : InheritedView(std::move(child)) {}
  bool updateShouldNotify(const InheritedView&) const override { return false; }
};

class TrailObserverTest : public test::TelemetryTest {
 protected:
  void SetUp() override {
    test::TelemetryTest::SetUp();
    TrailNavigatorObserver::stage = &t.stage();
    t.mount(ui::make<ui::Navigator>(
        ui::NavigatorOptions{.initialRoutes = {page(ui::make<TitleScreen>())}, .observers = {&observer}}, navigator));
    t.pumpAndSettle();
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    TrailNavigatorObserver::stage = nullptr;
    test::TelemetryTest::TearDown();
  }
  static std::shared_ptr<ui::PageRoute> page(ui::Ref view, std::string name = "/page") {
    return ui::pageRoute({.settings = {.name = std::move(name)}, .builder = [view](ui::Context&) { return view; }});
  }
  std::optional<std::string> push(ui::Ref view) {
    base::spawn(navigator.currentState<ui::NavigatorState>()->stack().push(page(std::move(view))));
    t.pumpAndSettle();
    return Trail::currentScreen();
  }

  ui::Tester t;
  TrailNavigatorObserver observer;
  ui::GlobalKey navigator;
};

TEST_F(TrailObserverTest, APageIsNamedByTheScreenInsideItsWrappers) {
  // The builders, key, repaint boundary, focus and shortcut scopes of a screen wrapped as pages are.
  auto wrapped = ui::Builder([](ui::Context&) {
    return ui::Keyed(ui::Key("title"),
                     ui::RepaintBoundary(ui::FocusScope(
                         {}, ui::Shortcuts({}, ui::Actions({}, ui::IgnorePointer(ui::make<TitleScreen>(), false))))));
  });
  EXPECT_EQ(push(wrapped), "TitleScreen");
  // Inherited data of any kind, the engine's or a feature's, passes too.
  EXPECT_EQ(push(ui::make<FeatureScope>(ui::DefaultTextStyle({}, ui::make<TitleScreen>()))), "TitleScreen");
  // A page that opens on a layout is no screen of its own: the route's type names it.
  EXPECT_EQ(push(ui::Padding({.all = 8}, ui::make<TitleScreen>())), "PageRoute");
  // A name the route was given (not a path) is used as it is.
  base::spawn(navigator.currentState<ui::NavigatorState>()->stack().push(page(ui::make<TitleScreen>(), "Settings")));
  t.pumpAndSettle();
  EXPECT_EQ(Trail::currentScreen(), "Settings");
}

}  // namespace
}  // namespace bl
