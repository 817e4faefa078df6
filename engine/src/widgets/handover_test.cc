#include "ui/handover.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "counting_painter.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/idle_work.h"
#include "ui/input/input_hub.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace ui {
namespace {

// What each named page's states lived through, and the page last built by name.
struct Log {
  std::map<std::string, int> inits, disposes, taps, paints;
  std::map<std::string, StateBase*> live;
};

// A band of `height` in its colour, read and tapped by its name; its state is kept in the log.
class Page final : public StatefulView {
 public:
  Page(Log* log, std::string name, double height, Color colour, bool layered = false)
      : StatefulView(Key(name)), log(log), name(std::move(name)), height(height), colour(colour), layered(layered) {}
  Log* log;
  std::string name;
  double height;
  Color colour;
  bool layered;  // in a layer of its own
  std::unique_ptr<StateBase> createState() const override;
};
class PageState final : public State<Page> {
 public:
  void initState() override {
    ++view().log->inits[view().name];
    view().log->live[view().name] = this;
  }
  void dispose() override {
    ++view().log->disposes[view().name];
    view().log->live.erase(view().name);
  }
  Ref build(Context&) override {
    const Page& p = view();
    return Focus({.debugLabel = p.name},
                 GestureDetector({.onTap = [log = p.log, name = p.name] { ++log->taps[name]; }},
                                 Semantics({.label = p.name},
                                           CustomPaint({.painter = std::make_shared<widget_tests::CountingPainter>(
                                                            &p.log->paints[p.name], p.colour),
                                                        .size = {160, p.height + _grown}}))));
  }
  void grow() {
    setState([&] { _grown += 30; });
  }

 private:
  double _grown = 0;
};
std::unique_ptr<StateBase> Page::createState() const { return std::make_unique<PageState>(); }

class Holder final : public StatefulView {
 public:
  explicit Holder(Ref first, bool whenReady = false) : first(std::move(first)), whenReady(whenReady) {}
  const Ref first;
  const bool whenReady;  // HandoverWhenReady
  std::unique_ptr<StateBase> createState() const override;
};
class HolderState final : public State<Holder> {
 public:
  void initState() override { _shown = view().first; }
  Ref build(Context&) override {
    return Align({.alignment = Alignment::topLeft}, view().whenReady ? HandoverWhenReady(_shown) : Handover(_shown));
  }
  void show(Ref v) {
    _shown = std::move(v);
    setState();
  }

 private:
  Ref _shown;
};
std::unique_ptr<StateBase> Holder::createState() const { return std::make_unique<HolderState>(); }

std::vector<std::uint8_t> pixels(Tester& t) {
  cairo_surface_t* s = t.stage().surface();
  cairo_surface_flush(s);
  const auto* d = cairo_image_surface_get_data(s);
  return std::vector<std::uint8_t>(d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
}

// The two pages the tests swap: a tall one (in a layer when asked) and a short one.
Ref page(Log& log, const std::string& name, bool layered = false) {
  return name == "tall" ? make<Page>(&log, name, 240, Color(0xFF805020), layered)
                        : make<Page>(&log, name, 80, Color(0xFF203040));
}

std::vector<std::uint8_t> freshPixels(const std::string& name, double ratio = 1) {
  Log log;
  Tester fresh({.size = {200, 300}, .devicePixelRatio = ratio});
  fresh.mount(make<Holder>(page(log, name)));
  return pixels(fresh);
}

void settleIdle() {
  base::runUntil([] { return !IdleWork::pending(); }, 1000);
}

// The tall page that goes stays mounted through the frame of the swap and the frames after it,
// unseen, unread and untouched, even when its state changes meanwhile; an idle turn disposes it.
TEST(Handover, TheReplacedChildIsDisposedInAnIdleTurnAndOnlyTheShownOneCounts) {
  for (bool layered : {false, true}) {
    SCOPED_TRACE(layered ? "the tall page in a layer" : "the tall page in place");
    Log log;
    auto tall = [&] { return page(log, "tall", layered); };
    auto shortPage = [&] { return page(log, "short"); };
    Tester t({.size = {200, 300}});
    t.mount(make<Holder>(tall()));
    t.semantics();
    t.state<HolderState>(find::byType<Holder>()).show(shortPage());
    t.pump(16);

    EXPECT_EQ(log.disposes["tall"], 0) << "disposed in the frame";
    EXPECT_EQ(pixels(t), freshPixels("short")) << "the frame differs from a fresh paint";
    EXPECT_TRUE(t.semanticsExists({.name = "short"}));
    EXPECT_FALSE(t.semanticsExists({.name = "tall"})) << "the leaving page is read";
    EXPECT_EQ(t.rect(find::byKey(Key("short"))).height, 80);
    t.tapAt({40, 200});
    t.tapAt({40, 40});
    EXPECT_EQ(log.taps["tall"], 0) << "the leaving page is hit";
    EXPECT_EQ(log.taps["short"], 1);
    for (int k = 0; k < 2; ++k) {
      t.sendKey("Tab");
      const FocusNode* focused = t.stage().input().focus().primaryFocus();
      EXPECT_EQ(focused ? focused->debugLabel : "none", "short") << "the leaving page takes focus";
    }

    // A leaving state that changes while it waits changes nothing that shows.
    static_cast<PageState*>(log.live.at("tall"))->grow();
    t.pump(16);
    EXPECT_EQ(pixels(t), freshPixels("short"));
    EXPECT_FALSE(t.semanticsExists({.name = "tall"}));

    settleIdle();
    EXPECT_EQ(log.disposes["tall"], 1) << "not disposed when idle";
    t.pump(16);
    EXPECT_FALSE(t.stage().needsFrame());
    EXPECT_EQ(pixels(t), freshPixels("short"));
    EXPECT_EQ(log.disposes["short"], 0);
  }
}

// Brought back before the idle turn, a page keeps its state and shows as a fresh one would; the
// one it replaced goes when idle instead.
TEST(Handover, AChildBroughtBackBeforeTheIdleTurnKeepsItsState) {
  Log log;
  auto tall = [&] { return page(log, "tall"); };
  auto shortPage = [&] { return page(log, "short"); };
  Tester t({.size = {200, 300}});
  t.mount(make<Holder>(tall()));
  auto& holder = t.state<HolderState>(find::byType<Holder>());
  holder.show(shortPage());
  t.pump(16);
  holder.show(tall());
  t.pump(16);
  EXPECT_EQ(log.inits["tall"], 1) << "built again";
  EXPECT_EQ(pixels(t), freshPixels("tall"));
  t.tapAt({40, 200});
  EXPECT_EQ(log.taps["tall"], 1);

  settleIdle();
  t.pump(16);
  EXPECT_EQ(log.disposes["tall"], 0);
  EXPECT_EQ(log.disposes["short"], 1);
  EXPECT_EQ(pixels(t), freshPixels("tall"));

  // Emptied, it unmounts them all at once.
  holder.show(nullptr);
  t.pump(16);
  EXPECT_EQ(log.disposes["tall"], 1);
}

// Idle turns and a frame, until done or 60 frames went by.
bool framesUntil(Tester& t, const std::function<bool()>& done) {
  for (int i = 0; i < 60; ++i) {
    base::runUntil([] { return false; }, 2);
    t.pump(16);
    if (done()) return true;
  }
  return false;
}

// The focus after each of two Tabs: the shown page's alone.
void tabStaysOn(Tester& t, const std::string& name) {
  for (int k = 0; k < 2; ++k) {
    t.sendKey("Tab");
    const FocusNode* focused = t.stage().input().focus().primaryFocus();
    EXPECT_EQ(focused ? focused->debugLabel : "none", name) << "Tab landed off the shown page";
  }
}

// A page that comes while another shows is built and laid out in an idle turn, painted ahead, and
// shown by a frame that paints none of it; until then the one before shows and takes the pointer,
// the keys and the semantics alone. Each frame equals a fresh paint, at whole and half pixels.
TEST(HandoverWhenReady, APageComingIsBuiltAndPaintedUnseenAndShowsWithoutBeingPainted) {
  for (double ratio : {1.0, 1.5}) {
    SCOPED_TRACE(ratio);
    Log log;
    Tester t({.size = {200, 300}, .devicePixelRatio = ratio});
    t.mount(make<Holder>(page(log, "tall"), true));
    t.semantics();
    auto& holder = t.state<HolderState>(find::byType<Holder>());
    holder.show(page(log, "short"));
    t.pump(16);
    EXPECT_EQ(log.inits["short"], 0) << "built in the frame of the change";
    EXPECT_EQ(pixels(t), freshPixels("tall", ratio));

    // Built and laid out between frames, out of sight and reach.
    ASSERT_TRUE(framesUntil(t, [&] { return log.inits["short"] == 1; }));
    EXPECT_EQ(pixels(t), freshPixels("tall", ratio));
    EXPECT_FALSE(t.semanticsExists({.name = "short"})) << "the page coming is read";
    EXPECT_TRUE(t.semanticsExists({.name = "tall"}));
    t.tapAt({40, 40});
    EXPECT_EQ(log.taps["tall"], 1);
    EXPECT_EQ(log.taps["short"], 0) << "the page coming is hit";
    tabStaysOn(t, "tall");

    const int paintedAhead = [&] {
      framesUntil(t, [&] { return log.paints["short"] > 0; });
      return log.paints["short"];
    }();
    EXPECT_GT(paintedAhead, 0) << "not painted ahead";
    ASSERT_TRUE(framesUntil(t, [&] { return t.semanticsExists({.name = "short"}); }));
    EXPECT_EQ(log.paints["short"], paintedAhead) << "the frame that showed it painted it";
    EXPECT_EQ(pixels(t), freshPixels("short", ratio));
    EXPECT_FALSE(t.semanticsExists({.name = "tall"}));
    tabStaysOn(t, "short");

    // The layer given back, the page that went gone when idle; the pixels stand.
    framesUntil(t, [&] { return log.disposes["tall"] == 1; });
    EXPECT_EQ(log.disposes["tall"], 1);
    t.pump(16);
    EXPECT_EQ(pixels(t), freshPixels("short", ratio));
    t.tapAt({40, 40});
    EXPECT_EQ(log.taps["short"], 1);
  }
}

// Brought back while another comes, the page shown stays, and the one coming goes unseen: the
// last choice wins, before the one coming was built as after.
TEST(HandoverWhenReady, ASecondChangeBackDuringTheHoldKeepsTheShownPage) {
  for (bool built : {false, true}) {
    SCOPED_TRACE(built ? "after the one coming was built" : "before it was built");
    Log log;
    Tester t({.size = {200, 300}});
    t.mount(make<Holder>(page(log, "tall"), true));
    t.semantics();
    auto& holder = t.state<HolderState>(find::byType<Holder>());
    holder.show(page(log, "short"));
    t.pump(16);
    if (built) {
      ASSERT_TRUE(framesUntil(t, [&] { return log.inits["short"] == 1; }));
    }
    holder.show(page(log, "tall"));
    t.pump(16);
    EXPECT_EQ(pixels(t), freshPixels("tall"));
    framesUntil(t, [] { return false; });
    EXPECT_EQ(log.inits["tall"], 1) << "built again";
    EXPECT_EQ(log.disposes["short"], log.inits["short"]) << "the page dropped stays mounted";
    EXPECT_FALSE(t.semanticsExists({.name = "short"}));
    EXPECT_FALSE(t.stage().needsFrame());
    EXPECT_EQ(pixels(t), freshPixels("tall"));
    tabStaysOn(t, "tall");

    // A change again then comes in as any other.
    holder.show(page(log, "short"));
    ASSERT_TRUE(framesUntil(t, [&] { return t.semanticsExists({.name = "short"}); }));
    EXPECT_EQ(pixels(t), freshPixels("short"));
  }
}

// A side keyed by its name: a lead button, then one keyed `button` in a keyed row; the focus
// nodes are labelled "side:button".
Ref side(const std::string& name, const std::string& button) {
  auto node = [&](const std::string& label) { return Focus({.debugLabel = name + ":" + label}, Sized({40, 20})); };
  return Keyed(Key(name), Column({node("lead"), Keyed(Key("row"), Column({Keyed(Key(button), node(button))}))}));
}

// A keyboard focus in the side that goes moves, as that side shows, to the node at the same keys
// in the one that comes, else to its first Tab stop; the ring mode stays, and the focus stays
// once the side that went is unmounted.
TEST(Handover, TheKeyboardFocusMovesToTheSameKeyedNodeOfTheChildShown) {
  struct Case {
    bool whenReady;
    std::string button, focused;
  };
  for (const Case& c : {Case{false, "ok", "B:ok"}, Case{false, "other", "B:lead"}, Case{true, "ok", "B:ok"},
                        Case{true, "other", "B:lead"}}) {
    SCOPED_TRACE((c.whenReady ? "when ready, " : "") + c.button);
    Tester t({.size = {200, 300}});
    t.mount(make<Holder>(side("A", "ok"), c.whenReady));
    FocusManager& m = t.stage().input().focus();
    auto focused = [&] { return m.primaryFocus() ? m.primaryFocus()->debugLabel : "none"; };
    t.sendKey("Tab");
    t.sendKey("Tab");
    m.setHighlightMode(FocusHighlightMode::keyboard);
    ASSERT_EQ(focused(), "A:ok");

    t.state<HolderState>(find::byType<Holder>()).show(side("B", c.button));
    t.pump(16);
    if (c.whenReady) {
      EXPECT_EQ(focused(), "A:ok") << "the focus left before the side came";
    }
    framesUntil(t, [&] { return focused() != "A:ok"; });
    EXPECT_EQ(focused(), c.focused);
    settleIdle();
    t.pump(16);
    EXPECT_EQ(focused(), c.focused);
    EXPECT_EQ(m.highlightMode(), FocusHighlightMode::keyboard);
  }
}

}  // namespace
}  // namespace ui
