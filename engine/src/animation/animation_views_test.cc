#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/implicit.h"
#include "ui/animation/lerp.h"
#include "ui/animation/reduced_motion.h"
#include "ui/animation/ticker_mode.h"
#include "ui/animation/transitions.h"
#include "ui/built_in_turns.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/idle_work.h"
#include "ui/pixel_diff.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

Ref square(Color c, double side = 100) { return ColoredBox(c, Sized({.width = side, .height = side})); }
Ref topLeft(Ref child) { return Align({.alignment = Alignment::topLeft}, std::move(child)); }

int alphaAt(Tester& t, int x, int y) { return t.pixel(x, y).alpha(); }

TEST(ImplicitAnimations, EaseOutCubicFadeHasTheCurveValueHalfWay) {
  Tester t({.size = {200, 200}});
  int ended = 0;
  auto fade = [&](double opacity) {
    return topLeft(AnimatedOpacity(
        opacity, {.durationMs = 220, .curve = Curves::easeOutCubic, .onEnd = [&] { ++ended; }}, square(Color::white)));
  };
  t.mount(fade(0));
  EXPECT_EQ(alphaAt(t, 50, 50), 0);
  t.mount(fade(1));
  t.pump(110);
  EXPECT_NEAR(alphaAt(t, 50, 50), 255 * Curves::easeOutCubic(0.5), 1.0);  // 0.875 of the way
  EXPECT_NEAR(Curves::easeOutCubic(0.5), 0.875, 1e-3);
  t.pump(110);
  EXPECT_EQ(alphaAt(t, 50, 50), 255);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(t.stage().needsFrame());

  // Turned back half-way, it starts from where it stands.
  t.mount(fade(0));
  t.pump(110);
  const int mid = alphaAt(t, 50, 50);
  t.mount(fade(1));
  t.pump(0);
  EXPECT_NEAR(alphaAt(t, 50, 50), mid, 1);
  EXPECT_GT(t.pumpAndSettle(), 5);
  EXPECT_EQ(alphaAt(t, 50, 50), 255);
}

TEST(ImplicitAnimations, ReducedMotionJumps) {
  Tester t({.size = {200, 200}});
  auto fade = [](double o) { return topLeft(AnimatedOpacity(o, {.durationMs = 220}, square(Color::white))); };
  t.mount(fade(0));
  setReducedMotion(true);
  t.mount(fade(1));
  EXPECT_EQ(alphaAt(t, 50, 50), 255);
  EXPECT_FALSE(t.stage().needsFrame());
  setReducedMotion(false);
}

TEST(ImplicitAnimations, RotationTurnsHalfWayAtHalfTime) {
  Tester t({.size = {300, 300}});
  // A bar along the top of a square: half a turn moves it to the bottom.
  auto view = [](double turns) {
    return topLeft(AnimatedRotation(
        turns, {.durationMs = 100},
        Sized({.width = 100, .height = 100}, Align({.alignment = Alignment::topCenter}, square(Color::white, 20)))));
  };
  t.mount(view(0));
  EXPECT_EQ(t.pixel(50, 5).alpha(), 255);
  t.mount(view(0.5));
  t.pump(50);
  EXPECT_EQ(t.pixel(50, 5).alpha(), 0);  // a quarter turn: the bar stands at the side
  t.pump(60);
  EXPECT_EQ(t.pixel(50, 95).alpha(), 255);
  EXPECT_EQ(t.pixel(50, 5).alpha(), 0);
}

TEST(ImplicitAnimations, ScaleAndContainerGlide) {
  Tester t({.size = {300, 300}});
  auto view = [](bool on) {
    return topLeft(Row({
        AnimatedScale(on ? 2.0 : 1.0, {.durationMs = 100}, square(Color::white, 50), Alignment::topLeft),
        AnimatedContainer({.width = on ? 100.0 : 50.0,
                           .height = 50,
                           .decoration = {.color = on ? Color(0xFF0000FF) : Color(0xFFFF0000)}},
                          {.durationMs = 100}),
    }));
  };
  t.mount(view(false));
  EXPECT_EQ(t.pixel(60, 10), Color(0xFFFF0000));
  t.mount(view(true));
  t.pump(50);
  // Half-way: the square is 1.5 times as big, the box 75 wide and half red, half blue.
  EXPECT_EQ(t.pixel(70, 70).alpha(), 255);
  EXPECT_EQ(t.pixel(80, 80).alpha(), 0);
  const Color c = t.pixel(60, 10);
  EXPECT_NEAR(c.red(), 128, 2);
  EXPECT_NEAR(c.blue(), 128, 2);
  EXPECT_EQ(t.pixel(120, 10).alpha(), 255);
  EXPECT_EQ(t.pixel(130, 10).alpha(), 0);
  t.pumpAndSettle();
  EXPECT_EQ(t.pixel(99, 99).alpha(), 255);
  EXPECT_EQ(t.pixel(140, 10), Color(0xFF0000FF));
}

TEST(ImplicitAnimations, RotationTurnsAboutTheCentre) {
  Tester t({.size = {300, 300}});
  // A bar along the top of a 100 by 100 square.
  auto view = [](double turns) {
    return topLeft(AnimatedRotation(
        turns, {.durationMs = 100},
        Sized({.width = 100, .height = 100}, Column({ColoredBox(Color::white, Sized({.width = 100, .height = 20}))}))));
  };
  t.mount(view(0));
  EXPECT_EQ(alphaAt(t, 50, 10), 255);
  t.mount(view(0.5));
  t.pump(50);
  // A quarter turn clockwise half-way: the bar stands along the right side.
  EXPECT_EQ(alphaAt(t, 90, 50), 255);
  EXPECT_EQ(alphaAt(t, 50, 10), 0);
  t.pumpAndSettle();
  EXPECT_EQ(alphaAt(t, 50, 90), 255);
  EXPECT_EQ(alphaAt(t, 50, 10), 0);
}

TEST(ImplicitAnimations, SizeFollowsTheChild) {
  Tester t({.size = {400, 400}});
  auto view = [](double h) {
    return topLeft(Keyed("size", AnimatedSize({.durationMs = 200, .alignment = Alignment::topLeft},
                                              Sized({.width = 100, .height = h}))));
  };
  t.mount(view(100));
  EXPECT_EQ(t.rect(find::byKey("size")).height, 100);
  t.mount(view(200));
  t.pump(100);
  EXPECT_EQ(t.rect(find::byKey("size")).height, 150);
  t.pumpAndSettle();
  EXPECT_EQ(t.rect(find::byKey("size")).height, 200);
}

struct CountingPainter final : Painter {
  explicit CountingPainter(int* paints) : paints(paints) {}
  int* paints;
  void paint(Canvas& canvas, Size size) const override {
    ++*paints;
    canvas.drawRect(Rect::fromOffsetSize({}, size), Paint{.color = Color(0xFF805020)});
  }
  bool shouldRepaint(const Painter&) const override { return false; }
};

// A card centred in the window glides from 100 to 200 high, its content counting its paints. The
// glide's first frame paints the new content in place and its layer is painted once between
// frames; the rest of the glide only lays the layer down, a whole number of device pixels from
// where it rests. At rest on whole pixels its pixels stand; off them (a window an odd pixel high)
// it paints in place once more. Either way the rest, and a change inside after it, look as a
// fresh paint.
TEST(ImplicitAnimations, ASizeGlidingInALayerLaysItsChildDownAgainAndRestsAsAFreshPaint) {
  struct Case {
    double dpr, windowHeight;
    int paintsAtRest;
  };
  for (const Case& c : {Case{1, 300, 3}, Case{1.5, 300, 3}, Case{1, 301, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.dpr << " " << c.windowHeight);
    int paints = 0, freshPaints = 0;
    auto card = [](int* counter, double height, const char* label) {
      return Center(
          Keyed("card",
                AnimatedSize(
                    {.durationMs = 160, .alignment = Alignment::topCenter, .glideInLayer = true},
                    Stack({.fit = StackFit::passthrough},
                          {CustomPaint({.painter = std::make_shared<CountingPainter>(counter), .size = {120, height}}),
                           Positioned({.left = 7.3, .top = 5.6}, Text(label))}))));
    };
    auto frame = [](Tester& t) {
      t.pump(16);
      base::runUntil([] { return !IdleWork::pending(); }, 1000);
    };
    Tester t({.size = {200, c.windowHeight}, .devicePixelRatio = c.dpr});
    t.mount(card(&paints, 100, "a"));
    ASSERT_EQ(paints, 1);
    t.mount(card(&paints, 200, "a"));
    frame(t);
    EXPECT_EQ(paints, 3) << "painted in place, then ahead into its layer";
    for (int i = 0; i < 12; ++i) {
      frame(t);
      const double fromTarget = (200 - t.rect(find::byKey("card")).height) * c.dpr;
      EXPECT_NEAR(std::remainder(fromTarget, 2), 0, 1e-6) << "frame " << i;
    }
    t.pumpAndSettle();
    EXPECT_EQ(t.rect(find::byKey("card")).height, 200);
    EXPECT_EQ(paints, c.paintsAtRest);

    Tester fresh({.size = {200, c.windowHeight}, .devicePixelRatio = c.dpr});
    fresh.mount(card(&freshPaints, 200, "a"));
    EXPECT_EQ(testing::largestDifference(t.stage().surface(), fresh.stage().surface()), 0);
    t.mount(card(&paints, 200, "b"));
    t.pump(16);
    fresh.mount(card(&freshPaints, 200, "b"));
    EXPECT_EQ(testing::largestDifference(t.stage().surface(), fresh.stage().surface()), 0) << "a change inside at rest";
  }
}

// Paints its whole size in a shade it is given, counting its paints.
struct ShadePainter final : Painter {
  ShadePainter(int* paints, std::uint8_t shade) : paints(paints), shade(shade) {}
  int* paints;
  std::uint8_t shade;
  void paint(Canvas& canvas, Size size) const override {
    ++*paints;
    canvas.drawRect(Rect::fromOffsetSize({}, size), Paint{.color = Color(0xFF000000u | shade << 8 | 0x20)});
  }
  bool shouldRepaint(const Painter& old) const override { return static_cast<const ShadePainter&>(old).shade != shade; }
};

// A card gliding from 100 to 200 high whose content changes each frame. Changed over most of it
// (its ground's shade) frame after frame, its layer saves nothing: after a few such frames it is
// given back and the rest of the glide paints in place. Changed in a small part (a label), it
// keeps its layer. Either way it rests as a fresh paint.
TEST(ImplicitAnimations, ASizeGlidingInALayerChangedEachFrameKeepsItOnlyForASmallChange) {
  struct Case {
    bool wholeChanges;
    double dpr;
  };
  for (const Case& c : {Case{true, 1}, Case{true, 1.5}, Case{false, 1}, Case{false, 1.5}}) {
    SCOPED_TRACE(::testing::Message() << c.wholeChanges << " " << c.dpr);
    int paints = 0;
    auto card = [&](double height, int i) {
      const std::uint8_t shade = c.wholeChanges ? std::uint8_t(40 + 20 * i) : 40;
      return Center(AnimatedSize(
          {.durationMs = 160, .alignment = Alignment::topCenter, .glideInLayer = true},
          Stack({.fit = StackFit::passthrough},
                {CustomPaint({.painter = std::make_shared<ShadePainter>(&paints, shade), .size = {120, height}}),
                 Positioned({.left = 7, .top = 6}, Text(std::to_string(c.wholeChanges ? 0 : i)))})));
    };
    Tester t({.size = {200, 300}, .devicePixelRatio = c.dpr});
    t.mount(card(100, 0));
    t.mount(card(200, 0));
    t.pump(16);
    base::runUntil([] { return !IdleWork::pending(); }, 1000);
    for (int i = 1; i <= 7; ++i) {
      t.mount(card(200, i));
      t.pump(16);
      EXPECT_EQ(t.stage().lastFrame().layersKept, c.wholeChanges && i >= 4 ? 0 : 1) << "frame " << i;
    }
    t.pumpAndSettle();
    Tester fresh({.size = {200, 300}, .devicePixelRatio = c.dpr});
    fresh.mount(card(200, 7));
    EXPECT_EQ(testing::largestDifference(t.stage().surface(), fresh.stage().surface()), 0);
  }
}

// A card that glides from 100 to 200 high, its change laid out between frames: with an idle turn
// before the frame its layer is painted there and the glide's first frame paints none of it;
// without one that frame paints it. Frame after frame it looks as the same glide laid out and
// painted in its frames.
TEST(ImplicitAnimations, ASizeGlidingInALayerLaidOutAheadIsPaintedBeforeItsFirstFrame) {
  struct Case {
    double dpr;
    bool idleBeforeFrame;
  };
  for (const Case& c : {Case{1, true}, Case{1.5, true}, Case{1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.dpr << " " << c.idleBeforeFrame);
    int paints = 0, inFramePaints = 0;
    auto card = [](int* counter, double height) {
      return Center(AnimatedSize(
          {.durationMs = 160, .alignment = Alignment::topCenter, .glideInLayer = true},
          Stack({.fit = StackFit::passthrough},
                {CustomPaint({.painter = std::make_shared<CountingPainter>(counter), .size = {120, height}}),
                 Positioned({.left = 7.3, .top = 5.6}, Text("a")), Positioned({.left = 9, .bottom = 4}, Text("b"))})));
    };
    auto idle = [] { base::runUntil([] { return !IdleWork::pending(); }, 1000); };
    // One clock: each glide counts from its own first frame.
    base::ScopedFakeClock clock;
    Tester ahead({.size = {200, 300}, .devicePixelRatio = c.dpr});
    Tester inFrame({.size = {200, 300}, .devicePixelRatio = c.dpr});
    ahead.mount(card(&paints, 100));
    inFrame.mount(card(&inFramePaints, 100));
    idle();

    ahead.stage().setRoot(card(&paints, 200));
    ahead.stage().layOutAhead();
    if (c.idleBeforeFrame) idle();
    EXPECT_EQ(paints, c.idleBeforeFrame ? 2 : 1) << "painted ahead into its layer";
    ahead.pump(16);
    EXPECT_EQ(paints, 2) << "once, ahead or in the frame";
    inFrame.stage().setRoot(card(&inFramePaints, 200));
    inFrame.pump(16);
    for (int i = 0; i < 14; ++i) {
      ASSERT_EQ(testing::largestDifference(ahead.stage().surface(), inFrame.stage().surface()), 0) << "frame " << i;
      idle();
      ahead.pump(16);
      inFrame.pump(16);
    }
    EXPECT_EQ(paints, 2);
    ahead.pumpAndSettle();
    inFrame.pumpAndSettle();
    EXPECT_EQ(testing::largestDifference(ahead.stage().surface(), inFrame.stage().surface()), 0) << "at rest";
  }
}

// A card gliding to the height of a face built in turns, over a ground laid at the card's height:
// the ground at the new height is painted between frames, never in a frame, and the card rests
// as a fresh paint.
TEST(ImplicitAnimations, ASwitcherFaceBuiltInTurnsGlidesInALayerPaintedBetweenFrames) {
  for (double dpr : {1.0, 1.5}) {
    SCOPED_TRACE(dpr);
    int ground = 0, faces = 0, freshPaints = 0;
    auto card = [](int* groundPaints, int* facePaints, const char* key, double height) {
      Ref face = Column(
          {.mainAxisSize = MainAxisSize::min},
          {Text(key), CustomPaint({.painter = std::make_shared<CountingPainter>(facePaints), .size = {100, height}})});
      Ref faces = AnimatedSwitcher({.durationMs = 160, .buildInTurns = true}, Keyed(key, InTurn(face)));
      Ref groundView =
          PositionedFill(RepaintBoundary(CustomPaint({.painter = std::make_shared<CountingPainter>(groundPaints)})));
      return Center(AnimatedSize({.durationMs = 160, .alignment = Alignment::topCenter, .glideInLayer = true},
                                 Stack({.fit = StackFit::passthrough}, {groundView, faces})));
    };
    Tester t({.size = {200, 300}, .devicePixelRatio = dpr});
    t.mount(card(&ground, &faces, "a", 60));
    t.pumpAndSettle();
    base::runUntil([] { return !IdleWork::pending(); }, 1000);
    const int groundBefore = ground;
    int paintedInFrames = 0;
    t.mount(card(&ground, &faces, "b", 160));
    for (int i = 0; i < 40; ++i) {
      base::runUntil([] { return !IdleWork::pending(); }, 1000);
      const int before = ground;
      t.pump(16);
      paintedInFrames += ground - before;
    }
    t.pumpAndSettle();
    EXPECT_EQ(paintedInFrames, 0);
    EXPECT_GT(ground, groundBefore) << "painted again at the new height, between frames";
    Tester fresh({.size = {200, 300}, .devicePixelRatio = dpr});
    fresh.mount(card(&freshPaints, &freshPaints, "b", 160));
    EXPECT_EQ(testing::largestDifference(t.stage().surface(), fresh.stage().surface()), 0);
  }
}

// A card gliding in its layer holds a ground that shows and one coming unseen in a layer of its
// own. What changes in the unseen one costs the card nothing, then or later; when it takes the
// other's place between frames, the card's layer is painted ahead (or by the frame, with no idle
// turn first), also when a label in it changes after that layout, and the frames after only lay
// it down. Every frame matches the twin that changes in its frames.
TEST(ImplicitAnimations, AGroundComingUnseenIntoAGlidingCardCostsTheCardNoPaintInAFrame) {
  struct Case {
    double dpr;
    bool idleBeforeFrame;
  };
  for (const Case& c : {Case{1, true}, Case{1.5, true}, Case{1, false}, Case{1.5, false}}) {
    SCOPED_TRACE(::testing::Message() << c.dpr << " " << c.idleBeforeFrame);
    // Grounds keyed "a" and "b": the shown one and, when it has a colour, the one coming unseen.
    auto card = [](int* counter, double height, Color a, Color b, bool bShows, const char* label = "a") {
      auto ground = [](const char* key, Color colour, bool hidden) {
        return Keyed(Key(key), PositionedFill(Unseen(hidden, RepaintBoundary(ColoredBox(colour)))));
      };
      Refs layers;
      if (!bShows) layers.push_back(ground("a", a, false));
      if (b.argb) layers.push_back(ground("b", b, !bShows));
      // The label lies beside the counted content, so a change to it repaints only itself.
      layers.push_back(Padding(
          {.left = 40}, CustomPaint({.painter = std::make_shared<CountingPainter>(counter), .size = {120, height}})));
      layers.push_back(Positioned({.left = 7.3, .top = 5.6}, Text(label)));
      return Center(AnimatedSize({.durationMs = 160, .alignment = Alignment::topCenter, .glideInLayer = true},
                                 Stack({.fit = StackFit::passthrough}, std::move(layers))));
    };
    auto idle = [] { base::runUntil([] { return !IdleWork::pending(); }, 1000); };
    const Color red(0xFFAA2020), green(0xFF20AA20), blue(0xFF2020AA), none(0);
    base::ScopedFakeClock clock;
    int paints = 0, twinPaints = 0;
    Tester t({.size = {200, 300}, .devicePixelRatio = c.dpr});
    Tester twin({.size = {200, 300}, .devicePixelRatio = c.dpr});
    t.mount(card(&paints, 100, red, none, false));
    twin.mount(card(&twinPaints, 100, red, none, false));
    idle();
    auto both = [&](double height, Color coming, const char* label = "a") {
      t.stage().setRoot(card(&paints, height, red, coming, false, label));
      twin.stage().setRoot(card(&twinPaints, height, red, coming, false, label));
    };
    auto frame = [&](const char* what) {
      t.pump(16);
      twin.pump(16);
      ASSERT_EQ(testing::largestDifference(t.stage().surface(), twin.stage().surface()), 0) << what;
      idle();
    };
    both(200, green);  // the glide begins, a ground coming unseen
    frame("glide begins");
    for (int i = 0; i < 2; ++i) frame("glide");
    const int before = paints;
    both(200, blue);  // the unseen ground changes
    frame("unseen ground changed");
    both(200, blue, "b");  // and a label in the card
    frame("label changed");
    EXPECT_EQ(paints, before) << "the card's content is not painted again";

    t.stage().setRoot(card(&paints, 200, red, blue, true));
    t.stage().layOutAhead();
    RenderBox* layer = t.stage().rootBox();
    while (layer && !layer->isRepaintBoundary()) layer = layer->children().empty() ? nullptr : layer->children().back();
    ASSERT_NE(layer, nullptr);
    t.stage().paintAheadOfFrame(*layer->children().front());
    t.stage().setRoot(card(&paints, 200, red, blue, true, "ab"));
    if (c.idleBeforeFrame) idle();
    EXPECT_EQ(paints, before + (c.idleBeforeFrame ? 1 : 0)) << "painted ahead into the card's layer";
    twin.stage().setRoot(card(&twinPaints, 200, red, blue, true, "ab"));
    frame("the ground swapped");
    EXPECT_EQ(paints, before + 1) << "once, ahead or in the frame";
    for (int i = 0; i < 4; ++i) frame("glide after the swap");
    EXPECT_EQ(paints, before + 1) << "the frames after lay the layer down";
    t.pumpAndSettle();
    twin.pumpAndSettle();
    Tester fresh({.size = {200, 300}, .devicePixelRatio = c.dpr});
    int freshPaints = 0;
    fresh.mount(card(&freshPaints, 200, red, blue, true, "ab"));
    EXPECT_EQ(testing::largestDifference(t.stage().surface(), fresh.stage().surface()), 0) << "at rest";
  }
}

// Counts its builds, so a test can tell whether its state survived.
class Counter : public StatefulView {
 public:
  explicit Counter(std::string label, Key key = {}) : StatefulView(std::move(key)), label(std::move(label)) {}
  std::unique_ptr<StateBase> createState() const override;
  std::string label;
};
class CounterState : public State<Counter> {
 public:
  Ref build(Context&) override { return Text(view().label); }
  int id = ++made;
  static inline int made = 0;
};
std::unique_ptr<StateBase> Counter::createState() const { return std::make_unique<CounterState>(); }

TEST(ImplicitAnimations, SwitcherFadesBetweenIdentities) {
  Tester t({.size = {400, 400}});
  auto view = [](const char* key, const char* label) {
    return AnimatedSwitcher({.durationMs = 200}, make<Counter>(label, Key(key)));
  };
  t.mount(view("a", "first"));
  EXPECT_FALSE(t.stage().needsFrame());  // the first child is there at once
  const int firstId = t.state<CounterState>(find::byType<Counter>()).id;

  // Same identity: the child updates in place and keeps its state.
  t.mount(view("a", "first again"));
  EXPECT_TRUE(t.exists(find::text("first again")));
  EXPECT_EQ(t.state<CounterState>(find::byType<Counter>()).id, firstId);

  t.mount(view("b", "second"));
  t.pump(100);
  EXPECT_TRUE(t.exists(find::text("first again")));
  EXPECT_TRUE(t.exists(find::text("second")));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::text("first again")));
  EXPECT_TRUE(t.exists(find::text("second")));

  // A custom transition gets each child's animation.
  std::vector<double> seen;
  auto custom = [&](const char* key) {
    return AnimatedSwitcher({.durationMs = 100,
                             .transition =
                                 [&](Ref child, AnimationRef<double> a) {
                                   return AnimatedBuilder(
                                       a,
                                       [&seen, a](Context&, const Ref& c) {
                                         seen.push_back(a->value());
                                         return c;
                                       },
                                       child);
                                 }},
                            make<Counter>(key, Key(key)));
  };
  Tester t2({.size = {200, 200}});
  t2.mount(custom("x"));
  t2.mount(custom("y"));
  t2.pump(50);
  EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](double v) { return std::fabs(v - 0.5) < 1e-9; }), seen.end());
  t2.pumpAndSettle();
  EXPECT_FALSE(t2.exists(find::text("x")));

  // Reduced motion swaps at once.
  setReducedMotion(true);
  t.mount(view("c", "third"));
  t.pump(0);
  EXPECT_FALSE(t.exists(find::text("second")));
  EXPECT_TRUE(t.exists(find::text("third")));
  setReducedMotion(false);
}

TEST(ImplicitAnimations, CrossFadeKeepsBothChildrenAlive) {
  Tester t({.size = {400, 400}});
  auto view = [](CrossFadeState s) {
    return topLeft(
        Keyed("fade", AnimatedCrossFade(make<Counter>("one"), make<Counter>("two"), s, {.durationMs = 200})));
  };
  t.mount(view(CrossFadeState::showFirst));
  EXPECT_TRUE(t.exists(find::text("one")));
  EXPECT_FALSE(t.exists(find::text("two")));
  t.mount(view(CrossFadeState::showSecond));
  t.pump(100);
  EXPECT_TRUE(t.exists(find::text("one")));
  EXPECT_TRUE(t.exists(find::text("two")));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::text("one")));
  EXPECT_TRUE(t.exists(find::text("two")));
}

class Spinner : public StatefulView {
 public:
  std::unique_ptr<StateBase> createState() const override;
};
class SpinnerState : public AnimatedState<Spinner> {
 public:
  void initState() override {
    c = AnimationController::make({.durationMs = 1000, .vsync = vsync()});
    c->repeat();
  }
  Ref build(Context&) override { return FadeTransition(c, square(Color::white)); }
  AnimationControllerRef c;
};
std::unique_ptr<StateBase> Spinner::createState() const { return std::make_unique<SpinnerState>(); }

TEST(Tickers, StageFramesDriveThemAndTickerModeMutesThem) {
  Tester t({.size = {200, 200}});
  auto view = [](bool on) { return topLeft(TickerMode(on, make<Spinner>())); };
  t.mount(view(true));
  t.pump(250);
  auto& s = t.state<SpinnerState>(find::byType<Spinner>());
  EXPECT_NEAR(s.c->value(), 0.25, 1e-9);
  EXPECT_NEAR(alphaAt(t, 10, 10), 64, 1);
  EXPECT_TRUE(t.stage().needsFrame());

  t.mount(view(false));
  t.pump(100);
  EXPECT_FALSE(t.stage().needsFrame());  // a muted subtree asks for no frames
  const double held = s.c->value();
  t.pump(100);
  EXPECT_EQ(s.c->value(), held);
  t.mount(view(true));
  t.pump(16);
  EXPECT_NEAR(s.c->value(), 0.466, 1e-9);  // its time ran on while muted
}

TEST(Transitions, SlideScaleAndSize) {
  Tester t({.size = {300, 300}});
  auto c = AnimationController::make({.durationMs = 100});
  auto slide = Tween<Offset>{{0, 0}, {1, 0}}.animate(c);
  t.mount(topLeft(Column({.crossAxis = CrossAxisAlignment::start},
                         {SlideTransition(slide, square(Color::white, 50)),
                          Keyed("reveal", SizeTransition(c, square(Color::white, 40)))})));
  EXPECT_EQ(t.pixel(10, 10).alpha(), 255);
  EXPECT_EQ(t.rect(find::byKey("reveal")).height, 0);
  c->setValue(0.5);
  t.pump(0);
  EXPECT_EQ(t.pixel(10, 10).alpha(), 0);  // moved right by half its width
  EXPECT_EQ(t.pixel(30, 10).alpha(), 255);
  EXPECT_EQ(t.rect(find::byKey("reveal")).height, 20);
}

}  // namespace
}  // namespace ui
