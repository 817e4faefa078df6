/*
 * Mounts views, boxes, painters and callbacks that throw, and checks that each failure is reported
 * while everything around it goes on working. The small views fail in build or initState,
 * RenderTouchy in layout or paint, and RowPainter in paint while its list scrolls. In each test
 * the ExpectViewErrors is declared before the Tester, so it outlives the tree. Results are read
 * from the texts it heard, from finders and, for painting, from pixels of the frame.
 */
#include "ui/view_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/canvas.h"
#include "ui/navigation/bottom_sheet.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace ui {
namespace {

class Boom : public StatelessView {
 public:
  // The message can be set so that a test can tell which Boom was heard, such as "page failed"
  // from "sheet failed".
  explicit Boom(std::string message = "boom in build") : message(std::move(message)) {}
  std::string message;
  Ref build(Context&) const override { throw std::runtime_error(message); }
};

// Fails to build while *failing is true.
class Flaky : public StatefulView {
 public:
  explicit Flaky(bool* failing) : failing(failing) {}
  // A pointer, so the test can change the outcome under a view that is already mounted. The bool
  // must outlive every build that reads it.
  bool* failing;
  std::unique_ptr<StateBase> createState() const override;
};
class FlakyState : public State<Flaky> {
 public:
  Ref build(Context&) override {
    if (*view().failing) throw std::runtime_error("not yet");
    return Text("after");
  }
};
// Defined after FlakyState, because make_unique needs the complete type and that type in turn
// derives from State<Flaky>.
std::unique_ptr<StateBase> Flaky::createState() const { return std::make_unique<FlakyState>(); }

class FailsToStart : public StatefulView {
 public:
  std::unique_ptr<StateBase> createState() const override;
};
class FailsToStartState : public State<FailsToStart> {
 public:
  void initState() override { throw std::runtime_error("no start"); }
  // The test looks for this text to show that build is not used once initState has thrown.
  Ref build(Context&) override { return Text("started"); }
};
std::unique_ptr<StateBase> FailsToStart::createState() const { return std::make_unique<FailsToStartState>(); }

TEST(ViewErrors, AFailedBuildShowsAnErrorViewBesideItsSiblingsUntilABuildSucceeds) {
  ExpectViewErrors heard;
  bool failing = true;
  {
    // The inner scope destroys the Tester before the final count of errors, so one raised during
    // teardown would be counted too.
    Tester t;
    t.mount(Column({Text("before"), make<Boom>(), make<Flaky>(&failing), make<FailsToStart>(), Text("below")}));
    EXPECT_TRUE(t.exists(find::text("before")));
    EXPECT_TRUE(t.exists(find::text("below")));
    EXPECT_EQ(t.count(find::byType<ErrorView>()), 3u);
    EXPECT_TRUE(heard.heard("boom in build"));
    EXPECT_TRUE(heard.heard("building ui::(anonymous namespace)::Boom"));
    EXPECT_TRUE(heard.heard("initialising ui::(anonymous namespace)::FailsToStart: no start"));
    // An error view fills the width and takes a line where its height is free.
    const Rect box = t.rect(find::descendant(find::byType<Flaky>(), find::byType<ErrorView>()));
    EXPECT_DOUBLE_EQ(box.width, 800);
    EXPECT_DOUBLE_EQ(box.height, 48);
    // The three failed views take 48 each, so "below" starts 144 under the bottom of "before".
    EXPECT_DOUBLE_EQ(t.rect(find::text("below")).y, t.rect(find::text("before")).height + 3 * 48);

    failing = false;
    // Changing the bool notifies nobody; setState asks for the rebuild. That the state can be
    // found here shows it survived its failed build.
    t.state<FlakyState>(find::byType<Flaky>()).setState();
    t.pump();
    EXPECT_TRUE(t.exists(find::text("after")));
    // Boom and FailsToStart are the two that remain.
    EXPECT_EQ(t.count(find::byType<ErrorView>()), 2u);
    EXPECT_FALSE(t.exists(find::text("started")));  // a state that never started stays failed
  }
  EXPECT_EQ(heard.texts().size(), 3u);  // torn down cleanly, with nothing more to say
}

TEST(ViewErrors, AViewThatCannotBeMountedIsContainedToo) {
  ExpectViewErrors heard;
  GlobalKey key;
  Tester t;
  // Two siblings share one GlobalKey. The first keeps it, the second fails while being mounted
  // rather than in its own build, and the third is still reached.
  t.mount(Column({Keyed(key, Text("first")), Keyed(key, Text("second")), Text("third")}));
  EXPECT_TRUE(t.exists(find::text("first")));
  EXPECT_TRUE(t.exists(find::text("third")));
  EXPECT_EQ(t.count(find::byType<ErrorView>()), 1u);
  EXPECT_TRUE(heard.heard("a GlobalKey is used twice"));
}

// A page of the list, the navigator and the sheet below: each holds a view that fails.
TEST(ViewErrors, FailuresInsideAListAPageAndASheetLeaveTheRestShowing) {
  ExpectViewErrors heard;
  Tester t({.size = {400, 400}});
  GlobalKey nav;
  auto list = [](Context&) {
    return LazyList({.itemCount = 20, .itemExtent = 40, .builder = [](Context&, int i) -> Ref {
                       // Rows 2 and 3 fail by different routes: here the builder itself throws,
                       // while row 3 gets a view whose build throws later. Both must end as an
                       // ErrorView in the row's place.
                       if (i == 2) throw std::runtime_error("row 2 failed");
                       if (i == 3) return make<Boom>();
                       return Text("row " + std::to_string(i));
                     }});
  };
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {pageRoute({.builder = list, .durations = {0}})}}, nav));
  EXPECT_TRUE(t.exists(find::text("row 1")));
  EXPECT_TRUE(t.exists(find::text("row 4")));
  EXPECT_EQ(t.count(find::byType<ErrorView>()), 2u);
  // 4 × 40: the two failed rows above still take their full extent.
  EXPECT_DOUBLE_EQ(t.rect(find::text("row 4")).y, 160);
  EXPECT_TRUE(heard.heard("row 2 failed"));

  auto page = nav.currentState<NavigatorState>()->push(pageRoute({.builder = [](Context&) {
    return Column({Text("page title"), make<Boom>("page failed")});
  }}));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("page title")));
  EXPECT_TRUE(heard.heard("page failed"));
  EXPECT_TRUE(nav.currentState<NavigatorState>()->pop());
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::text("page title")));

  auto sheet = nav.currentState<NavigatorState>()->push(bottomSheetRoute({.builder = [](Context&) {
    return Column({Text("sheet title"), make<Boom>("sheet failed")});
  }}));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("sheet title")));
  EXPECT_TRUE(t.exists(find::text("row 1")));  // the page stays under the sheet
  EXPECT_TRUE(heard.heard("sheet failed"));
}

// Lays out (or paints) its way unless told to throw.
struct RenderTouchy final : RenderBox {
  struct Props {
    bool throwInLayout = false;
    bool throwInPaint = false;
    bool operator==(const Props&) const = default;
  };
  explicit RenderTouchy(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    // A change to either flag asks for a new layout, even throwInPaint, which layout does not
    // read.
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    if (_p.throwInLayout) throw std::runtime_error("bad layout");
    // 50 × 50 is only a wish. Inside the 100 × 100 of redThenTouchy the box fills all of it, which
    // is why the pixel at (75, 75) belongs to it.
    setSize(constraints().constrain({50, 50}));
  }
  void paint(PaintContext& cx, Offset o) override {
    cairo_t* cr = cx.cr();
    cairo_save(cr);  // left unbalanced by the throw
    cairo_set_source_rgb(cr, 0, 0, 1);
    // Thrown with a saved state on the cairo stack and blue as the source, so the case covers
    // restoring the context as well as catching the exception.
    if (_p.throwInPaint) throw std::runtime_error("bad paint");
    cairo_rectangle(cr, o.x, o.y, size().width, size().height);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  Props _p;
};

Ref Touchy(RenderTouchy::Props p) { return make<RenderView<RenderTouchy>>(p); }

// Side by side from the left: red over x 0 to 50, the touchy box over 50 to 150, green over 150 to
// 200. Green is found at x = 175 only if the failed box still holds its 100 of width.
Ref redThenTouchy(RenderTouchy::Props p) {
  return Row({.crossAxis = CrossAxisAlignment::start},
             {Box({.width = 50, .height = 50, .decoration = {.color = Color(0xFFFF0000)}}),
              Sized({.width = 100, .height = 100}, Touchy(p)),
              Box({.width = 50, .height = 50, .decoration = {.color = Color(0xFF00FF00)}})});
}

TEST(ViewErrors, ABoxWhoseLayoutOrPaintThrowsPaintsAnErrorBoxWhileTheFrameGoesOn) {
  struct Case {
    const char* name;
    RenderTouchy::Props props;
    const char* heard;
  };
  for (const Case& c : {Case{"layout", {.throwInLayout = true}, "laying out ui::(anonymous namespace)::RenderTouchy"},
                        Case{"paint", {.throwInPaint = true}, "painting ui::(anonymous namespace)::RenderTouchy"}}) {
    SCOPED_TRACE(c.name);
    ExpectViewErrors heard;
    Tester t;
    t.mount(redThenTouchy(c.props));
    ASSERT_EQ(heard.texts().size(), 1u);
    EXPECT_TRUE(heard.heard(c.heard));
    // Kept across the second mount below, which works because the same view types in the same
    // places keep their render objects.
    RenderBox* box = t.one(find::byType<RenderView<RenderTouchy>>()).renderBox();
    EXPECT_TRUE(box->failed());
    // Its siblings are where they belong and painted; it shows the error box, not its blue.
    EXPECT_EQ(t.pixel(25, 25), Color(0xFFFF0000));
    EXPECT_EQ(t.pixel(175, 25), Color(0xFF00FF00));
    // The error box is a translucent grey, so the checks rule out the box's own blue and plain
    // black instead of naming an exact blend.
    EXPECT_NE(t.pixel(75, 75), Color(0xFF0000FF));
    EXPECT_NE(t.pixel(75, 75), Color(0xFF000000));
    // Later frames paint the error box again without asking the box.
    t.stage().rootBox()->markNeedsPaint();
    t.pump();
    EXPECT_EQ(heard.texts().size(), 1u);
    EXPECT_EQ(t.pixel(25, 25), Color(0xFFFF0000));

    t.mount(redThenTouchy({}));  // rebuilt, it tries again
    EXPECT_FALSE(box->failed());
    EXPECT_EQ(t.pixel(75, 75), Color(0xFF0000FF));
  }
}

// A painter that throws in one row of a list that scrolls: the frame is painted afresh, so the
// pixels moved by the scroll are not left half drawn.
struct RowPainter final : Painter {
  explicit RowPainter(int i) : i(i) {}
  int i;
  void paint(Canvas& canvas, Size size) const override {
    if (i == 12) throw std::runtime_error("row 12 cannot paint");
    // Neighbouring rows differ in colour, so pixels left one row out of place after a scroll would
    // show up as the wrong colour.
    canvas.drawRect(Rect::fromOffsetSize({}, size), Paint{.color = i % 2 ? Color(0xFF2040A0) : Color(0xFFA04020)});
  }
};

TEST(ViewErrors, APaintThatThrowsWhileAListScrollsLeavesEveryOtherRowRight) {
  ExpectViewErrors heard;
  ScrollController c;
  Tester t({.size = {200, 400}});
  t.mount(LazyList({.controller = &c, .itemCount = 50, .itemExtent = 40, .builder = [](Context&, int i) {
                      return CustomPaint({.painter = std::make_shared<RowPainter>(i), .size = {200, 40}});
                    }}));
  // Row 12 covers 480 to 520 in the list, so it is in view at all three offsets: at y 360, 240 and
  // 180. The last offset is no multiple of 40 and leaves the top row cut.
  for (double offset : {120.0, 240.0, 300.0}) {
    c.jumpTo(offset);
    t.pump();
    for (int y = 5; y < 400; y += 40) {
      // At offset 300, y = 5 gives 305 / 40, so row 7. Samples lie 40 apart, one to a row.
      const int row = int((y + offset) / 40);
      if (row == 12) continue;
      EXPECT_EQ(t.pixel(100, y), row % 2 ? Color(0xFF2040A0) : Color(0xFFA04020)) << "row " << row << " at " << offset;
    }
  }
  // One report for three frames that show row 12: a box that has failed to paint is not asked
  // again as the list scrolls.
  EXPECT_EQ(heard.texts(),
            std::vector<std::string>{"painting ui::(anonymous namespace)::RenderCustomPaint: row 12 cannot paint"});
}

TEST(ViewErrors, AFrameCallbackThatThrowsIsHeardAndTheOthersRun) {
  ExpectViewErrors heard;
  Tester t;
  t.mount(Text("x"));
  int ran = 0;
  // Scheduled ahead of the counting callback, so that one is reached only if the exception is
  // caught around the single callback and not around the whole run.
  t.stage().scheduler().scheduleFrameCallback([](std::int64_t) { throw std::runtime_error("tick failed"); });
  t.stage().scheduler().scheduleFrameCallback([&](std::int64_t) { ++ran; });
  t.pump(16);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(heard.texts(), std::vector<std::string>{"running a frame callback: tick failed"});
}

}  // namespace
}  // namespace ui
