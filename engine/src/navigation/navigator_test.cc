/*
 * Drives mounted navigators through a Tester, whose pumps move the clock on, and checks them by
 * text, position, pixels and build counts. A GlobalKey gives each test the NavigatorState, so it
 * pushes and pops from outside the tree. The task that push returns lasts until the route is
 * closed; tests that don't need its result hand it to base::spawn. Where a test looks at a
 * transition partway, the pumped milliseconds are chosen against the route's durations, so
 * changing either means working out the other again.
 */
#include "ui/navigation/navigator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/async/task.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/page_transitions.h"
#include "ui/pixel_diff.h"
#include "ui/progress.h"
#include "ui/stage.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

// A page that counts its own builds, so kept state can be seen.
class Counter : public StatefulView {
 public:
  explicit Counter(std::string label) : label(std::move(label)) {}
  std::string label;
  std::unique_ptr<StateBase> createState() const override;
};
class CounterState : public State<Counter> {
 public:
  // Set straight from the test. A state made afresh would start at 0 again, which is how a lost
  // page would show.
  int taps = 0;
  Ref build(Context&) override { return Text(view().label + " " + std::to_string(taps)); }
};
std::unique_ptr<StateBase> Counter::createState() const { return std::make_unique<CounterState>(); }

// The builder returns the same content Ref at each build. Pages that merely serve as the base of a
// test get 0 ms.
std::shared_ptr<PageRoute> page(std::string name, Ref content, std::int64_t ms = 300) {
  return pageRoute({.settings = {name}, .builder = [content](Context&) { return content; }, .durations = {ms}});
}

struct Recorder : NavigatorObserver {
  std::vector<std::string> log;
  void didPush(Route& r, Route*) override { log.push_back("push " + r.settings().name); }
  void didPop(Route& r, Route*) override { log.push_back("pop " + r.settings().name); }
  void didRemove(Route& r, Route*) override { log.push_back("remove " + r.settings().name); }
  // The first route is the new one and the second the old, so the line reads old name, then new
  // name. Both must be there, as neither is checked for null.
  void didReplace(Route* a, Route* b) override {
    log.push_back("replace " + b->settings().name + " " + a->settings().name);
  }
};

TEST(Navigator, PushedPagesComeInAndPopWithAResultWhileTheOneBelowKeepsItsState) {
  Tester t({.size = {400, 300}});
  GlobalKey key;
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", make<Counter>("home"), 0)}}, key));
  EXPECT_TRUE(t.exists(find::text("home 0")));
  // Written without setState: the test compares the field at the end, not the text on the screen.
  t.state<CounterState>(find::byType<Counter>()).taps = 5;

  NavigatorState& nav = *key.currentState<NavigatorState>();
  auto answer = nav.stack().pushFor<int>(page("detail", Text("detail")));
  t.pump(150);
  EXPECT_TRUE(t.exists(find::text("detail")));
  EXPECT_TRUE(nav.stack().current()->isCurrent());
  t.pumpAndSettle();
  EXPECT_TRUE(nav.pop(42));
  // The result is there as soon as pop returns, while the page itself is still to go out.
  EXPECT_EQ(answer.result(), 42);
  t.pump(100);
  EXPECT_TRUE(t.exists(find::text("detail")));  // still going out
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::text("detail")));
  // The home page was offstage under detail but stayed mounted, so its state, and the 5 in it, is
  // the same one.
  EXPECT_EQ(t.state<CounterState>(find::byType<Counter>()).taps, 5);
}

TEST(Navigator, ARoutePushedByATaskComesInFullyUnderPumpAndSettle) {
  Tester t({.size = {400, 300}});
  GlobalKey key;
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", Text("home"), 0)}}, key));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  std::shared_ptr<PageRoute> detail = page("detail", Text("detail"), 300);
  auto task = base::launch([&]() -> base::Task<> {
    co_await base::delay(500);
    co_await nav.push(detail);
  });

  t.pump(500);  // the task wakes between frames and pushes
  ASSERT_TRUE(nav.stack().current() == detail.get());
  EXPECT_FALSE(detail->animation()->isCompleted());
  // Measured from the push, not from the start of the test: the 500 ms spent waiting must not
  // count towards the transition's 300.
  const std::int64_t pushedAt = t.now();
  EXPECT_GT(t.pumpAndSettle(), 0);
  EXPECT_GE(t.now() - pushedAt, 300);
  EXPECT_TRUE(detail->animation()->isCompleted());
  EXPECT_TRUE(detail->isCurrent());
  // No theme stands above, so the route falls back to fadeUp, whose offset shrinks from 24 px to
  // 0.
  EXPECT_EQ(t.rect(find::text("detail")).y, 0);  // risen all the way
}

// Slides a page in from 100 px to the right, faster out than in.
struct SlideIn : PageTransitionsBuilder {
  // The two ways differ in length so that the test can tell which of them a pop uses.
  TransitionDurations durations() const override { return {.forwardMs = 100, .reverseMs = 50}; }
  Ref buildTransitions(Context&, const Animation<double>& a, const Animation<double>&, Ref page) const override {
    return Transform({.translate = {100 * (1 - a.value()), 0}}, std::move(page));
  }
};

TEST(Navigator, PageRoutesTakeTheThemesTransitionUnlessTheyChoseTheirOwn) {
  Tester t({.size = {400, 300}});
  GlobalKey key;
  t.mount(
      PageTransitionsTheme(std::make_shared<SlideIn>(),
                           make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", Text("home"), 0)}}, key)));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  const double restX = 180;  // where Center puts a 40 px box in 400

  auto themed =
      pageRoute({.builder = [](Context&) { return Center(Box({.width = 40, .height = 20}, Text("themed"))); }});
  base::spawn(nav.push(themed));
  t.pump();
  t.pump(50);
  // 50 of the 100 ms forward have run, so the value is 0.5 and the page stands 100 * 0.5 = 50 px
  // right of its place.
  EXPECT_NEAR(t.rect(find::text("themed")).x - restX, 50, 1);
  t.pump(50);
  EXPECT_TRUE(themed->animation()->isCompleted());
  EXPECT_NEAR(t.rect(find::text("themed")).x, restX, 1);
  nav.pop();
  t.pump();
  // Exactly reverseMs. Were the way out as long as the way in, the page would be just half gone
  // here.
  t.pump(50);
  t.pump();
  EXPECT_FALSE(t.exists(find::text("themed")));

  // A route that names its transition keeps it and its durations.
  auto own = pageRoute({.builder = [](Context&) { return Center(Box({.width = 40, .height = 20}, Text("own"))); },
                        .durations = {300},
                        .transition = PageTransition::fade});
  base::spawn(nav.push(own));
  t.pump();
  t.pump(100);
  // After 100 ms SlideIn would have finished; a route still under way shows that the 300 ms it
  // asked for were kept.
  EXPECT_FALSE(own->animation()->isCompleted());
  // A fade does not move the page, so it is in its place even partway, where SlideIn would have
  // shifted it.
  EXPECT_NEAR(t.rect(find::text("own")).x, restX, 1);
  t.pumpAndSettle();
}

// A word shared with the pages, as a theme would be.
struct Word final : InheritedView {
  Word(std::string word, Ref child) : InheritedView(std::move(child)), word(std::move(word)) {}
  const std::string word;
  // Tells the pages that read the word through dependOn, and just when its text differs.
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const Word&>(old).word != word;
  }
};

// Holds the word above the navigator, changed as an app's state would.
class WordHolder final : public StatefulView {
 public:
  explicit WordHolder(Ref child) : child(std::move(child)) {}
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};
class WordHolderState final : public State<WordHolder> {
 public:
  std::string word = "one";
  // Passes the same child Ref each time, so a new word reaches the pages through their dependency
  // on Word and not through a new navigator view.
  Ref build(Context&) override { return make<Word>(word, view().child); }
  void say(std::string w) {
    word = std::move(w);
    setState();
  }
};
std::unique_ptr<StateBase> WordHolder::createState() const { return std::make_unique<WordHolderState>(); }

// The transitions' frames move the pages without building them again, the one coming in and the
// one it covers alike; what a page read through its context still rebuilds it, mid-transition too.
TEST(Navigator, TransitionFramesDoNotBuildThePagesAgain) {
  // Builder runs by page name; the builders hold a reference to it, so it is declared ahead of the
  // tester that runs them.
  std::map<std::string, int> builds;
  auto counted = [&](std::string name) {
    return pageRoute({.settings = {name},
                      .builder =
                          [&builds, name](Context& cx) {
                            // Counted in the page's builder, which AnimatedRebuild calls only when
                            // it holds no page; the transition around it may be built at each
                            // tick.
                            ++builds[name];
                            return Text(name + " " + cx.dependOn<Word>()->word);
                          },
                      .durations = {300},
                      .transition = PageTransition::fadeUp});
  };
  Tester t({.size = {400, 300}});
  GlobalKey key;
  t.mount(make<WordHolder>(make<Navigator>(NavigatorOptions{.initialRoutes = {counted("home")}}, key)));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  base::spawn(nav.push(counted("detail")));
  t.pump();
  // Taken after the first frame, so the builds that the push itself brings about are not held
  // against the ticks.
  const auto atStart = builds;
  // 5 * 30 = 150 ms, half of the 300, so each of these frames falls within the transition.
  for (int i = 0; i < 5; ++i) t.pump(30);
  EXPECT_EQ(builds, atStart) << "a transition frame built a page";
  EXPECT_TRUE(t.stage().needsFrame()) << "the transition ended early";

  t.state<WordHolderState>(find::byType<WordHolder>()).say("two");
  t.pump(30);
  // One build for the new word and no more, although the transition goes on ticking.
  EXPECT_EQ(builds["detail"], atStart.at("detail") + 1);
  EXPECT_TRUE(t.exists(find::text("detail two")));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("detail two")));
  nav.pop();
  t.pumpAndSettle();
  // The home page was covered when the transition ended, yet it shows the new word once it is
  // back.
  EXPECT_TRUE(t.exists(find::text("home two")));
}

// Reads the pixel at (5, 5), far outside the 40 by 20 box centred in 400 by 300, which spans 180
// to 220 across and 140 to 160 down. Whatever is seen there comes from the page below or from
// nothing at all.
TEST(Navigator, AnOpaquePageThatHasComeInHidesThePagesBelowUntilItLeaves) {
  Tester t({.size = {400, 300}});
  GlobalKey key;
  const Color red(0xFFFF0000);
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", ColoredBox(red), 0)}}, key));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  // A page that paints only its middle.
  base::spawn(nav.push(page("narrow", Center(Box({.width = 40, .height = 20}, Text("narrow"))), 100)));
  t.pump();
  t.pump(50);
  EXPECT_EQ(t.pixel(5, 5), red);  // still coming in
  t.pump(50);
  // The page's completion calls setState on the navigator; this frame is the one that puts home
  // offstage.
  t.pump();
  EXPECT_NE(t.pixel(5, 5), red);
  nav.pop();
  // One frame is enough: the popped route no longer counts as active, so nothing covers home while
  // the fade out runs.
  t.pump();
  EXPECT_EQ(t.pixel(5, 5), red);  // leaving: the page below shows again
  t.pumpAndSettle();
}

TEST(Navigator, APopGuardViewRefusesAndHearsTheAttempt) {
  Tester t({.size = {400, 300}});
  GlobalKey key;
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", Text("home"), 0)}}, key));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  std::vector<bool> heard;
  // The page's builder reads this by reference, so a new value counts only once the page has been
  // built again.
  bool allow = false;
  auto form =
      pageRoute({.settings = {"form"}, .builder = [&](Context&) {
                   return PopGuardView({.canPop = allow,
                                        .onPopInvoked = [&](bool didPop, const std::any&) { heard.push_back(didPop); }},
                                       Text("form"));
                 }});
  auto closed = nav.push(form);
  t.pumpAndSettle();
  // True although the page stays: a refusal by the guard still counts as the attempt being
  // handled.
  EXPECT_TRUE(nav.maybePop());
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("form")));
  EXPECT_EQ(heard, std::vector<bool>{false});

  allow = true;
  // The signal makes the navigator build, each AnimatedRebuild gets a new view and drops its page,
  // and the builder then reads allow as true.
  nav.stack().changed.emit();  // rebuild the page with its new guard
  t.pump();
  EXPECT_TRUE(nav.maybePop());
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::text("form")));
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  // The task from push ends with the pop that went through; the refused one had left the route in
  // the stack.
  EXPECT_TRUE(closed.done());
}

TEST(Navigator, NestedNavigatorsFindEachOtherAndObserversSeeEveryChange) {
  Tester t({.size = {400, 300}});
  GlobalKey rootKey, shellKey;
  Recorder shellLog;
  NavigatorState* nearest = nullptr;
  NavigatorState* root = nullptr;
  auto probe = pageRoute({.settings = {"probe"},
                          .builder =
                              [&](Context& cx) {
                                // Looked up from the page's context, so the nearest navigator is
                                // the inner one and the root is found by climbing from it.
                                nearest = &Navigator::of(cx);
                                root = &Navigator::rootOf(cx);
                                return Text("probe");
                              },
                          .durations = {0}});
  // Gives no initial routes, so the first page is made by the factory from the name AppShell.
  Ref shell = make<Navigator>(
      NavigatorOptions{.initialRoute = "AppShell",
                       .onGenerateRoute = [](const RouteSettings& s) -> std::shared_ptr<Route> {
                         return pageRoute(
                             {.settings = s, .builder = [](Context&) { return Text("tabs"); }, .durations = {0}});
                       },
                       .observers = {&shellLog}},
      shellKey);
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {page("shell", shell, 0)}}, rootKey));
  auto& inner = *shellKey.currentState<NavigatorState>();
  auto& outer = *rootKey.currentState<NavigatorState>();
  // The inner navigator found the outer one through the scope above it, although it was created as
  // plain content of a page.
  EXPECT_EQ(inner.parent(), &outer);

  auto p = inner.push(probe);
  t.pumpAndSettle();
  EXPECT_EQ(nearest, &inner);
  EXPECT_EQ(root, &outer);

  auto a = inner.push(page("a", Text("a")));
  auto b = inner.push(page("b", Text("b")));
  // The stack holds AppShell, probe, a and b at this point, so index 1 is probe, a route in the
  // middle and not the top one.
  inner.stack().removeRoute(*inner.stack().routes()[1]);  // probe
  inner.stack().replace(*inner.stack().current(), page("b2", Text("b2")));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("b2")));
  // Pops from the top down, b2 and then a, until the first route is current.
  inner.popUntil(RouteStack::isFirstRoute);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("tabs")));
  EXPECT_FALSE(t.exists(find::text("b2")));
  // The pushes went to the inner stack; the outer one still has its single page.
  EXPECT_FALSE(outer.canPop());
  // The list starts with the initial route, since observers are added before it. The middle route
  // is logged as a remove and the exchange as one replace, with no pop or push for either.
  EXPECT_EQ(shellLog.log, (std::vector<std::string>{"push AppShell", "push probe", "push a", "push b", "remove probe",
                                                    "replace b b2", "pop b2", "pop a"}));
}

TEST(Navigator, OverlayEntriesStandAboveEveryRoute) {
  Tester t({.size = {400, 300}});
  GlobalKey key;
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", Text("home"), 0)}}, key));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  std::string label = "toast";
  // The builder reads label by reference, so a later change shows at its next run.
  auto toast = std::make_shared<OverlayEntry>([&](Context&) { return Text(label); });
  nav.insertOverlay(toast);
  t.pump();
  EXPECT_TRUE(t.exists(find::text("toast")));
  // Pushed after the toast went in, yet it comes below: build lists entries after all routes,
  // whatever the order in time.
  auto later = nav.push(page("detail", Text("detail"), 0));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("detail")));
  EXPECT_TRUE(t.exists(find::text("toast")));  // the entry stays while pages come and go
  label = "toast 2";
  // Changing the string alone builds nothing; this asks the entry's host to build again.
  toast->markNeedsBuild();
  t.pump();
  EXPECT_TRUE(t.exists(find::text("toast 2")));
  toast->remove();
  t.pump();
  EXPECT_FALSE(t.exists(find::text("toast 2")));
  // remove() has cleared the entry's host, although the test still owns the entry.
  EXPECT_FALSE(toast->mounted());
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

struct PlainFade : PageTransitionsBuilder {
  TransitionDurations durations() const override { return {.forwardMs = 120}; }
  Ref buildTransitions(Context&, const Animation<double>& animation, const Animation<double>&,
                       Ref page) const override {
    return Opacity(animation.value(), std::move(page));
  }
};

// Every frame of a page fading in and out over another one matches a full repaint, down to the
// frame after it has gone.
TEST(Navigator, APageFadingOutOverTheOneBelowLeavesNothingBehind) {
  // A function and not a shared Ref, so the tester and the fresh stage each get views of their
  // own.
  auto home = [] {
    return Stack({.fit = StackFit::expand},
                 {ColoredBox(Color(0xFF336699)), Positioned({.left = 20, .top = 10}, Text("home"))});
  };
  Tester t({.size = {200, 120}});
  GlobalKey key;
  t.mount(RepaintBoundary(
      PageTransitionsTheme(std::make_shared<PlainFade>(),
                           make<Navigator>(NavigatorOptions{.initialRoutes = {page("home", home(), 0)}}, key))));
  NavigatorState& nav = *key.currentState<NavigatorState>();
  auto signIn = pageRoute({
      .builder =
          [](Context&) {
            return Stack({.fit = StackFit::expand},
                         {ColoredBox(Color(0xFF202020)), Positioned({.left = 30, .top = 40}, Text("Sign in")),
                          Positioned({.left = 120, .top = 40}, CircularProgress({.size = 16, .color = Color::white}))});
          },
  });
  base::spawn(nav.push(signIn));
  // 12 * 16 = 192 ms, past the 120 ms of the fade, so the frames cover the whole way in and some
  // at rest.
  for (int i = 0; i < 12; ++i) t.pump(16);
  nav.pop();
  for (int i = 0; i < 12; ++i) t.pump(16);
  // Paints home with nothing before it, as the measure of what the used surface should hold. It
  // needs the same size and pixel ratio, or the two surfaces could not be compared pixel by pixel.
  Stage fresh;
  fresh.setWindow({200, 120}, t.stage().devicePixelRatio());
  fresh.setRoot(home());
  fresh.frame(0);
  EXPECT_FALSE(t.exists(find::text("Sign in")));
  // Zero, with no tolerance: a single pixel left over from the page that went, however faint,
  // fails the test.
  EXPECT_EQ(testing::largestDifference(t.stage().surface(), fresh.surface()), 0);
}

}  // namespace
}  // namespace ui
