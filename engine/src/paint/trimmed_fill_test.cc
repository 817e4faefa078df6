// A background painted only around the opaque children over it gives the pixels of one painted
// whole, and is trimmed only where they really cover it.
#include "trimmed_fill.h"

#include <gtest/gtest.h>

#include "ui/canvas.h"
#include "ui/pixel_diff.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace ui::detail {
namespace {

using ui::testing::largestDifference;

const Color kPage(0xFF101418), kPicture(0xFF4080C0);

Ref picture(Color color = kPicture) { return ColoredBox(color); }

// The page's background, the picture placed on it as a hero is.
Ref page(Ref placed) {
  return ColoredBox(kPage, Padding({.left = 32.5, .top = 60, .right = 31, .bottom = 40.25}, std::move(placed)));
}

struct Case {
  const char* name;
  Ref view;
  double dpr;
  bool trimmed;
};

struct Painted {
  cairo_surface_t* pixels;
  int trimmed;
};

Painted paint(Stage& stage, const Case& c) {
  stage.setWindow({800, 600}, c.dpr);
  stage.setRoot(c.view);
  stage.frame(0);
  return {stage.surface(), stage.lastFrame().fillsTrimmed};
}

TEST(TrimmedFill, PaintsThePixelsOfAWholeFill) {
  const Case cases[] = {
      {"an opaque picture", page(picture()), 1, true},
      {"at 1.5, between device pixels", page(picture()), 1.5, true},
      {"in a rounded clip", page(ClipRRect(Radius(28), picture())), 1, true},
      {"in a pill's clip", page(ClipRRect(Radius(999), picture())), 1.25, true},
      {"in an oval clip", page(ClipOval(picture())), 1, true},
      {"a clip of any path",
       page(ClipPath(
           [](Size s) {
             return Path().addRect({0, 0, s.width / 2, s.height});
           },
           picture())),
       1, false},
      {"a translucent picture", page(picture(Color(0xC04080C0))), 1, false},
      {"a picture fading in", page(Opacity(0.5, picture())), 1, false},
      {"a scaled picture", page(Transform({.scale = 0.5}, picture())), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage trimmedStage, wholeStage;
    const Painted trimmed = paint(trimmedStage, c);
    trimFills(false);
    const Painted whole = paint(wholeStage, c);
    trimFills(true);
    EXPECT_EQ(largestDifference(trimmed.pixels, whole.pixels), 0);
    EXPECT_EQ(trimmed.trimmed, c.trimmed ? 1 : 0);
  }
}

}  // namespace
}  // namespace ui::detail
