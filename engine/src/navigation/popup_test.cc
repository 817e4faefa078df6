#include "ui/navigation/popup.h"

#include <gtest/gtest.h>

#include <set>

#include "../paint/fade_over_clear.h"
#include "base/async/task.h"
#include "ui/built_in_turns.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/pixel_diff.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

TEST(AnchoredPopup, GoesBelowFlipsAboveAndStaysInside) {
  struct Case {
    const char* what;
    Rect anchor;
    Size popup;
    Insets padding;
    Rect want;
    bool above;
  };
  const Size window{400, 400};
  const Case cases[] = {
      {"room below", {20, 40, 80, 30}, {100, 150}, {}, {20, 78, 100, 150}, false},
      {"near the bottom edge: flipped above", {20, 340, 80, 30}, {100, 150}, {}, {20, 182, 100, 150}, true},
      {"no room either way: the larger side, clamped", {20, 150, 80, 30}, {100, 300}, {}, {20, 92, 100, 300}, false},
      {"near the right edge: pulled in", {350, 40, 40, 20}, {100, 50}, {}, {292, 68, 100, 50}, false},
      {"safe insets count", {20, 300, 80, 30}, {100, 60}, {0, 0, 0, 40}, {20, 232, 100, 60}, true},
  };
  for (const Case& c : cases) {
    PopupPlacement p = placeAnchoredPopup({.anchor = c.anchor, .padding = c.padding}, window, c.popup);
    EXPECT_EQ(p.above, c.above) << c.what;
    EXPECT_DOUBLE_EQ(p.rect.x, c.want.x) << c.what;
    EXPECT_DOUBLE_EQ(p.rect.y, c.want.y) << c.what;
  }
}

// One colour, its paints counted; a new one keeps the picture.
struct Tally final : Painter {
  Tally(Color tone, int& paints) : tone(tone), paints(&paints) {}
  void paint(Canvas& c, Size s) const override {
    ++*paints;
    c.drawRect({0, 0, s.width, s.height}, {.color = tone});
  }
  bool shouldRepaint(const Painter&) const override { return false; }
  Color tone;
  int* paints;
};

// A navigator whose one page paints `tone` all over, its paints counted.
void mountPage(Tester& t, GlobalKey& key, Color tone, int& paints) {
  t.mount(make<Navigator>(
      NavigatorOptions{.initialRoutes = {pageRoute({.builder =
                                                        [&paints, tone](Context&) {
                                                          return CustomPaint(
                                                              {.painter = std::make_shared<Tally>(tone, paints)});
                                                        }})}},
      key));
  t.pump();
}

TEST(DialogEntrance, LaysThePageBelowAndTheDialogFromTheirLayersInsteadOfPaintingThemEachFrame) {
  const Color blue(0xFF2040C0), green(0xFF20C040);
  int pagePaints = 0, dialogPaints = 0;
  Tester t({.size = {400, 300}});
  GlobalKey key;
  mountPage(t, key, blue, pagePaints);
  const int pageBefore = pagePaints;
  base::spawn(key.currentState<NavigatorState>()->push(dialogRoute({.builder = [&](Context&) {
    return CustomPaint({.painter = std::make_shared<Tally>(green, dialogPaints), .size = {200, 100}});
  }})));
  for (int f = 0; f < 12; ++f) t.pump(16);
  t.pumpAndSettle();
  // Each painted once into its layer, the fades and the scale laying those pixels down again, and
  // at rest too.
  EXPECT_LE(dialogPaints, 1);
  EXPECT_LE(pagePaints - pageBefore, 2);
  EXPECT_EQ(t.pixel(200, 150), green);
  const Color tinted = t.pixel(5, 5);
  EXPECT_LT(tinted.blue(), blue.blue());
  EXPECT_GT(tinted.blue(), 0);
}

// The frame that ends the entrance lays the page from its layer with the barrier's last tint in
// one pass, as the frames before it did, instead of painting it in place; the layer is then given
// back unpainted, its pixels those a paint in place gives.
TEST(DialogEntrance, TheFrameThatEndsTheEntranceLaysThePageFromItsLayerUnderTheTint) {
  int pagePaints = 0;
  Tester t({.size = {400, 300}});
  GlobalKey key;
  const auto page = [&pagePaints](Context&) {
    return Stack({.fit = StackFit::expand},
                 {CustomPaint({.painter = std::make_shared<Tally>(Color(0xFF2040C0), pagePaints)}),
                  DecoratedBox({.gradient = Gradient::linear({Color(0xC0FF8040), Color(0x2010E0FF)},
                                                             Alignment::topLeft, Alignment::bottomRight)})});
  };
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {pageRoute({.builder = page})}}, key));
  t.pump();
  auto dialog = dialogRoute({.builder = [](Context&) {
    return Sized({.width = 200, .height = 100}, DecoratedBox({.color = Color(0xFF20C040), .radius = 12}));
  }});
  base::spawn(key.currentState<NavigatorState>()->push(dialog));
  int laidTinted = 0, paintsBeforeTheEnd = 0;
  for (int f = 0; f < 60 && !dialog->animation()->isCompleted(); ++f) {
    paintsBeforeTheEnd = pagePaints;
    const int tints = detail::tintsOverLayDown();
    t.pump(16);
    laidTinted = detail::tintsOverLayDown() - tints;
  }
  ASSERT_TRUE(dialog->animation()->isCompleted());
  EXPECT_EQ(laidTinted, 1);
  t.pumpAndSettle();
  EXPECT_EQ(pagePaints, paintsBeforeTheEnd);
  // A fresh paint of the whole window in place gives the same picture.
  testing::Surface laid = testing::canvasOf(400, 300, false);
  cairo_t* cr = cairo_create(laid.get());
  cairo_set_source_surface(cr, t.stage().surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  t.stage().addDamage({0, 0, 400, 300});
  t.pump(16);
  EXPECT_EQ(testing::largestDifference(laid.get(), t.stage().surface()), 0);
}

// One colour all over a box, its paints counted; set to another, it paints again.
class Toned final : public StatefulView {
 public:
  Toned(Color tone, int& paints) : tone(tone), paints(&paints) {}
  std::unique_ptr<StateBase> createState() const override;
  const Color tone;
  int* const paints;
};

class TonedState final : public State<Toned> {
 public:
  void initState() override { _tone = view().tone; }
  void set(Color tone) {
    setState([&] { _tone = tone; });
  }
  Ref build(Context&) override {
    struct Fill final : Painter {
      Fill(Color tone, int* paints) : tone(tone), paints(paints) {}
      void paint(Canvas& c, Size s) const override {
        ++*paints;
        c.drawRect({0, 0, s.width, s.height}, {.color = tone});
      }
      bool shouldRepaint(const Painter& old) const override { return static_cast<const Fill&>(old).tone != tone; }
      Color tone;
      int* paints;
    };
    return CustomPaint({.painter = std::make_shared<Fill>(_tone, view().paints), .size = {200, 100}});
  }

 private:
  Color _tone;
};

std::unique_ptr<StateBase> Toned::createState() const { return std::make_unique<TonedState>(); }

// At rest a dialog stands as its layer laid it down, not painted again in place; the layer is
// given back once a frame laid it on whole pixels, so changes inside paint in place, no layer
// being copied out for them.
TEST(DialogEntrance, AtRestTheDialogStandsAsItsLayerLaidItAndChangesInsidePaintInPlace) {
  const Color blue(0xFF2040C0), green(0xFF20C040), red(0xFFC02040), grey(0xFF808080);
  int pagePaints = 0, dialogPaints = 0;
  Tester t({.size = {400, 300}});
  GlobalKey key;
  mountPage(t, key, blue, pagePaints);
  base::spawn(key.currentState<NavigatorState>()->push(
      dialogRoute({.builder = [&](Context&) { return make<Toned>(green, dialogPaints); }})));
  for (int f = 0; f < 12; ++f) t.pump(16);
  t.pumpAndSettle();
  EXPECT_EQ(dialogPaints, 1);
  EXPECT_EQ(t.pixel(200, 150), green);
  const Color tinted = t.pixel(5, 5);
  auto& toned = t.state<TonedState>(find::byType<Toned>());
  for (const Color tone : {red, grey, green}) {
    const int before = dialogPaints;
    toned.set(tone);
    t.pump(16);
    EXPECT_EQ(dialogPaints - before, 1);
    EXPECT_EQ(t.pixel(100, 100), tone);
    EXPECT_EQ(t.pixel(299, 199), tone);
    EXPECT_EQ(t.pixel(99, 99), tinted);
    EXPECT_EQ(t.pixel(300, 200), tinted);
    if (tone != red) {
      EXPECT_EQ(t.stage().lastFrame().layersPartlyRepainted, 0);
      EXPECT_EQ(t.stage().lastFrame().layersKept, 0);
    }
  }
}

// Pushed to be built ahead, a dialog's pieces are built a turn a frame while nothing of it shows
// (neither the barrier nor the page, and none of the window is painted again for it); then its
// entrance runs as any dialog's. One popped before it showed never shows.
TEST(DialogEntrance, ADialogBuiltAheadComesInOnlyOnceItsPiecesAreBuiltAndPaintsNothingMeanwhile) {
  const Color blue(0xFF2040C0), green(0xFF20C040);
  int pagePaints = 0, dialogPaints = 0;
  std::set<int> built;
  Tester t({.size = {400, 300}});
  t.stage().setLazyBuildBudget(0);
  GlobalKey key;
  mountPage(t, key, blue, pagePaints);
  const auto dialog = [&] {
    return dialogRoute(
        {.builder =
             [&](Context&) {
               Refs pieces;
               for (int i = 0; i < 3; ++i)
                 pieces.push_back(InTurn(Builder([&, i](Context&) {
                   built.insert(i);
                   return CustomPaint({.painter = std::make_shared<Tally>(green, dialogPaints), .size = {200, 30}});
                 })));
               return Column({.mainAxisSize = MainAxisSize::min}, std::move(pieces));
             },
         .buildAhead = true});
  };
  const int pageBefore = pagePaints;
  base::spawn(key.currentState<NavigatorState>()->push(dialog()));
  for (int f = 0; f < 4; ++f) {  // the push's frame leaves them to the idle turns, which none runs
    t.pump(16);
    EXPECT_EQ(built.size(), std::size_t(f));
    EXPECT_TRUE(t.stage().lastFrame().repainted.isEmpty()) << f;
    EXPECT_EQ(t.stage().lastFrame().painted, 0) << f;
  }
  EXPECT_EQ(t.pixel(200, 150), blue);
  for (int f = 0; f < 40 && t.pixel(5, 5) == blue; ++f) t.pump(16);
  t.pumpAndSettle();
  EXPECT_EQ(t.pixel(200, 150), green);
  EXPECT_LT(t.pixel(5, 5).blue(), blue.blue());
  EXPECT_LE(dialogPaints, 3 * 2);
  EXPECT_LE(pagePaints - pageBefore, 2);

  // Popped while it is built, it never shows, and the page stays as it was.
  key.currentState<NavigatorState>()->pop();
  t.pumpAndSettle();
  built.clear();
  auto gone = dialog();
  base::spawn(key.currentState<NavigatorState>()->push(gone));
  t.pump(16);
  key.currentState<NavigatorState>()->pop();
  for (int f = 0; f < 40; ++f) {
    t.pump(16);
    EXPECT_EQ(t.pixel(5, 5), blue) << f;
  }
  EXPECT_FALSE(gone->isActive());
}

class ModalRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    t.mount(make<Navigator>(
        NavigatorOptions{.initialRoutes = {pageRoute({.builder = [](Context&) { return Text("page"); }})}}, key));
  }
  NavigatorState& nav() { return *key.currentState<NavigatorState>(); }

  Tester t{{.size = {400, 400}}};
  GlobalKey key;
};

TEST_F(ModalRoutes, APopupRouteShowsItsPanelFlippedAboveAnAnchorNearTheBottom) {
  auto menu = popupRoute({.builder = [](Context&) {
    return AnchoredPopup({.anchor = {20, 340, 80, 30}}, Keyed("panel", Box({.width = 100, .height = 150})));
  }});
  auto chosen = nav().stack().pushFor<std::string>(menu);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("page")));  // still behind it
  Rect r = t.rect(find::byKey("panel"));
  EXPECT_DOUBLE_EQ(r.y, 182);
  EXPECT_DOUBLE_EQ(r.x, 20);
  nav().pop(std::string("Films"));
  EXPECT_EQ(chosen.result(), "Films");
}

TEST_F(ModalRoutes, ABarrierDismissesOnlyADismissibleRouteAndAnswersNone) {
  auto dialog = dialogRoute({.builder = [](Context&) { return Text("Sure?"); }, .barrierLabel = "Dismiss"});
  auto answer = nav().stack().pushFor<bool>(dialog);
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(find::text("Sure?")));
  t.tap(find::text("Sure?"));  // the content is no barrier
  t.pumpAndSettle();
  EXPECT_TRUE(dialog->isCurrent());
  t.tapAt({5, 5});
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::text("Sure?")));
  EXPECT_EQ(answer.result(), std::nullopt);

  auto firm = dialogRoute({.builder = [](Context&) { return Text("Must"); }, .barrierDismissible = false});
  auto kept = nav().stack().pushFor<bool>(firm);
  t.pumpAndSettle();
  t.tapAt({5, 5});
  t.pumpAndSettle();
  EXPECT_TRUE(firm->isCurrent());
  EXPECT_FALSE(kept.done());
  nav().pop(true);
  EXPECT_EQ(kept.result(), true);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST_F(ModalRoutes, EscapeFromInsideClosesOnlyADismissibleRoute) {
  for (bool dismissible : {true, false}) {
    auto dialog = dialogRoute({.builder = [](Context&) { return Focus({.autofocus = true}, Text("Sure?")); },
                               .barrierDismissible = dismissible});
    auto answer = nav().stack().pushFor<bool>(dialog);
    t.pumpAndSettle();
    t.sendKey("Escape");
    t.pumpAndSettle();
    EXPECT_EQ(dialog->isActive(), !dismissible);
    if (!dismissible) nav().pop();
    t.pumpAndSettle();
  }
}

TEST_F(ModalRoutes, APopGuardInsideKeepsADismissibleRouteFromEscape) {
  bool canPop = false;
  auto dialog = dialogRoute({.builder = [&](Context&) {
                               return PopGuardView({.canPop = canPop}, Focus({.autofocus = true}, Text("Busy")));
                             },
                             .barrierDismissible = true});
  auto answer = nav().stack().pushFor<bool>(dialog);
  t.pumpAndSettle();
  t.sendKey("Escape");
  t.pumpAndSettle();
  EXPECT_TRUE(dialog->isActive());
  nav().pop();
  t.pumpAndSettle();
}

// A dialog with nothing focusable still takes the keys from the page beneath, and
// gives the page its focus back once it has gone.
TEST(ModalRouteFocus, KeysStopAtTheTopRouteAndComeBackAfterIt) {
  std::vector<std::string> pageKeys;
  GlobalKey key;
  Tester t{{.size = {400, 400}}};
  t.mount(make<Navigator>(NavigatorOptions{.initialRoutes = {pageRoute({.builder = [&](Context&) {
                            return Focus({.autofocus = true,
                                          .onKey =
                                              [&](const KeyEvent& e) {
                                                if (e.down) pageKeys.push_back(e.key);
                                                return KeyResult::handled;
                                              }},
                                         Text("page"));
                          }})}},
                          key));
  t.pumpAndSettle();
  NavigatorState& nav = *key.currentState<NavigatorState>();
  for (bool inner : {false, true}) {
    SCOPED_TRACE(inner ? "a focusable view inside" : "nothing focusable inside");
    pageKeys.clear();
    bool innerHeard = false;
    auto dialog = dialogRoute({.builder = [&, inner](Context&) -> Ref {
      if (!inner) return Text("Sure?");
      return Focus({.autofocus = true,
                    .onKey =
                        [&](const KeyEvent& e) {
                          innerHeard = innerHeard || (e.down && e.key == "space");
                          return KeyResult::ignored;
                        }},
                   Text("Sure?"));
    }});
    auto shown = nav.stack().pushFor<bool>(dialog);
    t.pumpAndSettle();
    t.sendKey("space");
    EXPECT_TRUE(pageKeys.empty());
    EXPECT_EQ(innerHeard, inner);
    t.sendKey("Escape");
    t.pumpAndSettle();
    EXPECT_FALSE(dialog->isActive());
    t.sendKey("space");
    EXPECT_EQ(pageKeys, std::vector<std::string>{"space"});
  }
}

}  // namespace
}  // namespace ui
