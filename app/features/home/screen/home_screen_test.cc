// The Home tab against the fake service and a fake site root, on the fake clock.
#include "features/home/screen/home_screen.h"

#include "features/home/screen/home_doors.h"
#include "features/home/screen/home_warm_up.h"
#include "features/home/screen/resume_aware.h"

#include "app_main.h"
#include "base/async/run_until.h"
#include "core/api/reachability.h"
#include "core/theme/app_theme.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/home_test_fixture.h"
#include "features/home/expand/rail_expand_screen.h"
#include "features/home/widgets/home_views.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "testing/pictures.h"
#include "ui/semantics_checks.h"
#include "ui/animation/ticker_mode.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/focus_checks.h"
#include "ui/tester.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

using base::Json;

constexpr const char* kPlan = R"({"hero":{"source":{"kind":"trending"},"count":3,"rotateSeconds":8},
  "tabs":{"all":[
    {"id":"top","style":"top10","title":"Top 10","source":{"kind":"trending"}},
    {"id":"latest","style":"section","title":"Just added","source":{"kind":"latest"}},
    {"id":"popular","style":"poster","title":"Popular","source":{"kind":"watch_type","slug":"popular"},"min":1}]},
  "closing":{"title":"Looking for more?","tagline":"Browse everything"}})";

// Pictures come from the fake service itself, as from a CDN.
std::string pictures;

Json titles(int from, int to, const char* type = "MOVIE") {
  Json list = Json::array();
  for (int id = from; id <= to; ++id)
    list.push_back({{"content_id", id},
                    {"content_type", type},
                    {"title", "Title " + std::to_string(id)},
                    {"poster", pictures + "/img/poster.png?" + std::to_string(id)},
                    {"backdrop", pictures + "/img/backdrop.png?" + std::to_string(id)}});
  return list;
}

class HomeScreenTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    writeFile(assets / "home_plan.json", kPlan);
    svc.on("GET", "/home-plan.json").status(404);
  }
  void TearDown() override {
    settleExchanges();
    HomeWarmUp::instance().resetForTest();
    HomeDataTest::TearDown();
  }
  void serve() {
    pictures = svc.origin();
    const std::string dir = std::string(BL_SOURCE_DIR) + "/testing/fake_service/fixtures/home/img/";
    svc.on("GET", "/img/poster.png").file(dir + "poster.png", "image/png");
    svc.on("GET", "/img/backdrop.png").file(dir + "backdrop.png", "image/png");
    svc.on("GET", "/svc/api/home")
        .json({{"rows",
                {{{"key", "trending"}, {"byType", {{"all", titles(1, 8)}}}},
                 {{"key", "latest"}, {"byType", {{"movie", titles(20, 25)}, {"series", titles(30, 33, "SERIES")}}}}}}});
    svc.on("GET", "/svc/api/watch-type/popular").json({{"content", titles(40, 49)}});
    svc.on("GET", "/svc/healthz").status(200);
  }
  // shown: the Home tab is the one on screen (its tickers run).
  void mount(bool shown = true, bool desktop = false) {
    t.mount(Themed(AppTheme::dark(), ui::make<DesktopShell>(desktop, ui::make<ui::SnackBarMessenger>(ui::TickerMode(
                                                                         shown, ui::make<HomeScreen>())))));
  }
  // On a page of a navigator, for what opens menus and pages.
  void mountOnPage() {
    auto page = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<HomeScreen>(); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {page}}))));
  }
  HomeScreenState& screen() { return t.state<HomeScreenState>(ui::find::byType<HomeScreen>()); }
  // Moves the fake clock in small steps while the real loop carries the exchanges.
  void pass(std::int64_t ms) {
    for (std::int64_t done = 0; done < ms; done += 100) {
      base::runUntil([] { return false; }, 3);
      t.pump(100);
    }
    base::runUntil([] { return false; }, 3);
    t.pump();
  }
  bool shows(const char* key) { return t.exists(ui::find::byKey(ui::Key(key))); }
  bool showsSoon(const char* key) {
    for (int i = 0; i < 200 && !shows(key); ++i) pass(100);
    return shows(key);
  }
  std::size_t homeFetches() { return svc.requests("GET", "/svc/api/home").size(); }
  std::size_t pings() { return svc.requests("GET", "/svc/healthz").size(); }
  // The probes sent so far have reached the service (real time for the exchange).
  bool pinged(std::size_t n) {
    return base::runUntil([&] { return pings() >= n; }, 300);
  }

  // Taps the trending heading and waits for its listing: 48 titles, asked of the day's window.
  void seeAllOnTrendingHere(const char* key) {
    serve();
    svc.on("GET", "/svc/api/home/trending").json({{"byType", {{"all", titles(1, 48)}}}});
    mountOnPage();
    ASSERT_TRUE(showsSoon(key));
    t.tap(ui::find::text("Trending here"));
    ASSERT_TRUE(showsSoon("rail-expand"));
    auto listed = [&] { return t.state<RailExpandScreenState>(ui::find::byType<RailExpandScreen>()).items().size(); };
    for (int i = 0; i < 50 && listed() < 48; ++i) pass(100);
    EXPECT_EQ(listed(), 48u);  // past the rail's eight
    bool asked = false;
    for (const auto& r : svc.requests("GET", "/svc/api/home/trending"))
      asked = asked || (r.query.find("limit=48") != std::string::npos && r.query.find("window=day") != std::string::npos);
    EXPECT_TRUE(asked);
  }

  ui::Tester t{{.size = {1280, 720}}};
};

// The start-up's warm-up covers what the home draws up to its first frame with content: those
// frames match no face and parse no icon of their own.
TEST_F(HomeScreenTest, ItsFirstFramesFindTheirFacesAndIconsWarmedAtStartUp) {
  serve();
  auto ending = endFirstScreenWarmUp(warmUpFirstScreen(&t.stage()), warmUpPixelRatio(&t.stage()));
  ASSERT_TRUE(base::runUntil([&] { return ending.done(); }, 10000));
  const int faces = ui::fontStylesMatched(), icons = ui::svgDocumentsParsed();
  mount(true, true);
  ASSERT_TRUE(showsSoon("hero-all"));
  EXPECT_EQ(ui::fontStylesMatched(), faces);
  EXPECT_EQ(ui::svgDocumentsParsed(), icons);
}

// The window shows while the warm-up runs: the home shows its bar and skeleton, and its content
// only once the warm-up has ended, though its answers came first. Meanwhile its first rows are
// resolved in an idle turn, and the frame that shows them takes that result only while nothing
// it was made from has changed since.
TEST_F(HomeScreenTest, HoldsItsContentWhileTheStartUpWarmUpRunsAndResolvesItsRowsMeanwhile) {
  serve();
  HomeWarmUp::instance().begin();
  mount(true, true);
  ASSERT_TRUE(base::runUntil([&] { return !svc.requests("GET", "/svc/api/watch-type/popular").empty(); }, 5000));
  pass(1000);
  EXPECT_TRUE(shows("home-desktop-bar"));
  EXPECT_TRUE(shows("home-skeleton"));
  EXPECT_FALSE(shows("hero-all"));
  // A newer answer replaces the home's lists after they were resolved ahead.
  svc.on("GET", "/svc/api/home").json({{"rows", {{{"key", "trending"}, {"byType", {{"all", titles(60, 62)}}}}}}});
  auto refreshing = screen().refresh();
  ASSERT_TRUE(base::runUntil([&] { return refreshing.done(); }, 5000));
  pass(1000);
  HomeWarmUp::instance().end();
  t.pump();
  ASSERT_TRUE(shows("hero-all"));
  EXPECT_FALSE(shows("home-skeleton"));
  EXPECT_TRUE(t.exists(ui::find::text("Title 60")));
  EXPECT_FALSE(t.exists(ui::find::text("Title 1")));
  EXPECT_EQ(screen().resolvedInBuild(), 0);
}

TEST_F(HomeScreenTest, ShowsTheHeroAndRailsOfTheLineUp) {
  serve();
  mount(true, true);
  EXPECT_TRUE(shows("home-skeleton"));
  const ui::Rect block = t.rect(ui::find::byKey(ui::Key("hero-skeleton")));
  EXPECT_EQ(block.width, 1280);  // as high as the hero will be
  EXPECT_NEAR(block.height, HomeHeroMetrics::heightFor(true, 1280, 720), 0.01);
  ASSERT_TRUE(showsSoon("hero-all"));
  EXPECT_TRUE(shows("home-desktop-bar"));
  EXPECT_TRUE(t.exists(
      ui::find::descendant(ui::find::byKey(ui::Key("home-desktop-bar")), ui::find::byKey(ui::Key("chip-movie")))));
  EXPECT_TRUE(shows("row-plan-top"));
  EXPECT_TRUE(t.exists(ui::find::text("Title 1")));         // the first hero slide
  // A reader hears every control by a name: the hero's buttons, the chips, the rails' cards.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  EXPECT_TRUE(t.semanticsExists({"Movie", ui::SemanticsRole::button}));
  screen().scroll().jumpTo(screen().scroll().maxExtent());  // the rails below are built as they come into view
  t.pump();
  EXPECT_TRUE(shows("row-latest"));
  EXPECT_TRUE(t.exists(ui::find::text("Popular")));
  EXPECT_TRUE(shows("closing-card"));
  screen().scroll().jumpTo(0);
  t.pump();
  auto popular = svc.requests("GET", "/svc/api/watch-type/popular");
  ASSERT_EQ(popular.size(), 1u);
  EXPECT_EQ(popular[0].param("limit"), "80");

  // The hero turns every rotateSeconds until the first touch.
  auto& hero = t.state<HomeHeroState>(ui::find::byType<HomeHero>());
  EXPECT_EQ(hero.page(), 15000);
  pass(8400);  // the turn itself takes 300 ms
  EXPECT_EQ(hero.current(), 1);
  t.tap(ui::find::byKey(ui::Key("hero-play")));
  EXPECT_TRUE(hero.touched());
  pass(16000);
  EXPECT_EQ(hero.current(), 1);

  for (int i = 0; i < 20; ++i) pass(50);  // the pictures decode
  const std::string dir = "docs/pictures/home/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "home-1280x720.png"));
  // A rail's arrows while the pointer is over it, then one page along.
  screen().scroll().jumpTo(480);
  pass(100);
  const ui::Rect rail = t.rect(ui::find::byKey(ui::Key("row-plan-top")));
  t.hover({rail.x + rail.width / 2, rail.y + rail.height / 2});
  pass(100);
  EXPECT_TRUE(testing_pictures::matches(t, dir + "home-rail-arrows-0.png"));
  t.tapAt({rail.x + rail.width - 40, rail.y + rail.height / 2 + 20});
  for (int frame = 1; frame < 4; ++frame) {
    t.pump(100);
    EXPECT_TRUE(testing_pictures::matches(t, dir + ("home-rail-arrows-" + std::to_string(frame) + ".png")));
  }
  t.hoverOut();
  screen().scroll().jumpTo(0);
  pass(100);

  t.setWindow({1920, 1080});
  for (int i = 0; i < 20; ++i) pass(50);
  EXPECT_TRUE(testing_pictures::matches(t, dir + "home-1920x1080.png"));
}

TEST_F(HomeScreenTest, PullToRefreshBypassesTheCachesAndIsQuietFor30Seconds) {
  serve();
  mount();
  ASSERT_TRUE(showsSoon("hero-all"));
  const std::size_t before = homeFetches();
  base::runUntil(screen().refresh());
  EXPECT_EQ(homeFetches(), before + 1);  // the memory cache would have answered
  pass(10'000);
  base::runUntil(screen().refresh());
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Up to date")));
  EXPECT_EQ(homeFetches(), before + 1);
  pass(20'000);
  base::runUntil(screen().refresh());
  EXPECT_EQ(homeFetches(), before + 2);
}

TEST_F(HomeScreenTest, OfflineHomeProbesWhileShownAndReloadsWhenTheServiceAnswers) {
  svc.on("GET", "/svc/*").drop();
  mount();
  ASSERT_TRUE(showsSoon("offline-home"));
  EXPECT_TRUE(Reachability::instance().isUnreachable());
  EXPECT_EQ(t.rect(ui::find::byKey(ui::Key("home-pinned-header"))).height, 56);  // no chips while offline
  const std::size_t first = pings();
  pass(15'000);
  EXPECT_TRUE(pinged(first + 1));
  pass(15'000);
  EXPECT_TRUE(pinged(first + 2));

  mount(false);  // another tab: no probe
  pass(45'000);
  EXPECT_FALSE(pinged(first + 3));
  mount(true);  // shown again: probes at once
  t.pump();
  EXPECT_TRUE(pinged(first + 3));

  t.setLifecycle(ui::AppLifecycle::hidden);  // minimised: no probe
  pass(45'000);
  EXPECT_FALSE(pinged(first + 4));
  EXPECT_FALSE(screen().probeRunning());

  serve();
  t.setLifecycle(ui::AppLifecycle::resumed);  // probes at once, and the service answers
  ASSERT_TRUE(showsSoon("hero-all"));
  EXPECT_TRUE(pinged(first + 4));
  EXPECT_FALSE(pinged(first + 5));
  EXPECT_FALSE(shows("offline-home"));
  EXPECT_FALSE(screen().probeRunning());
  EXPECT_EQ(t.rect(ui::find::byKey(ui::Key("home-pinned-header"))).height, 104);
}

TEST_F(HomeScreenTest, TryAgainShowsItIsTryingThenThatItIsStillOffline) {
  svc.on("GET", "/svc/*").drop();
  mount();
  ASSERT_TRUE(showsSoon("offline-home"));
  const std::size_t before = pings();
  t.tap(ui::find::text("Try again"));
  EXPECT_FALSE(t.exists(ui::find::text("Try again")));  // a spinner in its place
  ASSERT_TRUE(pinged(before + 1));
  base::runUntil([] { return false; }, 50);  // the failed answer is in at once
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::text("Try again")));
  pass(HomeScreenState::kRetryShownMs);
  EXPECT_TRUE(t.exists(ui::find::text("Try again")));
  EXPECT_TRUE(t.exists(ui::find::text("You're offline")));
}

TEST_F(HomeScreenTest, TheContinueCardsMenuReachesWatchProgress) {
  ContinueWatching::resetForTest();
  writeFile(assets / "home_plan.json", R"({"hero":{"source":{"kind":"trending"},"count":1},"tabs":{"all":[
    {"id":"cw","style":"poster","title":"Continue watching","source":{"kind":"continue_watching"}}]}})");
  for (int id : {101, 102, 103})
    base::runUntil(ContinueWatching::instance().record(
        {.contentId = id, .title = "Film " + std::to_string(id), .position = 600'000, .duration = 3'600'000}));
  std::optional<std::int64_t> opened;
  auto details = ShellLinks::openContentDetail.fill(
      [&](ui::Context&, std::int64_t id, std::optional<WatchPlace>) { opened = id; });
  serve();
  mountOnPage();
  ASSERT_TRUE(showsSoon("continue-rail"));
  screen().scroll().jumpTo(screen().scroll().maxExtent());  // the rail below the hero
  pass(100);
  auto card = [](int id) { return ui::find::byKey(ui::Key("continue-" + std::to_string(id))); };
  auto menuHas = [&](const char* label) { return t.exists(ui::find::text(label)); };

  // The keyboard: a card is one stop (its hidden close button is none), and the menu key opens its menu.
  for (int i = 0; i < 80 && !ui::focusWithin(t, card(103)); ++i) t.sendKey("Tab");
  ASSERT_TRUE(ui::focusWithin(t, card(103)));
  t.sendKey("Tab");
  pass(50);
  EXPECT_FALSE(ui::focusWithin(t, card(103)));
  t.sendKey("Tab", {.shift = true});
  pass(50);
  ASSERT_TRUE(ui::focusWithin(t, card(103)));
  t.sendKey("Menu");
  pass(400);
  EXPECT_TRUE(menuHas("Remove from Continue watching"));
  t.sendKey("Escape");
  pass(400);
  EXPECT_FALSE(menuHas("Remove from Continue watching"));
  EXPECT_TRUE(ContinueWatching::instance().entryFor(103));

  // Right click: the menu at the pointer; "Remove" takes the entry out of watch progress.
  t.tap(card(103), 3);
  pass(400);
  ASSERT_TRUE(menuHas("Resume"));
  EXPECT_TRUE(menuHas("Details"));
  t.tap(ui::find::text("Remove from Continue watching"));
  pass(400);
  EXPECT_FALSE(ContinueWatching::instance().entryFor(103));
  EXPECT_FALSE(t.exists(card(103)));

  // A long press offers the same menu; "Details" opens the title's page.
  t.longPress(card(102), 600, ui::PointerDevice::touch);
  pass(400);
  t.tap(ui::find::text("Details"));
  pass(400);
  EXPECT_EQ(opened, 102);
  EXPECT_TRUE(ContinueWatching::instance().entryFor(102));

  // The close button shows while the pointer is over the card.
  t.hover(t.center(card(101)));
  pass(200);
  const ui::Rect r = t.rect(card(101));
  t.tapAt({r.x + r.width - 8 - 15, r.y + 8 + 15});
  pass(400);
  EXPECT_FALSE(ContinueWatching::instance().entryFor(101));
  ContinueWatching::resetForTest();
}

// The hero is rebuilt when a title's continue-watching state changes, not on every saved position.
TEST_F(HomeScreenTest, TheHeroFollowsItsTitlesContinueWatchingState) {
  ContinueWatching::resetForTest();
  int builds = 0;
  t.mount(ui::make<ResumeAware>(std::vector<std::int64_t>{1, 2}, [&](ui::Context&) {
    ++builds;
    return ui::Nothing();
  }));
  auto record = [&](std::int64_t id, std::int64_t position, std::optional<std::string> label = {}) {
    base::runUntil(ContinueWatching::instance().record(
        {.contentId = id,
         .title = "T",
         .seasonKey = label ? std::optional<std::string>("s1") : std::nullopt,
         .episodeIndex = label ? std::optional<std::int64_t>(label->back() - '0') : std::nullopt,
         .episodeLabel = label,
         .position = position,
         .duration = 5400}));
    t.pump();
  };
  struct Step {
    const char* what;
    std::int64_t id, position;
    std::optional<std::string> label;
    bool rebuilds;
  };
  const std::vector<Step> steps = {
      {"another title", 3, 900, {}, false},        {"an entry is made", 1, 900, {}, true},
      {"a new position", 1, 1500, {}, false},      {"an episode entry", 2, 900, "S01E01", true},
      {"another episode", 2, 600, "S01E02", true}, {"the same episode further on", 2, 1200, "S01E02", false}};
  for (const Step& s : steps) {
    const int before = builds;
    record(s.id, s.position, s.label);
    EXPECT_EQ(builds > before, s.rebuilds) << s.what;
  }
  base::runUntil(ContinueWatching::instance().remove(1));
  t.pump();
  EXPECT_EQ(ResumeAware::signatureOf({1, 2, 3}), "-|+S01E02|+");

  // On the home: "Play" turns into "Resume" once the title has an entry.
  serve();
  mount(true, true);
  ASSERT_TRUE(showsSoon("hero-all"));
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("hero-play")), ui::find::text("Play"))));
  record(1, 900);
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("hero-play")), ui::find::text("Resume"))));
  ContinueWatching::resetForTest();
}

// See all on trending asks the window for the 48 titles its listing shows, more than the rail.
TEST_F(HomeScreenTest, SeeAllOnTrendingListsTheWindowsFortyEightTitles) {
  writeFile(assets / "home_plan.json", R"({"hero":{"source":{"kind":"trending"},"count":1},"tabs":{"all":[
    {"id":"tr","style":"section","title":"Trending here","source":{"kind":"trending"}}]}})");
  seeAllOnTrendingHere("row-trending");
}

// The Premium places: the welcome-back card right after the hero, the country card right after
// the first row of the line-up (a ranked rail, or a continue-watching row with nothing in it),
// before the second.
TEST_F(HomeScreenTest, TheWelcomeBackCardFollowsTheHeroAndTheCountryCardTheFirstRow) {
  auto place = [](const char* key) {
    return [key] { return ui::Keyed(ui::Key(key), ui::Sized({.height = 40}, ui::Text(key))); };
  };
  auto welcome = HomeDoors::welcomeBackCard.fill(base::overriding, place("welcome-place"));
  auto country = HomeDoors::countryPremiumCard.fill(base::overriding, place("country-place"));
  const struct {
    const char* first;  // the first row's own key, none when it shows nothing
    const char* plan;
  } cases[] = {
      {"row-plan-top", kPlan},
      {nullptr, R"({"hero":{"source":{"kind":"trending"},"count":3},"tabs":{"all":[
        {"id":"cw","style":"poster","title":"Continue watching","source":{"kind":"continue_watching"}},
        {"id":"latest","style":"section","title":"Just added","source":{"kind":"latest"}}]}})"}};
  serve();
  t.setWindow({1280, 4000});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    writeFile(assets / "home_plan.json", c.plan);
    resetHomePlanForTest();
    mount(true, true);
    ASSERT_TRUE(showsSoon("row-latest"));
    auto top = [&](const char* key) { return t.rect(ui::find::byKey(ui::Key(key))).y; };
    auto bottom = [&](const char* key) {
      const ui::Rect r = t.rect(ui::find::byKey(ui::Key(key)));
      return r.y + r.height;
    };
    EXPECT_LE(bottom("hero-all"), top("welcome-place"));
    const char* above = c.first ? c.first : "welcome-place";
    if (c.first) {
      EXPECT_LE(bottom("welcome-place"), top(c.first));
    } else {
      EXPECT_FALSE(shows("row-plan-top"));
    }
    EXPECT_LE(bottom(above), top("country-place"));
    EXPECT_LE(bottom("country-place"), top("row-latest"));
    t.mount(ui::Nothing());
    t.pump();
  }
}

}  // namespace
}  // namespace bl
