// The home endpoints, the member history and the personal trays against the
// fake service.
#include "features/home/data/home_api.h"

#include "core/api/api_exception.h"
#include "features/home/data/because_api.h"
#include "features/home/data/follow_picks_api.h"
#include "features/home/data/home_test_fixture.h"
#include "features/home/data/home_viewer.h"
#include "features/home/data/next_watch_api.h"
#include "features/home/data/tonight_api.h"

namespace bl {
namespace {

using base::Json;
using IdSet = std::set<std::int64_t>;

// Builds the smallest titles the tests need, an id and a name made from it, so that a result can
// be checked by id alone.
Json titles(std::initializer_list<int> ids) {
  Json list = Json::array();
  for (int id : ids) list.push_back({{"content_id", id}, {"title", "T" + std::to_string(id)}});
  return list;
}

using HomeApiTest = HomeDataTest;

// The "latest" row holds an empty slice, a filled one and a null one. Title 4 can only come out if
// the empty slice is passed over and the null one is accepted.
TEST_F(HomeApiTest, HomeRowsAreReadStrictly) {
  svc.on("GET", "/svc/api/home")
      .json({{"rows",
              {{{"key", "latest"}, {"byType", {{"movie", Json::array()}, {"series", titles({4})}, {"anime", nullptr}}}},
               {{"key", "b"}, {"defaultBucket", "x"}, {"buckets", {{{"slug", "x"}, {"label", "X"}}}}}}}});
  HomeData home = base::runUntil(fetchHome());
  ASSERT_EQ(home.rows.size(), 2u);
  EXPECT_EQ(home.row("latest")->firstSlice().at(0).contentId, 4);
  EXPECT_EQ(home.row("b")->defaultSlug, "x");
  // An unknown key must give a null pointer, not an empty row.
  EXPECT_FALSE(home.row("none"));

  // A numeric key must fail the call instead of reading as absent. The fetch asks for a fresh
  // answer because the same address was already answered above.
  svc.on("GET", "/svc/api/home").json({{"rows", {{{"key", 7}}}}});
  EXPECT_THROW(base::runUntil(fetchHome(true)), base::JsonTypeError);
}

// The slug holds a space, a slash, a question mark, an equals sign and a hash, which unescaped
// would split the path or start a query. The null "content" also checks that reading moves on to
// "items".
TEST_F(HomeApiTest, WatchTypeSlugIsOnePathComponent) {
  svc.on("GET", "/svc/api/watch-type/*").json({{"content", nullptr}, {"items", titles({1, 2})}});
  auto list = base::runUntil(fetchWatchType("k drama/x?y=1#z", 80, {{"limit", "5"}, {"sort_by", "year"}}));
  EXPECT_EQ(list.size(), 2u);
  auto req = svc.requests().back();
  EXPECT_EQ(req.path, "/svc/api/watch-type/k%20drama%2Fx%3Fy%3D1%23z");  // one escaped component, as sent
  EXPECT_FALSE(req.param("y"));
  // The limit argument of 80 must replace the limit of 5 in the params, while the unrelated
  // sort_by goes through untouched.
  EXPECT_EQ(req.param("limit"), "80");
  EXPECT_EQ(req.param("sort_by"), "year");

  // The answer may also be a bare array with no object around it.
  svc.on("GET", "/svc/api/watch-type/bare").json(titles({3}));
  EXPECT_EQ(base::runUntil(fetchWatchType("bare")).size(), 1u);
}

TEST_F(HomeApiTest, ListingPages) {
  // Each case gives the offset asked for, the service's answer, and the total and next offset
  // expected from them.
  struct Case {
    std::int64_t offset;
    Json answer;
    std::int64_t total;
    std::optional<std::int64_t> next;
  };
  int n = 0;  // each case its own slug: answers are cached by address
  // In order: a last page that ends exactly at the total; a first page with one title left over
  // for the next; an empty listing at offset 0, which is no error; and an empty later page without
  // a total, which falls back to its offset of 48.
  for (const Case& c : {Case{48, {{"content", titles({1})}, {"total", 96}}, 96, std::nullopt},
                        Case{0, {{"content", titles({1})}, {"total", 49}}, 49, 48},
                        Case{0, {{"content", Json::array()}, {"total", 0}}, 0, std::nullopt},
                        Case{48, {{"content", Json::array()}}, 48, std::nullopt}}) {
    const std::string slug = "k" + std::to_string(++n);
    svc.on("GET", "/svc/api/watch-type/" + slug + "/content").json(c.answer);
    ApiPage page = base::runUntil(fetchWatchTypeListing(slug, {}, c.offset));
    EXPECT_EQ(page.total, c.total) << c.answer;
    EXPECT_EQ(page.next, c.next) << c.answer;
  }
  // The same empty answer with total 0 that passes at offset 0 must throw at offset 48.
  svc.on("GET", "/svc/api/watch-type/gone/content").json({{"content", Json::array()}, {"total", 0}});
  // Caught by hand because the message and the status are checked too; ADD_FAILURE covers the case
  // where nothing is thrown.
  try {
    base::runUntil(fetchWatchTypeListing("gone", {}, 48));
    ADD_FAILURE();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "Listing unavailable");
    EXPECT_EQ(e.status(), 503);
  }
  EXPECT_EQ(svc.requests().back().param("offset"), "48");

  // The second 5 goes, but both zeros stay, since 0 means that no id is known.
  std::vector<ApiContent> dupes;
  for (int id : {5, 0, 5, 0, 6}) dupes.push_back(ApiContent{.contentId = id});
  std::vector<std::int64_t> kept;
  for (const auto& c : uniqueById(dupes)) kept.push_back(c.contentId);
  EXPECT_EQ(kept, (std::vector<std::int64_t>{5, 0, 0, 6}));
}

TEST(HomeViewer, TasteAndFirstName) {
  auto typed = [](const char* type, bool anime, std::vector<std::string> genres) {
    ApiContent c;
    c.contentType = type;
    c.isAnime = anime;
    c.genres = std::move(genres);
    return c;
  };
  std::vector<ApiContent> ten;
  // Of ten titles, two are anime series and eight are films; four are dramas and three comedies,
  // and the rest have only empty genre names, which must not count as a genre.
  for (int i = 0; i < 10; ++i)
    ten.push_back(typed(i < 2 ? "SERIES" : "MOVIE", i < 2, {i < 4 ? "Drama" : "", i >= 4 && i < 7 ? "Comedy" : ""}));
  ViewerTaste t = viewerTaste(ten);
  EXPECT_EQ(t.genres, std::vector<std::string>{"Drama"});  // 4 × 3 ≥ 10, 3 × 3 < 10
  // Two anime of ten are too few to show up here, while two of eight in the next check are enough,
  // so the two checks hold the cut-off between a fifth and a quarter.
  EXPECT_EQ(t.affinity, (std::vector<std::string>{"movie"}));
  EXPECT_EQ(viewerAffinity({"movie", "movie", "movie", "movie", "movie", "movie", "anime", "anime"}),
            (std::vector<std::string>{"movie", "anime"}));
  // Four titles must not count as a history, though they are the first four of a list that gave a
  // taste.
  EXPECT_FALSE(viewerTaste({ten.begin(), ten.begin() + 4}).hasHistory);

  struct Name {
    const char* name;
    std::optional<std::string> username;
    std::optional<std::string> first;
  };
  // In order: extra blanks are trimmed and the first word taken; a digit, a hyphen and a word of
  // 21 letters each give no name; a name equal to the username apart from case gives none; and
  // letters outside the Latin script are accepted.
  for (const Name& n :
       {Name{"  Selam \t Bekele  ", std::nullopt, "Selam"}, Name{"Sel4m B", std::nullopt, std::nullopt},
        Name{"Anne-Marie", std::nullopt, std::nullopt}, Name{"Abcdefghijklmnopqrstu", std::nullopt, std::nullopt},
        Name{"Selam", "SELAM", std::nullopt}, Name{"ሰላም ቢ", "x", "ሰላም"}}) {
    AuthUser u;
    u.name = n.name;
    u.username = n.username;
    EXPECT_EQ(firstNameOf(u), n.first) << n.name;
  }
}

TEST_F(HomeApiTest, MemberHistoryIsKeptForADay) {
  svc.on("GET", "/svc/api/interactions/watched").json({{"items", titles({1, 2})}});
  Json list = titles({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  svc.on("GET", "/svc/api/interactions/watchlist").json(list);
  // Time comes from the fake clock, so the test can pass a day without waiting.
  auto now = [&] { return clock->wallMs(); };
  MemberHistory h = base::runUntil(loadMemberHistory("u1", now));
  EXPECT_EQ(h.watched, (IdSet{1, 2}));
  EXPECT_TRUE(h.taste.hasHistory);  // 2 watched plus 10 from the watchlist

  // After 23 hours the stored history must still serve, which shows as an unchanged request count.
  // Two more hours make 25, and the new answer must then replace the old set, not add to it.
  clock->advance(23 * 3'600'000);
  base::runUntil(loadMemberHistory("u1", now));
  EXPECT_EQ(svc.requests("GET", "/svc/api/interactions/watched").size(), 1u);
  clock->advance(2 * 3'600'000);
  svc.on("GET", "/svc/api/interactions/watched").json({{"items", titles({3})}});
  EXPECT_EQ(base::runUntil(loadMemberHistory("u1", now)).watched, IdSet{3});
  EXPECT_EQ(svc.requests("GET", "/svc/api/interactions/watched").size(), 2u);

  // Forgetting must remove the stored copy as well. With nothing stored and the service answering
  // 404, the error has to reach the caller.
  forgetMemberHistory("u1");
  EXPECT_FALSE(AppStorage::prefs()->getString(std::string(kMemberHistoryKey) + "u1"));
  clock->advance(121'000);  // past the client's memory of answers
  svc.on("GET", "/svc/api/interactions/watched").status(404);
  EXPECT_THROW(base::runUntil(loadMemberHistory("u1", now), 60000), ApiException);
}

TEST_F(HomeApiTest, TraysShelvesTonightAndFollowPicks) {
  // Only the first tray can stay: the second has no label and no items, and the third is no
  // object. The number among the tags is dropped without costing the tray.
  svc.on("GET", "/svc/api/me/because")
      .json({{"trays",
              {{{"label", "Because you watched X"}, {"items", titles({1})}, {"tags", {"a", 3}}},
               {{"label", ""}, {"items", Json::array()}},
               5}}});
  auto trays = base::runUntil(fetchBecauseTrays("movie"));
  ASSERT_EQ(trays.size(), 1u);
  EXPECT_EQ(trays[0].tags, std::vector<std::string>{"a"});
  EXPECT_EQ(svc.requests().back().param("tab"), "movie");
  // A mistyped "kind" throws, unlike the mistyped tag above.
  EXPECT_THROW(parseBecauseTrays(Json::parse(R"({"trays":[{"label":"x","items":[],"kind":4}]})")), base::JsonTypeError);

  svc.on("GET", "/svc/api/me/recommendations")
      .json({{"shelves", {{{"key", "k"}, {"label", "L"}, {"items", titles({2})}}}}});
  auto next = base::runUntil(fetchNextWatch());
  ASSERT_EQ(next.shelves.size(), 1u);
  EXPECT_EQ(next.shelves[0].items.size(), 1u);

  // A pick needs both an id and a title; each case lacks one of them and must give no pick.
  for (const Json& pick : {Json{{"content_id", 0}, {"title", "x"}}, Json{{"content_id", 4}, {"title", ""}}}) {
    svc.on("GET", "/svc/api/home/tonight").json({{"pick", pick}});
    EXPECT_FALSE(base::runUntil(fetchTonightPick())) << pick;
  }
  svc.on("GET", "/svc/api/home/tonight").json({{"pick", {{"content_id", 4}, {"title", "x"}, {"freeEpisode", true}}}});
  EXPECT_TRUE(base::runUntil(fetchTonightPick())->freeEpisode);

  // The first item passes without a title. The second fails on its id, and the third on its empty
  // poster, although its id is readable as text.
  svc.on("GET", "/svc/api/me/follow-picks")
      .json({{"ask", true},
             {"items",
              {{{"content_id", 1}, {"poster", "/p"}},
               {{"content_id", 0}, {"poster", "/p"}},
               {{"content_id", "2"}, {"poster", ""}}}}});
  auto picks = base::runUntil(checkFollowPicks());
  ASSERT_TRUE(picks);
  EXPECT_EQ(picks->items.size(), 1u);
  svc.on("POST", "/svc/api/me/follow-picks").json({{"followed", {1, "2", "x", true}}});
  EXPECT_EQ(base::runUntil(answerFollowPicks({1, 2})), (std::vector<std::int64_t>{1, 2}));
  // Checks the body as sent, since the service tells a "done" event from others on the same path
  // by these fields.
  EXPECT_EQ(svc.requests().back().json(), (nlohmann::json{{"event", "done"}, {"ids", {1, 2}}, {"client", "app"}}));
}

}  // namespace
}  // namespace bl
