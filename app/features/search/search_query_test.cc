// The search panel's query engine against the fake service, on the fake clock:
// what reaches the service as the viewer types, pages and switches category,
// and which rows show.
#include "features/search/search_query.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/async/run_until.h"
#include "core/edition.h"
#include "features/home/data/home_test_fixture.h"

namespace bl {
namespace {

using base::Json;

// Builds one row of the service's answer. Without a slug the franchise_slug key is left out
// altogether, not sent as null. The tests below pass id 0 for a row that has no id to be matched
// on.
Json item(int id, std::optional<std::string> slug = std::nullopt) {
  Json j = {{"content_id", id}, {"title", "Title " + std::to_string(id)}, {"content_type", "MOVIE"}};
  if (slug) j["franchise_slug"] = *slug;
  return j;
}

class SearchQueryTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    engine = make();
  }
  // The engine goes first, so answers still held come back to nobody, and they are released before
  // the base class tears down so that no exchange is left waiting.
  void TearDown() override {
    engine.reset();
    svc.releaseAll();
    settleExchanges();
    HomeDataTest::TearDown();
  }
  // The hooks note their calls in the fixture, which outlives the engine. A title link here is
  // text that begins with tt: rfind with position 0 can only match at the start, so " tt1" counts
  // only once it has been trimmed.
  std::unique_ptr<SearchQuery> make() {
    return std::make_unique<SearchQuery>(SearchQuery::Hooks{
        .changed = [this] { ++rebuilds; },
        .record = [this](const std::string& t) { recorded.push_back(t); },
        .markPrivate = [this](const std::string& t) { privates.push_back(t); },
        .isTitleLink = [](const std::string& t) { return t.rfind("tt", 0) == 0; },
        .open = [this](const SearchResult& r) { opened.push_back(r.title); },
    });
  }
  // Lets every exchange end; the clock only moves when asked.
  void settle() { exchangesEnd(); }
  std::vector<fake::RecordedRequest> searches() const { return svc.requests("GET", "/svc/api/search"); }
  std::vector<std::int64_t> shownIds() const {
    std::vector<std::int64_t> ids;
    if (engine->results())
      for (const SearchResult& r : *engine->results()) ids.push_back(r.contentId);
    return ids;
  }

  std::unique_ptr<SearchQuery> engine;
  int rebuilds = 0;
  std::vector<std::string> recorded, privates, opened;
};

TEST_F(SearchQueryTest, OneSearchPerSettledQueryWithItsKeysAndNoneForRowsShown) {
  svc.on("GET", "/svc/api/search").json({{"results", {item(1), item(2)}}});
  engine->onTyped("du");
  // The delay starts again with each change: "du" comes at 0 ms and "dune " at 200 ms, so the
  // search is due at 500 ms. The next advance stops at 499, and the single millisecond after it
  // sends the request.
  clock->advance(200);
  engine->onTyped("dune ");
  clock->advance(299);
  settle();
  EXPECT_TRUE(searches().empty());
  EXPECT_FALSE(engine->results());
  clock->advance(1);
  ASSERT_TRUE(reached("GET", "/svc/api/search", 1));
  settle();
  ASSERT_EQ(searches().size(), 1u);
  // searches() returns a new vector on each call, so it is kept under a name for the reference
  // below to stay valid.
  const auto all = searches();
  const auto& r = all[0];
  EXPECT_EQ(r.param("q"), "dune");
  EXPECT_EQ(r.param("limit"), "20");
  EXPECT_FALSE(r.param("offset"));
  EXPECT_FALSE(r.param("content_type"));
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_TRUE(recorded.empty()) << "seeing results records nothing";

  // A selection-only change and Enter on the shown query fetch nothing; Enter records it.
  engine->onTyped("dune ");
  // The history gets the text as typed, trailing space included, while the service got it trimmed.
  // Moving the clock well past 300 ms shows that neither call left a search waiting.
  engine->submit();
  clock->advance(1000);
  settle();
  EXPECT_EQ(searches().size(), 1u);
  EXPECT_EQ(recorded, (std::vector<std::string>{"dune "}));

  // Spaces only: no request, no rows.
  engine->onTyped("   ");
  clock->advance(1000);
  settle();
  EXPECT_EQ(searches().size(), 1u);
  EXPECT_FALSE(engine->results());
}

TEST_F(SearchQueryTest, ACategoryChangeSearchesAtOnceUnderItsKey) {
  svc.on("GET", "/svc/api/search").json({{"results", {item(1)}}});
  engine->setCategory(SearchCategory::series);
  settle();
  EXPECT_TRUE(searches().empty()) << "an empty field sends nothing";

  engine->onTyped("dune");
  clock->advance(300);
  ASSERT_TRUE(reached("GET", "/svc/api/search", 1));
  settle();
  EXPECT_EQ(searches()[0].param("content_type"), "SERIES");

  // The clock is not advanced here, so the second request shows that a category change skips the
  // typing delay.
  engine->setCategory(SearchCategory::anime);
  ASSERT_TRUE(reached("GET", "/svc/api/search", 2));
  settle();
  EXPECT_EQ(searches()[1].param("content_type"), "ANIME");
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1}));

  engine->setCategory(SearchCategory::anime);
  clock->advance(1000);
  settle();
  EXPECT_EQ(searches().size(), 2u) << "choosing the current category changes nothing";
}

TEST_F(SearchQueryTest, RowsNeverRepeatAcrossPagesAndAPageOfRepeatsPullsTheNextAtOnce) {
  // The slug saga comes with ids 2, 3 and 9, and only the first of them may show. hasMore turns
  // false only at offset 7, the sum of four and three rows, so a third page stays on offer after
  // the second.
  svc.on("GET", "/svc/api/search").handle([](const fake::RecordedRequest& r) {
    const std::string offset = r.param("offset").value_or("0");
    Json results = offset == "0"   ? Json{item(1), item(2, "saga"), item(0), item(3, "saga")}
                   : offset == "4" ? Json{item(1), item(0), item(9, "saga")}
                                   : Json{item(4)};
    return fake::jsonAnswer({{"results", results}, {"hasMore", offset != "7"}});
  });
  engine->onTyped("saga");
  clock->advance(300);
  ASSERT_TRUE(base::runUntil([&] { return engine->results().has_value(); }, 5000));
  // The second franchise row of the same slug is dropped; a row without slug or id is kept.
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 0}));

  // The second page repeats all but a keyless row, which still counts as added.
  engine->loadMore();
  ASSERT_TRUE(base::runUntil([&] { return shownIds().size() == 4; }, 5000));
  // Gives an unwanted third request the chance to appear. The one keyless row added by the second
  // page is enough to end the run, so the count stays at two.
  settle();
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 0, 0}));
  ASSERT_EQ(searches().size(), 2u);
  // The offset counts the four rows received, not the three shown. Counting shown rows would ask
  // from 3 and fetch the last row again.
  EXPECT_EQ(searches()[1].param("offset"), "4");
}

TEST_F(SearchQueryTest, APageOfOnlyRepeatsFetchesTheFollowingPageWithoutTheView) {
  svc.on("GET", "/svc/api/search").handle([](const fake::RecordedRequest& r) {
    const std::string offset = r.param("offset").value_or("0");
    Json results = offset == "2" ? Json{item(1), item(2)} : offset == "0" ? Json{item(1), item(2)} : Json{item(5)};
    return fake::jsonAnswer({{"results", results}, {"hasMore", offset != "4"}});
  });
  engine->onTyped("x");
  clock->advance(300);
  ASSERT_TRUE(base::runUntil([&] { return engine->results().has_value(); }, 5000));
  // One call leads to two requests: the page at offset 2 adds no row, so the engine goes on to
  // offset 4 by itself.
  engine->loadMore();
  ASSERT_TRUE(base::runUntil([&] { return shownIds().size() == 3; }, 5000));
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 5}));
  settle();
  EXPECT_FALSE(engine->loadingMore());
  EXPECT_FALSE(engine->canLoadMore());
}

TEST_F(SearchQueryTest, AFailedFirstPageShowsFailureAndEnterOrRetryAsksAgain) {
  // The first request gets the 400 and the next one gets row 7, so the rows can only come from the
  // retry.
  svc.on("GET", "/svc/api/search").status(400).json({{"message", "no"}}).then().json({{"results", {item(7)}}});
  engine->onTyped("dune");
  clock->advance(300);
  ASSERT_TRUE(base::runUntil([&] { return engine->failed(); }, 5000));
  EXPECT_FALSE(engine->results());
  engine->retry();
  ASSERT_TRUE(base::runUntil([&] { return engine->results().has_value(); }, 5000));
  EXPECT_FALSE(engine->failed());
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{7}));
}

TEST_F(SearchQueryTest, AnOlderQuerysAnswerAndAnswersAfterCloseChangeNothing) {
  // The answer is kept back until release, so that the older one can be made to land after the
  // newer one.
  auto& slow = svc.on("GET", "/svc/api/search").hold();
  engine->onTyped("old");
  clock->advance(300);
  ASSERT_TRUE(reached("GET", "/svc/api/search", 1));
  svc.on("GET", "/svc/api/search").json({{"results", {item(2)}}});
  engine->onTyped("new");
  clock->advance(300);
  ASSERT_TRUE(base::runUntil([&] { return engine->results().has_value(); }, 5000));
  slow.release();
  settle();
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{2}));

  // Closed while the page is in flight: nothing happens when it lands.
  svc.on("GET", "/svc/api/search").hold();
  engine->onTyped("gone");
  clock->advance(300);
  ASSERT_TRUE(reached("GET", "/svc/api/search", 3));
  // Counted only now, since typing and starting the search may cause rebuilds of their own.
  const int before = rebuilds;
  engine.reset();
  svc.releaseAll();
  settle();
  EXPECT_EQ(rebuilds, before);
}

TEST_F(SearchQueryTest, APrivateSearchShowsItsRowsAndLeavesTheHistory) {
  svc.on("GET", "/svc/api/search").json({{"results", {item(3)}}, {"private", true}});
  engine->onTyped("Some Query");
  clock->advance(300);
  ASSERT_TRUE(base::runUntil([&] { return engine->results().has_value(); }, 5000));
  EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(privates, (std::vector<std::string>{"Some Query"}));
}

TEST_F(SearchQueryTest, ATitleLinkOpensTheRequestPanelWithoutASearchOutsideTheAmharicEdition) {
  svc.on("GET", "/svc/api/search").json({{"results", {item(3)}}});
  // The spaces show that the text is trimmed before the link test, and requestLink holds the
  // trimmed form.
  engine->onTyped(" tt1234567 ");
  clock->advance(300);
  settle();
  EXPECT_TRUE(engine->requesting());
  EXPECT_EQ(engine->requestLink(), "tt1234567");
  EXPECT_TRUE(searches().empty());
  // Typing something else closes the panel and searches.
  engine->onTyped("dune");
  EXPECT_FALSE(engine->requesting());
  clock->advance(300);
  ASSERT_TRUE(reached("GET", "/svc/api/search", 1));
  EXPECT_FALSE(engine->backToSearch()) << "the field holds no link";

  // With this flag set a link is ordinary text, so it goes to the service as the second search,
  // after "dune".
  AppEdition::amharic = true;
  engine->onTyped("tt7654321");
  clock->advance(300);
  ASSERT_TRUE(reached("GET", "/svc/api/search", 2));
  AppEdition::amharic = false;
  EXPECT_FALSE(engine->requesting());
}

TEST_F(SearchQueryTest, TheHighlightMovesWithinTheRowsAndEnterOpensIt) {
  engine->moveHighlight(1);
  EXPECT_FALSE(engine->highlight()) << "no rows, no highlight";
  svc.on("GET", "/svc/api/search").json({{"results", {item(1), item(2), item(3)}}});
  engine->onTyped("t");
  clock->advance(300);
  ASSERT_TRUE(base::runUntil([&] { return engine->results().has_value(); }, 5000));
  struct Step {
    int delta;
    int expect;
  };
  // With nothing highlighted, a step up goes to the last of the three rows, index 2. A step down
  // stays at 2, the steps up give 1 and 0, and one more stays at 0: the ends do not wrap around.
  for (Step s : {Step{-1, 2}, Step{1, 2}, Step{-1, 1}, Step{-1, 0}, Step{-1, 0}}) {
    engine->moveHighlight(s.delta);
    EXPECT_EQ(engine->highlight(), s.expect);
  }
  engine->enter();
  EXPECT_EQ(opened, (std::vector<std::string>{"Title 1"}));
  EXPECT_EQ(recorded, (std::vector<std::string>{"t"}));
  engine->toggle(1);
  EXPECT_EQ(engine->expanded(), 1);
  engine->toggle(1);
  EXPECT_FALSE(engine->expanded());
}

}  // namespace
}  // namespace bl
