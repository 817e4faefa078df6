// Tag browse's data: query encoding and toggling, the three strict reads, the
// group listing and the ranked tag search.
#include "features/browse/data/tag_browse.h"

#include <gtest/gtest.h>

#include "core/edition.h"

namespace bl {
namespace {

using base::Json;
using Map = TagQueryMap;

// Builds a query directly, without toggle, so a test can pair tags and a sort that toggle would
// have changed.
TagQuery tags(std::vector<std::string> t, TagSort sort = TagSort::popular) {
  TagQuery q;
  q.tags = std::move(t);
  q.sort = sort;
  return q;
}

// The cases cover a bare query, one with every setting filled in, and the two eras that are open
// at one end. Page 1 is never sent; pages 2 and 3 are.
TEST(TagQueryRules, EncodesInItsOrderAndPagesFromTwo) {
  TagQuery q = tags({"heist", "revenge"}, TagSort::match);
  q.type = TagType::series;
  q.era = 2;
  q.minRating = 7;
  const struct {
    TagQuery query;
    int page;
    Map map;
  } cases[] = {
      {TagQuery{}, 1, {{"sort", "popular"}}},
      {q,
       3,
       {{"tags", "heist,revenge"},
        {"type", "series"},
        {"sort", "match"},
        {"year_from", "2010"},
        {"year_to", "2019"},
        {"min_rating", "7"},
        {"page", "3"}}},
      {TagQuery{}.copyWith({.era = 1}), 1, {{"sort", "popular"}, {"year_from", "2020"}}},
      {TagQuery{}.copyWith({.era = 6}), 2, {{"sort", "popular"}, {"year_to", "1979"}, {"page", "2"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.query.toQuery(c.page), c.map);
  // The edition flag is global, so it is set back below; left on, it would add "am" to queries in
  // later tests. EXPECT_EQ carries on after a failure, so the line that restores it still runs.
  AppEdition::amharic = true;
  EXPECT_EQ(TagQuery{}.toQuery(), (Map{{"sort", "popular"}, {"am", "1"}}));
  AppEdition::amharic = false;
}

TEST(TagQueryRules, TogglingKeepsSixAndTheSortFollowsTheTags) {
  const TagQuery six = tags({"a", "b", "c", "d", "e", "f"}, TagSort::match);
  EXPECT_EQ(six.toggle("g"), six) << "a seventh tag is refused";
  // The first tag in moves popular to match and the last one out moves it back; the next lines
  // show that rating and newest are left alone both ways.
  EXPECT_EQ(tags({}).toggle("a").sort, TagSort::match);
  EXPECT_EQ(tags({"a"}, TagSort::match).toggle("a").sort, TagSort::popular);
  EXPECT_EQ(tags({}, TagSort::rating).toggle("a").sort, TagSort::rating);
  EXPECT_EQ(tags({"a"}, TagSort::newest).toggle("a").sort, TagSort::newest);
  EXPECT_EQ(tags({"a", "b"}).toggle("a").tags, (std::vector<std::string>{"b"}));
  EXPECT_EQ(tags({"a"}, TagSort::match).cleared(), tags({}, TagSort::popular));
  TagQuery rated = TagQuery{}.copyWith({.minRating = [] { return std::optional<int>(8); }});
  EXPECT_EQ(rated.minRating, 8);
  // A function that returns no value removes the rating, while leaving the function out would have
  // kept the 8.
  EXPECT_EQ(rated.copyWith({.minRating = [] { return std::optional<int>(); }}).minRating, std::nullopt);
}

TEST(TagReads, ReadLenientlyAndFailOnAKeyOfTheWrongKind) {
  // Mixes good entries with ones to be skipped: a section that is the number 4, a group that is
  // the text "x" and a tag whose slug is a number. One group, one section and two tags remain.
  const Json vocab = {
      {"groups", {{{"id", 1}, {"label", "Mood"}, {"sections", {{{"id", "s"}, {"label", "Dark"}}, 4}}}, "x"}},
      {"tags",
       {{{"slug", "heist"}, {"group", 1}, {"count", 12.7}},
        {{"slug", 5}},
        {{"slug", "noir"}, {"label", "Noir"}, {"group", "1"}, {"section", "s"}, {"am", "ኖይር"}}}}};
  const TagVocab v = tagVocabOf(vocab);
  ASSERT_EQ(v.groups.size(), 1u);
  EXPECT_EQ(v.groups[0].id, "1");
  EXPECT_EQ(v.groups[0].am, "");
  ASSERT_EQ(v.groups[0].sections.size(), 1u);
  ASSERT_EQ(v.tags.size(), 2u);
  // This tag has no label, so its slug stands in.
  EXPECT_EQ(v.tags[0].label, "heist");
  EXPECT_EQ(v.tags[0].count, 12);
  // The group was sent as the number 1 here and as text for the other tag; both read as "1", which
  // is also the group's id.
  EXPECT_EQ(v.tags[0].group, "1");
  EXPECT_EQ(v.tags[1].section, "s");
  // An answer that is a list and not an object reads as empty instead of throwing.
  EXPECT_TRUE(tagVocabOf(Json::array()).tags.empty());

  const TagPage page =
      tagPageOf({{"items", {{{"content_id", 1}, {"title", "A"}}, 3}}, {"facets", {{"heist", 4}, {"x", "y"}}}});
  EXPECT_EQ(page.items.size(), 1u);
  EXPECT_EQ(page.total, 1) << "without a total: the titles read";
  EXPECT_EQ(page.pageSize, 30);
  // The facet whose value is the text "y" is dropped without an error.
  EXPECT_EQ(page.facets, (TagFacets{{"heist", 4}}));

  const TagWords words =
      tagWordsOf({{"tags", {{{"slug", "a"}, {"words", {"x", 1, "y"}}}, {{"slug", "a"}, {"words", {"z"}}}}}});
  // Slug "a" comes twice, and the second entry's words replace the first's instead of joining
  // them.
  EXPECT_EQ(words, (TagWords{{"a", {"z"}}}));

  // A key that is present with the wrong type throws, unlike an absent one, which gets its
  // default.
  for (const Json& bad : {Json{{"items", "x"}}, Json{{"total", "3"}}, Json{{"pageSize", true}}})
    EXPECT_THROW(tagPageOf(bad), base::JsonTypeError) << bad.dump();
  EXPECT_THROW(tagVocabOf({{"groups", 1}}), base::JsonTypeError);
  EXPECT_THROW(tagVocabOf({{"tags", {{{"slug", "a"}, {"count", "3"}}}}}), base::JsonTypeError);
  EXPECT_THROW(tagWordsOf({{"tags", {{{"slug", "a"}, {"words", "x"}}}}}), base::JsonTypeError);
}

// The counts are chosen for the ordering tests: "heist" and "revenge" tie at 40, and "zero" has
// none. The label of "robbery" is "Bank job", so a search for "ro" can reach that tag only through
// its search words.
std::vector<VocabTag> vocab() {
  return {{.slug = "heist", .label = "Heist", .group = "plot", .count = 40},
          {.slug = "time", .label = "Time travel", .group = "plot", .section = "sci", .count = 90},
          {.slug = "ai", .label = "Artificial intelligence", .group = "plot", .section = "sci", .count = 15},
          {.slug = "revenge", .label = "Revenge (classic)", .group = "plot", .count = 40},
          {.slug = "rock", .label = "Rock & roll", .group = "music", .count = 3},
          {.slug = "zero", .label = "Unseen", .group = "plot", .count = 0},
          {.slug = "robbery", .label = "Bank job", .group = "plot", .count = 22}};
}

// The two overloads reduce a listing to its slugs, so that the tests compare order and content at
// once.
std::vector<std::string> slugsOf(const std::vector<TagCount>& list) {
  std::vector<std::string> out;
  for (const TagCount& t : list) out.push_back(t.tag->slug);
  return out;
}
std::vector<std::string> slugsOf(const std::vector<FoundTag>& list) {
  std::vector<std::string> out;
  for (const FoundTag& t : list) out.push_back(t.tag->slug);
  return out;
}

TEST(TagListings, GroupTagsSkipChosenAndEmptyAndRankByCountThenLabel) {
  const auto tags = vocab();
  // By count this is 90, 40, 40, 22 and 15, with the tie settled by label, "Heist" before "Revenge
  // (classic)". The tag without titles and the one from the music group are missing.
  EXPECT_EQ(slugsOf(groupTags(tags, "plot", {}, nullptr)),
            (std::vector<std::string>{"time", "heist", "revenge", "robbery", "ai"}));
  // The section holds "time" and "ai"; the first is already chosen, so only the second is left.
  EXPECT_EQ(slugsOf(groupTags(tags, "plot", {"time"}, nullptr, "sci")), (std::vector<std::string>{"ai"}));
  // Facets replace the tags' own counts in both directions: "zero" is offered with 2 although its
  // own count is 0, and "time" disappears despite its 90.
  const TagFacets facets = {{"ai", 5}, {"zero", 2}};
  EXPECT_EQ(slugsOf(groupTags(tags, "plot", {}, &facets)), (std::vector<std::string>{"ai", "zero"}))
      << "with facets, a tag absent from them is not offered";
}

TEST(TagListings, SearchNormalisesAndRanksLabelsBeforeWords) {
  // The apostrophe and the exclamation mark vanish and the remark goes, but the long dash is in
  // neither of searchForm's lists and stays.
  EXPECT_EQ(searchForm("  Rock & Roll (1950s) — Don't stop!  "), "rock and roll — dont stop");
  EXPECT_EQ(searchForm("sci-fi/fantasy_mix"), "sci fi fantasy mix");
  const auto tags = vocab();
  // Each list serves certain ranks: "heist movie" begins with a typed word, "robots" holds "obo"
  // inside it, and "caper" is matched whole.
  const TagWords words = {{"robbery", {"heist movie", "robbery"}}, {"ai", {"robots"}}, {"heist", {"caper"}}};
  const struct {
    const char* text;
    std::vector<std::string> slugs;
  } cases[] = {
      {"heist", {"heist", "robbery"}},    // the label (0), then a word that starts with it (4)
      {"ti", {"time"}},                   // two letters: starts of labels and words only
      {"ro", {"rock", "robbery", "ai"}},  // label start (1), then word starts (4) by count
      {"ave", {"time"}},                  // inside a label from three letters (5)
      {"obo", {"ai"}},                    // inside a word (6)
      {"rev", {"revenge"}},               // the remark is not part of the label
      {"!!", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(slugsOf(findTags(tags, words, c.text, {}, nullptr)), c.slugs) << c.text;
  const auto found = findTags(tags, words, "caper", {}, nullptr);
  ASSERT_EQ(found.size(), 1u);
  // No label contains "caper", so the tag is found by its search word, and that word is reported
  // with it.
  EXPECT_EQ(found[0].match, "caper");
  // Chosen tags are left out of the search, whether they would match by label, as "heist" does, or
  // by a search word, as "robbery" does.
  EXPECT_TRUE(findTags(tags, words, "heist", {"heist", "robbery"}, nullptr).empty());
}

}  // namespace
}  // namespace bl
