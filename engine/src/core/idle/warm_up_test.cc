// A decoration warmed up before its first frame: that frame blurs no shadow and rasterises no
// outline of its own, at the window's pixel ratio.
#include <gtest/gtest.h>

#include "../../paint/outline_cache.h"
#include "../../paint/shadow_masks.h"
#include "ui/tester.h"
#include "ui/ui.h"
#include "ui/warm_up.h"

namespace ui {
namespace {

// A decoration warmed at one size and shown at the same or another; madeInFrame says whether the
// frame must still make a shadow mask.
struct Warmed {
  const char* name;
  Decoration decoration;
  Size warmed, shown;
  double pixelRatio;
  bool madeInFrame;
};

TEST(WarmUpDecoration, TheFrameThatShowsItMakesNothingAgain) {
  const Decoration round{.color = Color(0x80000000),
                         .shape = Shape::circle,
                         .border = Border::all(Color(0x26FFFFFF), 1),
                         .shadows = {{.color = Color(0x57000000), .offset = {0, 8}, .blur = 20}}};
  const Decoration card{.color = Color(0xFF1B1916),
                        .radius = 12,
                        .shadows = {{.color = Color(0x59000000), .offset = {0, 10}, .blur = 28}}};
  // The mask count runs on across cases, so each case needs a mask the earlier ones did not make:
  // the first two share a size but differ in pixel ratio, and the last warms 46 where they warmed
  // 44.
  const Warmed cases[] = {
      {"a round button", round, {44, 44}, {44, 44}, 1, false},
      {"a round button at twice the size", round, {44, 44}, {44, 44}, 2, false},
      {"a card at 1.25", card, {150, 90}, {150, 90}, 1.25, false},
      {"another size than warmed", round, {46, 46}, {48, 48}, 1, true},
  };
  for (const Warmed& c : cases) {
    SCOPED_TRACE(c.name);
    Tester t({.size = {400, 300}, .devicePixelRatio = c.pixelRatio});
    const int shadows = detail::shadowMasksMade();
    warmUpDecoration(c.warmed, c.decoration, c.pixelRatio);
    EXPECT_GT(detail::shadowMasksMade(), shadows);
    const int warmShadows = detail::shadowMasksMade(), warmOutlines = detail::keptOutlinesRendered();
    // At ratio 1.25 the padding of 40 puts the box at device pixel 50, a whole one, just as the
    // warm-up places it.
    t.mount(Align({.alignment = Alignment::topLeft},
                  Padding({.left = 40, .top = 40},
                          Box({.width = c.shown.width, .height = c.shown.height, .decoration = c.decoration}))));
    t.pump();
    EXPECT_EQ(detail::shadowMasksMade() > warmShadows, c.madeInFrame);
    // Outlines are compared only where the sizes match; for 46 against 48 the shadow count alone
    // decides.
    if (!c.madeInFrame) {
      EXPECT_EQ(detail::keptOutlinesRendered(), warmOutlines);
    }
  }
}

}  // namespace
}  // namespace ui
