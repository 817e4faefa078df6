/*
 * Runs page transitions in a Tester and looks for the flying copy of a tagged view. One test
 * follows a push and a pop between a small and a large rectangle; the other checks that a missing
 * tag or a transition of zero duration adds nothing to the overlay.
 */
#include "ui/navigation/hero.h"

#include <gtest/gtest.h>

#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

// The duration of 300 puts the later pumps of 150 about half-way through the transition.
std::shared_ptr<PageRoute> page(Ref content) {
  return pageRoute({.builder = [content](Context&) { return content; }, .durations = {300}});
}

// The tag is the same for every caller, so views on two routes pair up, while `key` lets the
// finders tell them apart.
Ref tagged(const char* key, Rect at, Color color) {
  return Stack({Positioned({.left = at.x, .top = at.y, .width = at.width, .height = at.height},
                           Hero({.tag = Key("poster")}, Keyed(key, ColoredBox(color, Nothing()))))});
}

// The rectangles of the views keyed `key` that are neither at `a` nor at `b`: the flying one.
std::vector<Rect> between(Tester& t, const char* key, Rect a, Rect b) {
  std::vector<Rect> out;
  // The hidden view and its flying copy share one key, so width separates them: for 40 and 200,
  // only widths above 41 and below 199 count.
  for (Element* e : t.all(find::byKey(Key(key)))) {
    const Rect r = *e->rect();
    if (r.width > a.width + 1 && r.width < b.width - 1) out.push_back(r);
  }
  return out;
}

TEST(Hero, FliesBetweenTheTaggedViewsOfTwoRoutesAndBackOnPop) {
  const Rect small{10, 10, 40, 40}, large{100, 200, 200, 200};
  GlobalKey key;
  Tester t({.size = {400, 500}});
  t.mount(make<Navigator>(
      NavigatorOptions{.initialRoutes = {pageRoute({.builder =
                                                        [&](Context&) {
                                                          return ColoredBox(Color(0xFFFFFFFF),
                                                                            tagged("small", small, Color(0xFFFF0000)));
                                                        }})}},
      key));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  auto pushed = nav.push(page(ColoredBox(Color(0xFFFFFFFF), tagged("large", large, Color(0xFF0000FF)))));
  // The first pump builds and lays out the new page, which the flight needs before it can start;
  // the second moves the animation on.
  t.pump();
  t.pump(150);
  // Half-way: a copy of the upper route's view flies between the two places; both tagged views are hidden.
  std::vector<Rect> flying = between(t, "large", small, large);
  ASSERT_EQ(flying.size(), 1u) << t.dumpTree();
  // x need only lie strictly between 10 and 100, so the check does not depend on the exact curve.
  EXPECT_GT(flying[0].x, small.x);
  EXPECT_LT(flying[0].x, large.x);
  t.pumpAndSettle();
  EXPECT_TRUE(between(t, "large", small, large).empty());
  // A count of one shows that the overlay's copy, built from the same child, is gone.
  EXPECT_EQ(t.count(find::byKey(Key("large"))), 1u);
  EXPECT_EQ(t.rect(find::byKey(Key("large"))), large);
  EXPECT_EQ(t.pixel(200, 300), Color(0xFF0000FF));  // landed and shown again

  // Popped: the flight runs backwards, down to the small place.
  nav.pop();
  t.pump();
  t.pump(150);
  flying = between(t, "large", small, large);
  ASSERT_EQ(flying.size(), 1u) << t.dumpTree();
  EXPECT_LT(flying[0].x, large.x);
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::byKey(Key("large"))));
  // This point lies inside the small rectangle, which spans 10 to 50; red shows that the lower
  // route's view is visible again.
  EXPECT_EQ(t.pixel(30, 30), Color(0xFFFF0000));
  EXPECT_TRUE(pushed.done());
}

TEST(Hero, NoFlightWithoutTheTagOnBothRoutesOrWithoutATransition) {
  GlobalKey key;
  Tester t({.size = {400, 500}});
  t.mount(make<Navigator>(
      NavigatorOptions{.initialRoutes = {pageRoute({.builder =
                                                        [](Context&) {
                                                          return tagged("small", {10, 10, 40, 40}, Color(0xFFFF0000));
                                                        }})}},
      key));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  auto a = nav.push(page(Text("no tag here")));
  t.pump();
  t.pump(150);
  // Checked half-way, when a flight's entry would still be in the overlay.
  EXPECT_EQ(nav.overlayEntries().size(), 0u);
  t.pumpAndSettle();
  nav.pop();
  t.pumpAndSettle();

  // Both routes carry the tag here, so the zero duration alone has to prevent the flight.
  auto b = nav.push(pageRoute({.builder =
                                   [](Context&) {
                                     return tagged("large", {100, 200, 200, 200}, Color(0xFF0000FF));
                                   },
                               .durations = {0}}));
  t.pump();
  t.pump(16);
  EXPECT_EQ(nav.overlayEntries().size(), 0u);
  EXPECT_EQ(t.rect(find::byKey(Key("large"))), (Rect{100, 200, 200, 200}));
}

}  // namespace
}  // namespace ui
