// The line-up's row styles, franchise cards and their rail, and tonight's pick,
// against the fake service (which also serves the pictures, as a CDN would).
#include <filesystem>

#include "core/api/premium_status.h"
#include "core/theme/app_theme.h"
#include "core/widgets/rail_arrows.h"
#include "features/home/data/home_test_fixture.h"
#include "features/home/widgets/franchise_card.h"
#include "features/home/widgets/franchise_rail.h"
#include "features/home/widgets/lineup_rails.h"
#include "features/home/widgets/poster_rail_section.h"
#include "features/home/widgets/rank_numeral.h"
#include "features/home/widgets/tonights_pick.h"
#include "features/home/widgets/trending_card.h"
#include "features/player/launch/launch_services.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/image/image_cache.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/pixel_diff.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Serves the pictures locally and records the ids of opened titles instead of showing their page,
// so a test can check a press by looking at openedIds.
class HomeCardsTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    PremiumStatus::resetForTest();
    const std::string dir = std::string(BL_SOURCE_DIR) + "/testing/fake_service/fixtures/home/img/";
    svc.on("GET", "/img/poster.png").file(dir + "poster.png", "image/png");
    svc.on("GET", "/img/backdrop.png").file(dir + "backdrop.png", "image/png");
    // The subscription is kept as a member so that the recorder stays in place for the whole test.
    opened = ShellLinks::openContentDetail.fill(
        [this](ui::Context&, std::int64_t id, std::optional<WatchPlace>) { openedIds.push_back(id); });
  }
  void TearDown() override {
    // The views go first, while the service and the session they use are still there; the base
    // class is taken down last.
    t.mount(ui::Nothing());
    t.pump();
    PremiumStatus::resetForTest();
    HomeDataTest::TearDown();
  }
  // A fresh navigator each time: its first page is built from the first mount's routes.
  void mount(ui::Ref child) {
    t.mount(ui::Nothing());
    t.pump();
    t.mount(Themed(AppTheme::dark(), ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [child](ui::Context&) {
                                           return ui::ColoredBox(ui::Color(0xFF0B0B0F), child);
                                         }})}})));
    t.pump();
  }
  void pass(int rounds = 1) {
    for (int i = 0; i < rounds; ++i) {
      // The condition never holds, so the wait runs to its limit and gives real background work a
      // chance before the frame clock moves on by 50.
      base::runUntil([] { return false; }, 3);
      t.pump(50);
    }
  }
  // All values follow from the id, so a test can predict them: id 1 has the year 2011 and the
  // rating 6.5, id 3 has 2013 and 7.5.
  ApiContent title(std::int64_t id, const std::string& type = "MOVIE") {
    ApiContent c;
    c.contentId = id;
    c.contentType = type;
    c.title = "Title " + std::to_string(id);
    // The id in the query gives each title its own picture address although the same file answers
    // them all.
    c.poster = svc.origin() + "/img/poster.png?" + std::to_string(id);
    c.backdrop = svc.origin() + "/img/backdrop.png?" + std::to_string(id);
    // The remainder keeps the year at two digits, 2010 to 2019, for ids of any size.
    c.releaseDate = "20" + std::to_string(10 + id % 10) + "-03-01";
    c.meanRating = 6.0 + static_cast<double>(id % 4) / 2;
    c.plotSummary = "A long night in a small town turns into something none of them expected.";
    return c;
  }
  // Both ends are included: titles(1, 12) gives twelve.
  std::vector<ApiContent> titles(int from, int to) {
    std::vector<ApiContent> out;
    for (int id = from; id <= to; ++id) out.push_back(title(id));
    return out;
  }
  // Compares the mounted page with a stored picture at two window sizes, then restores the size
  // the tests start with. A failed wait ends this helper but not the test that called it.
  void paint(const std::string& name) {
    const std::string dir = "docs/pictures/home/";
    for (int size : {1280, 1920}) {
      t.setWindow(size == 1280 ? ui::Size{1280, 720} : ui::Size{1920, 1080});
      // The pictures load on workers in real time, then fade in on the fake clock.
      ASSERT_TRUE(base::runUntil(
          [&] {
            t.pump(16);
            return ui::ImageCache::instance().pendingCount() == 0;
          },
          10'000));
      // Twenty rounds move the frame clock by 1000, which lets the fades finish before the
      // comparison.
      pass(20);
      EXPECT_TRUE(testing_pictures::matches(t, dir + (name + (size == 1280 ? "-1280x720.png" : "-1920x1080.png"))));
    }
    t.setWindow({1280, 720});
    pass();
  }
  bool shows(const std::string& key) { return t.exists(ui::find::byKey(ui::Key(key))); }

  ui::Tester t{{.size = {1280, 720}}};
  std::vector<std::int64_t> openedIds;
  base::Subscription opened;
};

// ---- Line-up rows

TEST_F(HomeCardsTest, APosterRailBuildsItsCardsAFewAFrameAndHoveringItBuildsNoneAgain) {
  // Must be set before the mount, since the first frame is the one being examined.
  t.stage().setLazyBuildBudget(0);  // one card a frame
  mount(ui::make<DesktopShell>(true, ui::make<PlanCardsSection>(PlanCardsOptions{
                                         .title = "Row", .titles = titles(1, 12), .railKey = "plan-row"})));
  EXPECT_TRUE(shows("card-1"));
  EXPECT_FALSE(shows("card-6"));
  // Shows that the missing card was put off to a later frame and not simply left out.
  EXPECT_GT(t.stage().lastFrame().lazyDeferred, 0);
  t.pumpAndSettle();
  EXPECT_TRUE(shows("card-6"));
  // The arrows come with the pointer; the cards stay as they were built.
  const ui::Rect rail = t.rect(ui::find::byKey(ui::Key("scroller-plan-row")));
  t.hover({rail.x + 4, rail.y - 40});  // the first mouse move reaches every card; then over the rail's margin
  t.pumpAndSettle();
  t.hover({rail.x + 4, rail.center().y});
  // The row has twelve cards, so a limit of three built views leaves room for the arrows but not
  // for a rebuild of the row.
  EXPECT_LE(t.stage().lastFrame().built, 3);
  EXPECT_TRUE(t.exists(ui::find::byType<RailArrow>()));
}

TEST(LineupTexts, BackdropMetaAndTopTenNames) {
  ApiContent c;
  c.title = "Dune";
  c.releaseDate = "2021-10-22";
  c.meanRating = 8.1;
  // The type was never set on this title, and it still reads as a movie.
  EXPECT_EQ(backdropMeta(c), "2021  ·  Movie  ·  ★ 8.1");
  c.meanRating.reset();
  EXPECT_EQ(backdropMeta(c), "2021  ·  Movie");  // unrated: year and type only
  c.releaseDate.reset();
  c.contentType = "SERIES";
  EXPECT_EQ(backdropMeta(c), "TV Show");  // no year: left out
  // The rank is the one passed in, not something read from the title; a pin label follows after a
  // comma.
  EXPECT_EQ(top10Label(1, c), "1. Dune");
  c.pinLabel = "New";
  EXPECT_EQ(top10Label(3, c), "3. Dune, New");
  EXPECT_EQ(backdropCardWidth(true, 500), 320);
  EXPECT_DOUBLE_EQ(backdropCardWidth(false, 432), 312);
  EXPECT_EQ(backdropCardWidth(false, 800), 320);
}

// A ranked card whose picture repaints beside its figure, in a card's own layer between device
// pixels: each frame matches a full paint, the figure's hard-edged stripes and outline included.
TEST(RankNumeralPaint, ACardRepaintingBesideTheFigureLeavesItAsAFullPaintHasIt) {
  // A different colour for each step, so that every frame after the first really has something to
  // repaint.
  const ui::Color pictures[] = {ui::Color(0xFF6A3FA0), ui::Color(0xFF2E5FA8), ui::Color(0xFFB0782E)};
  auto scene = [&](int step) {
    ui::Ref card = ui::Stack({.fit = ui::StackFit::expand},
                             {ui::Positioned({.left = 0, .bottom = -6}, RankNumeral(3, 104)),
                              ui::Positioned({.left = 46, .top = 0, .right = 12, .bottom = 0},
                                             ui::ClipRRect(ui::Radius(12), ui::ColoredBox(pictures[step])))});
    return ui::Stack({}, {ui::Positioned({.left = 13.4, .top = 7.6, .width = 174, .height = 170.13},
                                         ui::RepaintBoundary(std::move(card)))});
  };
  ui::Stage live;
  live.setBackground(ui::Color(0xFF0E0E0D));
  live.setWindow({200, 190});
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    live.setRoot(scene(step));
    live.frame(step * 16);
    // The first frame has no earlier one to build on, so a partial repaint can be expected only
    // from the second step.
    if (step > 0) {
      EXPECT_GT(live.lastFrame().layersPartlyRepainted, 0) << "only the picture's part repaints";
    }
    // A new stage has no earlier frame to reuse and so paints the whole scene, which makes it the
    // reference for the live one.
    ui::Stage fresh;
    fresh.setBackground(ui::Color(0xFF0E0E0D));
    fresh.setWindow({200, 190});
    fresh.setRoot(scene(step));
    fresh.frame(0);
    // Zero means that every pixel must agree; even a slight seam at the edge of the repainted part
    // fails.
    EXPECT_EQ(ui::testing::largestDifference(live.surface(), fresh.surface()), 0);
  }
}

// A rail built again (scrolled off the page and back, or the layout rebuilt) is where the viewer left it.
TEST_F(HomeCardsTest, ARailBuiltAgainKeepsItsPlace) {
  // Each call makes new views; what the two rows have in common is the rail key.
  auto row = [&] {
    return ui::make<DesktopShell>(true, ui::make<PlanCardsSection>(PlanCardsOptions{
                                            .title = "Row", .titles = titles(1, 12), .railKey = "plan-row"}));
  };
  mount(row());
  t.pumpAndSettle();
  auto& rail = t.state<RailScrollerState>(ui::find::byKey(ui::Key("scroller-plan-row")));
  rail.controller().jumpTo(300);
  t.pump();
  // The first tree is taken down before the second is built, so the offset of 300 cannot come from
  // the old state object. For the same reason the state is looked up afresh below rather than
  // through the earlier reference.
  mount(row());
  t.pumpAndSettle();
  EXPECT_EQ(t.state<RailScrollerState>(ui::find::byKey(ui::Key("scroller-plan-row"))).controller().offset(), 300);
}

// Rank 10's figure is as wide as a one-digit figure, so its "0" is not behind the poster.
TEST_F(HomeCardsTest, ALongRankShrinksIntoTheOneDigitColumn) {
  // The row takes its smallest size, so each measured box is as wide as its own figure and is not
  // stretched.
  mount(ui::Row({.crossAxis = ui::CrossAxisAlignment::end, .mainAxisSize = ui::MainAxisSize::min},
                {ui::Keyed("one", RankNumeral(8, RankNumeralFittedSize(8, 104))),
                 ui::Keyed("ten", RankNumeral(10, RankNumeralFittedSize(10, 104)))}));
  // A single digit keeps the full size; only the longer rank has to shrink.
  EXPECT_EQ(RankNumeralFittedSize(8, 104), 104);
  const ui::Rect one = t.rect(ui::find::byKey("one"));
  const ui::Rect ten = t.rect(ui::find::byKey("ten"));
  EXPECT_LE(ten.width, one.width + 0.5);
  // The lower bound catches the opposite mistake, a figure shrunk far more than the column
  // requires.
  EXPECT_GT(ten.width, one.width * 0.8);
}

TEST_F(HomeCardsTest, TopTenAndBackdropRailsBuildTheirCardsAFewAFrameWhereTheyWillStand) {
  // Each pair names a card that the first frame must have and one that must still be waiting.
  const struct {
    PlanStyle style;
    const char* first;
    const char* later;
  } cases[] = {{PlanStyle::top10, "top10-1", "top10-6"}, {PlanStyle::backdrop, "backdrop-1", "backdrop-4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    t.stage().setLazyBuildBudget(0);  // one card a frame
    mount(ui::make<DesktopShell>(
        true, ui::make<PlanCardsSection>(PlanCardsOptions{.title = "Row", .style = c.style, .titles = titles(1, 12)})));
    EXPECT_TRUE(shows(c.first));
    EXPECT_FALSE(shows(c.later));
    EXPECT_GT(t.stage().lastFrame().lazyDeferred, 0);
    // Measured while the later cards are still missing and compared once they are there, so a row
    // that shifts as it fills up fails.
    const ui::Rect first = t.rect(ui::find::byKey(ui::Key(c.first)));
    t.pumpAndSettle();
    EXPECT_TRUE(shows(c.later));
    EXPECT_EQ(t.rect(ui::find::byKey(ui::Key(c.first))), first);
    t.stage().setLazyBuildBudget(std::nullopt);
  }
}

TEST_F(HomeCardsTest, EachStyleDrawsItsRowAndOnlyTheRanksHaveNoSeeAll) {
  struct Case {
    PlanStyle style;
    const char* firstCard;   // the first title's card
    const char* secondCard;  // the second's, or "" when the row shows one title
    bool seeAll;
  };
  const Case cases[] = {
      {PlanStyle::poster, "card-1", "card-2", true},           {PlanStyle::section, "card-1", "card-2", true},
      {PlanStyle::backdrop, "backdrop-1", "backdrop-2", true}, {PlanStyle::top10, "top10-1", "top10-2", false},
      {PlanStyle::spotlight, "spotlight-1", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    // Adds up the titles handed over, not the presses: 4 stands for one call with the full list,
    // and a second call would make it 8.
    int seeAll = 0;
    mount(ui::make<PlanCardsSection>(
        PlanCardsOptions{.title = "Row",
                         .style = c.style,
                         .titles = titles(1, 4),
                         .railKey = "plan-row",
                         .onSeeAll = [&](ui::Context&, const std::vector<ApiContent>& shown) {
                           seeAll += static_cast<int>(shown.size());
                         }}));
    EXPECT_TRUE(shows(c.firstCard));
    if (*c.secondCard) {
      EXPECT_TRUE(shows(c.secondCard));
    }
    // Fails only when the second title is on screen in a row that should show a single one. The
    // see-all press still hands over all four.
    EXPECT_FALSE(t.exists(ui::find::text("Title 2")) && !*c.secondCard);  // a spotlight shows only its first title
    // The heading itself is what gets pressed. For the ranks the same press must do nothing, so
    // the sum stays 0.
    t.tap(ui::find::text("Row"));
    EXPECT_EQ(seeAll, c.seeAll ? 4 : 0);
  }
  // The ranked cards number from 1 in the order given, and open their title.
  mount(ui::make<PlanCardsSection>(
      PlanCardsOptions{.title = "Top", .style = PlanStyle::top10, .titles = titles(1, 4), .railKey = "plan-top"}));
  // Each is read once as its rank and title: the painted figure is not read again.
  EXPECT_TRUE(t.semanticsExists({"2. Title 2", ui::SemanticsRole::button})) << t.dumpSemantics();
  EXPECT_FALSE(t.semanticsExists({"2", std::nullopt}));
  EXPECT_FALSE(t.semanticsExists({"2 2", std::nullopt, true}));
  t.tap(ui::find::byKey(ui::Key("top10-2")));
  t.pumpAndSettle();
  // The exact list also proves that none of the heading presses above opened a title.
  EXPECT_EQ(openedIds, std::vector<std::int64_t>{2});
}

TEST_F(HomeCardsTest, TheLineupRowsInTheirStylesAndTheClosingCard) {
  // Held through a shared pointer because the lazy list asks for its rows over many frames, each
  // time through its own copy of the builder.
  auto rows = std::make_shared<ui::Refs>();
  const PlanStyle styles[] = {PlanStyle::top10, PlanStyle::backdrop, PlanStyle::spotlight, PlanStyle::poster};
  const char* names[] = {"Top 10 today", "New on Brisalune", "Top rated", "Family night"};
  for (int i = 0; i < 4; ++i) {
    // The ranges do not overlap, 1 to 10, 11 to 20 and so on, so no title appears in two rows.
    std::vector<ApiContent> list = titles(1 + i * 10, 10 + i * 10);
    if (i == 0) list[1].pinLabel = "New";
    rows->push_back(ui::make<PlanCardsSection>(PlanCardsOptions{.title = names[i],
                                                                .tagline = i == 1 ? "Fresh this week" : "",
                                                                .style = styles[i],
                                                                .titles = std::move(list),
                                                                .railKey = "plan-" + std::to_string(i),
                                                                .onSeeAll = [](ui::Context&, const auto&) {}}));
    rows->push_back(ui::Gap(30));
  }
  int browse = 0;
  rows->push_back(PlanClosingCard("That is the whole catalogue", "Browse every title", [&] { ++browse; }));
  rows->push_back(ui::Gap(12));
  // A second closing card with an empty tagline, to cover the case without that line.
  rows->push_back(PlanClosingCard("No tagline", "", [] {}));
  ui::ScrollController scroll;
  mount(ui::LazyList({.controller = &scroll,
                      .itemCount = static_cast<int>(rows->size()),
                      .builder = [rows](ui::Context&, int i) { return (*rows)[static_cast<std::size_t>(i)]; }}));
  paint("lineup-rows");
  for (int i = 0; i < 3; ++i) {  // the list learns its length as it builds
    scroll.jumpTo(scroll.maxExtent());
    pass();
  }
  // The press lands on the title text, which shows that the callback is not tied to a separate
  // button.
  t.tap(ui::find::text("That is the whole catalogue"));
  EXPECT_EQ(browse, 1);
  EXPECT_TRUE(t.exists(ui::find::text("No tagline")));
  paint("lineup-rows-end");
  t.mount(ui::Nothing());  // before the controller goes
  t.pump();
}

TEST_F(HomeCardsTest, TrendingCardsAlwaysShowARatingAndAYear) {
  ApiContent plain = title(3);
  // Strips what a card normally relies on, so the checks below show what stands in for each
  // missing value.
  plain.meanRating.reset();
  plain.releaseDate.reset();
  plain.backdrop.reset();
  const TrendingItem bare = trendingItemOf(plain, 2);
  // A missing rating and a missing year both appear as zeros, so the line keeps its two parts.
  EXPECT_EQ(trendingFacts(bare), "0.0 · 0");
  EXPECT_EQ(bare.picture, plain.poster);  // no backdrop: the poster
  ApiContent pinned = title(1);
  pinned.pinLabel = "Staff pick";
  // Id 1 gives 6.0 plus 1 / 2 for the rating and 2010 plus 1 for the year.
  EXPECT_EQ(trendingFacts(trendingItemOf(pinned, 1)), "6.5 · 2011");

  int taps = 0;
  mount(ui::Padding({.all = 16}, ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                                         {ui::make<TrendingCard>(trendingItemOf(pinned, 1), 280, [&] { ++taps; }),
                                          ui::Gap(12), ui::make<TrendingCard>(bare, 280, [] {}), ui::Gap(12),
                                          ui::make<TrendingCard>(trendingItemOf(title(4), 10), 280, [] {})})));
  // The label was given as "Staff pick"; the card shows it in capitals.
  EXPECT_TRUE(t.exists(ui::find::text("STAFF PICK")));
  t.tap(ui::find::text("Title 1"));
  EXPECT_EQ(taps, 1);
  paint("trending-cards");
}

// ---- Franchises

TEST(FranchiseCardRules, ShelfPlanColumnYearsAndProgress) {
  // Each case gives the number of entries, the inner width and the plan expected from them.
  struct Plan {
    int entries;
    double inner;
    ShelfPlan want;
  };
  // At 170 there is room for 100 beside the first poster: 12 steps of at least 8 fit, so 13
  // posters are shown, 100 / 12 apart. Two entries would stand 100 apart but stop at the poster's
  // 70. No entries still plan one.
  for (const Plan& p : {Plan{2, 112, {2, 42}}, Plan{20, 112, {6, 8.4}}, Plan{20, 170, {13, 100.0 / 12}},
                        Plan{2, 170, {2, 70}},  // never wider than a poster
                        Plan{1, 112, {1, 0}}, Plan{0, 112, {1, 0}}}) {
    const ShelfPlan got = shelfPlan(p.entries, p.inner);
    EXPECT_EQ(got.shown, p.want.shown) << p.entries << " at " << p.inner;
    // Compared with a tolerance because steps such as 42 / 5 have no exact binary value.
    EXPECT_NEAR(got.step, p.want.step, 1e-9) << p.entries << " at " << p.inner;
  }
  EXPECT_EQ(FranchiseCardMetrics::shelfColumnFor(std::nullopt), 132);
  EXPECT_EQ(FranchiseCardMetrics::shelfColumnFor(320), 132);
  EXPECT_EQ(FranchiseCardMetrics::shelfColumnFor(400), 160);
  EXPECT_EQ(FranchiseCardMetrics::shelfColumnFor(900), 190);
  EXPECT_EQ(FranchiseCardMetrics::shelfInnerFor(900), 170);

  FranchiseItem f{.titleCount = 12};
  EXPECT_EQ(franchiseYears(f), std::nullopt);
  f.lastYear = 2008;
  EXPECT_EQ(franchiseYears(f), std::nullopt);  // no first year: no years at all
  // Equal first and last years collapse into one instead of reading as a range.
  f.firstYear = 2008;
  EXPECT_EQ(franchiseYears(f), "2008");
  f.firstYear = 2001;
  EXPECT_EQ(franchiseYears(f), "2001–2008");
  EXPECT_EQ(franchiseProgress(f, std::nullopt), std::nullopt);
  EXPECT_EQ(franchiseProgress(f, 3), 25);
  // 13 of 12 would be 108 percent.
  EXPECT_EQ(franchiseProgress(f, 13), 100);
  f.titleCount = 0;
  EXPECT_EQ(franchiseProgress(f, 3), std::nullopt);
}

// The number of entries also serves as the title count, so the shelf and the "titles" fact agree.
ApiFranchise franchise(const std::string& origin, const std::string& slug, int entries) {
  ApiFranchise f;
  // Slugs of the same length share an id, kites and ember for instance; the rail's cards are told
  // apart by slug.
  f.id = static_cast<std::int64_t>(slug.size());
  f.name = "The " + slug + " saga";
  f.slug = slug;
  f.description = "All of " + slug;
  f.titleCount = entries;
  f.startYear = 1999;
  f.endYear = 2021;
  // Has two decimals so that the rounding to "7.5 avg" can be seen.
  f.avgRating = 7.46;
  f.totalVotes = 12400;
  for (int i = 0; i < entries; ++i)
    f.entries.push_back({"Part " + std::to_string(i + 1), origin + "/img/poster.png?" + slug + std::to_string(i)});
  return f;
}

// Sets a card with more posters than fit beside one with neither posters nor titles, so the limits
// and the empty cases are checked in one mount.
TEST_F(HomeCardsTest, AFranchiseCardFansWhatFitsAndShowsItsFactsAndProgress) {
  int saves = 0;
  FranchiseItem many = franchiseItemOf(franchise(svc.origin(), "long", 20));
  auto cards = ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {ui::make<FranchiseCard>(FranchiseCardOptions{.franchise = many, .width = 320, .watched = 5}, ui::Key("many")),
       ui::Gap(12),
       ui::make<FranchiseCard>(FranchiseCardOptions{.franchise = FranchiseItem{.name = "Empty", .titleCount = 0},
                                                    .width = 320,
                                                    .watched = 2,
                                                    .onToggleSave = [&] { ++saves; }},
                               ui::Key("empty"))});
  mount(ui::Padding({.all = 16}, cards));
  EXPECT_TRUE(shows("franchise-poster-5"));  // inner width 112: six posters, 8.4 apart
  EXPECT_FALSE(shows("franchise-poster-6"));
  const ui::Rect first = t.rect(ui::find::byKey(ui::Key("franchise-poster-0")));
  const ui::Rect second = t.rect(ui::find::byKey(ui::Key("franchise-poster-1")));
  // A width of 320 makes the column 132 and its inner width 112, which leaves 42 to spread over
  // the five steps between six posters.
  EXPECT_NEAR(second.x - first.x, 8.4, 1e-6);
  EXPECT_TRUE(t.exists(ui::find::text("20 titles")));
  EXPECT_TRUE(t.exists(ui::find::text("1999–2021")));
  EXPECT_TRUE(t.exists(ui::find::text("7.5 avg")));
  EXPECT_TRUE(t.exists(ui::find::text("5/20 watched")));
  EXPECT_TRUE(t.exists(ui::find::text("25%")));
  // Without titles: no progress; without entries: no posters. Only a card with a toggle has the button.
  EXPECT_FALSE(t.exists(ui::find::text("2/0 watched")));
  // Exactly one, because the first card was given no toggle.
  EXPECT_EQ(t.count(ui::find::byKey(ui::Key("franchise-save"))), 1u);
  const ui::Rect emptyCard = t.rect(ui::find::byKey(ui::Key("empty")));
  // An empty card is as tall as a full one, so a row of cards stays even.
  EXPECT_EQ(emptyCard.height, FranchiseCardMetrics::kHeight);
  t.tap(ui::find::byKey(ui::Key("franchise-save")));
  EXPECT_EQ(saves, 1);

  // No width in an unbounded space: a shelf column of 132.
  mount(ui::ScrollView({.axis = ui::ScrollAxis::horizontal},
                       ui::make<FranchiseCard>(FranchiseCardOptions{.franchise = many}, ui::Key("free"))));
  const ui::Rect card = t.rect(ui::find::byKey(ui::Key("free")));
  const ui::Rect poster = t.rect(ui::find::byKey(ui::Key("franchise-poster-5")));
  EXPECT_GT(card.width, 132);
  // Posters start 10 in from the card's edge, so the sixth one lies at 10 + 42 = 52.
  EXPECT_NEAR(poster.x - card.x, 10 + 5 * 8.4, 1e-6);  // inner width 112
}

TEST_F(HomeCardsTest, TheFranchiseRailOpensAFranchiseOrSaysNoneIsFeatured) {
  mount(FranchisesRail({}));
  EXPECT_TRUE(t.exists(ui::find::text("No franchises featured today.")));

  std::vector<std::string> openedSlugs;
  base::Subscription hook = FranchiseLinks::openFranchise.fill(
      [&](ui::Context&, const std::string& name, const std::string& slug, const std::optional<std::string>& about) {
        openedSlugs.push_back(name + "/" + slug + "/" + about.value_or(""));
      });
  std::vector<ApiFranchise> list = {franchise(svc.origin(), "kites", 2), franchise(svc.origin(), "harbour", 9),
                                    franchise(svc.origin(), "ember", 4), franchise(svc.origin(), "north", 14),
                                    franchise(svc.origin(), "tides", 1)};
  // This card has no rating and no votes, and the last one starts and ends in the same year, so
  // the painted rail covers the shortened lines of facts too.
  list[2].avgRating.reset();
  list[2].totalVotes.reset();
  list[4].endYear = 1999;
  // Below the rail stands a single saved card with progress. Its column reaches the cap of 190, so
  // all nine posters fit, 100 / 8 = 12.5 apart.
  mount(ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch},
      {ui::Gap(24), FranchisesRail(list), ui::Gap(24),
       ui::Padding(
           {.horizontal = 16},
           ui::make<FranchiseCard>(FranchiseCardOptions{
               .franchise = franchiseItemOf(list[1]), .width = 480, .watched = 3, .saved = true, .onToggleSave = [] {
               }}))}));
  t.tap(ui::find::byKey(ui::Key("franchise-harbour")));
  t.pumpAndSettle();
  // The description arrives as well, although the card's own item does not hold it.
  EXPECT_EQ(openedSlugs, std::vector<std::string>{"The harbour saga/harbour/All of harbour"});
  paint("franchise-rail");
}

// ---- Tonight's pick

Json pickJson(const std::string& origin, const char* type, bool freeEpisode, const char* date = "2019-04-02") {
  // The summary is padded with spaces and the rating has a second decimal, so the checks on the
  // page show the trimming and the rounding to 7.8.
  return {{"pick",
           {{"content_id", 7},
            {"content_type", type},
            {"title", "The Quiet Harbour"},
            {"poster", origin + "/img/poster.png?7"},
            {"backdrop", origin + "/img/backdrop.png?7"},
            {"release_date", date},
            {"mean_rating", 7.84},
            {"plot_summary", "  A lighthouse keeper finds a letter that was never meant to reach her.  "},
            {"reason", "Because you liked slow-burn mysteries"},
            {"amharic", true},
            {"freeEpisode", freeEpisode}}}};
}

TEST_F(HomeCardsTest, TonightsButtonFollowsTheMembershipAndTheFreeEpisode) {
  struct Case {
    bool premium;
    const char* type;
    bool freeEpisode;
    const char* label;
  };
  // Membership decides first: a member gets "Play" whatever the other values are. For others a
  // free episode counts only with a series, so a movie with that flag still says "Open".
  const Case cases[] = {{true, "MOVIE", false, "Play"},
                        {true, "SERIES", true, "Play"},
                        {false, "MOVIE", true, "Open"},
                        {false, "SERIES", false, "Open"},
                        {false, "SERIES", true, "Play episode 1 free"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TonightPick p;
    p.pick.contentType = c.type;
    p.freeEpisode = c.freeEpisode;
    EXPECT_EQ(tonightLabel(tonightAction(p, c.premium)), c.label);
  }
  // This title hides the fixture's tester of the same name for the rest of the test.
  ApiContent t;
  t.releaseDate = "201";
  EXPECT_EQ(tonightMeta(t), "Film");  // too short for a year
  t.releaseDate = "2019-04-02";
  t.contentType = "SERIES";
  EXPECT_EQ(tonightMeta(t), "2019 · Series");
}

TEST_F(HomeCardsTest, TonightsPickOpensReportsTheTapAndChangesWithTheMembership) {
  signIn("a");
  svc.on("GET", "/svc/api/home/tonight").json(pickJson(svc.origin(), "SERIES", true));
  svc.on("POST", "/svc/api/home/tonight/tap").status(500);  // dropped quietly
  mount(ui::make<TonightsPick>("Tonight's pick"));
  auto& pick = t.state<TonightsPickState>(ui::find::byType<TonightsPick>());
  // The pick comes from the service in real time, so the test polls for it, with a bound that
  // turns a missing answer into a failure instead of a hang.
  for (int i = 0; i < 100 && !pick.pick(); ++i) pass();
  ASSERT_TRUE(pick.pick());
  EXPECT_TRUE(t.exists(ui::find::text("Because you liked slow-burn mysteries")));
  EXPECT_TRUE(t.exists(ui::find::text("Amharic")));
  EXPECT_TRUE(t.exists(ui::find::text("7.8")));
  EXPECT_TRUE(t.exists(ui::find::text("2019 · Series")));
  EXPECT_TRUE(t.exists(ui::find::text("A lighthouse keeper finds a letter that was never meant to reach her.")));
  paint("tonights-pick");

  // The free episode is not offered here any more: its tap opens the page instead.
  ASSERT_TRUE(t.exists(ui::find::text("Play episode 1 free")));
  t.tap(ui::find::byKey(ui::Key("tonight-go")));
  // Opening is asynchronous too, so the loop waits for the first id and stops as soon as it is
  // there.
  for (int i = 0; i < 20 && openedIds.empty(); ++i) pass();
  EXPECT_EQ(openedIds, std::vector<std::int64_t>{7});
  EXPECT_FALSE(pick.busy());
  // Waited for separately from the opening, because the report may reach the service later than
  // the page opens.
  for (int i = 0; i < 20 && svc.requests("POST", "/svc/api/home/tonight/tap").empty(); ++i) pass();
  const auto taps = svc.requests("POST", "/svc/api/home/tonight/tap");
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].json(), (Json{{"contentId", 7}}));

  // The grant alone must change the label: one frame follows and no new pick is awaited.
  PremiumStatus::instance().adoptGrant(std::nullopt);
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::text("Play")));  // at once

  // Signed out: the picture opens the page and nothing is reported.
  svc.on("GET", "/svc/api/home/tonight").json(pickJson(svc.origin(), "MOVIE", false, "19"));
  // The answer is replaced before the sign-out, so the pick that is loaded afterwards is the
  // movie.
  signOut();
  PremiumStatus::instance().clear();
  // The old pick may still be there, so having one is not enough; the loop waits until its type
  // has changed.
  for (int i = 0; i < 100 && !(pick.pick() && pick.pick()->pick.contentType == "MOVIE"); ++i) pass();
  EXPECT_TRUE(t.exists(ui::find::text("Film")));
  t.tap(ui::find::byKey(ui::Key("tonight-go")));
  // Gives an unwanted report time to arrive, without which the count below could pass too early.
  pass(3);
  EXPECT_EQ(openedIds, (std::vector<std::int64_t>{7, 7}));
  EXPECT_EQ(svc.requests("POST", "/svc/api/home/tonight/tap").size(), 1u);
}

TEST_F(HomeCardsTest, APlayingPickIsBusyUntilItsLaunchSettlesAndIgnoresASecondTap) {
  svc.on("GET", "/svc/api/home/tonight").json(pickJson(svc.origin(), "MOVIE", false));
  // A member's press plays the pick instead of opening its page, which is the path this test
  // needs.
  PremiumStatus::instance().adoptGrant(std::nullopt);
  int casts = 0;
  // Holds the launch open until the test sets it, so the busy state can be examined for as long as
  // needed.
  base::Event release;
  base::Subscription tv = LaunchHooks::castStream.fill([&](LaunchView, CastRequest) -> base::Task<bool> {
    // Counted before the wait, so a second launch would show up even while the first is still
    // held.
    ++casts;
    co_await release.wait();
    co_return true;  // the TV took it
  });
  mount(ui::make<TonightsPick>("Tonight"));
  auto& pick = t.state<TonightsPickState>(ui::find::byType<TonightsPick>());
  for (int i = 0; i < 100 && !pick.pick(); ++i) pass();
  t.tap(ui::find::byKey(ui::Key("tonight-go")));
  pass();
  EXPECT_TRUE(pick.busy());
  EXPECT_TRUE(shows("tonight-busy"));  // a spinner in the icon's place
  t.tap(ui::find::byKey(ui::Key("tonight-go")));
  pass();
  // The second press came while the first launch was pending and must not have started another.
  EXPECT_EQ(casts, 1);
  release.set();
  pass(3);
  EXPECT_FALSE(pick.busy());
  EXPECT_FALSE(shows("tonight-busy"));
}

TEST_F(HomeCardsTest, ANarrowTonightCardIsTallWithAFullWidthButton) {
  svc.on("GET", "/svc/api/home/tonight").json(pickJson(svc.origin(), "MOVIE", false));
  struct Case {
    double window;
    double width, height;  // of the card
    bool fullWidth;
  };
  // The narrow card is 4 to 5, 448 by 560; the wide one is 16 to 9, 900 by 506.25.
  for (const Case& c : {Case{480, 448, 560, true}, Case{1280, 900, 506.25, false}}) {
    t.setWindow({c.window, 900});
    mount(ui::make<TonightsPick>("Tonight"));
    auto& pick = t.state<TonightsPickState>(ui::find::byType<TonightsPick>());
    for (int i = 0; i < 100 && !pick.pick(); ++i) pass();
    const ui::Rect card = t.rect(ui::find::byKey(ui::Key("tonight-picture")));
    EXPECT_DOUBLE_EQ(card.width, c.width) << c.window;
    EXPECT_DOUBLE_EQ(card.height, c.height) << c.window;
    const ui::Rect go = t.rect(ui::find::byKey(ui::Key("tonight-go")));
    // Full width means the card less 40, so 408 in the narrow case. The comparison is checked both
    // ways, and a wide card whose button fills it fails as well.
    EXPECT_EQ(go.width == card.width - 40, c.fullWidth) << c.window;
    // The card goes before the next case resizes the window.
    t.mount(ui::Nothing());
    t.pump();
  }
}

}  // namespace
}  // namespace bl
