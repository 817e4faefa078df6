/*
 * Pushes sheets of fixed content height in a 400 by 400 window and checks the position, size and
 * closing of the keyed body. One test calls the route's drag methods directly, another sends
 * pointer drags through the view tree, and the last one checks menus opened at a point.
 */
#include "ui/navigation/bottom_sheet.h"

#include <gtest/gtest.h>

#include "ui/decoration.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

class BottomSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    t.mount(make<Navigator>(
        NavigatorOptions{.initialRoutes = {pageRoute({.builder = [](Context&) { return Text("page"); }})}}, key));
  }
  NavigatorState& nav() { return *key.currentState<NavigatorState>(); }
  std::shared_ptr<BottomSheetRoute> sheet(double contentHeight) {
    return bottomSheetRoute(
        {.builder = [contentHeight](Context&) { return Keyed("body", Box({.height = contentHeight})); }});
  }

  Tester t{{.size = {400, 400}}};
  GlobalKey key;
};

TEST_F(BottomSheets, DraggedDownPastItsThresholdItClosesAnsweringNone) {
  auto s = sheet(200);
  auto answer = nav().stack().pushFor<int>(s);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(t.rect(find::byKey("body")).y, 200);

  s->dragUpdate(50);  // a quarter down: springs back when let go
  t.pump();
  // 50 of 200 leaves 0.75 shown, so the top is at 400 - 150.
  EXPECT_DOUBLE_EQ(t.rect(find::byKey("body")).y, 250);
  EXPECT_FALSE(s->dragEnd(0));
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(t.rect(find::byKey("body")).y, 200);

  // 120 of 200 leaves 0.4 shown, and with zero velocity the threshold alone decides.
  s->dragUpdate(120);  // past half
  t.pump();
  EXPECT_TRUE(s->dragEnd(0));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::byKey("body")));
  EXPECT_EQ(answer.result(), std::nullopt);

  auto flung = sheet(200);
  auto b = nav().push(flung);
  t.pumpAndSettle();
  // Only 10 of 200, so 0.95 is still shown and the closing has to come from the velocity.
  flung->dragUpdate(10);
  EXPECT_TRUE(flung->dragEnd(900));  // a fling closes from anywhere
  t.pumpAndSettle();
  EXPECT_TRUE(b.done());
}

TEST_F(BottomSheets, ADragOnTheSheetMovesItAndClosesItPastHalfway) {
  auto s = sheet(200);
  auto answer = nav().stack().pushFor<int>(s);
  t.pumpAndSettle();
  // The pointer travels 40 against a height of 200, so at least 0.8 is still shown when it lifts.
  t.drag(find::byKey("body"), {0, 40}, PointerDevice::touch, 10, 50);  // slowly, a little
  t.pumpAndSettle();
  EXPECT_TRUE(s->isCurrent());
  EXPECT_DOUBLE_EQ(t.rect(find::byKey("body")).y, 200);
  t.drag(find::byKey("body"), {0, 130}, PointerDevice::touch, 10, 50);
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::byKey("body")));
  EXPECT_EQ(answer.result(), std::nullopt);
}

TEST_F(BottomSheets, HeightIsCappedAndTheSheetSitsAboveTheKeyboard) {
  auto tall = sheet(1000);
  auto a = nav().push(tall);
  t.pumpAndSettle();
  Rect r = t.rect(find::byKey("body"));
  EXPECT_DOUBLE_EQ(r.height, 360);  // 90 % of 400
  EXPECT_DOUBLE_EQ(r.bottom(), 400);

  MediaData media = t.stage().media();
  // The inset changes under an open sheet, which must shrink and move up without being pushed
  // again.
  media.viewInsets.bottom = 100;
  t.setMedia(media);
  t.pumpAndSettle();
  r = t.rect(find::byKey("body"));
  EXPECT_DOUBLE_EQ(r.height, 270);  // 90 % of the 300 above the keyboard
  EXPECT_DOUBLE_EQ(r.bottom(), 300);
}

TEST_F(BottomSheets, AMenuAtAPointOpensBelowItOrAboveNearTheBottom) {
  auto panel = [](Context&) { return Keyed("menu", Box({.width = 120, .height = 100})); };
  auto chosen = showMenuAt(nav(), {50, 60}, panel);
  t.pumpAndSettle();
  EXPECT_DOUBLE_EQ(t.rect(find::byKey("menu")).y, 60);
  nav().pop(std::string("2"));
  EXPECT_EQ(std::any_cast<std::string>(chosen.result()), "2");
  t.pumpAndSettle();

  // 380 + 100 would pass the bottom edge at 400, so the menu ends at the point instead of starting
  // there. 350 + 120 would pass the right edge, so it shifts left and ends 8 short of it.
  auto low = showMenuAt(nav(), {350, 380}, panel);
  t.pumpAndSettle();
  Rect r = t.rect(find::byKey("menu"));
  EXPECT_DOUBLE_EQ(r.bottom(), 380);
  EXPECT_DOUBLE_EQ(r.right(), 392);
  // Closed without a value, so the result stays empty.
  nav().maybePop();
  t.pumpAndSettle();
  EXPECT_FALSE(low.result().has_value());
}

}  // namespace
}  // namespace ui
