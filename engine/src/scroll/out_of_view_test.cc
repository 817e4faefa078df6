// Boxes new or changed below a scroll view's view (no layer of their own) are not painted by the
// frame that brings them, and show, when a scroll or a layout brings them in, as a paint from
// scratch has them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/pixel_diff.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/ui.h"

namespace {

constexpr ui::Color kBackground(0xff0f0e0c);

// A rounded card of stripes that counts its paints.
struct Card final : ui::Painter {
  Card(ui::Color ink, int* paints) : ink(ink), paints(paints) {}
  void paint(ui::Canvas& c, ui::Size size) const override {
    ++*paints;
    for (double x = 0.5; x < size.width; x += 7) c.drawRect({x, 0, 3, size.height}, {.color = ink});
  }
  bool shouldRepaint(const ui::Painter& old) const override { return static_cast<const Card&>(old).ink != ink; }
  ui::Color ink;
  int* paints;
};

struct Scene {
  double top = 120.5;  // the first card's height
  int shown = 1;       // cards under it, all below the view of 300 until something moves them
  ui::Color ink{0xff3050a0};
};

ui::Ref page(ui::ScrollController* scroll, const Scene& s, int* paints) {
  ui::Refs col = {ui::Sized({.height = s.top}, ui::ColoredBox(ui::Color(0xff805030)))};
  for (int i = 0; i < s.shown; ++i) {
    col.push_back(
        ui::Padding({.top = 190.25}, ui::Box({.height = 80.5,
                                              .decoration = {.color = ui::Color(0xff202428),
                                                             .radius = 14,
                                                             .border = ui::Border::all(ui::Color(0x99FFFFFF), 1)}},
                                             ui::CustomPaint({.painter = std::make_shared<Card>(s.ink, paints)}))));
  }
  col.push_back(ui::Gap(600));
  return ui::ScrollView({.controller = scroll},
                        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

TEST(OutOfView, BoxesOwedAPaintBelowTheViewWaitForThePaintThatShowsThem) {
  struct Step {
    Scene scene;
    double offset = 0;
    bool painted = false;  // the card under the view painted in this step's frame
  };
  struct Case {
    std::string name;
    double dpr;
    std::vector<Step> steps;
  };
  const Scene two{.shown = 2}, changed{.shown = 2, .ink = ui::Color(0xffa0a020)};
  const std::vector<Case> cases = {
      {"scrolled in", 1, {{two}, {changed}, {changed, 130, true}}},
      {"scrolled in at 1.5", 1.5, {{two}, {changed}, {changed, 130.5, true}}},
      // Not scrolled: the box above shrinks, and the changed card comes up into the view.
      {"moved in by a layout",
       1,
       {{two}, {changed}, {.scene = {.top = 20, .shown = 2, .ink = changed.ink}, .painted = true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int paints = 0;
    ui::ScrollController scroll;
    ui::Stage live;
    live.setBackground(kBackground);
    live.setWindow({400, 300}, c.dpr);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& st = c.steps[i];
      const int before = paints;
      live.setRoot(page(&scroll, st.scene, &paints));
      if (i > 0) scroll.jumpTo(st.offset);
      live.frame(std::int64_t(i) * 16);
      EXPECT_EQ(paints > before, st.painted) << "step " << i;
      int freshPaints = 0;
      ui::ScrollController freshScroll;
      ui::Stage fresh;
      fresh.setBackground(kBackground);
      fresh.setWindow({400, 300}, c.dpr);
      fresh.setRoot(page(&freshScroll, st.scene, &freshPaints));
      fresh.frame(0);
      freshScroll.jumpTo(st.offset);
      fresh.frame(16);
      ASSERT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0) << "step " << i;
    }
  }
}

}  // namespace
