// The Me calls as the fake service sees them: paths, queries, bodies, and the
// lenient readings of their answers.
#include "features/me/data/me_api.h"

#include "core/api/api_exception.h"
#include "core/edition.h"
#include "features/content/data/content_test_fixture.h"
#include "features/me/data/me_test_fixture.h"
#include "features/content/data/my_lists.h"

namespace bl {
namespace {

using nlohmann::json;

// Adds to the shared fixture a lookup by path prefix, for routes whose last segment varies.
class MeApiTest : public ContentDataTest {
 protected:
  std::vector<fake::RecordedRequest> under(std::string_view method, std::string_view prefix) const {
    return requestsUnder(svc, method, prefix);
  }
};

// Four entries come in: two with titles, one object without, and the number 3. Only the titled
// ones may survive.
TEST_F(MeApiTest, InteractionPagesKeepTitledEntriesAndAskALimitOnlyWhenGiven) {
  svc.on("GET", "/svc/api/interactions/*")
      .json({{"items", json::array({{{"id", 1}, {"title", "A"}}, {{"id", 2}}, 3, {{"id", 4}, {"title", "B"}}})},
             {"total", 99}});
  const ApiPage liked = base::runUntil(fetchMyInteractionPage("liked"));
  ASSERT_EQ(liked.items.size(), 2u);
  EXPECT_EQ(liked.items[1].title, "B");
  // The service said 99, but the page counts the titles it kept.
  EXPECT_EQ(liked.total, 2);
  EXPECT_FALSE(liked.capped);
  base::runUntil(fetchMyInteractionPage("watched", 18));
  const auto asked = under("GET", "/svc/api/interactions/");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].path, "/svc/api/interactions/liked");
  // Without a limit the query must be empty, with no "limit=" left over.
  EXPECT_EQ(asked[0].query, "");
  EXPECT_EQ(asked[1].param("limit"), "18");
}

// The answer mixes numbers, numeric texts and junk on purpose, so that each lenient rule is met at
// least once. The array queued after it serves the second fetch.
TEST_F(MeApiTest, StatisticsReadEveryFieldLenientlyAndANonObjectIsTheEmptyValue) {
  svc.on("GET", "/svc/api/me/stats")
      .json(json::parse(R"({
        "totals": {"watched": 12.9, "watchedThisYear": "4", "watchlist": "x", "liked": 3, "lists": 2,
                   "savedLists": 1, "savedFranchises": 0, "ratingsAndReviews": 5},
        "memberSince": "2021-03-04T10:00:00Z",
        "topGenres": [{"genre": "Drama", "count": 7}, 5, {"count": "2"}],
        "byDecade": [{"decade": 1990, "count": 1.5}],
        "overTime": [{"month": "2024-01", "browsed": 3, "count": 9}],
        "ratings": {"avgStars": "3.5", "count": 2,
                    "distribution": [{"score": 10, "count": 3}, {"score": "4", "count": "2"},
                                     {"score": 11, "count": 9}, {"score": 10, "count": 4}]},
        "topActors": [{"id": "7", "name": "Ana", "count": 3, "photo": "p.jpg"}, {"name": "No id"}, {"id": 8.7}]
      })"))
      .then()
      .json(json::array({1, 2}));
  const MeStats s = base::runUntil(fetchMeStats());
  // 12.9 is cut to 12, not rounded to 13; below, the text "4" reads as 4 and "x" as 0.
  EXPECT_EQ(s.watched, 12);
  EXPECT_EQ(s.watchedThisYear, 4);
  EXPECT_EQ(s.watchlist, 0);
  EXPECT_EQ(s.ratingsAndReviews, 5);
  EXPECT_EQ(s.memberSinceLabel(), "Mar 2021");
  // The 5 is skipped, while the entry without a genre stays under an empty label with its "2" read
  // as a number.
  EXPECT_EQ(s.topGenres, (std::vector<StatPair>{{"Drama", 7}, {"", 2}}));
  EXPECT_EQ(s.byDecade, (std::vector<StatPair>{{"1990", 1}}));
  // The month holds browsed 3 and count 9; 3 shows that the right member was read.
  EXPECT_EQ(s.overTime, (std::vector<StatPair>{{"2024-01", 3}}));
  EXPECT_EQ(s.avgStars, 3.5);
  // Score "4" lands at index 3. Score 11 is out of range and ignored, and the second entry for 10
  // replaces the 3 with 4.
  EXPECT_EQ(s.distribution, (std::vector<std::int64_t>{0, 0, 0, 2, 0, 0, 0, 0, 0, 4}));
  // The actor without an id is gone; the id 8.7 becomes 8, with an empty name, no count and no
  // photo.
  EXPECT_EQ(s.topActors, (std::vector<StatPerson>{{7, "Ana", 3, "p.jpg"}, {8, "", 0, std::nullopt}}));

  // The same path is asked again, so the earlier answer has to be dropped for the queued array to
  // be seen.
  api().forgetAnswer("/api/me/stats");
  const MeStats none = base::runUntil(fetchMeStats());
  EXPECT_EQ(none.watched, 0);
  // An empty list, not ten zeros, tells the empty value from a read object.
  EXPECT_TRUE(none.distribution.empty());
  EXPECT_FALSE(none.memberSinceLabel());

  // Leniency ends here: an average that is no number and a list that is an object both fail the
  // read.
  EXPECT_THROW(MeStats::fromJson(json::parse(R"({"ratings": {"avgStars": "many"}})")), base::JsonTypeError);
  EXPECT_THROW(MeStats::fromJson(json::parse(R"({"topTags": {"tag": "x"}})")), base::JsonTypeError);
}

// The second pick has a text where the list of reasons belongs, which throws inside its own entry.
TEST_F(MeApiTest, ABrokenTastePickIsLeftOutAndTheEditionAsksInAmharic) {
  svc.on("GET", "/svc/api/me/taste").json(json::parse(R"({
      "tags": [{"slug": "dark", "label": "Dark"}, {"slug": 3, "label": "x"}, "plain"],
      "items": [{"id": 1, "title": "Kept", "why": [{"slug": "dark", "label": "Dark"}, "plain"]},
                {"id": 2, "title": "Broken", "why": "Dark"},
                {"id": 3, "title": "Also kept"}]})"));
  const TastePicks t = base::runUntil(fetchTastePicks());
  // A tag needs a text slug and a text label, so the slug 3 and the bare "plain" are left out.
  ASSERT_EQ(t.tags.size(), 1u);
  EXPECT_EQ(t.tags[0].slug, "dark");
  ASSERT_EQ(t.items.size(), 2u);
  // The bare "plain" among the reasons is skipped without breaking the pick.
  EXPECT_EQ(t.items[0].why, (std::vector<std::string>{"Dark"}));
  EXPECT_EQ(t.items[1].content.title, "Also kept");
  EXPECT_FALSE(svc.requests("GET", "/svc/api/me/taste")[0].param("am"));

  // The edition is a global flag and must go back to false after the fetch, or later tests would
  // ask in Amharic too.
  AppEdition::amharic = true;
  api().forgetAnswer("/api/me/taste");
  base::runUntil(fetchTastePicks());
  AppEdition::amharic = false;
  EXPECT_EQ(svc.requests("GET", "/svc/api/me/taste")[1].param("am"), "1");
}

TEST_F(MeApiTest, MilestonesReadTheirNumbersAndAKeyIsOneEscapedSegment) {
  svc.on("GET", "/svc/api/me/milestones")
      .json({{"milestones", json::array({{{"key", "k"}, {"title", "T"}, {"total", "12"}, {"watched", 12.9},
                                          {"pct", "12.5"}},
                                         7})}});
  svc.on("GET", "/svc/api/me/milestones/*").json(json::array({{{"id", 1}, {"title", "A"}}}));
  const auto ms = base::runUntil(fetchMilestones());
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].total, 12);
  EXPECT_EQ(ms[0].watched, 12);
  // A fraction in a text is not read as a whole number, so "12.5" gives 0, although the number
  // 12.9 gives 12.
  EXPECT_EQ(ms[0].pct, 0);
  EXPECT_FALSE(ms[0].subtitle);
  // A text member of another type throws; only a missing one falls back to "".
  EXPECT_THROW(Milestone::fromJson(json::parse(R"({"title": 5})")), base::JsonTypeError);

  // The answer to this call is a bare array, which titlesPage accepts as well as an "items"
  // object.
  EXPECT_EQ(base::runUntil(fetchMilestoneItems("best of/2024 ?")).items.size(), 1u);
  // Escaped dots still climb: such a key is refused before any request.
  EXPECT_THROW(base::runUntil(fetchMilestoneItems("..")), std::invalid_argument);
  const auto asked = under("GET", "/svc/api/me/");
  // Only the milestone list and the one valid key reached the service; the refused ".." left no
  // request.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].path, "/svc/api/me/milestones/best%20of%2F2024%20%3F");
}

TEST_F(MeApiTest, ListPagesReadBareListsAndTotalsAsTextsOrCounts) {
  // Each case pairs an answer with its expected total and hasMore. A bare list counts its entries,
  // "40" is read as 40, and the unreadable "many" falls back to the one item present; a hasMore of
  // "yes" is not true.
  const std::pair<json, std::pair<std::int64_t, bool>> cases[] = {
      {json::array({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}), {3, false}},
      {{{"items", json::array({{{"id", 1}}})}, {"total", "40"}, {"hasMore", true}}, {40, true}},
      {{{"items", json::array({{{"id", 1}}})}, {"total", "many"}, {"hasMore", "yes"}}, {1, false}},
  };
  for (const auto& [answer, want] : cases) {
    const MyListsPage p = parseMyListsPage(answer);
    EXPECT_EQ(p.total, want.first) << answer.dump();
    EXPECT_EQ(p.hasMore, want.second) << answer.dump();
  }
  // A null updatedAt falls back to createdAt; with neither, it stays unset.
  const MyList created = MyList::fromJson(json::parse(R"({"id": 1, "updatedAt": null, "createdAt": "2024-01-02"})"));
  EXPECT_EQ(created.updatedAt, "2024-01-02");
  EXPECT_FALSE(MyList::fromJson(json::parse(R"({"id": 1})")).updatedAt);
}

TEST_F(MeApiTest, ListWritesSendThePartsBodies) {
  svc.on("POST", "/svc/api/lists").json({{"id", 5}, {"name", "Picks"}});
  svc.on("PUT", "/svc/api/lists/*").json({{"id", 5}, {"name", "Picks"}});
  EXPECT_EQ(base::runUntil(createList("  Picks  ", {.description = "   "})).id, 5);
  base::runUntil(updateList(5, "", "Picks ", "public"));
  // The name is trimmed, the blank description is left out, and the visibility defaults to
  // private.
  EXPECT_EQ(svc.requests("POST", "/svc/api/lists")[0].json(), json({{"name", "Picks"}, {"visibility", "private"}}));
  // An update differs from a create: the empty description is sent as null instead of being
  // omitted.
  EXPECT_EQ(under("PUT", "/svc/api/lists/")[0].json(),
            json({{"name", "Picks"}, {"description", nullptr}, {"visibility", "public"}}));
}

// The service made the list but answered something else: the list is found, not made twice.
TEST_F(MeApiTest, ACreateAnsweredWithoutTheListFindsTheNewestOfThatName) {
  // Two kinds of unusable answer are queued: an empty array for the first create, an empty body
  // for the second.
  svc.on("POST", "/svc/api/lists").json(json::array()).then().body("");
  svc.on("GET", "/svc/api/lists")
      .json({{"items", json::array({{{"id", 3}, {"name", "Picks"}, {"updatedAt", "2024-01-01T00:00:00Z"}},
                                    {{"id", 9}, {"name", "Picks"}, {"updatedAt", "2024-05-01T00:00:00Z"}},
                                    {{"id", 4}, {"name", "Other"}}})}})
      .then()
      .json({{"items", json::array({{{"id", 4}, {"name", "Other"}}})}});
  // Lists 3 and 9 share the name; 9 has the later updatedAt and wins.
  EXPECT_EQ(base::runUntil(createList(" Picks ")).id, 9);
  try {
    // The second lookup holds only "Other", so there is nothing to return and the create must
    // fail.
    base::runUntil(createList("Picks"));
    ADD_FAILURE() << "a list that is nowhere is a failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "The server did not return the new list.");
  }
  // One POST for each createList call: a lost answer must not lead to a second write.
  EXPECT_EQ(svc.requests("POST", "/svc/api/lists").size(), 2u);
}

}  // namespace
}  // namespace bl
