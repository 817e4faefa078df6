// The filtered browse against the fake service, on the fake clock: the query
// it sends, one request for quick changes, late answers, the filter sheet's
// answer and a genre filter whose genre list cannot be loaded.
#include "features/browse/browse_screen.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/browse/browse_test_fixture.h"
#include "features/browse/data/browse_vocabulary.h"
#include "features/browse/widgets/browse_filter_sheet.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;
using Query = BrowseQuery;

Json title(int id) {
  return {{"content_id", id},
          {"title", "Title " + std::to_string(id)},
          {"content_type", "MOVIE"},
          {"release_date", "2020-01-01"},
          {"mean_rating", 7.5}};
}
// A missing total leaves the key out of the answer, which differs from sending 0.
Json answer(std::vector<int> ids, std::optional<int> total = std::nullopt, bool capped = false) {
  Json items = Json::array();
  for (int id : ids) items.push_back(title(id));
  Json j = {{"items", items}, {"capped", capped}};
  if (total) j["total"] = *total;
  return j;
}

// Starts from a default-constructed filter and lets the callback change the fields a case is
// about, so each case lists just its differences.
CollectionFilterState with(std::function<void(CollectionFilterState&)> f) {
  CollectionFilterState s;
  f(s);
  return s;
}

TEST(BrowseQueryRule, FollowsTheKeyOrderAndOmissions) {
  // The list holds an id of 0, which must be skipped, and Drama twice, where the later id 12 must
  // win over 3.
  const std::vector<ApiGenre> genres = {{.id = 3, .title = "Drama"},
                                        {.id = 0, .title = "Zero"},
                                        {.id = 9, .title = "Crime"},
                                        {.id = 12, .title = "Drama"}};
  const struct {
    CollectionFilterState filter;
    Query query;
  } cases[] = {
      {browseOpeningFilter(),
       {{"content_type", "MOVIE"},
        {"min_rating", "7"},
        {"min_votes", "50000"},
        {"sort_by", "year"},
        {"sort_order", "desc"}}},
      {CollectionFilterState::defaults(), {}},
      {with([](auto& s) {
         // Of these four genres, Unknown is not in the list and Zero has no usable id, so "9,12"
         // is left, in the order picked. The ages, in contrast, come out in the fixed order
         // "all,7,18".
         s.type = "TV Show";
         s.genres = {"Crime", "Unknown", "Zero", "Drama"};
         s.yearFrom = 1990;
         s.yearTo = 1999;
         s.maxVotes = 900;
         s.countries = {"Japan", "France"};
         s.languages = {"French"};
         s.audio = {"English"};
         s.ages = {"18", "7", "all"};
         s.sort = "Title";
         s.order = SortOrder::asc;
       }),
       {{"content_type", "SERIES"},
        {"genres", "9,12"},
        {"year_from", "1990"},
        {"year_to", "1999"},
        {"max_votes", "900"},
        {"countries", "Japan,France"},
        {"languages", "French"},
        {"audio", "English"},
        {"age", "all,7,18"},
        {"sort_by", "title"},
        {"sort_order", "asc"}}},
      {with([](auto& s) {
         // "All" adds no content_type, and the order, which this case does not set, is sent as
         // desc.
         s.type = "All";
         s.ages = {"18", "7"};
         s.sort = "Runtime";
       }),
       {{"age", "7,18"}, {"sort_by", "runtime"}, {"sort_order", "desc"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(browseQuery(c.filter, genres), c.query);
}

TEST(BrowseResultViews, CountLabelsAndTheColumnRule) {
  EXPECT_EQ(browseCountLabel(1, false), "1 result");
  EXPECT_EQ(browseCountLabel(1, true), "1+ results");
  EXPECT_EQ(browseCountLabel(0, false), "0 results");
  EXPECT_EQ(browseCountLabel(12, false), "12 results");
  // At 500 the plain division gives two columns, so the minimum of three applies. At 1400 the
  // usable width is 1368 and 1380 / 162 gives 8, with cards (1368 - 84) / 8 = 160.5 wide.
  const struct {
    double width;
    int columns;
    double card;
  } cases[] = {{500, 3, 148}, {1400, 8, (1368 - 7 * 12) / 8.0}, {1280, 7, (1248 - 72) / 7.0}};
  for (const auto& c : cases) {
    const BrowseGridGeometry g = browseGridGeometry(c.width);
    EXPECT_EQ(g.columns, c.columns) << c.width;
    EXPECT_DOUBLE_EQ(g.cardWidth, c.card) << c.width;
    EXPECT_DOUBLE_EQ(g.posterHeight, c.card / 0.6818181818181818);
  }
  // The wording for descending order comes first in the pair, so for Title that is "Z → A".
  EXPECT_EQ(browseSortDirections("Default"), std::make_pair(std::string("Most first"), std::string("Least first")));
  EXPECT_EQ(browseSortDirections("Title"), std::make_pair(std::string("Z → A"), std::string("A → Z")));
}

class BrowseScreenTest : public BrowsePageTest {
 protected:
  // The vocabularies and the remembered filter last for the whole process. They are cleared before
  // the test, and again in TearDown, so that no test inherits them from another.
  void SetUp() override {
    BrowsePageTest::SetUp();
    GenreVocabulary::resetForTest();
    BrowseVocabulary::resetForTest();
    resetRememberedBrowseFilterForTest();
    svc.on("GET", "/svc/api/home/genres")
        .json({{"genres", {{{"id", 3}, {"title", "Drama"}}, {{"id", 9}, {"title", "Crime"}}}}});
    svc.on("GET", "/svc/api/content/browse/*").json({{"items", Json::array()}});
  }
  void TearDown() override {
    BrowsePageTest::TearDown();
    GenreVocabulary::resetForTest();
    BrowseVocabulary::resetForTest();
    resetRememberedBrowseFilterForTest();
  }
  void mount() {
    mountPage([] { return ui::make<BrowseScreen>(); });
  }
  std::vector<fake::RecordedRequest> browses() const { return svc.requests("GET", "/svc/api/content/browse"); }
};

TEST_F(BrowseScreenTest, TheFirstScreenAsksWithTheOpeningFilterAndAChipRemovalAsksOnceAfterTheDelay) {
  svc.on("GET", "/svc/api/content/browse").json(answer({1, 2, 3}, 3));
  mount();
  ASSERT_TRUE(until([&] { return shows("3 results"); }));
  ASSERT_EQ(browses().size(), 1u);
  // The recorded parameters are compared in order, so this also fixes the order in which the pairs
  // are sent.
  EXPECT_EQ(browses()[0].params, (Query{{"content_type", "MOVIE"},
                                        {"min_rating", "7"},
                                        {"min_votes", "50000"},
                                        {"sort_by", "year"},
                                        {"sort_order", "desc"}}));
  EXPECT_TRUE(shows("Title 2"));
  EXPECT_EQ(ui::unnamedControls(t), "");

  // Three chips off within 250 ms: the placeholder at once, one request for the last filter.
  for (int i = 0; i < 3; ++i) {
    // The keys go by position, so after each removal the next chip becomes number 0. The three
    // taps take off the type, the rating and the votes, and leave the sort.
    t.tap(ui::find::byKey("browse-chip-0"));
    t.pump();
    EXPECT_TRUE(t.exists(ui::find::byKey("browse-skeleton")));
    clock->advance(100);
    t.pump();
  }
  // The last tap came at 200 ms and the clock now stands at 300, so 150 more reaches 450, exactly
  // 250 after that tap.
  clock->advance(150);
  ASSERT_TRUE(reached("GET", "/svc/api/content/browse", 2));
  ASSERT_TRUE(until([&] { return shows("3 results"); }));
  // Checked after the results are back, so an extra request from one of the first two taps would
  // be counted.
  EXPECT_EQ(browses().size(), 2u);
  EXPECT_EQ(browses()[1].params, (Query{{"sort_by", "year"}, {"sort_order", "desc"}}));
  ASSERT_TRUE(rememberedBrowseFilter());
  EXPECT_EQ(rememberedBrowseFilter()->type, "All");

  // The next browse screen starts from the remembered filter (its answer comes from the client's memory).
  t.mount(ui::Nothing());
  mount();
  ASSERT_TRUE(until([&] { return shows("3 results"); }));
  // One chip, the sort, shows that the new screen took up the remembered filter; the opening
  // filter would bring four.
  EXPECT_TRUE(t.exists(ui::find::byKey("browse-chip-0")));
  EXPECT_FALSE(t.exists(ui::find::byKey("browse-chip-1")));
  EXPECT_FALSE(shows("Movie"));
}

TEST_F(BrowseScreenTest, ALateAnswerNeverReplacesNewerTitlesAndEmptyAnswersSayWhy) {
  // The answer is held back, and the reference is kept so that the test can release it after the
  // newer one.
  auto& slow = svc.on("GET", "/svc/api/content/browse").hold();
  mount();
  ASSERT_TRUE(reached("GET", "/svc/api/content/browse", 1));
  svc.on("GET", "/svc/api/content/browse").json(answer({}, 0));
  // Reset leaves no active filter, so the empty answer gets the text about nothing to browse and
  // not the advice to clear a filter.
  t.tap(ui::find::byKey("browse-reset"));
  clock->advance(250);
  ASSERT_TRUE(until([&] { return shows("Nothing matches."); }));
  EXPECT_TRUE(shows("There is nothing to browse right now."));
  slow.json(answer({7}, 1));
  slow.release();
  // Lets the released answer arrive before the checks; without this they could pass just because
  // it was still on its way.
  exchangesEnd();
  t.pump();
  EXPECT_FALSE(shows("Title 7")) << "the older request's answer was dropped";
  EXPECT_TRUE(shows("0 results"));
}

TEST_F(BrowseScreenTest, AGenreFilterWithoutItsGenreListShowsTheFailureAndSendsNothingUntilRetry) {
  // Drops the routes from SetUp, the genre list among them. The browse path itself would answer,
  // so the absence of browse requests shows that the screen held back by itself.
  svc.reset();
  svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
  svc.on("GET", "/svc/api/content/browse").json(answer({1}, 1));
  CollectionFilterState drama = browseOpeningFilter();
  drama.genres = {"Drama"};
  // Has to come before mount(), since the state reads the remembered filter once, when it starts.
  rememberBrowseFilter(drama);
  mount();
  ASSERT_TRUE(until([&] { return shows("Couldn't load Browse."); }));
  EXPECT_TRUE(browses().empty()) << "titles of every genre would show under the genre chip";
  EXPECT_TRUE(shows("Drama"));

  svc.on("GET", "/svc/api/home/genres").json({{"genres", {{{"id", 3}, {"title", "Drama"}}}}});
  t.tap(ui::find::byKey("browse-retry"));
  ASSERT_TRUE(until([&] { return shows("1 result"); }));
  // One request at opening, although initState() and fetch() both ask for the list there, and one
  // for Retry.
  EXPECT_EQ(svc.requests("GET", "/svc/api/home/genres").size(), 2u) << "Retry asks for the genres again";
  ASSERT_EQ(browses().size(), 1u);
  EXPECT_EQ(browses()[0].param("genres"), "3");
}

TEST_F(BrowseScreenTest, TheSheetAnswersItsDraftOnlyThroughShowResultsAndAnUnchangedAnswerSendsNothing) {
  svc.on("GET", "/svc/api/content/browse").json(answer({1, 2}, 2));
  mount();
  ASSERT_TRUE(until([&] { return shows("2 results"); }));
  t.tap(ui::find::byKey("browse-filters"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("sheet-show")); }));
  EXPECT_TRUE(shows("Newest first"));
  EXPECT_TRUE(shows("Drama")) << "the genres loaded when the screen opened";
  t.tap(ui::find::byKey("sheet-show"));
  ASSERT_TRUE(until([&] { return !t.exists(ui::find::byKey("sheet-show")); }));
  // Well past the 250 ms delay, so a request that had been scheduled by mistake would be out by
  // now.
  clock->advance(1000);
  t.pump();
  exchangesEnd();
  EXPECT_EQ(browses().size(), 1u);
  EXPECT_FALSE(rememberedBrowseFilter()) << "an answer that asks the same changes nothing";

  // A change closed with the cross answers nothing.
  t.tap(ui::find::byKey("browse-filters"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("sheet-show")); }));
  // Changes the draft inside the sheet. Had the cross handed it over, the query would differ and a
  // second request would follow.
  t.tap(ui::find::byKey("rating-8"));
  t.tap(ui::find::byKey("sheet-close"));
  ASSERT_TRUE(until([&] { return !t.exists(ui::find::byKey("sheet-show")); }));
  clock->advance(1000);
  t.pump();
  EXPECT_EQ(browses().size(), 1u);

  // A sort chip sets its own direction; Show results asks once, after the delay.
  t.tap(ui::find::byKey("browse-filters"));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("sheet-show")); }));
  t.tap(ui::find::byKey("sort-Title"));
  t.pump();
  // The screen opened with the order descending, so this text shows that picking Title turned it
  // to ascending.
  EXPECT_TRUE(shows("A → Z"));
  t.tap(ui::find::byKey("genre-Drama"));
  t.tap(ui::find::byKey("sheet-show"));
  ASSERT_TRUE(until([&] { return browses().size() == 2; }));
  // The genre is sent by its id, 3, and stands right after the type, although it was picked after
  // the sort.
  EXPECT_EQ(browses()[1].params, (Query{{"content_type", "MOVIE"},
                                        {"genres", "3"},
                                        {"min_rating", "7"},
                                        {"min_votes", "50000"},
                                        {"sort_by", "title"},
                                        {"sort_order", "asc"}}));
  ASSERT_TRUE(rememberedBrowseFilter());
  EXPECT_EQ(rememberedBrowseFilter()->genres, TextSet({"Drama"}));
}

// A row of cards costs more than a frame has to spare: the next rows are built between frames,
// before the wheel brings them in, and no further.
TEST_F(BrowseScreenTest, RowsPastTheViewAreBuiltBetweenFrames) {
  std::vector<int> ids;
  for (int i = 1; i <= 200; ++i) ids.push_back(i);
  svc.on("GET", "/svc/api/content/browse").json(answer(ids, 200));
  mount();
  ASSERT_TRUE(until([&] { return shows("200 results"); }));
  // Seven to a row at this width: rows 0-2 lie in view or near it, rows 3 and 4 ahead of it.
  ASSERT_EQ(browseGridGeometry(1280).columns, 7);
  // Title 22 is the first of row 3, as 3 * 7 = 21 titles come before it. It is missing at first,
  // which shows that the row was not built along with the first results.
  EXPECT_FALSE(shows("Title 22"));
  // Title 35 ends row 4 and Title 36 opens row 5, so this pair of checks marks exactly how far the
  // list builds ahead: two rows and no more.
  EXPECT_TRUE(until([&] { return shows("Title 35"); }));
  EXPECT_FALSE(shows("Title 36"));
}

}  // namespace
}  // namespace bl
