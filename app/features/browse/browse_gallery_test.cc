// Browse's pictures at the window sizes viewers have: the hub, the filtered
// browse with its chips and its filter sheet, and tag browse in both modes.
#include <gtest/gtest.h>

#include "features/browse/browse_hub_screen.h"
#include "features/browse/browse_screen.h"
#include "features/browse/browse_test_fixture.h"
#include "features/browse/data/browse_vocabulary.h"
#include "features/browse/tag_browse_screen.h"
#include "testing/pictures.h"
#include "ui/input/pointer.h"

namespace bl {
namespace {

using base::Json;

// Builds the same list on every run, which the picture comparison depends on. With from = 1 the
// first item has id 1, "The Lantern Keeper", year 2011 and rating 6.8. Names repeat after eight
// items, so id 9 has the title of id 1 again, but the year 2019.
Json titles(int n, int from = 1) {
  static const char* names[] = {"Salt and Cedar", "The Lantern Keeper", "Night Ferry",    "Paper Kites",
                                "Quiet Engines",  "Ember Street",       "Blue Nile Dawn", "Hollow Orchard"};
  Json out = Json::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"content_id", from + i},
                   {"title", names[(from + i) % 8]},
                   {"content_type", "MOVIE"},
                   {"release_date", std::to_string(2010 + (from + i) % 14) + "-05-01"},
                   {"mean_rating", 6.5 + ((from + i) % 7) * 0.3}});
  return out;
}

// Serves one fixed catalogue to all the gallery tests. The totals stubbed here are the texts the
// tests wait for, such as "10 results" and "9 titles", so the two must change together.
class BrowseGallery : public BrowsePageTest {
 protected:
  void SetUp() override {
    BrowsePageTest::SetUp();
    // A desktop viewer with a mouse: the cards keep their quick actions for the hover.
    ui::mouseSeen().set(true);
    // The vocabularies and the remembered filter outlive a page, so what an earlier test loaded or
    // picked would otherwise show up in these pictures.
    GenreVocabulary::resetForTest();
    BrowseVocabulary::resetForTest();
    resetRememberedBrowseFilterForTest();
    svc.on("GET", "/svc/api/home/genres")
        .json({{"genres",
                {{{"id", 1}, {"title", "Drama"}},
                 {{"id", 2}, {"title", "Thriller"}},
                 {{"id", 3}, {"title", "Comedy"}},
                 {{"id", 4}, {"title", "Family"}}}}});
    // Gives browse paths below this one an empty list, so that a page asking for a vocabulary gets
    // an answer; countries has its own list next.
    svc.on("GET", "/svc/api/content/browse/*").json({{"items", Json::array()}});
    svc.on("GET", "/svc/api/content/browse/countries")
        .json({{"items", {{{"title", "Ethiopia"}, {"count", 3}}, {{"title", "Japan"}, {"count", 2}}}}});
    svc.on("GET", "/svc/api/content/browse").json({{"items", titles(10)}, {"total", 10}});
    svc.on("GET", "/svc/api/watch-type/*").json({{"content", Json::array()}});
    // The first row's key has a hyphen, while the hub looks for "top_rated", so it is drawn as a
    // plain rail and not as the sliced top-rated section. Its eight different titles pass the
    // hub's minimum of five; for the franchises row a single franchise is enough.
    svc.on("GET", "/svc/api/home")
        .json({{"rows",
                {{{"kind", "watch_type"},
                  {"key", "top-rated"},
                  {"slug", "top-rated"},
                  {"name", "Top rated"},
                  {"content", titles(8)}},
                 {{"kind", "special"},
                  {"key", "franchises"},
                  {"name", "Featured Franchises"},
                  {"franchises",
                   {{{"id", 7},
                     {"slug", "cycle"},
                     {"name", "The Cartographer Cycle"},
                     {"titleCount", 4},
                     {"startYear", 2019},
                     {"endYear", 2023}}}}}}}});
    svc.on("GET", "/svc/api/content/tags")
        .json({{"groups", {{{"id", "plot"}, {"label", "Plot"}}, {{"id", "mood"}, {"label", "Mood"}}}},
               {"tags",
                {{{"slug", "heist"}, {"label", "Heist"}, {"group", "plot"}, {"count", 42}},
                 {{"slug", "revenge"}, {"label", "Revenge"}, {"group", "plot"}, {"count", 31}},
                 {{"slug", "time-travel"}, {"label", "Time travel"}, {"group", "plot"}, {"count", 1200}},
                 {{"slug", "slow-burn"}, {"label", "Slow burn"}, {"group", "mood"}, {"count", 18}}}}});
    svc.on("GET", "/svc/api/content/tags/browse").json({{"items", titles(9)}, {"total", 9}});
  }
  void TearDown() override {
    // The base teardown runs first and the shared stores are emptied after it, leaving nothing
    // behind for later tests in the same process.
    BrowsePageTest::TearDown();
    GenreVocabulary::resetForTest();
    BrowseVocabulary::resetForTest();
    resetRememberedBrowseFilterForTest();
  }
  // Brings the page to rest before a picture: 60 steps of 50 move the clock by 3000 in all, with a
  // frame after each step so that animations advance. Exchanges with the service are then
  // finished, and one more frame draws what they changed.
  void settle() {
    for (int i = 0; i < 60; ++i) {
      clock->advance(50);
      t.pump();
    }
    exchangesEnd();
    t.pump();
  }
};

TEST_F(BrowseGallery, TheHubAtBothWidths) {
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
    t.setWindow(size);
    mountPage([] { return ui::make<BrowseHubScreen>(); });
    // The hub shows skeletons until the home answer is in, so this heading marks the moment when
    // the rows are there.
    ASSERT_TRUE(until([&] { return shows("Featured Franchises"); }));
    settle();
    // The cast drops the decimals that std::to_string would give a floating-point width: 1280
    // gives "1280x720". The height is written out, so a size with another height needs a change
    // here too.
    const std::string name = std::to_string(int(size.width)) + "x720";
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/browse/hub-" + name + ".png"));
    // Takes the page away before the next size, so the second pass starts with a new state and not
    // with the scroll position and rows of the first.
    t.mount(ui::Nothing());
    t.pump();
  }
}

TEST_F(BrowseGallery, TheFilteredBrowseWithItsChipsAndItsSheet) {
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
    t.setWindow(size);
    mountPage([] { return ui::make<BrowseScreen>(); });
    ASSERT_TRUE(until([&] { return shows("10 results"); }));
    settle();
    const std::string name = std::to_string(int(size.width)) + "x720";
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/browse/browse-" + name + ".png"));
    t.tap(ui::find::byKey("browse-filters"));
    // The sheet's button stands for the sheet being open; it is waited for but not tapped in this
    // test.
    ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("sheet-show")); }));
    settle();
    // Picks one genre so that the picture shows a chosen option beside the others.
    t.tap(ui::find::byKey("genre-Drama"));
    settle();
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/browse/filter-sheet-" + name + ".png"));
    t.mount(ui::Nothing());
    t.pump();
  }
}

TEST_F(BrowseGallery, TagBrowseInBrowseAndSearchModes) {
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
    t.setWindow(size);
    // Starting with one tag puts the screen straight into its results, which is the browse mode of
    // the first picture.
    mountPage([] { return ui::make<TagBrowseScreen>(std::vector<std::string>{"heist"}); });
    ASSERT_TRUE(until([&] { return shows("9 titles"); }));
    settle();
    const std::string name = std::to_string(int(size.width)) + "x720";
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/browse/tags-" + name + ".png"));
    // Of the four stubbed labels, "Revenge" alone contains "re", so the search picture has one
    // match to show.
    t.enterText(ui::find::byKey("tag-search"), "re");
    settle();
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/browse/tags-search-" + name + ".png"));
    t.mount(ui::Nothing());
    t.pump();
  }
}

}  // namespace
}  // namespace bl
