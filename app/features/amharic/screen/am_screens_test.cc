// The edition's Home and Browse tabs and its translation-state views, with the
// edition switch set here (only a background entry the desktop never starts
// sets it in the program): the rows' tap statistic, the views' following of the
// catalogue, nothing of them outside the edition, and their pictures.
#include <gtest/gtest.h>

#include "core/api/api_client.h"
#include "core/edition.h"
#include "core/theme/app_colors.h"
#include "core/widgets/content_card.h"
#include "features/amharic/data/am_catalog.h"
#include "features/amharic/data/am_stats.h"
#include "features/amharic/screen/am_screens.h"
#include "features/amharic/widgets/am_views.h"
#include "features/browse/browse_test_fixture.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/idle_work.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/semantics_checks.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

using base::Json;

Json titles(int n, int from, const char* type = "MOVIE") {
  static const char* names[] = {"Salt and Cedar", "The Lantern Keeper", "Night Ferry",    "Paper Kites",
                                "Quiet Engines",  "Ember Street",       "Blue Nile Dawn", "Hollow Orchard"};
  Json out = Json::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"content_id", from + i},
                   {"title", names[(from + i) % 8]},
                   {"content_type", type},
                   {"release_date", std::to_string(2010 + (from + i) % 14) + "-05-01"},
                   {"plot_summary", "A ferry captain carries one last crossing before the river freezes."},
                   {"mean_rating", 6.5 + ((from + i) % 7) * 0.3}});
  return out;
}

class AmharicScreens : public BrowsePageTest {
 protected:
  void SetUp() override {
    BrowsePageTest::SetUp();
    ui::mouseSeen().set(true);
    AppEdition::amharic = true;
    AmCatalog::resetForTest();
    AmStats::resetForTest();
    tag = PosterHooks::cornerTag.fill([](std::int64_t id) { return ui::Ref(ui::make<AmCornerTag>(id)); });
    svc.on("GET", "/svc/api/am/catalog")
        .json({{"titles",
                {{{"id", 1}, {"state", "full"}},
                 {{"id", 2}, {"state", "season"}},
                 {{"id", 3}, {"state", "partial"}},
                 {{"id", 4}, {"state", "soon"}},
                 {{"id", 11}, {"state", "full"}},
                 {{"id", 13}, {"state", "partial"}}}}});
    ASSERT_TRUE(base::runUntil(AmCatalog::instance().refresh()));
    svc.on("GET", "/svc/api/am/home").json(homeFeed());
    svc.on("GET", "/svc/api/am/browse")
        .json({{"tabs",
                {{"all",
                  {{"rows",
                    {{{"id", "full"}, {"title", "በአማርኛ ተተርጉሟል"}, {"items", titles(8, 1)}},
                     {{"id", "soon"}, {"title", "በቅርቡ በአማርኛ"}, {"style", "backdrop"}, {"items", titles(6, 11)}}}}}}}}});
  }
  void TearDown() override {
    BrowsePageTest::TearDown();
    tag = {};
    AmStats::resetForTest();
    AmCatalog::resetForTest();
    AppEdition::amharic = false;
  }
  static Json homeFeed() {
    return {
        {"tabs",
         {{"all",
           {{"hero", titles(2, 1)},
            {"rows",
             {{{"id", "am-new"}, {"title", "አዲስ የተተረጎሙ"}, {"style", "poster"}, {"items", titles(8, 1)}},
              {{"id", "am-top"}, {"title", "ምርጥ 10"}, {"style", "top10"}, {"items", titles(8, 11)}},
              {{"id", "am-empty"}, {"title", "Nothing"}, {"items", Json::array()}}}}}},
          {"series", {{"rows", {{{"id", "am-series"}, {"title", "ተከታታይ"}, {"items", titles(6, 21, "TV_SHOW")}}}}}}}}};
  }
  // A fresh navigator each time (a page opened from the last one goes with it).
  void mountTab(ui::Ref screen, bool wide = true) {
    t.mount(ui::Nothing());
    t.pump();
    mountPage([screen, wide] { return ui::make<DesktopShell>(wide, screen); });
  }

  // The home's rows show once the skeleton gives way: the page is built unseen under it first.
  bool rowsShow() {
    return until([&] { return shows("አዲስ የተተረጎሙ") && !t.exists(ui::find::byKey(ui::Key("home-skeleton"))); });
  }

  base::Subscription tag;
};

TEST_F(AmharicScreens, TheHomeShowsItsRowsWithTagsAndCountsATapForItsRow) {
  mountTab(ui::make<AmHomeScreen>());
  ASSERT_TRUE(rowsShow());
  t.pump(600);
  EXPECT_FALSE(shows("የጀመሩትን ይቀጥሉ"));  // nothing to continue: no rail
  EXPECT_FALSE(shows("Nothing"));  // a row without titles is left out
  EXPECT_TRUE(t.exists(ui::find::text("አማርኛ")));
  EXPECT_TRUE(t.exists(ui::find::text("ምዕራፍ")));
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-home-1280x720.png"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // Down to the rows: their cards carry the tags; a tap counts for its row.
  t.scroll(t.center(ui::find::text("አዲስ የተተረጎሙ")), {0, 6});
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-home-rows-1280x720.png"));
  t.tap(ui::find::byKey("card-3"));
  t.pump(400);
  ASSERT_FALSE(AmStats::queued().empty());
  EXPECT_EQ(AmStats::queued().back(), (Json{{"t", "row"}, {"r", "am-new"}, {"c", 3}}));

  // The series tab: its own rows.
  mountTab(ui::make<AmHomeScreen>());
  ASSERT_TRUE(until([&] { return shows("አዲስ የተተረጎሙ"); }));
  t.tap(ui::find::byKey("chip-series"));
  ASSERT_TRUE(until([&] { return shows("ተከታታይ"); }));
  // The page it left is kept, out of sight and out of the screen reader's reach.
  EXPECT_EQ(t.dumpSemantics().find("አዲስ የተተረጎሙ"), std::string::npos);
}

// A chip to another type keeps the page it leaves: back on it, its rows are where they were and
// are not built again.
TEST_F(AmharicScreens, AChipBackToATypeFindsItsPageAsItWasLeft) {
  mountTab(ui::make<AmHomeScreen>());
  ASSERT_TRUE(until([&] { return shows("ምርጥ 10"); }));
  t.pump(600);
  t.scroll(t.center(ui::find::text("አዲስ የተተረጎሙ")), {0, 6});
  t.pump(600);
  const double top10 = t.rect(ui::find::text("ምርጥ 10")).y;
  const ui::Element* row = &t.one(ui::find::byKey(ui::Key("am-row-am-top")));
  t.tap(ui::find::byKey("chip-series"));
  ASSERT_TRUE(until([&] { return shows("ተከታታይ"); }));
  t.pump(600);
  t.tap(ui::find::byKey("chip-all"));
  t.pump(16);
  EXPECT_EQ(&t.one(ui::find::byKey(ui::Key("am-row-am-top"))), row);
  EXPECT_DOUBLE_EQ(t.rect(ui::find::text("ምርጥ 10")).y, top10);
  EXPECT_NE(t.dumpSemantics().find("ምርጥ 10"), std::string::npos);
}

// The page is built unseen under the skeleton, its rows in the loop's idle turns, and painted
// ahead: the frame that shows it builds no row, lays out little more than the page's frame and
// paints none of the page.
TEST_F(AmharicScreens, TheHomesPageIsBuiltUnseenBeforeTheFrameThatShowsIt) {
  mountTab(ui::make<AmHomeScreen>());
  bool shown = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    t.pump(16);
    shown = !t.exists(ui::find::byKey(ui::Key("home-skeleton")));
    // The loop between frames, as the window's runs it.
    base::runUntil([] { return !ui::IdleWork::pending(); }, 1000);
  }
  ASSERT_TRUE(shown);
  const ui::FrameStats& f = t.stage().lastFrame();
  EXPECT_EQ(f.lazyBuilt, 0);
  EXPECT_LT(f.built, 8);
  EXPECT_LT(f.laidOut, 60);
  EXPECT_LT(f.painted, 40) << "the frame painted the page it showed";
  EXPECT_TRUE(shows("አዲስ የተተረጎሙ"));
}

// While the feed loads, the home warms its faces over the Ethiopic letters in idle turns: the frame
// that brings the rows matches no face of its own.
TEST_F(AmharicScreens, TheHomesRowsFindTheirEthiopicFacesWarmed) {
  auto& feed = svc.on("GET", "/svc/api/am/home").json(homeFeed()).hold();
  mountTab(ui::make<AmHomeScreen>());
  ASSERT_TRUE(base::runUntil([] { return !ui::IdleWork::pending(); }, 10000));
  const int faces = ui::fontStylesMatched();
  feed.release();
  ASSERT_TRUE(until([&] { return shows("አዲስ የተተረጎሙ"); }));
  for (int i = 0; i < 20; ++i) t.pump(16);
  EXPECT_TRUE(t.exists(ui::find::text("አማርኛ")));
  EXPECT_EQ(ui::fontStylesMatched(), faces);
}

TEST_F(AmharicScreens, BrowseOffersATryAfterAFailedLoadThenShowsTheEditionsRows) {
  // Read past the client's cache, so the screen's own first read is the one that fails.
  const Json rows = base::runUntil(api().getJson("/api/am/browse", {.fresh = true, .retry = false})).value();
  svc.clearRequests();
  svc.on("GET", "/svc/api/am/browse").status(503);
  mountTab(ui::make<AmBrowseScreen>());
  // The client's own retries of a failed read run on the clock first.
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Couldn't load this page."); }, 500));
  svc.on("GET", "/svc/api/am/browse").json(rows);
  t.tap(ui::find::text("Try again"));
  ASSERT_TRUE(t.pumpUntil([&] { return shows("በቅርቡ በአማርኛ"); }, 100));
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-browse-1280x720.png"));
  // A browse tap is no home-row tap.
  t.tap(ui::find::byKey("card-2"));
  t.pump(400);
  EXPECT_TRUE(AmStats::queued().empty());
}

// Below 900 wide the shell lays the tabs out narrow, with the dock over them.
TEST_F(AmharicScreens, TheHomeAndBrowseAtANarrowWindow) {
  t.setWindow({800, 720});
  mountTab(ui::make<AmHomeScreen>(), false);
  ASSERT_TRUE(rowsShow());
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-home-800x720.png"));
  t.scroll(t.center(ui::find::text("አዲስ የተተረጎሙ")), {0, 6});
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-home-rows-800x720.png"));
  mountTab(ui::make<AmBrowseScreen>(), false);
  ASSERT_TRUE(until([&] { return shows("በቅርቡ በአማርኛ"); }));
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-browse-800x720.png"));
}

ui::Ref card(std::int64_t id, const char* title) {
  return ui::make<ContentCard>(ContentCard::Fields{.title = title, .width = 150, .contentId = id});
}

TEST_F(AmharicScreens, TheStateViewsFollowTheCatalogueAndAreNothingOutsideTheEdition) {
  auto page = [] {
    return ui::Builder([](ui::Context& cx) {
      return ui::ColoredBox(
          c(cx).background,
          ui::Align({.alignment = ui::Alignment::topLeft},
                    ui::Padding({.all = 24},
                                ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 12},
                                           {ui::Wrap({.spacing = 16, .runSpacing = 12},
                                                     {card(1, "Salt and Cedar"), card(2, "Night Ferry"),
                                                      card(3, "Paper Kites"), card(4, "Quiet Engines"),
                                                      card(9, "Not in the catalogue")}),
                                            ui::Row({.spacing = 24},
                                                    {AmLabel::of(1), AmLabel::of(2), AmLabel::of(3), AmLabel::of(4)}),
                                            ui::Sized({.width = 560}, ui::make<AmTitlePanel>(2, true))}))));
    });
  };
  mountPage(page);
  t.pump(600);
  EXPECT_EQ(t.count(ui::find::byType<AmCornerTag>()), 5u);
  EXPECT_TRUE(shows("አማርኛ") && shows("ምዕራፍ") && shows("ከፊል") && shows("በቅርቡ"));
  EXPECT_TRUE(shows("ምዕራፎች በአማርኛ"));
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-tags-panel-1280x720.png"));
  t.setWindow({800, 720});
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/amharic/am-tags-panel-800x720.png"));
  t.setWindow({1280, 720});

  // A title that joins the catalogue gets its tag without a rebuild from outside.
  svc.on("GET", "/svc/api/am/catalog").json({{"titles", {{{"id", 9}, {"state", "soon"}}}}});
  ASSERT_TRUE(base::runUntil(AmCatalog::instance().refresh()));
  t.pump();
  EXPECT_FALSE(shows("አማርኛ"));
  EXPECT_EQ(t.count(ui::find::text("በቅርቡ")), 1u);

  AppEdition::amharic = false;
  t.mount(ui::Nothing());
  t.pump();
  mountPage(page);
  t.pump();
  EXPECT_FALSE(shows("በቅርቡ"));
  EXPECT_FALSE(shows("በቅርቡ በአማርኛ"));
}

}  // namespace
}  // namespace bl
