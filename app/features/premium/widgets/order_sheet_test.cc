// The order sheet against the fake service: re-reads every 4 s, confirming on the return to
// the front with its late-help note at 3:00, a refused reference, and the dead end.
#include "features/premium/widgets/order_sheet.h"

#include "core/app_lifecycle.h"
#include "core/theme/app_colors.h"
#include "features/premium/premium_test_fixture.h"
#include "ui/decoration.h"

namespace bl {
namespace {

using base::Json;
using premium_test::PremiumViewTest;

// Unlisted requests get a 404 from the catch-all set up first, so a test has to name the routes it
// relies on.
class OrderSheetTest : public PremiumViewTest {
 protected:
  void SetUp() override {
    PremiumViewTest::SetUp();
    AppLifecycle::resetForTest();
    svc.on("*", "/svc/*").status(404);
  }
  void TearDown() override {
    // Exchanges still under way are settled before the lifecycle and the base fixture are torn
    // down beneath them.
    settleExchanges();
    AppLifecycle::resetForTest();
    PremiumViewTest::TearDown();
  }
  // Alternates short frames with waiting for exchanges, so an answer that arrives is followed by a
  // frame that can draw it. The default 20 frames pump 320 ms, well short of one 4 s poll.
  void frames(ui::Tester& t, int n = 20) {
    for (int i = 0; i < n; ++i) {
      t.pump(16);
      exchangesEnd(200);
    }
  }
  // Counts the reads of order o1, which is how the tests observe polling from the outside.
  std::size_t reads() { return svc.requests("GET", "/svc/api/payments/orders/o1").size(); }
  static PaymentOrder order(const char* status, std::optional<std::string> page = std::nullopt) {
    return PaymentOrder{.id = "o1", .status = status, .amountMinor = 15000, .redirectUrl = std::move(page)};
  }
};

TEST(OrderSheetLabels, ElapsedTime) {
  const struct {
    std::int64_t s;
    const char* want;
  } cases[] = {{7, "0:07"}, {165, "2:45"}, {723, "12:03"}, {0, "0:00"}};
  // The cases cover padding (7 gives "0:07"), a plain split (165 = 2 * 60 + 45), two-digit minutes
  // (723 = 12 * 60 + 3) and zero.
  for (const auto& c : cases) EXPECT_EQ(order_sheet::elapsedLabel(c.s), c.want);
}

TEST_F(OrderSheetTest, AHostedOrderConfirmsOnTheReturnToTheFrontAndOffersHelpAtThreeMinutes) {
  ui::Tester t({.size = {1280, 720}});
  ui::Context& cx = mountRoot(t);
  svc.on("GET", "/svc/api/payments/orders/o1").json({{"order", {{"id", "o1"}, {"status", "awaiting_payment"}}}});
  auto answer = showOrderSheet(cx, true, order("awaiting_payment", "https://pay.example/o1"), std::nullopt);
  frames(t);
  EXPECT_TRUE(t.exists(ui::find::text("Waiting for confirmation")));
  // A hosted order has the waiting title from the start, but the counter row must stay away until
  // confirming begins.
  EXPECT_FALSE(t.exists(ui::find::textContaining("Checking —")));
  const struct {
    std::int64_t ms;
    std::size_t reads;
  } polls[] = {{3'000, 0}, {1'000, 1}, {4'000, 2}};
  // The times add up with the frames already pumped: 320 + 3000 ms is short of the first poll at 4
  // s, the next 1000 ms pass it, and the last 4000 ms pass the second at 8 s.
  for (const auto& p : polls) {
    t.pump(p.ms);
    frames(t, 2);
    EXPECT_EQ(reads(), p.reads) << p.ms;
  }
  AppLifecycle::set("resumed");
  AppLifecycle::set("paused");
  // Coming back from paused is what starts confirming. The count still reads 0:00 after the next
  // frames because they pump 320 ms, less than one tick.
  AppLifecycle::set("resumed");
  frames(t);
  EXPECT_TRUE(t.exists(ui::find::text("Checking — 0:00"))) << t.dumpTree();
  EXPECT_TRUE(t.exists(ui::find::text("Confirming your payment — this can take up to 3 minutes.")));
  // Stops one tick before the limit: 179 seconds read 2:59 with no help line, and the single
  // second after that reaches 180 and shows it.
  for (int s = 0; s < 179; ++s) t.pump(1'000);
  frames(t, 2);
  EXPECT_TRUE(t.exists(ui::find::text("Checking — 2:59")));
  EXPECT_FALSE(t.exists(ui::find::text("Taking longer than usual? Your payment is safe.")));
  t.pump(1'000);
  frames(t, 2);
  EXPECT_TRUE(t.exists(ui::find::text("Taking longer than usual? Your payment is safe.")));

  // The order dies: the sheet stays until closed, which answers false.
  svc.on("GET", "/svc/api/payments/orders/o1").json({{"order", {{"id", "o1"}, {"status", "expired"}}}});
  // A full poll period is pumped so that at least one read sees the expired status.
  t.pump(4'000);
  frames(t);
  EXPECT_TRUE(t.exists(ui::find::text("This order has expired")));
  // An expired order must not close the sheet by itself; the answer stays open until the tap on
  // Close.
  EXPECT_FALSE(answer.done());
  t.tap(ui::find::text("Close"));
  frames(t);
  ASSERT_TRUE(answer.done());
  EXPECT_EQ(answer.result(), std::optional<bool>(false));
}

// Neither form of the presenter paints behind a sheet: the sheet's own surface keeps the page
// below from running through its text.
TEST_F(OrderSheetTest, PaintsItsOwnSurfaceOverABusyPageAsADialogAndAsABottomSheet) {
  // The two widths bring up the two forms of the presenter, the dialog and the bottom sheet.
  for (const ui::Size window : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
    SCOPED_TRACE(window.width);
    ui::Tester t({.size = window});
    mountRoot(t);
    ui::Context* busy = nullptr;
    base::spawn(root()->push(ui::pageRoute({.builder = [&busy](ui::Context&) -> ui::Ref {
      return ui::Builder([&busy](ui::Context& cx) -> ui::Ref {
        // Keeps the context from inside the pushed page, so the sheet opens above that page and
        // the colour is looked up there.
        busy = &cx;
        ui::Refs lines;
        // Rows of dark text on white fill the page, so a sheet without its own surface would show
        // a colour other than its own at the sampled points.
        for (int i = 0; i < 40; ++i)
          lines.push_back(ui::Text("Every movie. Full speed. No ads. Choose a fixed-duration plan.",
                                   {.style = {.size = 18, .color = ui::Color(0xFF202020)}}));
        return ui::ColoredBox(ui::Color(0xFFFFFFFF), ui::Column({}, std::move(lines)));
      });
    }})));
    frames(t);
    ASSERT_TRUE(busy);
    auto answer = showOrderSheet(*busy, false, order("awaiting_payment"), TelebirrPayee{"Brisalune PLC", "0911223344"});
    frames(t);
    t.pump(600);
    frames(t, 4);
    const ui::Color sheet = AppColors::of(*busy).sheet;
    const ui::Rect r = t.rect(ui::find::byType<OrderSheet>());
    const ui::Rect title = t.rect(ui::find::text("Finish your payment"));
    // The points avoid the sheet's own text: 10 in from either side lies within the 22 of padding,
    // and the last one lies past the end of the title.
    for (const auto& [x, y] : {std::pair{r.x + 10, title.y + 4},
                               {r.x + 10, r.y + r.height / 2},
                               {r.x + r.width - 10, title.y + 4},
                               {title.right() + 20, title.y + title.height / 2}})
      EXPECT_EQ(t.pixel(int(x), int(y)), sheet) << x << "," << y;
    EXPECT_FALSE(answer.done());
  }
}

// A refused reference read as "We're checking your payment now", with no field to correct it.
TEST_F(OrderSheetTest, ARefusedReferenceGoesBackToTheFieldWithTheReferenceKept) {
  ui::Tester t({.size = {1280, 720}});
  ui::Context& cx = mountRoot(t);
  svc.on("GET", "/svc/api/payments/orders/o1").json({{"order", {{"id", "o1"}, {"status", "awaiting_payment"}}}});
  svc.on("POST", "/svc/api/payments/orders/o1/proof").json({{"state", "rejected"}, {"reason", "receipt_reused"}});
  auto answer = showOrderSheet(cx, false, order("awaiting_payment"), TelebirrPayee{"Brisalune PLC", "0911223344"});
  frames(t);
  EXPECT_TRUE(t.exists(ui::find::text("Finish your payment")));
  // Three characters, one below the minimum of four, so the sheet must complain without sending a
  // request.
  t.enterText(ui::find::byKey(ui::Key("order-reference")), "ab1");
  t.sendKey("Return");
  frames(t);
  EXPECT_TRUE(t.exists(ui::find::text("That reference looks too short")));
  EXPECT_TRUE(svc.requests("POST", "/svc/api/payments/orders/o1/proof").empty());
  t.enterText(ui::find::byKey(ui::Key("order-reference")), "CDL7K2M9QX");
  t.sendKey("Return");
  frames(t);
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/proof").size(), 1u);
  EXPECT_TRUE(t.exists(ui::find::text("That reference was not accepted. Check it and try again.")));
  EXPECT_FALSE(t.exists(ui::find::textContaining("We're checking your payment now")));
  // The title goes back to waiting once a reference counts as submitted, so this shows that the
  // refused one did not.
  EXPECT_TRUE(t.exists(ui::find::text("Finish your payment")));
  // The field still holds the reference: sending again sends it.
  t.sendKey("Return");
  frames(t);
  ASSERT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/proof").size(), 2u);
  // The second request carries the same reference though nothing was typed in between, which
  // proves that the field kept its text.
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/proof")[1].json(), Json({{"reference", "CDL7K2M9QX"}}));
  EXPECT_FALSE(answer.done());
}

}  // namespace
}  // namespace bl
