#include "ui/built_in_turns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "base/async/run_until.h"
#include "counting_painter.h"
#include "ui/animation/implicit.h"
#include "ui/canvas.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace ui {
namespace {

// A face of `pieces` bands 20 high in turns, each counting its builds under its name.
struct Faces {
  std::map<std::string, int> builds;

  Ref face(const std::string& name, int pieces, std::uint32_t rgb) {
    Refs rows;
    for (int i = 0; i < pieces; ++i) {
      const std::string id = name + std::to_string(i);
      rows.push_back(InTurn(Builder([this, id, rgb, i](Context&) {
        ++builds[id];
        return ColoredBox(Color(0xFF000000u | (rgb + std::uint32_t(i) * 0x10)), Sized({.height = 20}));
      })));
    }
    return Keyed(Key(name), Column({.crossAxis = CrossAxisAlignment::stretch, .mainAxisSize = MainAxisSize::min},
                                   std::move(rows)));
  }
  int built(const std::string& name) const {
    int n = 0;
    for (const auto& [id, count] : builds)
      if (id.starts_with(name)) n += count > 0;
    return n;
  }
};

Ref switcher(Ref child) {
  return Align({.alignment = Alignment::topLeft},
               Sized({.width = 120}, AnimatedSwitcher({.durationMs = 100, .buildInTurns = true}, std::move(child))));
}

// Holds what it shows, changed in a frame's build as a screen's own state would.
class Holder final : public StatefulView {
 public:
  explicit Holder(Ref first) : first(std::move(first)) {}
  const Ref first;
  std::unique_ptr<StateBase> createState() const override;
};
class HolderState final : public State<Holder> {
 public:
  void initState() override { _shown = view().first; }
  Ref build(Context&) override { return _shown; }
  void show(Ref v) {
    _shown = std::move(v);
    setState();
  }

 private:
  Ref _shown;
};
std::unique_ptr<StateBase> Holder::createState() const { return std::make_unique<HolderState>(); }

// Switches the tester's holder to v, in one frame.
void show(Tester& t, Ref v) {
  t.state<HolderState>(find::byType<Holder>()).show(switcher(std::move(v)));
  t.pump(16);
}

std::vector<std::uint8_t> pixels(Tester& t) {
  cairo_surface_t* s = t.stage().surface();
  cairo_surface_flush(s);
  const auto* d = cairo_image_surface_get_data(s);
  return std::vector<std::uint8_t>(d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
}

// With no idle turn between frames, the incoming face is built a piece a frame with no budget to
// spare, from the frame after the one that brings it, the old one standing as it was; its fade
// begins once all are built, and the end is the picture a paint from scratch gives: on whole
// pixels, from the layer it came in with, never painted again.
TEST(BuiltInTurns, ASwitcherBuildsTheIncomingFaceOverFramesBeforeItsFade) {
  Faces f;
  Tester t({.size = {200, 200}});
  t.stage().setLazyBuildBudget(0);
  t.mount(make<Holder>(switcher(f.face("a", 3, 0x203040))));
  EXPECT_EQ(f.built("a"), 3) << "the first face waits for nothing";
  const auto before = pixels(t);

  show(t, f.face("b", 4, 0x805020));
  EXPECT_EQ(f.built("b"), 0) << "the frame that brought the face built it";
  t.pump(16);
  for (int frame = 1; frame <= 4; ++frame) {
    EXPECT_EQ(f.built("b"), frame) << "frame " << frame;
    EXPECT_EQ(pixels(t), before) << "the old face changed while the new one was built, frame " << frame;
    t.pump(16);
  }
  EXPECT_NE(pixels(t), before) << "no fade the frame after the last piece";
  t.pumpAndSettle();
  EXPECT_EQ(f.builds["b0"], 1) << "a piece built twice";

  Faces g;
  Tester fresh({.size = {200, 200}});
  fresh.mount(switcher(g.face("b", 4, 0x805020)));
  EXPECT_EQ(pixels(t), pixels(fresh));
}

TEST(BuiltInTurns, ASwitchWhileAFaceIsBuiltDropsItAndAWayBackKeepsTheOldFace) {
  Faces f;
  Tester t({.size = {200, 200}});
  t.stage().setLazyBuildBudget(0);
  t.mount(make<Holder>(switcher(f.face("a", 2, 0x203040))));
  const auto before = pixels(t);
  show(t, f.face("b", 4, 0x805020));
  t.pump(16);
  t.pump(16);
  // Back to the face shown: it stays, with nothing to fade.
  show(t, f.face("a", 2, 0x203040));
  EXPECT_EQ(f.built("b"), 2);
  t.pumpAndSettle();
  EXPECT_EQ(f.built("b"), 2) << "a dropped face went on building";
  EXPECT_EQ(pixels(t), before);

  // A third face while the second is built: the second never shows, the third comes in.
  show(t, f.face("c", 3, 0x406080));
  show(t, f.face("d", 2, 0x10A010));
  t.pumpAndSettle();
  EXPECT_EQ(f.built("c"), 0);
  Faces g;
  Tester fresh({.size = {200, 200}});
  fresh.mount(switcher(g.face("d", 2, 0x10A010)));
  EXPECT_EQ(pixels(t), pixels(fresh));
}

// A piece's layout counts against the budget as its build does: pieces cheap to build but slow to
// lay out (1.5 ms each against 1 ms) come one a frame.
TEST(BuiltInTurns, APiecesLayoutCountsAgainstTheBudget) {
  int laidOut = 0;
  auto slowFace = [&](const char* name) {
    Refs rows;
    for (int i = 0; i < 3; ++i)
      rows.push_back(InTurn(LayoutBuilder([&laidOut](Context&, const Constraints&) {
        ++laidOut;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1500);
        while (std::chrono::steady_clock::now() < until) {
        }
        return Sized({.height = 20});
      })));
    return Keyed(Key(name), Column({.mainAxisSize = MainAxisSize::min}, std::move(rows)));
  };
  Faces f;
  Tester t({.size = {200, 200}});
  t.stage().setLazyBuildBudget(1);
  t.mount(make<Holder>(switcher(f.face("a", 1, 0x203040))));
  show(t, slowFace("slow"));
  t.pump(16);
  EXPECT_EQ(laidOut, 1);
  t.pump(16);
  EXPECT_EQ(laidOut, 2);
  t.pumpAndSettle();
  EXPECT_EQ(laidOut, 3);
}

// A piece inside another is built with it only while the budget lasts, the outer one's time
// counted: one inside a slow outer piece (1.5 ms against 1 ms) comes the frame after.
TEST(BuiltInTurns, APieceInsideASlowPieceWaitsForTheNextFrame) {
  bool innerBuilt = false;
  const auto busy = [] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
    }
  };
  Ref inner = InTurn(Builder([&](Context&) {
    innerBuilt = true;
    return Sized({.height = 20});
  }));
  Ref outer = InTurn(LayoutBuilder([&, inner](Context&, const Constraints&) {
    busy();
    return Column({.mainAxisSize = MainAxisSize::min}, {Sized({.height = 20}), inner});
  }));
  Faces f;
  Tester t({.size = {200, 200}});
  t.stage().setLazyBuildBudget(1);
  t.mount(make<Holder>(switcher(f.face("a", 1, 0x203040))));
  show(t, Keyed(Key("slow"), Column({.mainAxisSize = MainAxisSize::min}, {outer})));
  t.pump(16);
  EXPECT_FALSE(innerBuilt);
  t.pump(16);
  EXPECT_TRUE(innerBuilt);
}

// Idle turns between frames build the waiting pieces where they stand, budget or not: the frame
// after lays out only their ancestors, builds nothing, and the fade follows; a face dropped before
// its idle turn builds nothing.
TEST(BuiltInTurns, IdleTurnsBetweenFramesBuildTheWaitingPiecesInPlace) {
  Faces f;
  Tester t({.size = {200, 200}});
  t.stage().setLazyBuildBudget(0);
  t.mount(make<Holder>(switcher(f.face("a", 2, 0x203040))));
  show(t, f.face("b", 4, 0x805020));
  EXPECT_EQ(t.stage().lastFrame().lazyBuilt, 0);
  show(t, f.face("c", 4, 0x406080));
  base::runUntil([] { return !IdleWork::pending(); }, 1000);
  EXPECT_EQ(f.built("b"), 0) << "a dropped face was built";
  EXPECT_EQ(f.built("c"), 4);
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().lazyBuilt, 0);
  EXPECT_LT(t.stage().lastFrame().laidOut, 20) << "the pieces were laid out again";
  t.pump(16);
  EXPECT_TRUE(t.stage().needsFrame()) << "no fade";
  t.pumpAndSettle();
  EXPECT_EQ(f.builds["c0"], 1) << "a piece built twice";
  Faces g;
  Tester fresh({.size = {200, 200}});
  fresh.mount(switcher(g.face("c", 4, 0x406080)));
  EXPECT_EQ(pixels(t), pixels(fresh));
}

// Laid out under no opacity (a page built ahead, unseen), a box that glides to its child's size
// takes the new size at once: no glide runs where nobody sees it.
TEST(BuiltInTurns, AGlideUnderNoOpacityTakesItsSizeAtOnce) {
  const auto card = [](double opacity, double height) {
    return Align({.alignment = Alignment::topLeft},
                 LayerFade(opacity, Keyed(Key("card"),
                                          AnimatedSize({.durationMs = 100}, Sized({.width = 50, .height = height})))));
  };
  Tester t({.size = {200, 200}});
  t.mount(card(0, 40));
  t.mount(card(0, 120));
  EXPECT_EQ(t.rect(find::byKey("card")).height, 120);
  t.mount(card(1, 40));
  t.pump(16);
  EXPECT_GT(t.rect(find::byKey("card")).height, 40) << "a glide that shows jumped";
}

using widget_tests::CountingPainter;

// A face that waits unseen is painted ahead between frames, so its fade's first frame does not
// paint it; it is laid out as it will show meanwhile; and once shown whole it
// paints in place, the picture being the one a paint from scratch gives.
TEST(BuiltInTurns, AFaceWaitingUnseenIsPaintedAheadAndComesInWithoutBeingPainted) {
  int paints = 0, oldPaints = 0;
  auto counted = [&](int* n, const char* name, Color c) {
    return Keyed(Key(name), CustomPaint({.painter = std::make_shared<CountingPainter>(n, c), .size = {120, 60}}));
  };
  Tester t({.size = {200, 200}});
  t.mount(make<Holder>(switcher(counted(&oldPaints, "a", Color(0xFF203040)))));
  t.state<HolderState>(find::byType<Holder>())
      .show(switcher(Keyed(Key("face-b"), Column({}, {InTurn(counted(&paints, "b", Color(0xFF805020)))}))));
  t.pump(16);
  EXPECT_EQ(paints, 0) << "the frame painted the face it built";
  EXPECT_EQ(t.rect(find::byKey("face-b")).width, 120) << "not laid out as it will show";
  base::runUntil([] { return !IdleWork::pending(); }, 1000);
  EXPECT_EQ(paints, 1) << "not painted ahead between frames";
  t.pump(16);  // it comes in
  t.pump(16);  // the fade's first frame
  EXPECT_EQ(paints, 1) << "the fade painted it again";
  t.pumpAndSettle();
  EXPECT_EQ(paints, 1) << "at full opacity on whole pixels it painted again";

  int freshPaints = 0;
  Tester fresh({.size = {200, 200}});
  fresh.mount(switcher(Column({}, {InTurn(Keyed(Key("b"), CustomPaint({.painter = std::make_shared<CountingPainter>(
                                                                           &freshPaints, Color(0xFF805020)),
                                                                       .size = {120, 60}})))})));
  EXPECT_EQ(pixels(t), pixels(fresh));
}

// A face of one piece painting `height` high, its paints counted.
Ref paintedFace(const char* name, double height, int* counter) {
  return Keyed(Key(name),
               Column({.mainAxisSize = MainAxisSize::min},
                      {InTurn(CustomPaint({.painter = std::make_shared<CountingPainter>(counter, Color(0xFF805020)),
                                           .size = {120, height}}))}));
}

// The faces over a bordered card that glides to their height, `top` down the window: each step of
// the glide paints all of the card again.
Ref glide(Ref child, double top = 0) {
  Ref card = PositionedFill(Box({.decoration = {.border = Border::all(Color(0xFFFFFFFF), 1)}}));
  Ref faces = Sized({.width = 120}, AnimatedSwitcher({.durationMs = 100, .buildInTurns = true}, std::move(child)));
  return Padding({.top = top},
                 Align({.alignment = Alignment::topLeft},
                       Keyed(Key("card"), AnimatedSize({.durationMs = 100, .alignment = Alignment::topCenter},
                                                       Stack({.fit = StackFit::passthrough}, {card, faces})))));
}

// Under a box that glides to the new face's height, the fades begin with the frame that lays the
// face out, as the glide does: both end in one frame. On whole pixels the face keeps the layer it
// was painted ahead into; off them it is painted in place once, as a paint there lays it.
TEST(BuiltInTurns, AFaceComingInUnderAGlideKeepsItsLayerOnWholePixelsElsePaintsInPlaceOnce) {
  for (const auto& [top, paintsAtEnd] : {std::pair{0.0, 1}, std::pair{10.0, 1}, std::pair{10.5, 2}}) {
    SCOPED_TRACE(top);
    int paints = 0;
    int oldPaints = 0, freshPaints = 0;
    Tester t({.size = {200, 200}});
    t.mount(make<Holder>(glide(paintedFace("a", 40, &oldPaints), top)));
    t.state<HolderState>(find::byType<Holder>()).show(glide(paintedFace("b", 120, &paints), top));
    t.pump(16);
    base::runUntil([] { return !IdleWork::pending(); }, 1000);
    EXPECT_EQ(paints, 1) << "not painted ahead";
    t.pumpAndSettle();
    EXPECT_EQ(paints, paintsAtEnd);

    Tester fresh({.size = {200, 200}});
    fresh.mount(glide(paintedFace("b", 120, &freshPaints), top));
    EXPECT_EQ(pixels(t), pixels(fresh));
  }
}

// A face that kept its layer and then moves off whole pixels paints in place there again; one
// that makes way for the next face fades out of its layer, moved or not, unpainted.
TEST(BuiltInTurns, AFaceKeptInItsLayerPaintsInPlaceMovedOffWholePixelsAndGoesOutUnpainted) {
  for (const auto& [next, paintsAtEnd] : {std::pair{"b", 2}, std::pair{"c", 1}}) {
    SCOPED_TRACE(next);
    int oldPaints = 0, paints = 0, nextPaints = 0;
    Tester t({.size = {200, 200}});
    t.mount(make<Holder>(glide(paintedFace("a", 40, &oldPaints))));
    auto& holder = t.state<HolderState>(find::byType<Holder>());
    holder.show(glide(paintedFace("b", 120, &paints)));
    t.pumpAndSettle();
    ASSERT_EQ(paints, 1);
    const bool same = next == std::string("b");
    holder.show(glide(paintedFace(next, same ? 120 : 60, same ? &paints : &nextPaints), 0.5));
    t.pumpAndSettle();
    EXPECT_EQ(paints, paintsAtEnd);
    if (paintsAtEnd == 1) continue;
    int freshPaints = 0;
    Tester fresh({.size = {200, 200}});
    fresh.mount(glide(paintedFace("b", 120, &freshPaints), 0.5));
    EXPECT_EQ(pixels(t), pixels(fresh));
  }
}

// While the new face is built, the face going out is painted ahead into its layer between
// frames, its pixels in place standing meanwhile: neither the frame that lays the new face out and
// repaints the card under it nor its fade paints it again.
TEST(BuiltInTurns, AFaceGoingOutUnderAGlideIsPaintedAheadOnce) {
  int oldPaints = 0, paints = 0;
  Tester t({.size = {200, 200}});
  t.mount(make<Holder>(glide(paintedFace("a", 40, &oldPaints))));
  const int shown = oldPaints;
  const auto before = pixels(t);
  t.state<HolderState>(find::byType<Holder>()).show(glide(paintedFace("b", 120, &paints)));
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().painted, 0);
  EXPECT_EQ(pixels(t), before);
  base::runUntil([] { return !IdleWork::pending(); }, 1000);
  EXPECT_EQ(oldPaints - shown, 1) << "not painted ahead";
  t.pumpAndSettle();
  EXPECT_EQ(oldPaints - shown, 1) << "painted again";
}

// Off whole pixels, the face that came in paints in place in a frame of its own, after the one in
// which its fade and the glide took their last step, so no frame does both.
TEST(BuiltInTurns, AFaceThatCameInPaintsInPlaceAfterTheGlidesLastStep) {
  int oldPaints = 0, paints = 0;
  Tester t({.size = {200, 200}});
  t.mount(make<Holder>(glide(paintedFace("a", 40, &oldPaints), 0.5)));
  t.state<HolderState>(find::byType<Holder>()).show(glide(paintedFace("b", 120, &paints), 0.5));
  bool inPlace = false;
  for (int f = 0; f < 40 && !inPlace; ++f) {
    const double height = t.rect(find::byKey("card")).height;
    const int before = paints;
    t.pump(16);
    base::runUntil([] { return !IdleWork::pending(); }, 1000);
    inPlace = before == 1 && paints == 2;
    if (inPlace) {
      EXPECT_EQ(t.rect(find::byKey("card")).height, height) << "painted in place in a step of the glide";
    }
  }
  EXPECT_TRUE(inPlace);
}

// A page of bands in a list that paints straight into the window, over a stand-in while hidden.
struct BandPage {
  int paints = 0;
  std::vector<std::shared_ptr<Painter>> bands;
  BandPage() {
    for (std::uint32_t i = 0; i < 12; ++i)
      bands.push_back(std::make_shared<CountingPainter>(&paints, Color(0xFF102030u + i * 0x00130B05u)));
  }
  Ref view(bool hidden) {
    Ref list = LazyList({.itemCount = int(bands.size()),
                         .builder =
                             [this](Context&, int i) {
                               return CustomPaint({.painter = bands[std::size_t(i)], .size = {200, 40}});
                             },
                         .repaintBoundaries = false});
    Refs stacked{Keyed(Key("page"), UnseenPaintedAhead(hidden, list))};
    if (hidden) stacked.push_back(ColoredBox(Color(0xFF808080), Sized({})));
    return Stack({.fit = StackFit::expand, .clip = false}, std::move(stacked));
  }
};

// A page waiting unseen is painted ahead into a layer between frames; the frame that shows it lays
// that layer down, then the layer is given back, so the page's scroll moves the window's pixels;
// each picture is the one a paint from scratch gives.
TEST(BuiltInTurns, APagePaintedAheadShowsFromItsLayerThenScrollsInPlace) {
  BandPage page;
  Tester t({.size = {200, 200}});
  t.mount(make<Holder>(page.view(true)));
  t.pump(16);
  EXPECT_EQ(page.paints, 0) << "the frame painted the hidden page";
  base::runUntil([] { return !IdleWork::pending(); }, 1000);
  const int ahead = page.paints;
  EXPECT_GT(ahead, 0) << "not painted ahead between frames";
  t.state<HolderState>(find::byType<Holder>()).show(page.view(false));
  t.pump(16);
  EXPECT_EQ(page.paints, ahead) << "the frame that showed it painted it";

  BandPage freshPage;
  Tester fresh({.size = {200, 200}});
  fresh.mount(freshPage.view(false));
  EXPECT_EQ(pixels(t), pixels(fresh));

  t.pump(16);
  t.scroll({100, 100}, {0, 1});
  t.pump(16);
  EXPECT_TRUE(t.stage().lastFrame().shifted) << "the scroll repainted the page in its layer";
  fresh.scroll({100, 100}, {0, 1});
  fresh.pump(16);
  EXPECT_EQ(pixels(t), pixels(fresh));
}

TEST(BuiltInTurns, PiecesBuildAtOnceWithoutAScopeOrABudget) {
  Faces f;
  Tester t({.size = {200, 200}});
  t.mount(Column({}, {f.face("a", 3, 0x203040)}));
  EXPECT_EQ(f.built("a"), 3) << "no scope";

  t.stage().setLazyBuildBudget(std::nullopt);
  t.mount(make<Holder>(switcher(f.face("b", 2, 0x203040))));
  show(t, f.face("c", 5, 0x805020));
  EXPECT_EQ(f.built("c"), 5) << "no budget";
  t.pump(50);
  EXPECT_TRUE(t.stage().needsFrame()) << "the fade did not start the frame after";
  t.pumpAndSettle();
  EXPECT_EQ(f.builds["b0"], 1);
  EXPECT_FALSE(t.exists(find::byKey("b")));

  // A scope with no pieces is done after its first frame.
  int done = 0;
  TurnsRef turns = makeTurns([&] { ++done; });
  t.mount(TurnsScope(turns, Sized({.width = 10, .height = 10})));
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(turnsDone(*turns));
}

}  // namespace
}  // namespace ui
