// The service query of a watch-type listing and the device's filters and sort.
#include <gtest/gtest.h>

#include "features/home/expand/expand_listing.h"

namespace bl {
namespace {

// The optional arguments default to empty, so a bare title(2, "B") stands for an entry the service
// sent without date, rating or votes.
ApiContent title(std::int64_t id, std::string name, std::optional<std::string> date = {},
                 std::optional<double> rating = {}, std::optional<std::int64_t> votes = {},
                 std::vector<std::string> genres = {}, std::string type = "MOVIE") {
  ApiContent t;
  t.contentId = id;
  t.title = std::move(name);
  t.releaseDate = std::move(date);
  t.meanRating = rating;
  t.totalVotes = votes;
  t.genres = std::move(genres);
  t.contentType = std::move(type);
  return t;
}

// Reduces a result to its ids in order, so one EXPECT_EQ checks both which titles are left and how
// they are arranged.
std::vector<std::int64_t> ids(const std::vector<ApiContent>& list) {
  std::vector<std::int64_t> out;
  for (const ApiContent& t : list) out.push_back(t.contentId);
  return out;
}

TEST(ExpandListing, QueryKeepsTheServiceOrderAndSendsOnlyWhatIsSet) {
  // The ids follow neither their own order nor the titles' alphabet. Selecting Action and Drama
  // must therefore give "7,3"; sorting by id or by title would give "3,7".
  const std::vector<ApiGenre> vocabulary = {{7, "Drama"}, {3, "Action"}, {9, "Comedy"}};
  struct Case {
    const char* name;
    CollectionFilterState filters;
    std::vector<ApiGenre> genres;
    std::string expected;
  } cases[] = {
      {"default", {}, vocabulary, ""},
      {"type", {.type = "TV Show"}, vocabulary, "content_type=SERIES&"},
      {"all type", {.type = "All"}, vocabulary, ""},
      {"genres in vocabulary order, unknown dropped",
       {.genres = {"Action", "Drama", "Western"}},
       vocabulary,
       "genres=7,3&"},
      {"no vocabulary, no genres", {.genres = {"Drama"}}, {}, ""},
      {"years and numbers",
       {.yearFrom = 1990, .yearTo = 2000, .minRating = 7, .minVotes = 0, .maxVotes = 500},
       vocabulary,
       "year_from=1990&year_to=2000&min_rating=7&max_votes=500&"},
      {"title sorts ascending", {.sort = "Title"}, vocabulary, "sort_by=title&sort_order=asc&"},
      {"others sort descending", {.sort = "Runtime"}, vocabulary, "sort_by=runtime&sort_order=desc&"},
      {"unknown sort", {.sort = "Popular"}, vocabulary, ""},
      {"unsent fields",
       {.countries = {"FR"}, .languages = {"fr"}, .audio = {"en"}, .ages = {"12"}, .order = SortOrder::asc},
       vocabulary,
       ""},
      {"everything",
       {.type = "Anime", .genres = {"Comedy"}, .yearFrom = 2010, .minVotes = 100, .sort = "Votes"},
       vocabulary,
       "content_type=ANIME&genres=9&year_from=2010&min_votes=100&sort_by=votes&sort_order=desc&"},
  };
  // An expected text of "" means that no pair at all is sent. The case with minVotes 0 pins that a
  // zero minimum is left out as well, while maxVotes 500 goes through.
  for (const Case& c : cases) EXPECT_EQ(queryText(expandListingQuery(c.filters, c.genres)), c.expected) << c.name;
}

// Title 2 lacks date, rating and votes, and each counts as 0: 0 is below 1990, so yearFrom drops
// it, but 0 is not above 2000, so yearTo keeps it. Title 3 has the bare year "1995", so both date
// forms must yield a year.
TEST(ExpandListing, DeviceFiltersCountMissingValuesAsZero) {
  const std::vector<ApiContent> titles = {
      title(1, "A", "2001-05-01", 8.1, 900, {"Drama"}),
      title(2, "B", std::nullopt, std::nullopt, std::nullopt, {"Action"}, "SERIES"),
      title(3, "C", "1995", 6.0, 50, {"Drama", "Action"}, "ANIME"),
  };
  struct Case {
    const char* name;
    CollectionFilterState filters;
    std::vector<std::int64_t> expected;
  } cases[] = {
      {"none", {}, {1, 2, 3}},
      {"type by content type only", {.type = "Anime"}, {3}},
      {"any selected genre", {.genres = {"Action"}}, {2, 3}},
      {"a missing year fails year from", {.yearFrom = 1990}, {1, 3}},
      {"and passes year to", {.yearTo = 2000}, {2, 3}},
      {"rating", {.minRating = 7}, {1}},
      {"min votes", {.minVotes = 60}, {1}},
      {"max votes", {.maxVotes = 100}, {2, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(clientFiltered(titles, c.filters)), c.expected) << c.name;
}

// In the three descending sorts title 2 has nothing to compare and must end last. For "Title",
// plain byte order would put "beta" after "Gamma" and give 2, 3, 1; the expected 2, 1, 3 holds
// only when case is ignored.
TEST(ExpandListing, DeviceSortPutsMissingValuesLastAndTitlesIgnoreCase) {
  const std::vector<ApiContent> titles = {
      title(1, "beta", "2001", 8.0, 10),
      title(2, "Alpha", std::nullopt, std::nullopt, std::nullopt),
      title(3, "Gamma", "2019", 9.0, 500),
  };
  EXPECT_EQ(ids(clientSorted(titles, "Rating")), (std::vector<std::int64_t>{3, 1, 2}));
  EXPECT_EQ(ids(clientSorted(titles, "Year")), (std::vector<std::int64_t>{3, 1, 2}));
  EXPECT_EQ(ids(clientSorted(titles, "Votes")), (std::vector<std::int64_t>{3, 1, 2}));
  EXPECT_EQ(ids(clientSorted(titles, "Title")), (std::vector<std::int64_t>{2, 1, 3}));
  // "Default" has to hand the titles back in the order they came, here 1, 2, 3.
  EXPECT_EQ(ids(clientSorted(titles, "Default")), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(pillFor("SERIES"), "TV Show");
  // A type without a label yields an empty string rather than the raw type name.
  EXPECT_EQ(pillFor("OTHER"), "");
}

}  // namespace
}  // namespace bl
