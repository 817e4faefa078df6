/*
 * Mounts a messenger over a page in a 600 by 400 tester, then shows bars, moves time on with pump
 * and swipes with drag. The closed() tasks tell when and why a bar went, and searches for its text
 * tell what is on screen. The bars come from one helper with a fixed height and margins, which the
 * expected positions are worked out from.
 */
#include "ui/navigation/snack_bar.h"

#include <gtest/gtest.h>

#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

class SnackBarTest : public ::testing::Test {
 protected:
  void SetUp() override { t.mount(make<SnackBarMessenger>(Center(Text("page")), key)); }
  // Looked up anew on each call, and needs the messenger to be mounted under key.
  SnackBarMessengerState& messenger() { return *key.currentState<SnackBarMessengerState>(); }
  static SnackBarOptions bar(const std::string& title, std::int64_t ms) {
    return {.content = Box({.height = 40}, Text(title)), .durationMs = ms, .margin = {16, 0, 16, 24}};
  }

  Tester t{{.size = {600, 400}}};
  GlobalKey key;
};

TEST_F(SnackBarTest, AHostTakenEarlierTellsWhetherItStillStands) {
  const base::AliveGuard alive = messenger().alive();
  EXPECT_TRUE(alive);
  // Mounting another tree takes the messenger down; the guard, held on its own, can still be
  // asked.
  t.mount(Text("gone"));
  t.pump();
  EXPECT_FALSE(alive);
}

TEST_F(SnackBarTest, EachClosesAfterItsDurationOnceItHasComeIn) {
  auto first = messenger().show(bar("Saved", 3000));
  auto closed = first->closed();
  t.pump(250);  // coming in
  t.pump();
  EXPECT_TRUE(t.exists(find::text("Saved")));
  Rect r = t.rect(find::text("Saved"));
  EXPECT_NEAR(r.bottom(), 400 - 24, 1);  // floating, at the bottom margin
  // Counted from show, 250 + 2990 would already be past 3000. The bar is still up because its time
  // began after the entrance, and 20 more ends it.
  t.pump(2990);
  EXPECT_FALSE(closed.done());
  t.pump(20);
  t.pumpAndSettle();
  ASSERT_TRUE(closed.done());
  EXPECT_EQ(closed.result(), SnackBarClosedReason::timeout);
  EXPECT_FALSE(t.exists(find::text("Saved")));

  auto error = messenger().show(bar("That didn't save", 5000));
  t.pumpAndSettle();
  // 4900 is short of the 5000 and the further 200 passes it. Settling before that ends the
  // entrance but does not run out the timer.
  t.pump(4900);
  EXPECT_TRUE(t.exists(find::text("That didn't save")));
  t.pump(200);
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(find::text("That didn't save")));
  EXPECT_TRUE(error->isClosed());
}

TEST_F(SnackBarTest, ItTellsHowHighItCoversTheBottomWhileOnScreen) {
  int heard = 0;
  auto sub = messenger().coverChanges().listen([&] { ++heard; });
  EXPECT_EQ(messenger().coveredHeight(), 0);
  auto shown = messenger().show(bar("Saved", 3000));
  // The cover is reported after a frame has laid the bar out, so it needs a pump before it can be
  // read.
  t.pump();
  t.pump(250);
  EXPECT_NEAR(messenger().coveredHeight(), 24 + 40, 1);  // its margin and its height
  EXPECT_GE(heard, 1);
  shown->close();
  t.pumpAndSettle();
  // finish sets the cover back to 0 once the exit has run.
  EXPECT_EQ(messenger().coveredHeight(), 0);
}

TEST_F(SnackBarTest, ASwipeFarEnoughDismissesItAShortOneLetsItSettleBack) {
  auto b = messenger().show(bar("Saved", 3000));
  auto closed = b->closed();
  t.pumpAndSettle();
  const Rect at = t.rect(find::text("Saved"));

  // A short, slow swipe: it follows the finger, then goes back.
  t.drag(find::text("Saved"), {-60, 0}, PointerDevice::touch, 20, 32);
  // The bar is 600 - 16 - 16 = 568 wide and the share needed is 0.3, about 170. A drag of 60 falls
  // short of that and the later 260 passes it.
  t.pumpAndSettle();
  EXPECT_FALSE(closed.done());
  EXPECT_DOUBLE_EQ(t.rect(find::text("Saved")).x, at.x);

  // Past a third of its width: swiped away, before its time is up.
  t.drag(find::text("Saved"), {260, 0}, PointerDevice::touch, 20, 32);
  t.pumpAndSettle();
  ASSERT_TRUE(closed.done());
  EXPECT_EQ(closed.result(), SnackBarClosedReason::swiped);
  EXPECT_FALSE(t.exists(find::text("Saved")));
}

TEST_F(SnackBarTest, APullDownDismissesItOnlyWhenAsked) {
  auto plain = messenger().show(bar("Saved", 3000));
  auto plainClosed = plain->closed();
  t.pumpAndSettle();
  // No swipeDownDistance is set, so the slot installs no vertical handlers.
  t.drag(find::text("Saved"), {0, 40}, PointerDevice::touch, 20, 32);
  t.pump();
  EXPECT_FALSE(plainClosed.done());

  SnackBarOptions o = bar("Pulled", 3000);
  // The pull of 10 stays under this and the pull of 40 goes beyond it.
  o.swipeDownDistance = 24;
  auto pulled = messenger().show(o);
  auto closed = pulled->closed();
  // Settling covers both the exit of the first bar, which this one replaces, and its own entrance.
  t.pumpAndSettle();
  t.drag(find::text("Pulled"), {0, 10}, PointerDevice::touch, 20, 32);  // short and slow
  t.pump();
  EXPECT_FALSE(closed.done());
  t.drag(find::text("Pulled"), {0, 40}, PointerDevice::touch, 20, 32);
  t.pumpAndSettle();
  ASSERT_TRUE(closed.done());
  EXPECT_EQ(closed.result(), SnackBarClosedReason::swiped);
}

TEST_F(SnackBarTest, ASecondReplacesTheFirstWhichGoesOutFirst) {
  auto a = messenger().show(bar("first", 3000));
  t.pumpAndSettle();
  auto b = messenger().show(bar("second", 3000));
  auto c = messenger().show(bar("third", 3000));  // replaces the waiting second too
  auto aClosed = a->closed();
  // Asked for after the second bar was dropped: closed() still answers, because _done stays set
  // and the reason is kept.
  auto bClosed = b->closed();
  EXPECT_TRUE(bClosed.done());
  EXPECT_EQ(bClosed.result(), SnackBarClosedReason::replaced);
  t.pump(100);
  EXPECT_TRUE(t.exists(find::text("first")));  // going out
  // The third bar is presented only when the first has finished its exit.
  EXPECT_FALSE(t.exists(find::text("third")));
  t.pumpAndSettle();
  EXPECT_EQ(aClosed.result(), SnackBarClosedReason::replaced);
  EXPECT_FALSE(t.exists(find::text("first")));
  EXPECT_TRUE(t.exists(find::text("third")));
  EXPECT_EQ(messenger().current(), c.get());

  // No exit run, so a single pump is enough for the text to be gone.
  messenger().removeCurrent();
  t.pump();
  EXPECT_FALSE(t.exists(find::text("third")));
  EXPECT_EQ(c->closed().result(), SnackBarClosedReason::removed);
}

TEST_F(SnackBarTest, TheNearestMessengerShowsIt) {
  GlobalKey inner;
  SnackBarMessengerState* found = nullptr;
  // Notes which messenger the lookup finds from its own place in the tree.
  class Probe : public StatelessView {
   public:
    explicit Probe(SnackBarMessengerState** out) : out(out) {}
    SnackBarMessengerState** out;
    Ref build(Context& cx) const override {
      *out = &SnackBarMessenger::of(cx);
      return Text("sheet");
    }
  };
  // The probe sits under both messengers, and the lookup must stop at the inner one.
  t.mount(make<SnackBarMessenger>(make<SnackBarMessenger>(make<Probe>(&found), inner), key));
  EXPECT_EQ(found, inner.currentState<SnackBarMessengerState>());
  EXPECT_NE(found, &messenger());
}

}  // namespace
}  // namespace ui
