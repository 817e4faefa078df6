/*
 * Drives a navigator with synthetic keys and checks which focus node is primary as routes are
 * pushed and popped. Each test mounts a home page with two focus stops, moves the focus there,
 * pushes a page or dialog with stops of its own, then compares node labels after Tab, arrows or
 * Escape. The fixture owns the nodes, so a test can still query those on a covered page.
 */
#include <gtest/gtest.h>

#include "ui/focus/focus.h"
#include "ui/input/input_hub.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace ui {
namespace {

Ref stop(FocusNode& node, bool autofocus = false) {
  return Focus({.node = &node, .autofocus = autofocus},
               Sized({.width = 80, .height = 30}, ColoredBox(Color(0xff000000))));
}

// Gives "route" when a page's own scope node holds the focus and no control inside it does.
std::string focused(Tester& t) {
  FocusNode* p = t.stage().input().focus().primaryFocus();
  return p ? p->debugLabel : "none";
}

std::shared_ptr<PageRoute> page(std::string name, Ref content) {
  return pageRoute({.settings = {name}, .builder = [content](Context&) { return content; }, .durations = {200}});
}

struct RouteFocusFixture : ::testing::Test {
  // Declared before the tester, so the nodes are destroyed after the view tree that points at
  // them.
  FocusNode homeA{{.debugLabel = "home a"}}, homeB{{.debugLabel = "home b"}};
  FocusNode back{{.debugLabel = "back"}}, play{{.debugLabel = "play"}}, field{{.debugLabel = "field"}};
  GlobalKey key;
  Tester t{{.size = {400, 300}}};

  NavigatorState& nav() { return *key.currentState<NavigatorState>(); }
  void mountHome() {
    t.mount(
        make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", Column({stop(homeA), stop(homeB)}))}}, key));
  }
  std::vector<std::string> tabs(int n) {
    std::vector<std::string> seen;
    for (int i = 0; i < n; ++i) {
      t.sendKey("Tab");
      seen.push_back(focused(t));
    }
    return seen;
  }
};

TEST_F(RouteFocusFixture, APushedPageTakesTheFocusAndTabNeverReachesTheCoveredPage) {
  mountHome();
  t.sendKey("Tab");
  t.sendKey("Tab");
  EXPECT_EQ(focused(t), "home b");
  (void)nav().push(page("title", Row({stop(back), stop(play)})));
  t.pump();
  // Taken during the entrance already, and by the page itself: no control is picked for the viewer.
  EXPECT_EQ(focused(t), "route");
  EXPECT_FALSE(homeB.hasFocus());
  // From the scope itself Tab enters at the first stop; past "play" it wraps to "back" instead of
  // leaving the page.
  EXPECT_EQ(tabs(4), (std::vector<std::string>{"back", "play", "back", "play"}));
  t.pumpAndSettle();
  EXPECT_EQ(tabs(3), (std::vector<std::string>{"back", "play", "back"}));
  EXPECT_FALSE(homeA.focusable());
  // Arrows stay on the page too.
  t.sendKey("Left");
  // The last Tab ended on "back", the leftmost stop, so Left has nowhere to go.
  t.sendKey("Left");
  EXPECT_EQ(focused(t), "back");
}

TEST_F(RouteFocusFixture, APoppedPageGivesTheFocusBackToWhereItWasBelow) {
  mountHome();
  homeB.requestFocus();
  (void)nav().push(page("title", Row({stop(back), stop(play)})));
  t.pumpAndSettle();
  t.sendKey("Tab");
  EXPECT_EQ(focused(t), "back");
  nav().pop();
  // One frame is enough: the uncovered scope restores its remembered child in a post-frame
  // callback, without waiting for the exit to finish.
  t.pump();
  EXPECT_EQ(focused(t), "home b");
  t.pumpAndSettle();
  EXPECT_EQ(tabs(2), (std::vector<std::string>{"home a", "home b"}));
}

TEST_F(RouteFocusFixture, AViewThatAsksForFocusOnAPushedPageKeepsIt) {
  mountHome();
  homeA.requestFocus();
  (void)nav().push(page("sign in", Column({stop(field, /*autofocus=*/true), stop(play)})));
  t.pumpAndSettle();
  // The scope takes the focus only if nothing inside it has it already, so the autofocused field
  // keeps it.
  EXPECT_EQ(focused(t), "field");
  EXPECT_EQ(tabs(2), (std::vector<std::string>{"play", "field"}));
}

TEST_F(RouteFocusFixture, ADialogOverAPageHoldsTheKeysAndHandsThemBack) {
  mountHome();
  homeB.requestFocus();
  (void)nav().push(dialogRoute({.builder = [this](Context&) { return Row({stop(back), stop(play)}); }}));
  t.pumpAndSettle();
  EXPECT_FALSE(homeB.hasFocus());
  EXPECT_EQ(tabs(3), (std::vector<std::string>{"back", "play", "back"}));
  t.sendKey("Escape");
  t.pumpAndSettle();
  EXPECT_EQ(focused(t), "home b");
}

}  // namespace
}  // namespace ui
