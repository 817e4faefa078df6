// A page fading in over the window's background, or a kept layer laid down whole, laid with the
// background in one pass gives the pixels of clearing first and laying the layer over them; a layer
// faded over what is painted, blended only where it is not clear, gives cairo's blend.
#include "fade_over_clear.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/built_in_turns.h"
#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace ui::detail {
namespace {

using ui::testing::largestDifference;

const Color kPage(0xFF101418), kPicture(0xFF4080C0), kBar(0xFF202830);

// An opaque page with a picture and a scrim over it, so a pixel taken from the wrong place shows.
Ref page(Color background = kPage) {
  return ColoredBox(
      background,
      Padding({.left = 31, .top = 17, .right = 45, .bottom = 23},
              Stack({.fit = StackFit::expand},
                    {ColoredBox(kPicture),
                     DecoratedBox({.gradient = Gradient::linear({Color(0xB3000000), Color(0x00000000)},
                                                                Alignment::bottomCenter, Alignment::topCenter)})})));
}

struct Case {
  const char* name;
  std::function<Ref(double opacity)> view;
  Color background;
  double dpr;
  bool fused;
};

cairo_surface_t* paint(Stage& stage, const Case& c, double opacity, bool first) {
  if (first) {
    stage.setWindow({802, 600}, c.dpr);
    stage.setBackground(c.background);
  }
  stage.setRoot(c.view(opacity));
  stage.frame(first ? 0 : 16);
  return stage.surface();
}

TEST(FadeOverClear, PaintsThePixelsOfClearingFirst) {
  const auto fading = [](double o) { return Opacity(o, page()); };
  const Case cases[] = {
      {"an opaque page fading in", fading, Color(0xFF0B0D10), 1, true},
      {"over a clear window", fading, Color::transparent, 1, true},
      {"over a translucent window", fading, Color(0x80406080), 1, true},
      {"at 1.5", fading, Color(0xFF0B0D10), 1.5, true},
      {"at 1.5, its last pixels half covered", [](double o) { return Padding({.right = 0.5}, Opacity(o, page())); },
       Color(0xFF0B0D10), 1.5, false},
      {"a translucent page", [](double o) { return Opacity(o, page(Color(0xC0101418))); }, Color(0xFF0B0D10), 1, false},
      {"under a bar painted first",
       [](double o) {
         return Stack({.fit = StackFit::expand}, {ColoredBox(kBar), Opacity(o, page())});
       },
       Color(0xFF0B0D10), 1, false},
      {"short of the window's edges", [](double o) { return Padding({.all = 10}, Opacity(o, page())); },
       Color(0xFF0B0D10), 1, false},
      {"a translucent page laid whole",
       [](double o) { return LayerFade(1, page(Color(0xC0101418).withOpacity(o)), true); }, Color(0xFF0B0D10), 1, true},
      {"an opaque page laid whole, bare around it",
       [](double o) { return LayerFade(1, Padding({.all = 40}, Opacity(o, page())), true); }, Color(0xFF0B0D10), 1,
       true},
      {"every alpha laid whole over a translucent window",
       [](double o) {
         return LayerFade(1,
                          DecoratedBox({.gradient = Gradient::linear({Color(0xFFE0C0A0), Color(0x00E0C0A0)},
                                                                     Alignment::centerLeft, Alignment::centerRight)},
                                       Opacity(o, page())),
                          true);
       },
       Color(0x80406080), 1, true},
      {"between device pixels",
       [](double o) {
         return Transform({.translate = {0, 0.5}}, Opacity(o, page()));
       },
       Color(0xFF0B0D10), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage fused, cleared;
    // The fade's first frame paints the page into its layer; the next lays the same layer down
    // at a new opacity.
    for (const double opacity : {0.19, 0.63}) {
      const bool first = opacity < 0.5;
      const int before = fadesOverClear();
      cairo_surface_t* one = paint(fused, c, opacity, first);
      EXPECT_EQ(fadesOverClear() - before, c.fused ? 1 : 0) << "at " << opacity;
      fuseFades(false);
      cairo_surface_t* two = paint(cleared, c, opacity, first);
      fuseFades(true);
      EXPECT_EQ(largestDifference(one, two), 0) << "at " << opacity;
    }
  }
}

TEST(FadeOverClear, EveryOpacityBlendsAsCairoDoes) {
  Stage fused, cleared;
  for (Stage* s : {&fused, &cleared}) {
    s->setWindow({67, 41});
    s->setBackground(Color(0xFF3A5A7A));
  }
  for (int step = 1; step < 128; ++step) {
    const double opacity = (step % 64) / 64.0;
    if (opacity == 0) continue;
    // Eight pixels a step, then four.
    fadeWide(step < 64);
    SCOPED_TRACE(::testing::Message() << opacity << (step < 64 ? " eight a step" : " four a step"));
    fused.setRoot(Opacity(opacity, page(Color(0xFFE0C0A0))));
    fused.frame(step * 16);
    fuseFades(false);
    cleared.setRoot(Opacity(opacity, page(Color(0xFFE0C0A0))));
    cleared.frame(step * 16);
    fuseFades(true);
    EXPECT_EQ(largestDifference(fused.surface(), cleared.surface()), 0);
  }
  fadeWide(true);
}

// A tint filled over a kept layer laid down whole (a dialog's barrier over the page) goes down in
// the lay-down's pass with the pixels of clearing, laying and filling one after the other.
TEST(FadeOverClear, ATintOverALayerLaidWholeGivesThePixelsOfFillingAfterIt) {
  struct TintCase {
    const char* name;
    std::function<Ref(Color tint)> view;
    Color background;
    bool tinted;
  };
  const auto over = [](Ref layer) {
    return [layer = std::move(layer)](Color tint) {
      return Stack({.fit = StackFit::expand}, {LayerFade(1, layer, true), ColoredBox(tint)});
    };
  };
  const TintCase cases[] = {
      {"an opaque page", over(page()), Color(0xFF0B0D10), true},
      {"a translucent page over a translucent window", over(page(Color(0xC0101418))), Color(0x80406080), true},
      {"a page bare around it", over(Padding({.all = 40}, page())), Color(0xFF0B0D10), true},
      {"a tint short of the window's edges",
       [](Color tint) {
         return Stack({.fit = StackFit::expand}, {LayerFade(1, page(), true), Padding({.all = 10}, ColoredBox(tint))});
       },
       Color(0xFF0B0D10), false},
      {"a tint half a device pixel short",
       [](Color tint) {
         return Stack({.fit = StackFit::expand},
                      {LayerFade(1, page(), true), Padding({.right = 0.5}, ColoredBox(tint))});
       },
       Color(0xFF0B0D10), false},
  };
  const Color tints[] = {Color(0x01000000), Color(0x45000000), Color(0x8A000000), Color(0xC8E0A030), Color(0xFE203040)};
  for (const bool eight : {true, false}) {
    for (const double dpr : {1.0, 1.5}) {
      for (const TintCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " at " << dpr << (eight ? ", eight a step" : ", four a step"));
        fadeWide(eight);
        Stage fused, cleared;
        for (Stage* s : {&fused, &cleared}) {
          s->setWindow({802, 600}, dpr);
          s->setBackground(c.background);
        }
        // The first frame paints the layer, the next ones lay it down kept under a new tint.
        for (int i = 0; i < 5; ++i) {
          SCOPED_TRACE(::testing::Message() << "tint " << std::hex << tints[i].argb);
          const int before = tintsOverLayDown();
          fused.setRoot(c.view(tints[i]));
          fused.frame(i * 16);
          EXPECT_EQ(tintsOverLayDown() - before, c.tinted ? 1 : 0);
          fuseFades(false);
          cleared.setRoot(c.view(tints[i]));
          cleared.frame(i * 16);
          fuseFades(true);
          EXPECT_EQ(largestDifference(fused.surface(), cleared.surface()), 0);
        }
      }
    }
  }
  fadeWide(true);
}

// A face of a cross-fade: mostly clear, with translucent pieces and curved edges, so clear
// pixels, translucent ones and opaque ones all lie under the fade.
Ref pieces() {
  return Stack(
      {.fit = StackFit::expand, .clip = false},
      {Positioned({.left = 13, .top = 9, .width = 170, .height = 60}, ColoredBox(Color(0x80FF8040))),
       Positioned({.left = 231, .top = 40, .width = 97, .height = 151},
                  DecoratedBox({.color = Color(0xFFE0E8F0), .radius = 18})),
       Positioned({.left = 40, .top = 120, .width = 150, .height = 50},
                  DecoratedBox({.gradient = Gradient::linear({Color(0xF0204060), Color(0x10FFFFFF)},
                                                             Alignment::centerLeft, Alignment::centerRight)}))});
}
Ref face(double opacity) { return Opacity(opacity, pieces()); }

// The face over an opaque page, as a card's content lies over the card.
Ref over(Ref fading) { return Stack({.fit = StackFit::expand}, {page(), Padding({.all = 20}, std::move(fading))}); }

TEST(FadeOver, LaysTheLayerAsCairoBlendsIt) {
  struct Over {
    const char* name;
    std::function<Ref(double opacity)> view;
    double dpr;
    bool taken;
  };
  const Over cases[] = {
      {"over a page", [](double o) { return over(face(o)); }, 1, true},
      {"at 1.5", [](double o) { return over(face(o)); }, 1.5, true},
      {"cut at a height between device pixels",
       [](double o) { return over(Align({}, Sized({.width = 350, .height = 150.37}, ClipRect(face(o))))); }, 1, true},
      {"under a curved clip", [](double o) { return over(ClipRRect(40, face(o))); }, 1, true},
      {"at 1.5 under a curved clip", [](double o) { return over(Padding({.left = 0.3}, ClipRRect(40, face(o)))); }, 1.5,
       true},
      {"moved between device pixels",
       [](double o) {
         return over(Transform({.translate = {0.5, 0}}, face(o)));
       },
       1, true},
      {"two faces crossing",
       [](double o) {
         return over(Stack({.fit = StackFit::expand}, {face(1 - o), Padding({.top = 31}, face(o))}));
       },
       1, true},
  };
  for (const Over& c : cases) {
    SCOPED_TRACE(c.name);
    Stage laid, blended;
    for (Stage* s : {&laid, &blended}) {
      s->setWindow({401, 263}, c.dpr);
      s->setBackground(Color(0xFF0B0D10));
    }
    // The first frame paints the layers; the next lay them down again at new opacities.
    int step = 0;
    for (const double opacity : {0.21, 0.5, 0.87}) {
      const int before = fadesOver();
      laid.setRoot(c.view(opacity));
      laid.frame(step * 16);
      EXPECT_EQ(fadesOver() > before, c.taken) << "at " << opacity;
      fuseFades(false);
      blended.setRoot(c.view(opacity));
      blended.frame(step * 16);
      fuseFades(true);
      ++step;
      EXPECT_EQ(largestDifference(laid.surface(), blended.surface()), 0) << "at " << opacity;
    }
  }
}

TEST(FadeOver, EveryOpacityBlendsAsCairoDoes) {
  Stage laid, blended;
  for (Stage* s : {&laid, &blended}) s->setWindow({67, 41});
  for (int step = 1; step < 128; ++step) {
    const double opacity = (step % 64) / 64.0;
    if (opacity == 0) continue;
    fadeWide(step < 64);
    SCOPED_TRACE(::testing::Message() << opacity << (step < 64 ? " eight a step" : " one a step"));
    laid.setRoot(over(face(opacity)));
    laid.frame(step * 16);
    fuseFades(false);
    blended.setRoot(over(face(opacity)));
    blended.frame(step * 16);
    fuseFades(true);
    EXPECT_EQ(largestDifference(laid.surface(), blended.surface()), 0);
  }
  fadeWide(true);
}

}  // namespace
}  // namespace ui::detail
