// A page under an opaque sheet is painted only where the frame's damage leaves the sheet: a change
// inside the sheet does not paint the page or the dim over it, nor clear the window's pixels under
// the sheet first, and every frame matches a full paint of the same scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "../../paint/fade_over_clear.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace ui {
namespace {

// Stripes, so a pixel left from another frame shows; counts its paints.
class Page final : public Painter {
 public:
  explicit Page(int* paints) : _paints(paints) {}
  void paint(Canvas& c, Size size) const override {
    ++*_paints;
    for (double x = 0; x < size.width; x += 20) {
      c.drawRect({x, 0, 10, size.height}, {.color = Color(0xFF3060A0)});
    }
  }
  bool shouldRepaint(const Painter&) const override { return false; }

 private:
  int* _paints;
};

constexpr Color kGold{0xFFE0A020}, kTeal{0xFF20A0A0};

struct Step {
  double sheetLeft = 150;  // the sheet's place; it is 300 wide
  double markLeft = 30;    // a band over the sheet
  Color mark = kGold;
  Color under{0xFF208040};  // a box of the page beneath the sheet
  double sheetOpacity = 1;
};

Ref scene(const std::shared_ptr<Page>& page, const Step& s) {
  Ref sheet =
      Box({.decoration = {.color = Color(0xFF202428), .radius = 12, .border = Border::all(Color(0x66FFFFFF), 1)}},
          Stack({Positioned({.left = s.markLeft, .top = 30, .width = 240, .height = 300}, ColoredBox(s.mark))}));
  if (s.sheetOpacity < 1) sheet = Opacity(s.sheetOpacity, sheet);
  return Stack({.fit = StackFit::expand},
               {CustomPaint({.painter = page, .size = {600, 400}}),
                Positioned({.left = 200, .top = 150, .width = 60, .height = 60}, ColoredBox(s.under)),
                ColoredBox(Color(0xB3000000)),
                Positioned({.left = s.sheetLeft, .top = 20, .width = 300, .height = 360}, sheet)});
}

std::vector<unsigned char> pixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const auto* d = cairo_image_surface_get_data(s);
  return {d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)};
}

TEST(BelowCover, APageUnderAnOpaqueSheetIsPaintedOnlyBesideItAndFramesMatchAFreshPaint) {
  struct Case {
    const char* name;
    double dpr;
    std::vector<Step> steps;
    std::vector<bool> pagePainted;  // at each step after the first
    // The window's pixels cleared first under all of the damage, at each step after the first
    // (under the sheet they are painted over).
    std::vector<bool> clearedAll;
  };
  const Color moved{0xFF4020A0};
  const std::vector<Case> cases = {
      {"a change inside the sheet", 1, {{}, {.mark = kTeal}, {}}, {false, false}, {false, false}},
      {"the same at 1.5", 1.5, {{}, {.mark = kTeal}, {}}, {false, false}, {false, false}},
      // Over the sheet's rounded corner and past its edge: the page is painted there.
      {"a change across the sheet's edge", 1, {{.markLeft = 200}, {.markLeft = 200, .mark = kTeal}}, {true}, {true}},
      // Cut at the sheet's edge; the page is painted beside its corners.
      {"a change mostly on the sheet, at 1.5",
       1.5,
       {{.markLeft = 100}, {.markLeft = 100, .mark = kTeal}},
       {true},
       {false}},
      // Changed under the sheet, then shown as the sheet moves off it.
      {"a page box changing beneath, then uncovered",
       1,
       {{}, {.mark = kTeal, .under = moved}, {.sheetLeft = 300, .mark = kTeal, .under = moved}},
       {false, true},
       {false, true}},
      {"a sheet of its own opacity", 1, {{.sheetOpacity = 0.9}, {.mark = kTeal, .sheetOpacity = 0.9}}, {true}, {true}},
      // Hidden, it covers nothing: the page shows where it was.
      {"a sheet hidden by its opacity", 1, {{.sheetOpacity = 0.9}, {.mark = kTeal, .sheetOpacity = 0}}, {true}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int paints = 0;
    auto page = std::make_shared<Page>(&paints);
    Stage live;
    live.setBackground(Color::white);
    live.setWindow({600, 400}, c.dpr);
    live.setRoot(scene(page, c.steps[0]));
    live.frame(0);
    for (std::size_t i = 1; i < c.steps.size(); ++i) {
      const int before = paints;
      const long long owedBefore = detail::pixelsOwedClear();
      live.setRoot(scene(page, c.steps[i]));
      live.frame(std::int64_t(i) * 16);
      EXPECT_EQ(paints > before, c.pagePainted[i - 1]) << "step " << i;
      const Rect repainted = live.lastFrame().repainted;
      EXPECT_EQ(detail::pixelsOwedClear() - owedBefore == std::llround(repainted.width * repainted.height),
                c.clearedAll[i - 1])
          << "step " << i;
      int freshPaints = 0;
      Stage fresh;
      fresh.setBackground(Color::white);
      fresh.setWindow({600, 400}, c.dpr);
      fresh.setRoot(scene(std::make_shared<Page>(&freshPaints), c.steps[i]));
      fresh.frame(0);
      ASSERT_EQ(pixels(live.surface()), pixels(fresh.surface())) << "step " << i;
    }
  }
}

}  // namespace
}  // namespace ui
