#include "ui/navigation/route_settled.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "base/async/task.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

// A navigator with one page; each page pushed on it hands out its context.
struct Pages {
  Tester t{{.size = {400, 300}}};
  GlobalKey key;
  Context* first = nullptr;
  Context* pushed = nullptr;

  Pages() {
    t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {pageRoute({.builder =
                                                                              [this](Context& cx) {
                                                                                first = &cx;
                                                                                return Text("home");
                                                                              }})}},
                            key));
    t.pump();
  }
  NavigatorState& nav() { return *key.currentState<NavigatorState>(); }
  std::shared_ptr<ModalRoute> dialog(bool ahead) {
    return dialogRoute({.builder =
                            [this](Context& cx) {
                              pushed = &cx;
                              return Text("dialog");
                            },
                        .buildAhead = ahead});
  }
};

// The window's pixel as it stands, without a frame for what is owed.
std::uint32_t shownAt(Tester& t, int x, int y) {
  cairo_surface_t* s = t.stage().surface();
  cairo_surface_flush(s);
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                y * cairo_image_surface_get_stride(s))[x];
}

TEST(RouteSettled, RunsAtOnceForAPageAtRestAndOutsideAnyRoute) {
  Pages p;
  int ran = 0;
  auto sub = whenRouteSettled(*p.first, [&] { ++ran; });
  EXPECT_EQ(ran, 1);

  Tester bare({.size = {100, 100}});
  Context* cx = nullptr;
  bare.mount(Builder([&](Context& c) {
    cx = &c;
    return Text("bare");
  }));
  bare.pump();
  auto outside = whenRouteSettled(*cx, [&] { ++ran; });
  EXPECT_EQ(ran, 2);
}

// Asked while the route comes in (built ahead, or moving), fn waits for the entrance's end, once.
TEST(RouteSettled, WaitsForTheEntranceToEndAndRunsOnce) {
  for (const bool ahead : {false, true}) {
    Pages p;
    auto route = p.dialog(ahead);
    base::spawn(p.nav().push(route));
    p.t.pump(16);
    ASSERT_NE(p.pushed, nullptr) << ahead;
    int ran = 0;
    // What the window showed when fn ran: the frame that ended the entrance was painted first.
    std::uint32_t shown = 0;
    auto sub = whenRouteSettled(*p.pushed, [&] {
      ++ran;
      shown = shownAt(p.t, 5, 5);
    });
    for (int f = 0; f < 3; ++f) p.t.pump(16);
    EXPECT_EQ(ran, 0) << ahead;
    for (int f = 0; f < 60 && !route->animation()->isCompleted(); ++f) p.t.pump(16);
    EXPECT_TRUE(route->animation()->isCompleted()) << ahead;
    EXPECT_EQ(ran, 1) << ahead;
    p.t.pumpAndSettle();
    EXPECT_EQ(shown, shownAt(p.t, 5, 5)) << ahead;
    p.nav().pop();
    p.t.pumpAndSettle();
    EXPECT_EQ(ran, 1) << ahead;
  }
}

// Popped on its way in, the wait ends as the route leaves; dropped, fn never runs.
TEST(RouteSettled, EndsWhenTheRouteLeavesAndNeverRunsOnceDropped) {
  Pages p;
  base::spawn(p.nav().push(p.dialog(false)));
  p.t.pump(16);
  int ran = 0, dropped = 0;
  auto sub = whenRouteSettled(*p.pushed, [&] { ++ran; });
  auto gone = whenRouteSettled(*p.pushed, [&] { ++dropped; });
  gone.reset();
  p.t.pump(16);
  p.nav().pop();
  p.t.pumpAndSettle();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(dropped, 0);
}

}  // namespace
}  // namespace ui
