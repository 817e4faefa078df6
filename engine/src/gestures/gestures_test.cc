/*
 * Drives mounted trees through ui::Tester with simulated presses, moves and clock steps, then
 * checks which callbacks ran and in what order. Tests that use Log compare one joined string, so
 * an extra, missing or reordered callback fails them. t.pump(ms) advances the time that the
 * recognizers' timers wait for, which lets a test stop just before a deadline and just after it.
 * The later tests leave gestures for hover, the cursor and raw pointer downs.
 */
#include <gtest/gtest.h>

#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

using ui::Offset;
using ui::PointerDevice;

// The key is what find::byKey uses to aim a tap or drag at this box.
ui::Ref box(double w, double h, const char* key, ui::Ref child = nullptr) {
  return ui::Keyed(key, ui::Sized({.width = w, .height = h}, ui::ColoredBox(ui::Color(0xff336699), child)));
}

// Joins events with single spaces; an empty log gives "", which is how a test states that nothing
// has fired yet.
struct Log {
  std::vector<std::string> events;
  std::string str() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

// A tappable button inside a vertically draggable sheet, and a draggable strip inside a tappable card.
TEST(Gestures, TapAndDragShareOneArena) {
  struct Case {
    const char* name;
    // Also picks the drag axis: the sheet drags vertically, the strip horizontally.
    bool buttonInSheet;  // else: strip inside card
    Offset by;
    const char* expected;
  };
  // In the sideways case the vertical drag sees no movement along its own axis and so never
  // claims. The tap rejects itself past its slop, one member remains, and the arena accepts the
  // drag: it starts, and ends on the lift.
  const Case cases[] = {
      {"button taps", true, {0, 0}, "inner-tap"},
      {"sheet drags over the button", true, {0, 120}, "outer-drag-start outer-drag-end"},
      // The tap gives up once the pointer leaves its slop; the drag is then the last one standing.
      {"sideways move leaves the sheet the winner", true, {120, 0}, "outer-drag-start outer-drag-end"},
      {"strip drags in the card", false, {120, 0}, "inner-drag-start inner-drag-end"},
      {"card taps through the strip", false, {0, 0}, "outer-tap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the tester so that it is destroyed after the tree whose callbacks write to
    // it.
    Log log;
    ui::Tester t({.size = {400, 400}});
    ui::GestureOptions tapper{.onTap = [&] { log.events.push_back(c.buttonInSheet ? "inner-tap" : "outer-tap"); },
                              .behavior = ui::HitBehavior::opaque};
    const char* who = c.buttonInSheet ? "outer" : "inner";
    ui::GestureOptions dragger;
    if (c.buttonInSheet) {
      dragger.onVerticalDragStart = [&, who](const ui::DragStartDetails&) {
        log.events.push_back(std::string(who) + "-drag-start");
      };
      dragger.onVerticalDragEnd = [&, who](const ui::DragEndDetails&) {
        log.events.push_back(std::string(who) + "-drag-end");
      };
    } else {
      dragger.onHorizontalDragStart = [&, who](const ui::DragStartDetails&) {
        log.events.push_back(std::string(who) + "-drag-start");
      };
      dragger.onHorizontalDragEnd = [&, who](const ui::DragEndDetails&) {
        log.events.push_back(std::string(who) + "-drag-end");
      };
    }
    dragger.behavior = ui::HitBehavior::opaque;
    ui::Ref inner = c.buttonInSheet ? ui::GestureDetector(tapper, box(80, 40, "target"))
                                    : ui::GestureDetector(dragger, box(80, 40, "target"));
    ui::Ref outer = c.buttonInSheet ? ui::GestureDetector(dragger, box(400, 400, "outer", ui::Center(inner)))
                                    : ui::GestureDetector(tapper, box(400, 400, "outer", ui::Center(inner)));
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft}, outer));
    t.drag(ui::find::byKey("target"), c.by, PointerDevice::touch);
    // Time runs on before the check, so a late extra callback would show up in the log.
    t.pump(400);
    EXPECT_EQ(log.str(), c.expected);
  }
}

// The first lift makes the double tap recognizer hold the arena, so the plain tap is not awarded
// yet. The second lift claims both presses, which rejects the tap.
TEST(Gestures, DoubleTapDoesNotAlsoTap) {
  Log log;
  ui::Tester t({.size = {200, 200}});
  t.mount(ui::GestureDetector(
      {.onTap = [&] { log.events.push_back("tap"); }, .onDoubleTap = [&] { log.events.push_back("double"); }},
      box(200, 200, "area")));
  // Two quick taps: one double tap.
  t.tap(ui::find::byKey("area"));
  t.pump(100);
  t.tap(ui::find::byKey("area"));
  // Goes well past the wait, to show that no single tap arrives late.
  t.pump(500);
  EXPECT_EQ(log.str(), "double");
  // A lone tap fires once the double-tap wait is over, not before.
  log.events.clear();
  t.tap(ui::find::byKey("area"));
  // At 250 ms the first press is still waiting for a partner. By 350 ms the timer has withdrawn
  // the double tap, which leaves the tap as the only member and so the winner.
  t.pump(250);
  EXPECT_EQ(log.str(), "");
  t.pump(100);
  EXPECT_EQ(log.str(), "tap");
  // Taps too far apart in time are two taps.
  log.events.clear();
  t.tap(ui::find::byKey("area"));
  // Longer than the wait, so the first tap is settled before the second begins.
  t.pump(400);
  t.tap(ui::find::byKey("area"));
  t.pump(400);
  EXPECT_EQ(log.str(), "tap tap");
}

TEST(Gestures, LongPressFiresAtItsDeadlineAndWinsOverTap) {
  Log log;
  ui::Tester t({.size = {200, 200}});
  t.mount(ui::GestureDetector({.onTapDown = [&](const ui::TapDetails&) { log.events.push_back("down"); },
                               .onTap = [&] { log.events.push_back("tap"); },
                               .onTapCancel = [&] { log.events.push_back("cancel"); },
                               .onLongPress = [&] { log.events.push_back("long"); },
                               .onLongPressUp = [&] { log.events.push_back("long-up"); }},
                              box(200, 200, "area")));
  t.pointerDown({100, 100}, 1, PointerDevice::touch);
  // One millisecond short of the deadline only the down callback has run. The next one makes the
  // long press claim the arena, which rejects the tap first: hence "cancel" before "long".
  t.pump(499);
  EXPECT_EQ(log.str(), "down");
  t.pump(1);
  EXPECT_EQ(log.str(), "down cancel long");
  t.pointerUp();
  EXPECT_EQ(log.str(), "down cancel long long-up");

  log.events.clear();
  t.pointerDown({100, 100}, 1, PointerDevice::touch);
  t.pump(300);
  // Lifting early makes the long press withdraw, and the tap wins. The long pump that follows
  // shows that the press timer was cancelled.
  t.pointerUp();
  t.pump(1000);
  EXPECT_EQ(log.str(), "down tap");

  // Moving away before the deadline is neither a long press nor a tap.
  log.events.clear();
  t.pointerDown({100, 100}, 1, PointerDevice::touch);
  // The tap withdraws first, which leaves the long press as the winner, but its deadline has not
  // come, so nothing fires. Its own handling of the same move then resets it and stops the timer.
  t.pointerMove({100, 150});
  t.pump(600);
  t.pointerUp();
  EXPECT_EQ(log.str(), "down cancel");
}

TEST(Gestures, SecondaryTapReportsGlobalAndLocalPositions) {
  std::optional<ui::TapDetails> got;
  int primary = 0;
  ui::Tester t({.size = {400, 400}});
  t.mount(ui::Padding({.left = 50, .top = 60},
                      ui::Align({.alignment = ui::Alignment::topLeft},
                                ui::GestureDetector({.onTap = [&] { ++primary; },
                                                     .onSecondaryTapUp = [&](const ui::TapDetails& d) { got = d; }},
                                                    box(100, 100, "card")))));
  // Padding puts the card's corner at (50, 60), so a click at (80, 75) is (30, 15) inside the
  // card. Button 3 selects the secondary callbacks, and the primary count stays at zero.
  t.tapAt({80, 75}, 3);
  ASSERT_TRUE(got);
  EXPECT_EQ(primary, 0);
  EXPECT_DOUBLE_EQ(got->global.x, 80);
  EXPECT_DOUBLE_EQ(got->global.y, 75);
  EXPECT_DOUBLE_EQ(got->local.x, 30);
  EXPECT_DOUBLE_EQ(got->local.y, 15);
}

TEST(Gestures, DragReportsDeltasAndVelocity) {
  double moved = 0;
  std::optional<ui::DragEndDetails> end;
  ui::Tester t({.size = {400, 400}});
  t.mount(
      ui::GestureDetector({.onHorizontalDragUpdate = [&](const ui::DragUpdateDetails& d) { moved += d.primaryDelta; },
                           .onHorizontalDragEnd = [&](const ui::DragEndDetails& d) { end = d; }},
                          box(400, 400, "area")));
  // 200 px in 10 moves of 16 ms: 1250 px/s.
  t.drag(ui::find::byKey("area"), {200, 30}, PointerDevice::touch);
  ASSERT_TRUE(end);
  // No distance is lost to the slop: movement made before the drag is accepted is gathered and
  // delivered as its first update.
  EXPECT_DOUBLE_EQ(moved, 200);
  EXPECT_NEAR(end->primaryVelocity, 1250, 1);
  // The pointer also went 30 px down, but a horizontal drag clears the other component.
  EXPECT_DOUBLE_EQ(end->velocity.y, 0);
}

TEST(Hover, EnterAndExitFollowThePointerAcrossOverlappingRegions) {
  Log log;
  ui::Tester t({.size = {400, 200}});
  // name is captured by value because the parameter is gone by the time the callbacks run.
  auto region = [&](const char* name, ui::MouseCursor cursor) {
    return ui::MouseRegion(
        {.cursor = cursor,
         .onEnter = [&, name](const ui::PointerDetails&) { log.events.push_back(std::string("+") + name); },
         .onExit = [&, name](const ui::PointerDetails&) { log.events.push_back(std::string("-") + name); }},
        ui::ColoredBox(ui::Color(0xff000000)));
  };
  // a spans 0..200, b spans 100..300 above it, and c sits inside b at 250..300.
  t.mount(ui::Stack({
      ui::Positioned({.left = 0, .top = 0, .width = 200, .height = 100}, region("a", ui::MouseCursor::click)),
      ui::Positioned({.left = 100, .top = 0, .width = 200, .height = 100},
                     ui::MouseRegion({.cursor = ui::MouseCursor::text,
                                      .onEnter = [&](const ui::PointerDetails&) { log.events.push_back("+b"); },
                                      .onExit = [&](const ui::PointerDetails&) { log.events.push_back("-b"); }},
                                     ui::Stack({ui::PositionedFill(ui::ColoredBox(ui::Color(0xff000000))),
                                                ui::Positioned({.left = 150, .top = 0, .width = 50, .height = 100},
                                                               region("c", ui::MouseCursor::defer))}))),
  }));
  auto& cursor = t.stage().input().cursor();
  t.hover({50, 50});
  EXPECT_EQ(log.str(), "+a");
  EXPECT_EQ(cursor.get(), ui::MouseCursor::click);
  // x = 150 lies in both a and b. The upper region b takes the pointer, and a hears its exit
  // before b hears its enter.
  t.hover({150, 50});
  EXPECT_EQ(log.str(), "+a -a +b");
  EXPECT_EQ(cursor.get(), ui::MouseCursor::text);
  // c starts at 100 + 150 = 250, so 275 is inside it. b gets no exit, because c is part of b's own
  // subtree.
  t.hover({275, 50});
  EXPECT_EQ(log.str(), "+a -a +b +c");
  EXPECT_EQ(cursor.get(), ui::MouseCursor::text);  // c defers to b
  // Outside all three regions: the inner one exits before the one around it, and the cursor falls
  // back to basic.
  t.hover({350, 50});
  EXPECT_EQ(log.str(), "+a -a +b +c -c -b");
  EXPECT_EQ(cursor.get(), ui::MouseCursor::basic);
  t.hover({50, 50});
  t.hoverOut();
  EXPECT_EQ(log.str(), "+a -a +b +c -c -b +a -a");
}

// A still mouse: the cursor follows a region that changes its cursor or moves away under it.
TEST(MouseRegion, TheCursorFollowsTheTreeUnderAStillPointer) {
  ui::Tester t({.size = {400, 200}});
  // Mounts a changed tree and pumps without sending a pointer event, so a new cursor can only come
  // from the tree itself.
  auto mountAt = [&](double left, ui::MouseCursor cursor) {
    t.mount(ui::Stack({ui::Positioned({.left = left, .top = 0, .width = 100, .height = 100},
                                      ui::MouseRegion({.cursor = cursor}, ui::ColoredBox(ui::Color(0xff000000))))}));
    t.pump();
  };
  auto& cursor = t.stage().input().cursor();
  mountAt(0, ui::MouseCursor::click);
  t.hover({50, 50});
  EXPECT_EQ(cursor.get(), ui::MouseCursor::click);
  mountAt(0, ui::MouseCursor::none);  // the idle player hides it
  EXPECT_EQ(cursor.get(), ui::MouseCursor::none);
  // The region now covers 200..300 while the pointer still rests at x = 50.
  mountAt(200, ui::MouseCursor::none);  // moved out from under the pointer
  EXPECT_EQ(cursor.get(), ui::MouseCursor::basic);
}

TEST(Pointer, DownAnywhereAndMouseSeen) {
  std::vector<std::pair<PointerDevice, unsigned>> downs;
  int taps = 0;
  ui::Tester t({.size = {200, 200}});
  t.mount(ui::GestureDetector({.onTap = [&] { ++taps; }}, box(200, 200, "area")));
  auto sub = t.stage().input().pointerDowns().connect(
      [&](const ui::PointerDetails& d) { downs.emplace_back(d.device, d.buttons); });
  // The tap recognizer does not take button 8, so this press reaches the pointerDowns listener but
  // leaves taps alone.
  t.tapAt({10, 10}, 8);  // the back button
  t.tapAt({10, 10}, 1, PointerDevice::touch);
  // Stops the test on a wrong count, since the next lines index both entries.
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].second, ui::kBackButton);
  EXPECT_EQ(downs[1].first, PointerDevice::touch);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(ui::mouseSeen().get());
}

}  // namespace
