// Input handlers that throw: each failure is reported with what was being handled, that event
// ends there, and the same input (and any other) works afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ui/editing/text_field.h"
#include "ui/focus/shortcuts.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/tester.h"
#include "ui/ui.h"
#include "ui/view_error.h"

// Outside ui, as a program's views are: failures name them.
namespace handler_test {
namespace {

using namespace ui;

// Where the failing handler sits: a 200 x 100 area.
class Trap : public StatelessView {
 public:
  explicit Trap(Ref child) : child(std::move(child)) {}
  Ref child;
  // The fixed size leaves the test a known area to hit, even where the child has no size of its
  // own.
  Ref build(Context&) const override { return Sized({.width = 200, .height = 100}, child); }
};

// Being noreturn, it can end the key handler's lambda, which must return a KeyResult, without a
// return statement.
[[noreturn]] void fail() { throw std::runtime_error("handler failed"); }

struct SaveIntent : Intent {};

Ref area() { return Box({.decoration = {.color = Color(0xFF336699)}}); }

// One way for a handler to fail. trap builds the view afresh for each test run, act sends the
// input at the trap's centre, and heard is the report's text up to the exception's own message.
struct Case {
  const char* name;
  std::function<Ref()> trap;
  std::function<void(Tester&, Offset)> act;
  const char* heard;
};

const Case kCases[] = {
    {"tap", [] { return GestureDetector({.onTap = [] { fail(); }}, area()); },
     [](Tester& t, Offset at) { t.tapAt(at); }, "handling a tap on handler_test::(anonymous namespace)::Trap"},
    {"tap down", [] { return GestureDetector({.onTapDown = [](const TapDetails&) { fail(); }}, area()); },
     [](Tester& t, Offset at) { t.tapAt(at); }, "handling a tap on handler_test::(anonymous namespace)::Trap"},
    {"secondary tap",
     [] { return GestureDetector({.onTap = [] {}, .onSecondaryTapUp = [](const TapDetails&) { fail(); }}, area()); },
     [](Tester& t, Offset at) { t.tapAt(at, 3); }, "handling a tap on handler_test::(anonymous namespace)::Trap"},
    {"double tap", [] { return GestureDetector({.onDoubleTap = [] { fail(); }}, area()); },
     [](Tester& t, Offset at) {
       t.tapAt(at);
       // The second tap follows soon enough to make a pair. The longer wait after it keeps the
       // taps of the next run from joining this one.
       t.pump(50);
       t.tapAt(at);
       t.pump(400);
     },
     "handling a double tap on handler_test::(anonymous namespace)::Trap"},
    {"long press", [] { return GestureDetector({.onLongPress = [] { fail(); }}, area()); },
     [](Tester& t, Offset at) {
       t.pointerDown(at, 1, PointerDevice::touch);
       // Held long enough to count as a long press; the release then lets the next run begin with
       // a fresh press.
       t.pump(600);
       t.pointerUp();
     },
     "handling a long press on handler_test::(anonymous namespace)::Trap"},
    {"drag start", [] { return GestureDetector({.onPanStart = [](const DragStartDetails&) { fail(); }}, area()); },
     [](Tester& t, Offset at) {
       t.dragFrom(at, {60, 0});
     },
     "handling a drag on handler_test::(anonymous namespace)::Trap"},
    {"drag end", [] { return GestureDetector({.onHorizontalDragEnd = [](const DragEndDetails&) { fail(); }}, area()); },
     [](Tester& t, Offset at) {
       t.dragFrom(at, {60, 0});
     },
     "handling a drag on handler_test::(anonymous namespace)::Trap"},
    {"raw pointer", [] { return Listener({.onDown = [](const PointerDetails&) { fail(); }}, area()); },
     [](Tester& t, Offset at) { t.tapAt(at); }, "handling a pointer down on handler_test::(anonymous namespace)::Trap"},
    {"hover", [] { return MouseRegion({.onEnter = [](const PointerDetails&) { fail(); }}, area()); },
     [](Tester& t, Offset at) {
       t.hover(at);
       // Leaving the region lets the next run enter it again; a pointer that stayed inside would
       // not fire onEnter a second time.
       t.hoverOut();
     },
     "handling a hover enter on handler_test::(anonymous namespace)::Trap"},
    {"wheel",
     [] {
       // The scroll callback itself succeeds. It only registers a handler with the resolver, and
       // that handler is what throws, so this covers a failure in the deferred step.
       return Listener(
           {.onScroll =
                [](const PointerDetails&) { RenderPointerListener::resolver()->registerHandler([] { fail(); }); }},
           area());
     },
     [](Tester& t, Offset at) {
       t.scroll(at, {0, 1});
     },
     "handling a wheel on handler_test::(anonymous namespace)::Trap"},
    {"key",
     [] {
       // Autofocus brings keys here without a tap first, and the debug label is what the report
       // shows in brackets at its end.
       return Focus({.autofocus = true, .debugLabel = "trap", .onKey = [](const KeyEvent&) -> KeyResult { fail(); }},
                    area());
     },
     [](Tester& t, Offset) { EXPECT_TRUE(t.sendKeyDown("a")) << "the key ends where it failed"; },
     "handling the key a in handler_test::(anonymous namespace)::Trap (trap)"},
    {"shortcut",
     [] {
       // Control+s maps to the intent and the intent to the action that throws, so the report
       // names the intent and the key as well as the view.
       return Shortcuts(
           {{Activator::of("s", {.control = true}), intent<SaveIntent>()}},
           Actions({action<SaveIntent>([](const SaveIntent&) { fail(); })}, Focus({.autofocus = true}, area())));
     },
     [](Tester& t, Offset) { EXPECT_TRUE(t.sendKeyDown("s", {.control = true})); },
     "running the action for handler_test::(anonymous namespace)::SaveIntent (key s) in "
     "handler_test::(anonymous namespace)::Trap"},
    {"typed text", [] { return TextField({.onChanged = [](const std::string&) { fail(); }}); },
     [](Tester& t, Offset at) {
       // The tap gives the field the focus, so that the committed text has somewhere to go.
       t.tapAt(at);
       t.imCommit("x");
     },
     "handling typed text in handler_test::(anonymous namespace)::Trap"},
    {"entered text", [] { return TextField({.onChanged = [](const std::string&) { fail(); }}); },
     [](Tester& t, Offset) {
       // onChanged needs a real change, so each run enters another text: "text 1", then "text 2".
       static int n = 0;
       t.enterText(find::byType<Trap>(), "text " + std::to_string(++n));
     },
     "handling entered text in handler_test::(anonymous namespace)::Trap"},
};

TEST(HandlerErrors, AHandlerThatThrowsIsReportedItsEventEndsAndInputGoesOn) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Collects the failures while it lives, which keeps the Tester from failing the test over
    // them. A new one for each case starts the count from zero.
    ExpectViewErrors expected;
    int oks = 0;
    Tester t;
    t.mount(Column({.crossAxis = CrossAxisAlignment::start},
                   {make<Trap>(c.trap()), GestureDetector({.onTap = [&] { ++oks; }}, Text("ok"))}));
    const Offset at = t.center(find::byType<Trap>());
    c.act(t, at);
    // An ASSERT, because the next check reads the first text and would run past the end of an
    // empty list.
    ASSERT_EQ(expected.texts().size(), 1u) << ::testing::PrintToString(expected.texts());
    EXPECT_EQ(expected.texts()[0], std::string(c.heard) + ": handler failed");
    // Nothing was left half done: the same input fails the same way, and other input works.
    c.act(t, at);
    // One more than before: the first failure neither disabled the handler nor made a single input
    // report twice.
    EXPECT_EQ(expected.texts().size(), 2u) << ::testing::PrintToString(expected.texts());
    t.tap(find::text("ok"));
    EXPECT_EQ(oks, 1);
    // The tap on the healthy view adds no report, so the count stays at 2.
    EXPECT_EQ(expected.texts().size(), 2u);
  }
}

// A test fails on a view failure it did not expect, wherever its checks look.
TEST(HandlerErrors, ATesterFailsTheTestOnAViewFailureNobodyExpected) {
  std::vector<std::string> failures;
  // The Tester's complaints go into a list instead of failing this very test. The previous
  // reporter is kept and put back before the result is checked.
  auto before = Tester::setFailureReporter([&](const std::string& f) { failures.push_back(f); });
  {
    Tester t;
    t.mount(Column({Text("fine"), make<Trap>(GestureDetector({.onTap = [] { fail(); }}, Text("broken")))}));
    EXPECT_TRUE(t.exists(find::text("fine")));
    EXPECT_TRUE(failures.empty());
    // Nobody expects this one, so it is the single failure that must reach the list.
    t.tap(find::text("broken"));
    {
      // The same tap again, now expected: it lands in expected and not in failures.
      ExpectViewErrors expected;
      t.tap(find::text("broken"));
      EXPECT_EQ(expected.texts().size(), 1u);
    }
  }
  // Reported after the Tester's scope has ended, so no Tester is there to turn it into a test
  // failure.
  reportViewError({.error = std::make_exception_ptr(std::runtime_error("later")), .context = "no tester"});
  Tester::setFailureReporter(std::move(before));
  // Three failures were reported in all, and only the first belongs here: the second was expected
  // and the third came with no Tester alive.
  EXPECT_EQ(failures, std::vector<std::string>{"a view failed: handling a tap on handler_test::(anonymous "
                                               "namespace)::Trap: handler failed"});
}

}  // namespace
}  // namespace handler_test
