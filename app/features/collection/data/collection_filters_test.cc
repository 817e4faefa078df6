/*
 * Checks the filter, sort, chip and facet rules on small lists of titles built by hand. Most tests
 * derive a state from the default one through copyWith, run it, and compare titles, places or
 * counts in exact order. The last two tests hold the quick routes (ready-made keys, presorted
 * places, facts) against the plain one, so a rule changed in only one route shows up as a
 * difference.
 */
#include "features/collection/data/collection_filters.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

// A year is written as a date text because that is where year() reads it from. Values left out
// stay absent rather than 0, which lets the tests cover titles that lack them. "MOVIE" and
// "SERIES" appear as "Movie" and "TV Show" in the type filters and counts.
ApiContent title(std::int64_t id, std::string name, std::optional<int> year = std::nullopt,
                 std::optional<double> rating = std::nullopt, std::optional<std::int64_t> votes = std::nullopt,
                 std::vector<std::string> genres = {}, std::string type = "MOVIE") {
  ApiContent t;
  t.contentId = id;
  t.title = std::move(name);
  if (year) t.releaseDate = std::to_string(*year) + "-01-01";
  t.meanRating = rating;
  t.totalVotes = votes;
  t.genres = std::move(genres);
  t.contentType = std::move(type);
  return t;
}

std::vector<std::string> names(const std::vector<ApiContent>& items) {
  std::vector<std::string> out;
  for (const ApiContent& t : items) out.push_back(t.title);
  return out;
}

std::vector<std::string> labels(const CollectionFilterState& s) {
  std::vector<std::string> out;
  for (const CollectionChip& c : s.chips()) out.push_back(c.label);
  return out;
}

TEST(CollectionFilters, DefaultStateKeepsEverythingInOrder) {
  const CollectionFilterState& s = CollectionFilterState::defaults();
  // The names are out of alphabetical order on purpose, so any sorting under the default state
  // would show.
  std::vector<ApiContent> items = {title(2, "b"), title(1, "a"), title(3, "c")};
  EXPECT_EQ(names(applyCollectionFilters(items, s)), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(s.activeCount(), 0);
  EXPECT_FALSE(s.hasAny());
  EXPECT_FALSE(s.sorted());
  EXPECT_TRUE(s.chips().empty());
}

// A missing year, rating or vote count is read as 0, and each expectation below shows what that
// does at one bound.
TEST(CollectionFilters, MissingValuesFailBoundsAndServiceSetsDropNothing) {
  std::vector<ApiContent> items = {title(1, "no year"), title(2, "old", 1990, 7.5, 50), title(3, "no votes", 2005, 9)};
  // "no year" drops out although 0 is below 2020, because an unknown year fails either year bound.
  EXPECT_EQ(names(applyCollectionFilters(items, CollectionFilterState{}.copyWith({.yearTo = 2020}))),
            (std::vector<std::string>{"old", "no votes"}));
  // "old" fails with 7.5 against 8, and "no year" fails because its missing rating counts as 0.
  EXPECT_EQ(names(applyCollectionFilters(items, CollectionFilterState{}.copyWith({.minRating = 8}))),
            (std::vector<std::string>{"no votes"}));
  EXPECT_EQ(names(applyCollectionFilters(items, CollectionFilterState{}.copyWith({.minVotes = 10}))),
            (std::vector<std::string>{"old"}));
  // The two titles without votes pass a maximum, as 0 is within it, while "old" with 50 votes does
  // not.
  EXPECT_EQ(names(applyCollectionFilters(items, CollectionFilterState{}.copyWith({.maxVotes = 10}))),
            (std::vector<std::string>{"no year", "no votes"}));
  CollectionFilterState sets = CollectionFilterState{}.copyWith({.countries = TextSet{"France"},
                                                                 .languages = TextSet{"French"},
                                                                 .audio = TextSet{"English"},
                                                                 .ages = TextSet{"13"}});
  // Countries, languages, audio and ages are not tested locally, so all three titles stay, yet
  // each set still counts as an active filter.
  EXPECT_EQ(applyCollectionFilters(items, sets).size(), 3u);
  EXPECT_EQ(sets.activeCount(), 4);
  // Three genres make one active filter but three chips, since each genre can be removed by
  // itself.
  CollectionFilterState genres = CollectionFilterState{}.copyWith({.genres = TextSet{"Drama", "War", "Comedy"}});
  EXPECT_EQ(genres.activeCount(), 1);
  EXPECT_EQ(genres.chips().size(), 3u);
}

TEST(CollectionFilters, SortsBreakTiesByTitleKeys) {
  std::vector<ApiContent> items = {title(1, "Zed", 2000, 5, 10), title(2, "Amélie", 2001, 5, 10),
                                   title(3, "beta", 2002, 5, 99)};
  auto votesDesc = CollectionFilterState{}.copyWith({.sort = "Votes", .order = SortOrder::desc});
  // Amélie and Zed tie at 10 votes. The tie goes by title key, ascending even in a descending
  // sort, so "amelie" comes before "zed".
  EXPECT_EQ(names(applyCollectionFilters(items, votesDesc)), (std::vector<std::string>{"beta", "Amélie", "Zed"}));
  std::vector<ApiContent> ab = {title(1, "a"), title(2, "B")};
  auto titleDesc = CollectionFilterState{}.copyWith({.sort = "Title", .order = SortOrder::desc});
  // The folded keys decide here: by plain code units "B" (66) is below "a" (97), and descending
  // order would put "a" first.
  EXPECT_EQ(names(applyCollectionFilters(ab, titleDesc)), (std::vector<std::string>{"B", "a"}));
  // Equal keys order by the plain text, reversed too when descending.
  std::vector<ApiContent> same = {title(1, "Amelie"), title(2, "Amélie")};
  // Both titles have the key "amelie". In plain text é is a higher unit than e, so the accented
  // title leads when descending.
  EXPECT_EQ(names(applyCollectionFilters(same, titleDesc)), (std::vector<std::string>{"Amélie", "Amelie"}));
  auto yearAsc = CollectionFilterState{}.copyWith({.sort = "Year", .order = SortOrder::asc});
  std::vector<ApiContent> years = {title(1, "x", 2000), title(2, "y")};
  // The title without a year sorts as year 0 and so comes first when ascending.
  EXPECT_EQ(names(applyCollectionFilters(years, yearAsc)), (std::vector<std::string>{"y", "x"}));
}

TEST(CollectionFilters, SortKeysFoldAndDropAsciiMarks) {
  // Covers each path through the key: plain letters and spaces kept, ASCII marks dropped, one
  // letter folded to two (Æ, ß), accents removed, and units outside the table passed through.
  const std::vector<std::pair<std::string, std::u16string>> cases = {{"The Office", u"the office"},
                                                                     {"M*A*S*H", u"mash"},
                                                                     {"Æon Flux", u"aeon flux"},
                                                                     {"Amélie", u"amelie"},
                                                                     {"Łódź", u"lodz"},
                                                                     {"Straße 9!", u"strasse 9"},
                                                                     {"日本", u"日本"}};
  for (const auto& [in, key] : cases) EXPECT_EQ(collectionSortKey(in), key) << in;
}

TEST(CollectionFilters, CopyWithTellsNotGivenFromAbsent) {
  CollectionFilterState s = CollectionFilterState{}.copyWith({.yearFrom = 1990, .yearTo = 1999});
  // An empty change leaves both years alone.
  EXPECT_EQ(s.copyWith({}).yearFrom, 1990);
  // kNoYear is a given change whose value is "absent", so it clears the lower bound and leaves
  // 1999 in place.
  CollectionFilterState lowerCleared = s.copyWith({.yearFrom = kNoYear});
  EXPECT_EQ(lowerCleared.yearFrom, std::nullopt);
  EXPECT_EQ(lowerCleared.yearTo, 1999);
  // clearYears is applied last, so the 2005 given in the same change does not survive.
  CollectionFilterState both = s.copyWith({.yearTo = 2005, .clearYears = true});
  EXPECT_EQ(both.yearFrom, std::nullopt);
  EXPECT_EQ(both.yearTo, std::nullopt);
  EXPECT_EQ(s.copyWith({.minVotes = 0}).minVotes, 0);
}

TEST(CollectionFilters, ChipsInOrderAndEachRemovesOneFilter) {
  // Sets each kind of filter at once so that the whole chip order can be compared. The ages are
  // given out of order, and the sort direction is left at its descending default.
  CollectionFilterState s = CollectionFilterState{}.copyWith({.type = "Anime",
                                                              .genres = TextSet{"Drama", "Action"},
                                                              .yearFrom = 1990,
                                                              .yearTo = 1999,
                                                              .minRating = 7,
                                                              .minVotes = 5000,
                                                              .maxVotes = 10000,
                                                              .countries = TextSet{"Japan"},
                                                              .languages = TextSet{"Japanese"},
                                                              .audio = TextSet{"English"},
                                                              .ages = TextSet{"18", "all", "21"},
                                                              .sort = "Rating"});
  // The ages come out as "all" and then "18", and "21" has no chip because it is not among the
  // known ages. 5000 is not a named vote step and is shown plainly, while 10000 becomes "10K+".
  EXPECT_EQ(labels(s), (std::vector<std::string>{"Anime", "Drama", "Action", "Japan", "Spoken in Japanese",
                                                 "English audio", "All ages", "Rated 18+", "1990–1999", "7+ rating",
                                                 "min 5000 votes", "max 10K+ votes", "Rating ↓"}));
  std::vector<CollectionChip> chips = s.chips();
  // The indexes follow the labels above: 0 is the type, 1 the first genre, 8 the years and 12 the
  // sort.
  EXPECT_EQ(chips[0].state.type, "All");
  EXPECT_EQ(chips[1].state.genres, TextSet{"Action"});
  EXPECT_FALSE(chips[8].state.yearFrom || chips[8].state.yearTo);
  EXPECT_EQ(chips[12].state.sort, "Default");
  // Only the sort name goes back to "Default"; the direction stays.
  EXPECT_EQ(chips[12].state.order, SortOrder::desc);
  EXPECT_EQ(labels(CollectionFilterState{}.copyWith({.yearFrom = 2001})), std::vector<std::string>{"From 2001"});
  EXPECT_EQ(labels(CollectionFilterState{}.copyWith({.yearTo = 2001})), std::vector<std::string>{"Until 2001"});
  EXPECT_EQ(labels(CollectionFilterState{}.copyWith({.sort = "Year", .order = SortOrder::asc})),
            std::vector<std::string>{"Year ↑"});
}

TEST(CollectionFilters, FacetsCountAgainstEveryOtherFilter) {
  // The first title names Drama twice, so a count by entries instead of by titles would be one too
  // high.
  std::vector<ApiContent> items = {title(1, "a", 2000, 8, 0, {"Drama", "Drama"}, "MOVIE"),
                                   title(2, "b", 2000, 6, 0, {"Drama", "War"}, "SERIES"),
                                   title(3, "c", 2000, 9, 0, {"War"}, "SERIES")};
  CollectionFilterState s = CollectionFilterState{}.copyWith({.type = "TV Show", .genres = TextSet{"Drama"}});
  CollectionFacets f = collectionFacets(items, s);
  // Genres are counted with the type filter on and the genre filter off. That leaves b and c:
  // Drama once from b, War once from each.
  EXPECT_EQ(f.genres, (std::map<std::string, int>{{"Drama", 1}, {"War", 2}}));
  // Types are counted with the genre filter on and the type filter off. That leaves a and b, one
  // of each type, and "All" is their sum.
  EXPECT_EQ(f.types, (std::map<std::string, int>{{"All", 2}, {"Movie", 1}, {"TV Show", 1}}));
  EXPECT_EQ(offeredTypes(f, s), (std::vector<std::string>{"All", "Movie", "TV Show"}));
  // Comedy has no count and is not chosen, so it is left out; the others keep the order of the
  // list passed in, not that of the counts.
  EXPECT_EQ(offeredGenres({"Comedy", "War", "Drama"}, f, s), (std::vector<std::string>{"War", "Drama"}));

  // No title reaches a rating of 10, so each count is empty except "All", which is present at 0.
  CollectionFilterState none = CollectionFilterState{}.copyWith({.type = "Asian", .minRating = 10});
  CollectionFacets empty = collectionFacets(items, none);
  EXPECT_EQ(empty.types, (std::map<std::string, int>{{"All", 0}}));
  // "Asian" has no titles but stays offered because it is the chosen type.
  EXPECT_EQ(offeredTypes(empty, none), (std::vector<std::string>{"All", "Asian"}));

  // Only title 3 gets a type from the callback; nullopt sends the other two back to their own
  // labels.
  FacetOptions own{.typeOf = [](const ApiContent& t) -> std::optional<std::string> {
    if (t.contentId == 3) return "Anime";
    return std::nullopt;
  }};
  EXPECT_EQ(collectionFacets(items, {}, own).types,
            (std::map<std::string, int>{{"All", 3}, {"Anime", 1}, {"Movie", 1}, {"TV Show", 1}}));

  // Facts made once count as the titles' own; a table that no longer fits the titles is not read.
  const CollectionTitleFacts facts = collectionTitleFacts(items);
  // Holds one title against the three that are counted, so the lengths differ and the titles are
  // read instead.
  const CollectionTitleFacts stale = collectionTitleFacts({items[0]});
  EXPECT_EQ(collectionFacets(items, {}, {.facts = &stale}).types,
            (std::map<std::string, int>{{"All", 3}, {"Movie", 1}, {"TV Show", 2}}));

  // Titles the caller leaves out (a lens) count nowhere, whichever way the counts are made.
  FacetOptions lens{.include = [](const ApiContent& t) { return t.contentId != 2; }};
  FacetOptions lensFacts = lens;
  lensFacts.facts = &facts;
  // The three options lead through the three ways of counting: title by title, from the facts, and
  // through apply. With title 2 left out, each must find a under Drama and c under War.
  for (const FacetOptions& o :
       {lens, lensFacts, FacetOptions{.apply = applyCollectionFilters, .include = lens.include}}) {
    CollectionFacets counted = collectionFacets(items, {}, o);
    EXPECT_EQ(counted.genres, (std::map<std::string, int>{{"Drama", 1}, {"War", 1}}));
    EXPECT_EQ(counted.types, (std::map<std::string, int>{{"All", 2}, {"Movie", 1}, {"TV Show", 1}}));
  }
}

TEST(CollectionFilters, TheOrderOfPlacesIsTheFilteredSortWithKeysMadeOnceOrHere) {
  // The values are chosen for ties among the Drama titles: Zoe and Cy share a year and a vote
  // count, and Émile and Cy share a rating. The title keys then settle the order, so each route
  // has to break ties alike.
  std::vector<ApiContent> items = {title(1, "Émile", 2001, 7, 10, {"Drama"}), title(2, "adam", 1999, 7, 30, {"War"}),
                                   title(3, "Zoe", 2005, 9, 20, {"Drama"}), title(4, "bea", 1990, 5, 40, {"Drama"}),
                                   title(5, "Cy", 2005, 7, 20, {"Drama"})};
  const CollectionSortKeys keys = collectionSortKeys(items);
  // Made here, from the keys, or picked from every title sorted ahead: one order, ties included.
  for (const char* sort : {"Default", "Title", "Year", "Rating", "Votes"})
    for (SortOrder order : {SortOrder::asc, SortOrder::desc}) {
      const CollectionFilterState s =
          CollectionFilterState{}.copyWith({.genres = TextSet{"Drama"}, .sort = std::string(sort), .order = order});
      // Holds all five places, adam's too, since the state's genre filter is left out of this
      // sort; the filter is applied when the places are picked below.
      const std::vector<std::uint32_t> ahead = collectionSortedPlaces(items, s, &keys);
      std::vector<std::string> byPlaces, byKeys, byAhead;
      for (std::uint32_t i : collectionFilterOrder(items, s)) byPlaces.push_back(items[i].title);
      for (std::uint32_t i : collectionFilterOrder(items, s, &keys)) byKeys.push_back(items[i].title);
      for (std::uint32_t i : collectionFilterOrder(items, s, &keys, &ahead)) byAhead.push_back(items[i].title);
      EXPECT_EQ(byPlaces, names(applyCollectionFilters(items, s))) << sort;
      EXPECT_EQ(byKeys, byPlaces) << sort;
      EXPECT_EQ(byAhead, byPlaces) << sort;
    }
  // Keys belong to one list, so they are made again after the list changes.
  items.pop_back();
  const CollectionFilterState byTitle = CollectionFilterState{}.copyWith({.sort = "Title", .order = SortOrder::asc});
  const CollectionSortKeys four = collectionSortKeys(items);
  // The keys are emile, adam, zoe and bea at places 0 to 3, so ascending order reads 1, 3, 0, 2.
  EXPECT_EQ(collectionFilterOrder(items, byTitle, &four), (std::vector<std::uint32_t>{1, 3, 0, 2}));
  // Titles of one key stand in the order of their own text, made here or from the keys.
  items.push_back(title(5, "emile", 2003, 6, 50, {"War"}));
  const CollectionSortKeys more = collectionSortKeys(items);
  // "Émile" and "emile" fold to the same key and must share a rank, or the plain-text tie-break
  // would never run.
  EXPECT_EQ(more.rank[0], more.rank[4]);
  // Place 4 comes before place 0 because "e" is a lower code unit than "É". The null pointer makes
  // the sort build its own keys, which must give the same order.
  for (const CollectionSortKeys* k : {&more, static_cast<const CollectionSortKeys*>(nullptr)})
    EXPECT_EQ(collectionFilterOrder(items, byTitle, k), (std::vector<std::uint32_t>{1, 3, 4, 0, 2}));
}

// The titles' facts made once filter and count as the titles themselves, for every local filter,
// a type or genre no title has, and titles naming more genres than the table holds.
TEST(CollectionFilters, TheTitlesFactsFilterAndCountAsTheTitles) {
  // Mixes gaps and repeats: adam has no year, rating or votes and names War twice, and bea has no
  // genre at all.
  std::vector<ApiContent> items = {title(1, "Émile", 2001, 7.5, 10, {"Drama", "War"}),
                                   title(2, "adam", std::nullopt, std::nullopt, std::nullopt, {"War", "War"}),
                                   title(3, "Zoe", 2005, 9, 20000, {"Drama"}, "SERIES"),
                                   title(4, "bea", 1990, 5, 40, {}, "SERIES"),
                                   title(5, "Cy", 2005, 7, 1000, {"Comedy"})};
  const CollectionFilterState all;
  // "Anime" and "Horror" occur in no title, so the table has to answer "nothing matches" rather
  // than "no filter". Several bounds equal a title's own value, such as 2001, 40 and 20000, which
  // checks that both routes include the limit.
  const CollectionFilterState states[] = {
      all,
      all.copyWith({.type = "TV Show"}),
      all.copyWith({.type = "Anime"}),
      all.copyWith({.genres = TextSet{"War"}}),
      all.copyWith({.genres = TextSet{"Horror"}}),
      all.copyWith({.genres = TextSet{"Horror", "Comedy"}, .sort = "Year"}),
      all.copyWith({.yearFrom = 2001}),
      all.copyWith({.yearTo = 2004}),
      all.copyWith({.minRating = 7}),
      all.copyWith({.minVotes = 1000, .maxVotes = 20000}),
      all.copyWith({.maxVotes = 40}),
      all.copyWith({.type = "Movie", .genres = TextSet{"Drama"}, .sort = "Title", .order = SortOrder::asc}),
  };
  auto check = [&](const std::vector<ApiContent>& titles) {
    const CollectionTitleFacts facts = collectionTitleFacts(titles);
    // Leaves out Cy, the only Comedy title, so the counts also run with a title skipped.
    const FacetOptions lens{.include = [](const ApiContent& t) { return t.contentId != 5; }};
    FacetOptions lensFacts = lens;
    lensFacts.facts = &facts;
    for (const CollectionFilterState& s : states) {
      // Names the state in a failure message, as the loop would otherwise not tell which one
      // differed.
      SCOPED_TRACE(s.type + " " + std::to_string(s.genres.size()) + " " + std::to_string(s.minVotes));
      // The only difference between the two calls is the facts, so unequal places point to a rule
      // that FactsTest and matchesCollectionFilters do not share.
      EXPECT_EQ(collectionFilterOrder(titles, s, nullptr, nullptr, &facts), collectionFilterOrder(titles, s));
      const CollectionFacets plain = collectionFacets(titles, s, lens),
                             counted = collectionFacets(titles, s, lensFacts);
      EXPECT_EQ(counted.genres, plain.genres);
      EXPECT_EQ(counted.types, plain.types);
    }
  };
  // Three genre names fit the table, so this run reads the facts.
  check(items);
  // Adds 70 names to the three already there, 73 in all, which is past the 64 that one title's
  // bits can hold.
  for (int g = 0; g < 70; ++g) items[3].genres.push_back("Genre " + std::to_string(g));
  EXPECT_TRUE(collectionTitleFacts(items).titles.empty()) << "past 64 genre names the table is not made";
  // The facts now have no titles, so this run checks that the fallback to the titles gives the
  // same results.
  check(items);
}

}  // namespace
}  // namespace bl
