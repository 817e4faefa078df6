#include "ui/focus/focus_ring.h"

#include <gtest/gtest.h>

#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace ui {
namespace {

TEST(FocusRing, HugsTheChildOutsideAndFitsInsideTheRoomAClipLeaves) {
  struct Case {
    Size size;
    std::optional<Rect> room;
    Rect rect;
    double radius;
  };
  const Case cases[] = {
      {{20, 20}, std::nullopt, {-3, -3, 26, 26}, 13},
      {{40, 40}, std::nullopt, {-3, -3, 46, 46}, 17},
      {{200, 300}, std::nullopt, {-3, -3, 206, 306}, 17},
      // Clipped to its own box: the ring runs just inside it.
      {{100, 40}, Rect{0, 0, 100, 40}, {1, 1, 98, 38}, 17},
      // A scroll view's left edge at its left side: only that side comes in; the others stay out.
      {{100, 40}, Rect{0, -50, 400, 200}, {1, -3, 102, 46}, 17},
      // Scrolled out of the room altogether: no ring.
      {{100, 40}, Rect{200, 0, 100, 40}, {}, 0},
  };
  for (const Case& c : cases) {
    const FocusRingPlace p = focusRingPlace({}, c.size, c.room ? &*c.room : nullptr);
    EXPECT_EQ(p.rect, c.rect) << c.size.width << "x" << c.size.height;
    EXPECT_DOUBLE_EQ(p.radius, c.radius);
  }
}

bool isRing(Color c) { return c.red() > 150 && c.blue() < 100 && c.green() < 100; }

// A ring on a box at a horizontal scroll view's left edge shows its left side inside the view, and
// goes back outside the box once a scroll brings the box clear of the edge.
TEST(FocusRing, AClipAboveNeverCutsIt) {
  ScrollController c;
  Tester t({.size = {400, 200}});
  const Color ring = Color(0xFFFF0000);
  t.mount(Padding(
      {.left = 50, .top = 50},
      Align(
          {.alignment = Alignment::topLeft},
          Box({.width = 300, .height = 60},
              ScrollView({.controller = &c, .axis = ScrollAxis::horizontal, .padding = {.left = 10}},
                         Row({FocusRing({.shown = true, .color = ring},
                                        Box({.width = 100, .height = 40, .decoration = {.color = Color(0xFF2040A0)}})),
                              Box({.width = 600, .height = 40})}))))));
  t.pump();
  const int mid = 50 + 20;
  EXPECT_TRUE(isRing(t.pixel(60 - 3, mid)));  // outside the box, inside the view
  c.jumpTo(10);                               // the box's left edge on the view's
  t.pump();
  t.pump();  // a ring whose place moved under its clip is painted again on the frame after
  EXPECT_TRUE(isRing(t.pixel(51, mid))) << std::hex << t.pixel(51, mid).argb;
  c.jumpTo(0);
  t.pump();
  t.pump();
  EXPECT_TRUE(isRing(t.pixel(60 - 3, mid)));
  EXPECT_FALSE(isRing(t.pixel(61, mid))) << "the ring drawn inside stayed";
}

}  // namespace
}  // namespace ui
