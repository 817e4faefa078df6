/*
 * Exercises RouteStack through the two things it gives back: the task a push returns and the calls
 * that observers receive. Recorder turns those calls into strings, so their order can be compared
 * in one go, and Guard notes for each attempt whether it popped. SlowRoute holds back the end of
 * its exit, which lets the test decide when the route leaves.
 */
#include "ui/navigation/route_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

std::shared_ptr<Route> page(std::string name) { return std::make_shared<Route>(RouteSettings{std::move(name)}); }

struct Recorder : NavigatorObserver {
  std::vector<std::string> log;
  // A missing neighbour prints as "-", as in "push AppShell over -".
  static std::string n(Route* r) { return r ? r->settings().name : "-"; }
  void didPush(Route& r, Route* p) override { log.push_back("push " + n(&r) + " over " + n(p)); }
  void didPop(Route& r, Route* p) override { log.push_back("pop " + n(&r) + " to " + n(p)); }
  void didRemove(Route& r, Route* p) override { log.push_back("remove " + n(&r) + " above " + n(p)); }
  void didReplace(Route* a, Route* b) override { log.push_back("replace " + n(b) + " by " + n(a)); }
};

struct Guard : PopGuard {
  bool allow = false;
  std::vector<bool> heard;
  bool canPop() const override { return allow; }
  void onPopInvoked(bool didPop, const std::any&) override { heard.push_back(didPop); }
};

TEST(RouteStack, PushAwaitsThePopResult) {
  RouteStack nav;
  nav.addInitialRoute(page("home"));
  auto detail = page("detail");
  auto answer = nav.pushFor<int>(detail);
  EXPECT_TRUE(detail->isCurrent());
  EXPECT_FALSE(answer.done());
  EXPECT_TRUE(nav.pop(7));
  ASSERT_TRUE(answer.done());
  EXPECT_EQ(answer.result(), 7);
  EXPECT_FALSE(detail->isActive());
  // The plain route ends its exit within pop, so exitFinished has already cleared its navigator.
  EXPECT_EQ(detail->navigator(), nullptr);

  struct Case {
    const char* what;
    std::any result;
  };
  // pushFor<int> answers nullopt both for an empty result and for one of another type, instead of
  // throwing.
  for (const Case& c : {Case{"no result", {}}, Case{"another type", std::string("yes")}}) {
    auto a = nav.pushFor<int>(page("sheet"));
    nav.pop(c.result);
    EXPECT_EQ(a.result(), std::nullopt) << c.what;
  }
  EXPECT_FALSE(nav.canPop());
  EXPECT_FALSE(nav.pop(1));  // the first route stays
  EXPECT_TRUE(nav.routes().front()->isFirst());
}

TEST(RouteStack, APopGuardRefusesAndHearsTheAttempt) {
  RouteStack nav;
  nav.addInitialRoute(page("shell"));
  auto editor = page("editor");
  auto closed = nav.push(editor);
  Guard guard;
  editor->addPopGuard(&guard);

  EXPECT_TRUE(nav.maybePop());  // handled: refused
  EXPECT_TRUE(editor->isCurrent());
  EXPECT_EQ(guard.heard, std::vector<bool>{false});

  guard.allow = true;
  EXPECT_TRUE(nav.maybePop());
  EXPECT_FALSE(editor->isActive());
  EXPECT_EQ(guard.heard, (std::vector<bool>{false, true}));
  EXPECT_TRUE(closed.done());

  // At the first route the back request belongs to the one around the navigator,
  // unless a guard there keeps it.
  EXPECT_FALSE(nav.maybePop());
  Guard shellGuard;
  nav.current()->addPopGuard(&shellGuard);
  EXPECT_TRUE(nav.maybePop());
  EXPECT_EQ(shellGuard.heard, std::vector<bool>{false});
  // With the guard gone the first route answers bubble again, so maybePop returns false.
  nav.current()->removePopGuard(&shellGuard);
  EXPECT_FALSE(nav.maybePop());
}

TEST(RouteStack, ObserversSeeEveryChange) {
  RouteStack nav;
  Recorder rec;
  nav.addObserver(&rec);
  // A null from the factory becomes invalid_argument in generate; other names get a plain route.
  nav.setRouteFactory([](const RouteSettings& s) { return s.name == "nope" ? nullptr : std::make_shared<Route>(s); });
  nav.addInitialRouteNamed("AppShell");
  auto a = nav.pushNamed("a");
  auto b = nav.pushNamed("b", 42);
  EXPECT_EQ(std::any_cast<int>(nav.current()->settings().arguments), 42);
  auto c = nav.push(page("c"));
  // The stack is AppShell, a, b, c. A route in the middle can go, and its pusher's task ends with
  // an empty result.
  nav.removeRoute(*nav.routes()[1]);  // "a"
  EXPECT_TRUE(a.done());
  // With "a" gone, "b" has moved down to index 1; "c" stays on top of its replacement.
  nav.replace(*nav.routes()[1], page("b2"));  // "b"
  EXPECT_TRUE(b.done());
  auto r = nav.pushReplacement(page("r"), 5);
  EXPECT_EQ(std::any_cast<int>(c.result()), 5);
  auto d = nav.push(page("d"));
  // The stack is AppShell, b2, r, d, so d and r are popped and b2 stays as the match.
  nav.popUntil(RouteStack::withName("b2"));
  EXPECT_TRUE(r.done() && d.done());
  auto e = nav.pushAndRemoveUntil(page("e"), RouteStack::isFirstRoute);
  // generate throws before a route is attached, so the log gets no entry for this call.
  EXPECT_THROW(nav.pushNamed("nope"), std::invalid_argument);

  // "e" is logged before "b2" goes, because pushAndRemoveUntil pushes first and then clears what
  // lies below.
  const std::vector<std::string> want = {
      "push AppShell over -", "push a over AppShell",     "push b over a", "push c over b", "remove a above AppShell",
      "replace b by b2",      "replace c by r",           "push d over r", "pop d to r",    "pop r to b2",
      "push e over b2",       "remove b2 above AppShell",
  };
  EXPECT_EQ(rec.log, want);
  ASSERT_EQ(nav.routes().size(), 2u);
  nav.removeObserver(&rec);
  // This pops "e", but the recorder no longer listens and the log keeps its length.
  nav.pop();
  EXPECT_EQ(rec.log.size(), want.size());
}

// A route with an exit transition stays among the exiting routes until it ends.
struct SlowRoute : Route {
  using Route::Route;
  // Leaves finishExit uncalled, so the route stays in exiting until end() runs.
  void didPop(const std::any&) override {}
  void end() { finishExit(); }
};

TEST(RouteStack, PoppedRoutesLeaveWhenTheirExitEnds) {
  RouteStack nav;
  nav.addInitialRoute(page("home"));
  auto slow = std::make_shared<SlowRoute>(RouteSettings{"slow"});
  auto answer = nav.push(slow);
  int changes = 0;
  // Connected after both routes went on, so it counts one change for the pop and one for the end
  // of the exit, 2 in all.
  auto sub = nav.changed.connect([&] { ++changes; });
  nav.pop(std::string("bye"));
  EXPECT_TRUE(answer.done());  // the pusher hears at once
  EXPECT_EQ(std::any_cast<std::string>(answer.result()), "bye");
  ASSERT_EQ(nav.exiting().size(), 1u);
  EXPECT_FALSE(slow->isCurrent());
  EXPECT_TRUE(nav.routes().front()->isCurrent());
  slow->end();
  EXPECT_TRUE(nav.exiting().empty());
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace ui
