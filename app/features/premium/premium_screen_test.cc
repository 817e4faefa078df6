// The Premium screen against the fake service: its road in, its dialog, its loads and their
// generations, the quotes, checkout to the order sheet and the refusals, the Patreon watch.
#include "features/premium/premium_screen.h"

#include <gmock/gmock.h>

#include "base/async/run_until.h"
#include "core/account_pause.h"
#include "core/api/premium_status.h"
#include "core/theme/app_typography.h"
#include "core/widgets/skeleton.h"
#include "features/auth/test_viewer.h"
#include "features/premium/account_pause_notice.h"
#include "features/premium/premium_parts.h"
#include "features/premium/premium_state.h"
#include "features/premium/premium_test_fixture.h"
#include "ui/image/png.h"
#include "ui/semantics_checks.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

using base::Json;
using premium_test::PremiumViewTest;

Json offerJson() {
  return base::parseJsonOrThrow(R"({
    "plans":[
      {"code":"month","name":"Month","durationDays":30,"etbMinor":15000,"listEtbMinor":20000,"usdMinor":299,"inrMinor":19900,"rails":["ethiopia","india","world"]},
      {"code":"year","name":"Year","durationDays":365,"etbMinor":120000,"usdMinor":2499,"inrMinor":149900,"rails":["ethiopia","india","world"]}],
    "familyPlans":[{"code":"family_year","name":"Family · Year","durationDays":365,"etbMinor":300000,"usdMinor":5999,"rails":["ethiopia","world"]}],
    "rails":{"world":{"available":true},"india":{"available":true},"ethiopia":{"payee":{"name":"Brisalune PLC","number":"0911223344"}}},
    "patreon":{"available":true,"tiers":{"premium":{"title":"Premium","monthlyUsdMinor":299,"url":"https://www.patreon.com/brisalune/join"}}}})");
}

class PremiumScreenTest : public PremiumViewTest {
 protected:
  void SetUp() override {
    PremiumViewTest::SetUp();
    forgetScreens();
    svc.on("*", "/svc/*").status(404);
    svc.on("GET", "/svc/api/payments/config").json(offerJson());
  }
  // The trending titles the poster wall shows: eight.
  void serveWall() {
    Json titles = Json::array();
    for (int i = 0; i < 8; ++i)
      titles.push_back({{"id", 900 + i}, {"poster", svc.origin() + "/media/wall/" + std::to_string(i) + ".png"}});
    svc.on("GET", "/svc/api/home/trending").json({{"byType", {{"all", titles}}}});
  }
  void TearDown() override {
    test::signOutViewer();
    settleExchanges();
    PremiumViewTest::TearDown();
  }
  PremiumScreenState& screen(ui::Tester& t) { return t.state<PremiumScreenState>(ui::find::byType<PremiumScreen>()); }
  // Frames for half a second and the service's answers meanwhile (the screen's spinners never settle).
  void idle(ui::Tester& t) {
    for (int i = 0; i < 30; ++i) {
      t.pump(16);
      exchangesEnd(200);
    }
  }
  std::size_t premiumRoutes() {
    std::size_t n = 0;
    for (const auto& r : root()->stack().routes()) n += r->settings().name == "premium";
    return n;
  }
};

TEST_F(PremiumScreenTest, OpensOnceOnTopAndShowsThePauseNoticeInsteadWhileAPauseIsFresh) {
  ui::Tester t({.size = {1280, 720}});
  ui::Context& cx = mountShell(t, true);
  AccountPauses::heard(R"({"restricted":true,"reason":"Shared account"})");
  auto noticed = openPremium(cx);
  idle(t);
  EXPECT_TRUE(t.exists(ui::find::text("Streaming is paused on your account")));
  EXPECT_EQ(premiumRoutes(), 0u);
  t.tap(ui::find::text("Close"));
  idle(t);
  EXPECT_TRUE(noticed.done());

  // Other modes open the screen all the same; a second opening while it is on top does nothing.
  auto gift = openPremium(cx, {.mode = PremiumMode::gift});
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("GIFT PREMIUM")); }));
  auto again = openPremium(*page, {.mode = PremiumMode::extend});
  EXPECT_TRUE(again.done());
  EXPECT_EQ(premiumRoutes(), 1u);
  // With another route above it, a second one opens.
  base::spawn(root()->push(ui::pageRoute({.builder = [](ui::Context&) { return ui::Text("above"); }})));
  idle(t);
  t.pump(21'000);  // the pause is no longer fresh
  base::spawn(openPremium(*page));
  idle(t);
  EXPECT_EQ(premiumRoutes(), 2u);
}

TEST_F(PremiumScreenTest, TheDialogCardFitsItsAreaAndTurnsTwoColumnFromA640WideDialog) {
  const struct {
    ui::Size area, want;
  } cards[] = {{{1000, 800}, {740, 720}}, {{600, 500}, {552, 450}}, {{1920, 1080}, {740, 972}}};
  for (const auto& c : cards) {
    const ui::Size got = premium::dialogCardSize(c.area);
    EXPECT_EQ(std::pair(got.width, got.height), std::pair(c.want.width, c.want.height));
  }
  // The dialog's own width decides, its side padding included: 688 gives a 640-wide dialog.
  const struct {
    double window;
    bool sideBySide;
  } widths[] = {{688, true}, {687, false}, {1280, true}};
  for (const auto& w : widths) {
    ui::Tester t({.size = {w.window, 720}});
    test::signInViewer("v");
    ui::Context& cx = mountShell(t, true);
    base::spawn(openPremiumScreen(cx, {.mode = PremiumMode::extend}));
    ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Choose how long to add")); })) << w.window;
    const ui::Rect eyebrow = t.rect(ui::find::text("CHOOSE YOUR PAYMENT METHOD"));
    const ui::Rect heading = t.rect(ui::find::text("Choose how long to add"));
    EXPECT_EQ(std::abs(eyebrow.y - heading.y) < 20, w.sideBySide) << w.window;
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    premium::resetForTest();
  }
}

// The card is as tall as its face, up to its greatest height, not a black field under a short one.
TEST_F(PremiumScreenTest, TheDialogCardIsAsTallAsItsFaceUpToItsGreatestHeight) {
  ui::Tester t({.size = {1920, 1080}});
  test::signInViewer("v");
  ui::Context& cx = mountShell(t, true);
  base::spawn(openPremiumScreen(cx, {.mode = PremiumMode::gift}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Who is it for?")); }));
  const auto card = [&] {
    idle(t);
    t.pump(400);
    idle(t);
    return t.rect(ui::find::byType<PremiumScreen>());
  };
  const ui::Rect shortFace = card();
  EXPECT_LT(shortFace.height, 700);
  EXPECT_GT(shortFace.bottom(), t.rect(ui::find::text("Continue")).bottom() + 40);
  EXPECT_NEAR(shortFace.y + shortFace.height / 2, 540, 1);  // still centred
  screen(t).switchMode(PremiumMode::buy);
  const ui::Rect longFace = card();
  EXPECT_GT(longFace.height, shortFace.height + 200);
  EXPECT_LE(longFace.height, 972);
}

// While the card's height follows a new face, the poster wall keeps its size (and so its layer's
// pixels): only the card's clip of it changes.
TEST_F(PremiumScreenTest, ThePosterWallKeepsItsSizeWhileTheDialogsHeightFollowsAFace) {
  serveWall();
  ui::Tester t({.size = {1920, 1080}});
  test::signInViewer("v");
  ui::Context& cx = mountShell(t, true);
  base::spawn(openPremiumScreen(cx, {.mode = PremiumMode::gift}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::byKey("poster-wall")); }));
  idle(t);
  t.pump(400);
  const ui::Rect wall = t.rect(ui::find::byKey("poster-wall"));
  const double shortCard = t.rect(ui::find::byType<PremiumScreen>()).height;
  EXPECT_EQ(wall.height, 1080);
  screen(t).switchMode(PremiumMode::buy);
  for (int f = 0; f < 16; ++f) {
    t.pump(16);
    const ui::Rect now = t.rect(ui::find::byKey("poster-wall"));
    EXPECT_EQ(now.size(), wall.size()) << f;
    EXPECT_NEAR(now.y, t.rect(ui::find::byType<PremiumScreen>()).y, 0.5) << f;
  }
  EXPECT_GT(t.rect(ui::find::byType<PremiumScreen>()).height, shortCard + 200);
}

// A wall that lands comes in whole: its pictures decoded and its layer painted ahead while the
// backdrop before it shows, then one frame lays it down without painting a poster.
TEST_F(PremiumScreenTest, APosterWallComesInWholeAndPaintedAhead) {
  std::vector<std::uint8_t> white(std::size_t(40) * 60 * 4, 0xFF);
  const std::vector<std::uint8_t> png = ui::encodePng(*ui::RasterImage::fromRgba(white, 40, 60));
  std::vector<std::string> posters;
  for (int i = 0; i < 16; ++i) {
    const std::string path = "/media/white/" + std::to_string(i) + ".png";
    svc.on("GET", path).body(std::string(png.begin(), png.end()), "image/png");
    posters.push_back(svc.origin() + path);
  }
  ui::Tester t({.size = {600, 800}});
  auto show = [&](const std::vector<std::string>& wall) { t.mount(Themed(AppTheme::dark(), premium::Backdrop(wall))); };
  const std::vector<ui::Offset> spots = {{100, 150}, {300, 200}, {480, 260}, {200, 420}, {420, 480}};
  auto colours = [&] {
    std::vector<ui::Color> out;
    for (ui::Offset p : spots) out.push_back(t.pixel(int(p.x), int(p.y)));
    return out;
  };
  show({});
  t.pump(16);
  const std::vector<ui::Color> bare = colours();
  show(posters);
  std::vector<ui::Color> first;
  int paintedThen = -1;
  for (int f = 0; f < 300 && first.empty(); ++f) {
    base::runUntil([] { return false; }, 3);  // the pictures land between frames
    t.pump(16);
    if (colours() != bare) first = colours(), paintedThen = t.stage().lastFrame().painted;
  }
  ASSERT_FALSE(first.empty());
  EXPECT_LT(paintedThen, 16);
  for (int i = 0; i < 30; ++i) {
    base::runUntil([] { return false; }, 3);
    t.pump(16);
  }
  EXPECT_EQ(first, colours());
  int onPosters = 0;
  for (std::size_t i = 0; i < spots.size(); ++i) onPosters += first[i] != bare[i];
  EXPECT_GE(onPosters, 3);
}

// What lands while the dialog comes in waits for its entrance to end: it comes in with the
// skeleton standing still and no poster wall, and the answers follow as soon as it stands.
TEST_F(PremiumScreenTest, TheDialogComesInWithItsSkeletonAndTheAnswersLandOnceItStands) {
  serveWall();
  ui::Tester t({.size = {1920, 1080}});
  test::signInViewer("v");
  ui::Context& cx = mountShell(t, true);
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::byType<PremiumScreen>()); }));
  const ui::ViewRoute* route = ui::ViewRoute::of(screen(t).context());
  ASSERT_NE(route, nullptr);
  int entering = 0;
  for (int f = 0; f < 300 && !route->animation()->isCompleted(); ++f) {
    base::runUntil([] { return false; }, 3);  // the answers land between frames
    t.pump(16);
    if (!route->animation()->isAnimating()) continue;
    ++entering;
    EXPECT_FALSE(screen(t).offer().has_value()) << f;
    EXPECT_FALSE(t.exists(ui::find::byKey("poster-wall"))) << f;
    // Its band would paint the whole scaled dialog again at each step.
    EXPECT_TRUE(t.exists(ui::find::byType<Skeleton>())) << f;
    EXPECT_FALSE(t.exists(ui::find::byType<SkeletonShimmer>())) << f;
  }
  EXPECT_GT(entering, 5);
  // Landed before the end, they apply at once.
  EXPECT_TRUE(screen(t).offer().has_value());
  t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::byKey("poster-wall")));
}

// The warm-up draws every face the dialog lays out, from its sales face to the plans: none is
// matched for the first time in a frame.
TEST_F(PremiumScreenTest, TheWarmUpDrawsEveryFaceTheDialogLaysOutUpToThePlans) {
  ui::Tester t({.size = {1920, 1080}});
  test::signInViewer("v");
  ui::Context& cx = mountShell(t, true);
  t.pumpAndSettle();
  const int warmed = ui::fontStylesMatched();  // the fixture warmed the faces
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Continue with Telebirr")); }));
  idle(t);
  EXPECT_EQ(ui::fontStylesMatched(), warmed);
}

// A mode switch in the dialog builds the new face out of sight a piece a frame after the switch's
// own (with no idle turn between frames and no budget to spare), the old face standing as it
// was, untouched; then the cross-fade, and the picture is the
// one a dialog opened in that mode paints.
TEST_F(PremiumScreenTest, AModeSwitchBuildsTheNewFaceOverFramesBeforeItsFade) {
  const auto open = [&](ui::Tester& t, PremiumMode mode) {
    t.stage().setLazyBuildBudget(0);
    ui::Context& cx = mountShell(t, true);
    base::spawn(openPremiumScreen(cx, {.mode = mode}));
    ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::byType<PremiumScreen>()); }));
    idle(t);
    t.pump(400);
    idle(t);
  };
  const auto pixels = [](ui::Tester& t) {
    cairo_surface_t* s = t.stage().surface();
    cairo_surface_flush(s);
    const auto* d = cairo_image_surface_get_data(s);
    return std::vector<std::uint8_t>(d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
  };
  test::signInViewer("v");
  ui::Tester t({.size = {1920, 1080}});
  // Once opened before, so both dialogs compared below find the wall's pictures decoded alike.
  open(t, PremiumMode::buy);
  t.mount(ui::Nothing());
  t.pump();
  forgetScreens();
  open(t, PremiumMode::gift);
  const auto before = pixels(t);
  screen(t).switchMode(PremiumMode::buy);
  for (int f = 0; f < 3; ++f) {
    t.pump(16);
    EXPECT_EQ(t.stage().lastFrame().lazyBuilt, f ? 1 : 0) << f;
    EXPECT_EQ(t.stage().lastFrame().painted, 0) << f;
    EXPECT_TRUE(pixels(t) == before) << "the old face changed while the new one was built, frame " << f;
  }
  idle(t);
  t.pump(400);
  idle(t);
  const auto after = pixels(t);
  t.mount(ui::Nothing());
  t.pump();
  forgetScreens();
  open(t, PremiumMode::buy);
  EXPECT_TRUE(after == pixels(t)) << "the switched dialog is not the one opened in its mode";
}

// The perk cards stand side by side in the dialog: each holds its wrapped text, and the payment
// heading starts below them.
TEST_F(PremiumScreenTest, TheDialogsPerkCardsHoldTheirTextAboveThePaymentHeading) {
  const char* perks[] = {"Every movie and series, in your browser. Subtitles, audio choices, no waiting.",
                         "Direct downloads at the fastest speed your connection can take.",
                         "Nothing between you and the film. Anywhere, on any device.",
                         "Can't find a film or show? Ask for it, and we email you."};
  for (const ui::Size window : {ui::Size{1920, 1080}, ui::Size{1280, 720}, ui::Size{800, 720}}) {
    SCOPED_TRACE(window.width);
    ui::Tester t({.size = window});
    test::signInViewer("v");
    ui::Context& cx = mountShell(t, true);
    base::spawn(openPremiumScreen(cx, {}));
    ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("CHOOSE YOUR PAYMENT METHOD")); }));
    idle(t);
    const ui::Rect heading = t.rect(ui::find::text("CHOOSE YOUR PAYMENT METHOD"));
    for (const char* perk : perks) {
      SCOPED_TRACE(perk);
      const ui::Rect text = t.rect(ui::find::text(perk));
      // Three lines at least in a quarter of the dialog, and the card's inner margin below them.
      EXPECT_GT(text.height, 40);
      EXPECT_LE(text.bottom() + 14, heading.y);
    }
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    premium::resetForTest();
  }
}

// The members' face: its Patreon pill keeps its whole label beside the link mark, and the
// title-request line is only as wide as its words, with the chevron right after them.
TEST_F(PremiumScreenTest, TheActiveFacesPillAndRequestLineKeepTheirWords) {
  const std::string connect = "Connect Patreon account", request = "Can't find a film or show? Request it";
  double natural = 0;
  {
    ui::Tester m({.size = {800, 200}});
    m.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                      ui::Text(connect, {.style = AppTypography::prose(ui::Color(0xFFFFFFFF), 15, {.weight = 600})})));
    natural = m.rect(ui::find::text(connect)).width;
  }
  Json offer = offerJson();
  offer["membership"] = {{"active", true}, {"extendable", true}};
  svc.on("GET", "/svc/api/payments/config").json(offer);
  ui::Tester t({.size = {1280, 720}});
  test::signInViewer("v");
  ui::Context& cx = mountShell(t, true);
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text(connect)); }));
  idle(t);
  EXPECT_GE(t.rect(ui::find::text(connect)).width, natural - 0.5);
  const ui::Rect line = t.rect(ui::find::text(request));
  EXPECT_LT(line.width, 400);
  EXPECT_NEAR(line.x + line.width / 2, 640 - 10, 2);  // the words, 4 and a 16 chevron, centred together
}

TEST_F(PremiumScreenTest, AppliesOnlyTheNewestLoadsOfferSoAPaidOpenOrderIsNotBroughtBack) {
  ui::Tester t({.size = {800, 720}});
  test::signInViewer("v");
  Json stale = offerJson();
  stale["openOrder"] = {{"id", "old"}, {"status", "awaiting_payment"}, {"planCode", "year"}};
  // The first load falls back to the public plans, which answer late; the second reads the config.
  svc.on("GET", "/svc/api/payments/config").status(401).then().json(offerJson());
  auto& late = svc.on("GET", "/svc/api/payments/plans").json(stale).hold();
  ui::Context& cx = mountShell(t, false);
  base::spawn(openPremiumScreen(cx, {}));
  idle(t);
  ASSERT_TRUE(reached("GET", "/svc/api/payments/plans", 1)) << [&] {
    std::string s;
    for (const auto& r : svc.requests()) s += r.method + " " + r.path + "\n";
    return s;
  }();
  base::spawn(screen(t).load());
  ASSERT_TRUE(settle(t, [&] { return screen(t).offer().has_value(); }));
  late.release();
  ASSERT_TRUE(exchangesEnd());
  idle(t);
  EXPECT_FALSE(screen(t).offer()->openOrder);
}

TEST_F(PremiumScreenTest, AsksFamilyQuotesOncePerCurrencyAndRetriesAFailedAsk) {
  ui::Tester t({.size = {800, 720}});
  test::signInViewer("v");
  svc.on("GET", "/svc/api/family").json({{"role", nullptr}});
  svc.on("GET", "/svc/api/family/prices")
      .status(404)
      .then()
      .json({{"plans",
              {{{"code", "family_year"},
                {"currency", "USD"},
                {"listMinor", 6000},
                {"payMinor", 4500},
                {"credit", {{"amountMinor", 1500}, {"days", 12}}}}}}});
  ui::Context& cx = mountShell(t, false);
  base::spawn(openPremiumScreen(cx, {.mode = PremiumMode::family}));
  ASSERT_TRUE(settle(t, [&] { return screen(t).offer().has_value(); })) << [&] {
    std::string s;
    for (const auto& r : svc.requests()) s += r.method + " " + r.path + "\n";
    return s;
  }();
  ASSERT_TRUE(exchangesEnd());
  const auto asked = [&] { return svc.requests("GET", "/svc/api/family/prices").size(); };
  EXPECT_EQ(asked(), 1u);  // ETB, failed
  const struct {
    PayRail rail;
    std::size_t total;
  } steps[] = {{PayRail::world, 2}, {PayRail::ethiopia, 3}, {PayRail::world, 3}, {PayRail::ethiopia, 3}};
  for (const auto& s : steps) {
    screen(t).chooseRail(s.rail);
    ASSERT_TRUE(exchangesEnd());
    idle(t);
    EXPECT_EQ(asked(), s.total) << int(s.rail);
  }
  screen(t).chooseRail(PayRail::world);
  idle(t);
  EXPECT_TRUE(t.exists(ui::find::text("$45"))) << t.dumpTree();
  EXPECT_TRUE(t.exists(ui::find::textContaining("the 12 paid days left on your Premium take $15 off.")));
}

TEST_F(PremiumScreenTest, EthiopiaChecksOutToTheOrderSheetAndAReferenceGetsItCredited) {
  ui::Tester t({.size = {800, 720}});
  test::signInViewer("v");
  int reads = 0;
  svc.on("POST", "/svc/api/payments/orders")
      .json({{"order", {{"id", "o1"}, {"status", "awaiting_payment"}, {"planCode", "year"}, {"amountMinor", 120000}}}});
  svc.on("POST", "/svc/api/payments/orders/o1/proof").json({{"state", "checking"}});
  svc.on("GET", "/svc/api/payments/orders/o1").handle([&](const fake::RecordedRequest&) {
    ++reads;
    const bool paid = !svc.requests("POST", "/svc/api/payments/orders/o1/proof").empty() && reads >= 2;
    return fake::Answer{
        .status = 200,
        .body = base::dumpJson(Json{{"order", {{"id", "o1"}, {"status", paid ? "credited" : "verifying"}}}})};
  });
  ui::Context& cx = mountShell(t, false);
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Continue with Telebirr")); }));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  EXPECT_FALSE(t.exists(ui::find::textContaining("Checkout opens")));  // a Telebirr order has no page
  base::spawn(screen(t).startCheckout());
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Finish your payment")); }));
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders").size(), 1u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders")[0].json(),
            Json({{"planCode", "year"}, {"rail", "ethiopia"}}));
  EXPECT_TRUE(t.exists(ui::find::text("Brisalune PLC")));
  t.enterText(ui::find::byKey(ui::Key("order-reference")), "cdl7k2m9qx");
  t.sendKey("Return");
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Waiting for confirmation")); })) << [&] {
    std::string s;
    for (const auto& r : svc.requests()) s += r.method + " " + r.path + " " + r.body + "\n";
    return s;
  }();
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/proof")[0].json(), Json({{"reference", "CDL7K2M9QX"}}));
  t.pump(4'000);
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Welcome to Premium")); }));
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::text("Waiting for confirmation")));
  EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders/o1/proof").size(), 1u);
}

// Reuse compared only plan, gift e-mail and rail, and took a refunded order as live.
TEST_F(PremiumScreenTest, ReusesAnOpenOrderOnlyForTheSamePurchase) {
  const struct {
    const char* status;
    bool family, extend;
    PremiumMode mode;
    bool reused;
  } cases[] = {
      {"awaiting_payment", false, false, PremiumMode::buy, true},
      {"refunded", false, false, PremiumMode::buy, false},
      {"expired", false, false, PremiumMode::buy, false},
      {"awaiting_payment", true, false, PremiumMode::buy, false},
      {"awaiting_payment", false, false, PremiumMode::extend, false},
      {"awaiting_payment", false, true, PremiumMode::extend, true},
  };
  for (const auto& c : cases) {
    ui::Tester t({.size = {800, 720}});
    test::signInViewer("v");
    Json open = {{"id", "open"}, {"status", c.status}, {"planCode", "year"}};
    if (c.family) open["priceSnapshot"] = {{"family", true}};
    if (c.extend) open["intent"] = {{"kind", "extend"}};
    Json offer = offerJson();
    offer["openOrder"] = open;
    offer["membership"] = {{"active", true}, {"extendable", true}, {"expiresAt", "2030-01-01T00:00:00Z"}};
    svc.clearRequests();
    api().clearCache();
    svc.on("GET", "/svc/api/payments/config").json(offer);
    svc.on("POST", "/svc/api/payments/orders").json({{"order", {{"id", "new"}, {"status", "awaiting_payment"}}}});
    svc.on("GET", "/svc/api/payments/orders/*").json({{"order", {{"id", "x"}, {"status", "awaiting_payment"}}}});
    ui::Context& cx = mountShell(t, false);
    base::spawn(openPremiumScreen(cx, {.planCode = "year", .mode = c.mode}));
    ASSERT_TRUE(settle(t, [&] { return screen(t).offer().has_value(); }));
    base::spawn(screen(t).startCheckout());
    ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Finish your payment")); })) << c.status;
    EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders").empty(), c.reused) << c.status << c.family << c.extend;
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    settleExchanges();
    premium::resetForTest();
  }
}

TEST_F(PremiumScreenTest, EachOrderRefusalEndsItsOwnWay) {
  const struct {
    int status;
    const char* message;
    PremiumMode mode;
    const char* shown;
  } rows[] = {
      {401, "gift_self", PremiumMode::gift, "Sign in"},  // the sign-in page wins over the gift line
      {400, "gift_self", PremiumMode::gift, "That's your own email. To add days to your own plan, use Extend Premium."},
      {400, "family_in_other_family", PremiumMode::family,
       "You’re in someone else’s family. Leave it first to start your own."},
      {409, "nope", PremiumMode::buy, "This payment method is not available yet"},
      {500, "boom", PremiumMode::buy, "Couldn't start the order"},
  };
  for (const auto& r : rows) {
    ui::Tester t({.size = {800, 720}});
    test::signInViewer("v");
    api().clearCache();
    svc.on("GET", "/svc/api/family").json(Json::object());
    svc.on("POST", "/svc/api/payments/orders").status(r.status).json({{"message", r.message}});
    ui::Context& cx = mountShell(t, false);
    PremiumArgs args{.mode = r.mode};
    if (r.mode == PremiumMode::gift) args.giftTo = GiftRecipient{"friend@x.y", "Sam"};
    base::spawn(openPremiumScreen(cx, args));
    ASSERT_TRUE(settle(t, [&] { return screen(t).offer().has_value(); }));
    base::spawn(screen(t).startCheckout());
    ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::textContaining(r.shown)); })) << r.message << "\n"
                                                                                        << t.dumpTree();
    EXPECT_EQ(svc.requests("POST", "/svc/api/payments/orders").size(), 1u);
    if (r.mode == PremiumMode::gift && r.status == 400) {
      EXPECT_FALSE(screen(t).giftTo());
      EXPECT_EQ(screen(t).giftEmail().text(), "friend@x.y");
    }
    svc.clearRequests();
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    settleExchanges();
    premium::resetForTest();
  }
}

TEST_F(PremiumScreenTest, ThePatreonWatchAsksEvery10SecondsAtMost30TimesAndStopsWhenActive) {
  ui::Tester t({.size = {800, 720}});
  test::signInViewer("v");
  svc.on("POST", "/svc/api/payments/patreon/start").status(409).json({{"message", "linked"}});
  svc.on("GET", "/svc/api/payments/patreon/status").json({{"linked", false}});
  ui::Context& cx = mountShell(t, false);
  base::spawn(openPremiumScreen(cx, {.rail = PayRail::patreon}));
  ASSERT_TRUE(settle(t, [&] { return screen(t).offer().has_value(); }));
  base::spawn(screen(t).connectPatreon());
  idle(t);
  const auto polls = [&] { return svc.requests("GET", "/svc/api/payments/patreon/status").size(); };
  EXPECT_TRUE(launcher.opened.empty());  // a 409 opens nothing and starts the watch
  t.pump(9'000);
  ASSERT_TRUE(exchangesEnd());
  EXPECT_EQ(polls(), 0u);
  t.pump(1'000);
  ASSERT_TRUE(exchangesEnd());
  EXPECT_EQ(polls(), 1u);
  for (int i = 2; i <= 31; ++i) {
    t.pump(10'000);
    ASSERT_TRUE(exchangesEnd());
    t.pump();
  }
  EXPECT_EQ(polls(), 30u);

  // Active stops it at once.
  svc.on("GET", "/svc/api/payments/patreon/status").json({{"linked", true}, {"active", true}});
  svc.clearRequests();
  base::spawn(screen(t).connectPatreon());
  idle(t);
  for (int i = 0; i < 3; ++i) {
    t.pump(10'000);
    ASSERT_TRUE(exchangesEnd());
    t.pump();
  }
  EXPECT_EQ(polls(), 1u);
  EXPECT_TRUE(screen(t).linkSeen());
}

class PremiumOffersTest : public PremiumScreenTest {
 protected:
  void SetUp() override {
    PremiumScreenTest::SetUp();
    test::signInViewer("v");
    svc.on("POST", "/svc/api/me/plan-offers/event").json({{"ok", true}});
  }
  // The offer events sent so far, as "offer/action".
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const auto& r : svc.requests("POST", "/svc/api/me/plan-offers/event"))
      out.push_back(r.json().value("offer", "") + "/" + r.json().value("action", ""));
    return out;
  }
  bool shows(ui::Tester& t, const char* key) { return t.exists(ui::find::byKey(key)); }
};

TEST_F(PremiumOffersTest, AMembersOffersAreSeenOnceAndSteerTheScreen) {
  Json offer = offerJson();
  offer["membership"] = {{"active", true}, {"extendable", true}, {"expiresAt", "2031-01-01T00:00:00Z"}};
  svc.on("GET", "/svc/api/payments/config").json(offer);
  svc.on("GET", "/svc/api/me/plan-offers").json(base::parseJsonOrThrow(R"({
    "giftMonths":[{"code":"G1","url":"https://brisalune.test/g/G1"}],
    "year":{"saves":{"label":"380 ETB"},"monthsInARow":3},"family":{}})"));
  ui::Tester t({.size = {800, 2000}});
  ui::Context& cx = mountShell(t, false);
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("A month to give")); }));
  idle(t);
  EXPECT_TRUE(t.semanticsExists({.name = "You've paid monthly 3 times in a row. The year saves 380 ETB."}));
  EXPECT_TRUE(shows(t, "family-offer"));
  // The two cards note themselves at once, so their events may reach the service in either order.
  EXPECT_THAT(events(), testing::UnorderedElementsAre("year/seen", "family/seen"));

  // "Not now" drops the family offer from this screen only; the others stay, seen no more.
  t.tap(ui::find::text("Not now"));
  idle(t);
  EXPECT_FALSE(shows(t, "family-offer"));
  EXPECT_TRUE(t.exists(ui::find::text("A month to give")));
  EXPECT_TRUE(screen(t).planOffers().year);
  EXPECT_THAT(events(), testing::UnorderedElementsAre("year/seen", "family/seen", "family/dismiss"));
  EXPECT_EQ(events().back(), "family/dismiss");

  // The nudge extends with the year plan; the sales face then has no nudge of its own.
  t.tap(ui::find::byKey("year-nudge"));
  idle(t);
  EXPECT_EQ(screen(t).mode(), PremiumMode::extend);
  EXPECT_EQ(screen(t).planCode(), "year");
  EXPECT_FALSE(shows(t, "year-nudge"));
  EXPECT_EQ(events().back(), "year/tap") << testing::PrintToString(events());
}

TEST_F(PremiumOffersTest, TheUnpaidAskAndTheExtendNudgeStandAboveThePlansWhereTheyApply) {
  svc.on("GET", "/svc/api/me/plan-offers").json(base::parseJsonOrThrow(R"({
    "unpaid":{"orderId":"o1","planName":"Month","reasons":[{"label":"Too dear","reason":"price"}]},
    "year":{"saves":{"label":"380 ETB"}}})"));
  ui::Tester t({.size = {800, 2400}});
  ui::Context& cx = mountShell(t, false);
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(settle(t, [&] { return t.exists(ui::find::text("Too dear")); }));
  EXPECT_FALSE(shows(t, "year-nudge"));  // the nudge is the extend mode's only

  screen(t).switchMode(PremiumMode::extend);
  screen(t).choosePlan("month");
  idle(t);
  EXPECT_TRUE(t.exists(ui::find::text("Too dear")));
  ASSERT_TRUE(shows(t, "year-nudge"));
  t.tap(ui::find::byKey("year-nudge"));
  idle(t);
  EXPECT_EQ(screen(t).planCode(), "year");
  EXPECT_FALSE(shows(t, "year-nudge"));

  screen(t).switchMode(PremiumMode::family);
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::text("Too dear")));
  // Closed, it stays away for the screen's life.
  screen(t).switchMode(PremiumMode::buy);
  idle(t);
  t.tap(ui::find::byKey("unpaid-close"));
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::text("Too dear")));
  screen(t).switchMode(PremiumMode::extend);
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::text("Too dear")));
}

TEST_F(PremiumOffersTest, AnOpenOrderKeepsTheUnpaidAskAway) {
  Json offer = offerJson();
  offer["openOrder"] = {{"id", "o1"}, {"status", "awaiting_payment"}, {"planCode", "month"}};
  svc.on("GET", "/svc/api/payments/config").json(offer);
  svc.on("GET", "/svc/api/me/plan-offers").json(base::parseJsonOrThrow(R"({
    "unpaid":{"orderId":"o1","planName":"Month","reasons":[{"label":"Too dear","reason":"price"}]}})"));
  ui::Tester t({.size = {800, 2400}});
  ui::Context& cx = mountShell(t, false);
  base::spawn(openPremiumScreen(cx, {}));
  ASSERT_TRUE(settle(t, [&] { return screen(t).offer().has_value() && screen(t).planOffers().unpaid; }));
  idle(t);
  EXPECT_FALSE(t.exists(ui::find::text("Too dear")));
}

}  // namespace
}  // namespace bl
