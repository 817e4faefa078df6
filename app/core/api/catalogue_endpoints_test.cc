/*
 * Tests the endpoint calls against a fake service and the feed pager against scripted readers. The
 * endpoint cases register answers by path, run a task to its end and check the result, the
 * requests that went out, or both. Registering a path again replaces its answer, which lets one
 * test go through several cases. The first pager case also holds a fake clock and a gate, so that
 * cooldown and overlapping calls are under the test's control.
 */
#include "core/api/catalogue_endpoints.h"

#include "core/api/api_test_fixture.h"
#include "core/api/feed_pager.h"

namespace bl {
namespace {

using base::Json;
using Endpoints = ApiClientTest;

// n titles with consecutive ids: titles(101, 100) covers 101 to 200.
Json titles(int from, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back({{"content_id", from + i}, {"title", "T" + std::to_string(from + i)}});
  return a;
}

TEST_F(Endpoints, SearchPagesAndTheirCursors) {
  svc.on("GET", "/svc/api/search").json({{"results", titles(1, 20)}, {"hasMore", true}});
  EXPECT_TRUE(base::runUntil(fetchSearchPage("   ")).items.empty());
  EXPECT_TRUE(svc.requests().empty());
  auto page = base::runUntil(fetchSearchPage(" dune ", {.offset = 40}));
  // Offset 40 plus 20 results gives 60, and the text is sent with its spaces.
  EXPECT_EQ(page.next, 60);
  auto r = svc.requests("GET", "/svc/api/search").at(0);
  EXPECT_EQ(r.param("q"), " dune ");
  EXPECT_EQ(r.param("offset"), "40");
  EXPECT_FALSE(r.param("content_type"));

  svc.on("GET", "/svc/api/search").json({{"results", Json::array()}, {"hasMore", true}});
  // An empty page has no cursor even though hasMore is true, or a reader would ask for offset 1
  // forever.
  EXPECT_FALSE(base::runUntil(fetchSearchPage("x", {.offset = 1})).next);
}

TEST_F(Endpoints, WatchTypeAndPublicListCursors) {
  svc.on("GET", "/svc/api/watch-type/anime").json({{"content", titles(1, 24)}, {"total", 24}});
  // The limit equals the total, so nothing is left; below, one title more than the limit, with the
  // total sent as text, gives a cursor of 24.
  EXPECT_FALSE(base::runUntil(fetchWatchTypePage("anime", 24)).next);
  svc.on("GET", "/svc/api/watch-type/kids").json({{"content", titles(1, 24)}, {"total", "25"}});
  EXPECT_EQ(base::runUntil(fetchWatchTypePage("kids", 24)).next, 24);
  // The type is one path component: a slash or a query mark in it stays inside it.
  svc.on("GET", "/svc/api/watch-type/*").json({{"content", titles(1, 2)}, {"total", 2}});
  base::runUntil(fetchWatchTypePage("k drama/x?y=1", 24));
  EXPECT_EQ(svc.last()->path, "/svc/api/watch-type/k%20drama%2Fx%3Fy%3D1");
  EXPECT_EQ(svc.last()->query, "limit=24");

  Json lists = Json::array();
  for (int i = 0; i < 24; ++i) lists.push_back({{"id", i + 1}, {"name", "L"}});
  svc.on("GET", "/svc/api/lists/public").json({{"items", lists}, {"total", 60}});
  EXPECT_EQ(base::runUntil(fetchPublicLists({.offset = 24})).next, 48);
  svc.on("GET", "/svc/api/lists/public").json({{"items", lists}, {"total", 48}});
  // 24 + 24 reaches the total of 48. The search text also makes a new address, so the answer
  // cached in memory for the call above is not used.
  EXPECT_FALSE(base::runUntil(fetchPublicLists({.offset = 24, .query = "x"})).next);
}

TEST_F(Endpoints, FilesKeepTheFirstOfEachIdSortedByPosition) {
  svc.on("GET", "/svc/api/content/7/files")
      .json({{"English",
              {{"1080p", {{{"id", 2}, {"file_name", "b"}, {"position", 5}}}},
               {"720p",
                {{{"id", 2}, {"file_name", "dup"}, {"position", 0}},
                 {{"id", 1}, {"file_name", "a"}, {"position", 1}}}}}}});
  // Id 2 is read first under "1080p", so its copy under "720p" is dropped despite the lower
  // position; sorting then puts id 1 at position 1 ahead of id 2 at 5.
  auto files = base::runUntil(fetchFiles(7));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].id, 1);
  EXPECT_EQ(files[1].fileName, "b");
  EXPECT_EQ(files[1].language, "English");
}

TEST_F(Endpoints, CollectionProgressGoesInBatchesOf60) {
  svc.on("POST", "/svc/api/interactions/collection-progress").json({{"lists", {{"3", 2}, {"x", 9}}}});
  std::vector<std::int64_t> listIds, franchiseIds;
  for (int i = 1; i <= 130; ++i) listIds.push_back(i);
  for (int i = 1; i <= 10; ++i) franchiseIds.push_back(i);
  auto p = base::runUntil(fetchCollectionProgress(franchiseIds, listIds));
  auto reqs = svc.requests("POST", "/svc/api/interactions/collection-progress");
  // 130 lists need 60 + 60 + 10, and the 10 franchises all fit into the first request.
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].json()["listIds"].size(), 60u);
  EXPECT_EQ(reqs[0].json()["franchiseIds"].size(), 10u);
  EXPECT_FALSE(reqs[1].json().contains("franchiseIds"));
  EXPECT_EQ(reqs[2].json()["listIds"].size(), 10u);
  // Each of the three answers counts 2 for id 3; the key "x" is not an id and is skipped.
  EXPECT_EQ(p.lists.at(3), 6);
}

TEST_F(Endpoints, WholeListReadsEveryPageAndKeepsWhatCameOnAFailure) {
  // The fake service routes by path only: the pages come as answers in turn.
  fake::FakeService& s = svc;
  s.on("GET", "/svc/api/lists/9")
      .json({{"id", 9}, {"content", titles(1, 100)}, {"hasMore", true}})
      .then()
      .json({{"id", 9}, {"content", titles(101, 100)}, {"hasMore", true}})
      .then()
      .json({{"id", 9}, {"content", titles(201, 50)}, {"hasMore", false}});
  auto whole = base::runUntil(fetchWholeList(9));
  EXPECT_EQ(whole.items.size(), 250u);
  EXPECT_FALSE(whole.hasMore);
  auto reqs = svc.requests("GET", "/svc/api/lists/9");
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_FALSE(reqs[0].param("offset"));
  EXPECT_EQ(reqs[1].param("offset"), "100");
  EXPECT_EQ(reqs[2].param("offset"), "200");

  // Drops the client and its cached pages, so the second half asks the service again from the
  // first page.
  ApiClient::resetForTest();
  s.reset();
  s.on("GET", "/svc/api/lists/9")
      .json({{"id", 9}, {"content", titles(1, 100)}, {"hasMore", true}})
      .then()
      .json({{"id", 9}, {"content", titles(101, 100)}, {"hasMore", true}})
      .then()
      .status(404);
  whole = base::runUntil(fetchWholeList(9));
  EXPECT_EQ(whole.items.size(), 200u);
}

TEST_F(Endpoints, ShapesAndWrites) {
  svc.on("GET", "/svc/api/lists/5").json(Json::array());
  try {
    base::runUntil(fetchListDetail(5));
    ADD_FAILURE();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "List not found");
    EXPECT_EQ(e.status(), 404);
  }
  svc.on("GET", "/svc/api/franchise/cards").json(Json::array({{{"id", 1}, {"name", "F"}}}));
  EXPECT_EQ(base::runUntil(fetchFranchiseCards()).size(), 1u);
  svc.on("*", "/svc/api/lists/3/vote").json(Json::object());
  base::runUntil(SavedApi::voteList(3, 0));
  base::runUntil(SavedApi::voteList(3, -1));
  EXPECT_EQ(svc.requests("DELETE", "/svc/api/lists/3/vote").size(), 1u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/lists/3/vote").at(0).json(), (nlohmann::json{{"value", -1}}));
  svc.on("GET", "/svc/api/saved/lists").json({{"lists", {1, {{"listId", 4}}, "x"}}});
  // A bare number and an object with listId both count; the text entry is skipped.
  EXPECT_EQ(base::runUntil(SavedApi::lists()), (std::set<std::int64_t>{1, 4}));
  svc.on("GET", "/svc/api/interactions").json({{"watched", {3, {{"content_id", 5}}, 0}}, {"liked", Json::array()}});
  auto marks = base::runUntil(fetchInteractions());
  EXPECT_EQ(marks.watched, (std::set<std::int64_t>{3, 5}));
}

// The pager on its own, with a reader of the test's.
TEST(FeedPager, CursorsEmptyRunsCooldownAndRestarts) {
  base::ScopedFakeClock clock;
  std::vector<std::int64_t> asked;
  std::vector<FeedPage<int>> script;
  bool fail = false;
  base::Event gate;
  bool gated = false;
  // Records the cursor before it waits or fails, so asked also shows calls that gave no page.
  FeedPager<int>::Fetch fetch = [&](std::int64_t cursor) -> base::Task<FeedPage<int>> {
    asked.push_back(cursor);
    if (gated) co_await gate.wait();
    if (fail) throw std::runtime_error("down");
    FeedPage<int> p = script.front();
    script.erase(script.begin());
    co_return p;
  };
  FeedPager<int> pager(fetch, {.cooldownMs = 3000});
  // One page with an item, then three empty ones; the cursor 40 is not asked for because the pager
  // stops first.
  script = {{{1}, 10, {}}, {{}, 20, {}}, {{}, 30, {}}, {{}, 40, {}}};
  for (int i = 0; i < 4; ++i) base::runUntil(pager.next());
  EXPECT_EQ(asked, (std::vector<std::int64_t>{0, 10, 20, 30}));
  EXPECT_FALSE(pager.ready());  // three empty pages in a row

  pager.restart();
  fail = true;
  EXPECT_THROW(base::runUntil(pager.next()), std::runtime_error);
  EXPECT_FALSE(pager.ready());
  // During the cooldown next() returns nothing without calling the reader, which would still
  // throw.
  EXPECT_FALSE(base::runUntil(pager.next()).has_value());
  clock->advance(3000);
  fail = false;
  script = {{{1}, 0, {}}};  // a cursor that does not move ends the feed
  EXPECT_TRUE(base::runUntil(pager.next()).has_value());
  EXPECT_EQ(asked.back(), 0);
  EXPECT_FALSE(pager.from().has_value());

  pager.restart();
  gated = true;
  script = {{{1}, 50, {}}};
  // Held at the gate, so the next call finds the pager busy. The restart to 7 then overtakes it:
  // its page is dropped, and neither the cursor 50 nor a page count may leak in.
  auto late = pager.next();
  EXPECT_FALSE(base::runUntil(pager.next()).has_value());  // busy
  pager.restart(std::nullopt, 7);
  gate.set();
  EXPECT_FALSE(base::runUntil(late).has_value());
  EXPECT_EQ(pager.from(), 7);
  EXPECT_EQ(pager.pages(), 0);
  pager.stop();
  EXPECT_FALSE(pager.ready());
}

TEST(FeedPager, DrainStopsAtAPageWithNothingNewAndAt30Pages) {
  std::function<std::optional<int>(const int&)> key = [](const int& v) {
    return v == 0 ? std::nullopt : std::optional<int>(v);
  };
  FeedPager<int>::Fetch repeating = [](std::int64_t c) -> base::Task<FeedPage<int>> {
    co_return FeedPage<int>{c < 2 ? std::vector<int>{int(c) + 1, 0} : std::vector<int>{1, 2}, c + 1, {}};
  };
  // The pages are {1, 0}, {2, 0} and {1, 2}. The third has no new key and ends the drain; 0 has no
  // key, so it is kept twice.
  EXPECT_EQ(base::runUntil(drainFeed<int, int>(repeating, key)), (std::vector<int>{1, 0, 2, 0}));
  int calls = 0;
  FeedPager<int>::Fetch endless = [&](std::int64_t c) -> base::Task<FeedPage<int>> {
    ++calls;
    co_return FeedPage<int>{{int(c) + 1}, c + 1, {}};
  };
  // Each page brings a new item, so only the limit of 30 pages stops this one.
  EXPECT_EQ(base::runUntil(drainFeed<int, int>(endless, key)).size(), 30u);
  EXPECT_EQ(calls, 30);
}

}  // namespace
}  // namespace bl
