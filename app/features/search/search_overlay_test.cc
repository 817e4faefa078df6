// The search panel on a real view tree against the fake service, on the fake
// clock: recent and popular searches while the field is empty, a pasted title
// link handing over to title requests, and the request links.
#include "features/search/search_overlay.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/edition.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_theme.h"
#include "core/widgets/skeleton.h"
#include "features/home/data/home_test_fixture.h"
#include "features/search/data/search_history.h"
#include "platform/prefs/prefs.h"
#include "ui/decoration.h"
#include "ui/idle_work.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

using base::Json;

class SearchOverlayTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    SearchHistory::resetForTest();
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/search")
        .json({{"results", {{{"content_id", 101}, {"title", "The Lantern Keeper"}, {"content_type", "MOVIE"}}}}});
  }
  void TearDown() override {
    AppEdition::amharic = false;
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    SearchHistory::resetForTest();
    HomeDataTest::TearDown();
  }
  void open() {
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this](ui::Context& c) {
                                           cx = &c;
                                           return ui::Box({.decoration = {.color = bl::c(c).background}});
                                         }})}}))));
    t.pump();
    base::spawn(showSearchOverlay(*cx));
    ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("search-field")); }));
  }
  bool until(const std::function<bool()>& done) { return t.pumpUntil(done); }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  // An answer's rows are built unseen under the placeholder: they show once it has gone.
  bool showsRow(const std::string& title) { return shows(title) && !t.exists(ui::find::byType<Skeleton>()); }
  std::size_t searches() const { return svc.requests("GET", "/svc/api/search").size(); }

  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
};

TEST_F(SearchOverlayTest, AnEmptyFieldOffersRecentAndPopularSearchesAndATermSearchesIt) {
  AppStorage::prefs()->setStringList(SearchHistory::kKey, {"Dune", "xxx", "Arrival"});
  auto& popular = svc.on("GET", "/svc/api/search/popular").hold();
  popular.json({{"terms", {"lantern", "cedar"}}});
  open();
  ASSERT_TRUE(until([&] { return shows("Recent"); }));
  EXPECT_TRUE(shows("Dune"));
  EXPECT_FALSE(shows("xxx"));
  EXPECT_EQ(AppStorage::prefs()->getStringList(SearchHistory::kKey), (std::vector<std::string>{"Dune", "Arrival"}));
  EXPECT_TRUE(shows("Everyone searching"));
  EXPECT_FALSE(shows("lantern")) << "the placeholder shows until the terms come";
  ASSERT_TRUE(reached("GET", "/svc/api/search/popular", 1));
  popular.release();
  ASSERT_TRUE(until([&] { return shows("lantern"); }));
  EXPECT_EQ(ui::unnamedControls(t), "");

  t.tap(ui::find::byKey("popular-0"));
  clock->advance(300);
  ASSERT_TRUE(until([&] { return showsRow("The Lantern Keeper"); }));
  ASSERT_EQ(searches(), 1u);
  EXPECT_EQ(svc.requests("GET", "/svc/api/search")[0].param("q"), "lantern");
  EXPECT_TRUE(t.exists(ui::find::byKey("search-request-not-here")));
  EXPECT_EQ(SearchHistory::instance().entries().front(), "Dune") << "replaying a term records nothing";

  t.tap(ui::find::byKey("search-clear"));
  ASSERT_TRUE(until([&] { return shows("Recent"); }));
  t.tap(ui::find::byKey("recent-remove-0"));
  ASSERT_TRUE(until([&] { return !shows("Dune"); }));
  t.tap(ui::find::byKey("recent-clear"));
  ASSERT_TRUE(until([&] { return !shows("Recent"); }));
  EXPECT_FALSE(AppStorage::prefs()->getStringList(SearchHistory::kKey));
}

TEST_F(SearchOverlayTest, APastedTitleLinkOpensTheRequestPanelWithoutASearchInTheMainEditionOnly) {
  svc.on("GET", "/svc/api/search/popular").status(404);
  open();
  t.enterText(ui::find::byKey("search-field"), "https://www.imdb.com/title/tt0111161/");
  clock->advance(300);
  ASSERT_TRUE(until([&] { return shows("Back to search"); }));
  exchangesEnd();
  EXPECT_EQ(searches(), 0u);
  t.tap(ui::find::byKey("request-back"));
  ASSERT_TRUE(until([&] { return shows("Start typing to search across movies and shows."); }))
      << "back from a pasted link empties the field";

  // "Request it" keeps the text; back shows the same rows again.
  t.enterText(ui::find::byKey("search-field"), "lantern");
  clock->advance(300);
  ASSERT_TRUE(until([&] { return showsRow("The Lantern Keeper"); }));
  t.tap(ui::find::byKey("search-request-not-here"));
  ASSERT_TRUE(until([&] { return shows("Back to search"); }));
  t.tap(ui::find::byKey("request-back"));
  ASSERT_TRUE(until([&] { return showsRow("The Lantern Keeper"); }));
  EXPECT_EQ(searches(), 1u);

  AppEdition::amharic = true;
  t.enterText(ui::find::byKey("search-field"), "tt0111161");
  clock->advance(300);
  ASSERT_TRUE(until([&] { return searches() == 2; }));
  EXPECT_EQ(svc.requests("GET", "/svc/api/search")[1].param("q"), "tt0111161");
  EXPECT_FALSE(shows("Back to search"));
}

// The panel stands where it is through the field's states: the link above the rows takes room
// kept for it, so neither its coming nor its going moves the panel (whose blur it would read anew).
TEST_F(SearchOverlayTest, ThePanelStandsStillAsTheLinkAboveTheRowsComesAndGoes) {
  svc.on("GET", "/svc/api/search/popular").json({{"terms", {"lantern"}}});
  open();
  ASSERT_TRUE(until([&] { return shows("lantern"); }));
  t.pumpAndSettle();  // the overlay's entrance has ended
  const ui::Rect empty = t.rect(ui::find::byKey("search-panel"));
  EXPECT_EQ(t.dumpSemantics().find("Not here"), std::string::npos) << "the room kept for the link is not read";
  t.enterText(ui::find::byKey("search-field"), "lantern");
  ASSERT_TRUE(t.exists(ui::find::byType<Skeleton>()));
  EXPECT_EQ(t.rect(ui::find::byKey("search-panel")), empty) << "the placeholder";
  clock->advance(300);
  ASSERT_TRUE(until([&] { return showsRow("The Lantern Keeper"); }));
  ASSERT_TRUE(t.exists(ui::find::byKey("search-request-not-here")));
  EXPECT_EQ(t.rect(ui::find::byKey("search-panel")), empty) << "the rows and the link";
  t.tap(ui::find::byKey("search-request-not-here"));
  ASSERT_TRUE(until([&] { return shows("Back to search"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey("search-request-not-here")));
  EXPECT_EQ(t.rect(ui::find::byKey("search-panel")), empty) << "the title-request panel";
  EXPECT_EQ(ui::unnamedControls(t), "");
}

// A long answer builds only the rows in view, and those past it between frames.
TEST_F(SearchOverlayTest, ALongAnswerBuildsOnlyTheRowsNearTheView) {
  svc.on("GET", "/svc/api/search/popular").status(404);
  Json rows = Json::array();
  for (int i = 1; i <= 300; ++i)
    rows.push_back({{"content_id", i}, {"title", "Lantern " + std::to_string(i)}, {"content_type", "MOVIE"}});
  svc.on("GET", "/svc/api/search").json({{"results", rows}});
  open();
  t.enterText(ui::find::byKey("search-field"), "lantern");
  clock->advance(300);
  // The first frame the rows are built in, unseen or not.
  ASSERT_TRUE(until([&] { return shows("Lantern 1"); }));
  EXPECT_TRUE(t.exists(ui::find::byKey("search-row-0")));
  EXPECT_FALSE(t.exists(ui::find::byKey("search-row-299")));
  int built = 0;
  while (t.exists(ui::find::byKey("search-row-" + std::to_string(built + 1)))) ++built;
  EXPECT_LT(t.rect(ui::find::byKey("search-row-" + std::to_string(built))).y, 720)
      << "the frame that brings the answer builds no row below the window";
  for (int i = 0; i < 30; ++i) {
    base::runUntil([] { return false; }, 2);
    t.pump(16);
  }
  int ahead = built;
  while (t.exists(ui::find::byKey("search-row-" + std::to_string(ahead + 1)))) ++ahead;
  EXPECT_GE(ahead, built + 5);
  EXPECT_FALSE(t.exists(ui::find::byKey("search-row-299")));
}

// The answer's rows are built, laid out and painted unseen while the placeholder stands, in the
// loop's idle turns: the frame that shows them builds no row and paints none afresh.
TEST_F(SearchOverlayTest, TheAnswersRowsArePaintedUnseenBeforeTheFrameThatShowsThem) {
  svc.on("GET", "/svc/api/search/popular").status(404);
  Json rows = Json::array();
  for (int i = 1; i <= 40; ++i)
    rows.push_back({{"content_id", i}, {"title", "Lantern " + std::to_string(i)}, {"content_type", "MOVIE"}});
  svc.on("GET", "/svc/api/search").json({{"results", rows}});
  open();
  t.enterText(ui::find::byKey("search-field"), "lantern");
  clock->advance(300);
  bool shown = false, heldUnseen = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    t.pump(16);
    shown = showsRow("Lantern 1");
    heldUnseen = heldUnseen || (shows("Lantern 1") && !shown && !t.exists(ui::find::byKey("search-request-not-here")));
    // The loop between frames, as the window's runs it (the answer comes on it).
    base::runUntil([] { return false; }, 2);
    base::runUntil([] { return !ui::IdleWork::pending(); }, 1000);
  }
  ASSERT_TRUE(shown);
  EXPECT_TRUE(heldUnseen) << "the rows are built while the placeholder stands";
  const ui::FrameStats& f = t.stage().lastFrame();
  EXPECT_LT(f.built, 4);
  EXPECT_LT(f.laidOut, 60) << "the rows were laid out unseen";
  EXPECT_LT(f.painted, 120) << "the rows' pixels were painted ahead";
  EXPECT_TRUE(t.exists(ui::find::byKey("search-request-not-here")));
  EXPECT_NE(t.dumpSemantics().find("Lantern 2"), std::string::npos) << "the rows shown are read";
}

// The type and icons of the first query and of its rows are ready before the viewer types: the
// frames that show the text typed and the answer's rows match no face and parse no icon.
TEST_F(SearchOverlayTest, TheFirstQueryAndItsRowsFindTheirTypeAndIconsReady) {
  svc.on("GET", "/svc/api/search/popular").status(404);
  svc.on("GET", "/svc/api/search")
      .json({{"results",
              {{{"content_id", 101}, {"title", "The Lantern Keeper"}, {"content_type", "MOVIE"}, {"mean_rating", 7.4}},
               {{"content_id", 102},
                {"title", "Lanterns"},
                {"content_type", "SERIES"},
                {"release_date", "2001-01-01"}}}}});
  open();
  ASSERT_TRUE(base::runUntil([] { return !ui::IdleWork::pending(); }, 5000));
  t.pump();
  const int faces = ui::fontStylesMatched(), icons = ui::svgDocumentsParsed();
  t.enterText(ui::find::byKey("search-field"), "lantern");
  ASSERT_TRUE(t.exists(ui::find::byKey("search-clear")));
  clock->advance(300);
  ASSERT_TRUE(until([&] { return showsRow("The Lantern Keeper"); }));
  EXPECT_TRUE(shows("7.4"));
  EXPECT_EQ(ui::fontStylesMatched(), faces);
  EXPECT_EQ(ui::svgDocumentsParsed(), icons);
}

}  // namespace
}  // namespace bl
