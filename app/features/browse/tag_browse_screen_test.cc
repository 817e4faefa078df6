// Tag browse against the fake service, on the fake clock: the preset tags, one
// request for quick changes, paging and its limit, the menus, the word list
// and the tag picker's groups.
#include "features/browse/tag_browse_screen.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/browse/browse_test_fixture.h"
#include "ui/decoration.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;
using Query = std::vector<std::pair<std::string, std::string>>;

// A service answer with n titles whose ids run up from the first number. The total is independent
// of n, so a test can claim 12345 titles and send three.
Json page(int from, int n, int total, int pageSize = 30, Json facets = Json::object()) {
  Json items = Json::array();
  for (int i = 0; i < n; ++i)
    items.push_back({{"content_id", from + i}, {"title", "T" + std::to_string(from + i)}, {"content_type", "MOVIE"}});
  return {{"items", items}, {"total", total}, {"pageSize", pageSize}, {"facets", facets}};
}

// Plot tags p0, p1 and so on with counts falling from 100, so their order by count is known, plus
// a single mood tag.
Json vocab(int plotTags = 3) {
  Json tags = Json::array();
  for (int i = 0; i < plotTags; ++i)
    tags.push_back({{"slug", "p" + std::to_string(i)},
                    {"label", "Plot " + std::to_string(i)},
                    {"group", "plot"},
                    {"count", 100 - i}});
  tags.push_back({{"slug", "calm"}, {"label", "Calm"}, {"group", "mood"}, {"count", 5}});
  return {{"groups", {{{"id", "plot"}, {"label", "Plot"}}, {{"id", "mood"}, {"label", "Mood"}}}}, {"tags", tags}};
}

class TagBrowseTest : public BrowsePageTest {
 protected:
  void mount(std::vector<std::string> tags = {}) {
    mountPage([tags] { return ui::make<TagBrowseScreen>(tags); });
  }
  // Counts only requests for titles; the vocabulary has a path of its own.
  std::vector<fake::RecordedRequest> browses() const { return svc.requests("GET", "/svc/api/content/tags/browse"); }
};

// Eight presets go in and six must come out, in their given order.
TEST_F(TagBrowseTest, PresetTagsTakeTheFirstSixByMatchAndQuickTapsSendOneRequest) {
  svc.on("GET", "/svc/api/content/tags").json(vocab());
  svc.on("GET", "/svc/api/content/tags/browse").json(page(1, 3, 12345));
  mount({"a", "b", "c", "d", "e", "f", "g", "h"});
  ASSERT_TRUE(until([&] { return shows("12,345 titles"); }));
  ASSERT_EQ(browses().size(), 1u);
  EXPECT_EQ(browses()[0].params, (Query{{"tags", "a,b,c,d,e,f"}, {"sort", "match"}}));
  EXPECT_TRUE(t.exists(ui::find::byKey("chosen-f")));
  EXPECT_FALSE(t.exists(ui::find::byKey("chosen-g")));
  EXPECT_EQ(ui::unnamedControls(t), "");

  t.tap(ui::find::byKey("tags-clear"));
  // The screen waits on the fake clock, so without this step the second request would never leave.
  clock->advance(250);
  ASSERT_TRUE(until([&] { return browses().size() == 2; }));
  // Clearing drops the tags and also moves the sort from best match to popular.
  EXPECT_EQ(browses()[1].params, (Query{{"sort", "popular"}}));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("tag-p0")); }));
  // Each tap comes 100 ms after the one before, inside the 250 ms delay, so it restarts the timer
  // and no request leaves in between.
  for (const char* slug : {"tag-p0", "tag-p1", "tag-calm"}) {
    t.tap(ui::find::byKey(slug));
    clock->advance(100);
    t.pump();
  }
  clock->advance(250);
  ASSERT_TRUE(until([&] { return browses().size() == 3; }));
  // One request carries all three tags in the order they were tapped, and choosing tags has set
  // the sort to match.
  EXPECT_EQ(browses()[2].params, (Query{{"tags", "p0,p1,calm"}, {"sort", "match"}}));
}

TEST_F(TagBrowseTest, ShowMorePagesUntilTheTotalOrSixHundredTitlesAndAddsOnlyNewTitles) {
  svc.on("GET", "/svc/api/content/tags").json(vocab());
  // At 100 a page the total of 1000 would allow ten pages, so it is the limit of 600 titles that
  // ends paging here, after six.
  svc.on("GET", "/svc/api/content/tags/browse").json(page(1, 100, 1000, 100));
  mount();
  ASSERT_TRUE(until([&] { return shows("1,000 titles"); }));
  for (int loaded = 1; loaded < 6; ++loaded) {
    // The second page starts at id 90 and so repeats 90 to 100. Each later page starts right after
    // the one before, and the sixth ends at 589.
    svc.on("GET", "/svc/api/content/tags/browse").json(page(loaded * 100 - 10, 100, 1000, 100));
    // Scrolls until the button turns up. The step limit makes a missing button fail the assertion
    // below instead of looping for ever.
    for (int step = 0; step < 200 && !t.exists(ui::find::byKey("tag-more")); ++step) {
      t.scroll({640, 400}, {0, 10});
      t.pump();
    }
    for (int step = 0; step < 5; ++step) {
      t.scroll({640, 400}, {0, 10});
      t.pump();
    }
    ASSERT_TRUE(t.exists(ui::find::byKey("tag-more"))) << loaded;
    t.tap(ui::find::byKey("tag-more"));
    // One request more than the pages loaded so far, as the first came from mounting.
    ASSERT_TRUE(until([&] { return browses().size() == std::size_t(loaded + 1); }));
    exchangesEnd();
    t.pump();
    EXPECT_EQ(browses().back().param("page"), std::to_string(loaded + 1));
  }
  for (int step = 0; step < 100; ++step) {
    t.scroll({640, 400}, {0, 10});
    t.pump();
  }
  EXPECT_TRUE(shows("T589")) << "a page of ten repeats and ninety new titles adds the new ones";
  EXPECT_FALSE(t.exists(ui::find::byKey("tag-more"))) << "600 titles at most";
}

TEST_F(TagBrowseTest, AnOlderFailureShowsNothingAndTheMenusChangeTheQueryOnlyForANewValue) {
  svc.on("GET", "/svc/api/content/tags").json(vocab());
  // Holds the first answer back so that it can arrive after a newer one.
  auto& slow = svc.on("GET", "/svc/api/content/tags/browse").hold();
  slow.status(404);
  mount();
  ASSERT_TRUE(until([&] { return browses().size() == 1; }));
  // Serves the requests that follow; the held one still ends in its 404.
  svc.on("GET", "/svc/api/content/tags/browse").json(page(1, 1, 1));
  t.tap(ui::find::byKey("tag-type-movie"));
  clock->advance(250);
  ASSERT_TRUE(until([&] { return shows("1 title"); }));
  // The old failure lands only now, when the generation has moved on, so fetch() must ignore it
  // and leave the title in place.
  slow.release();
  exchangesEnd();
  t.pump();
  EXPECT_FALSE(shows("Couldn't load titles."));
  EXPECT_EQ(browses().back().params, (Query{{"type", "movie"}, {"sort", "popular"}}));

  t.tap(ui::find::byKey("tag-rating"));
  ASSERT_TRUE(until([&] { return shows("7+"); }));
  EXPECT_FALSE(shows("Best match")) << "only while tags are chosen";
  t.tap(ui::find::text("7+"));
  clock->advance(250);
  // The third request: the held one, the one for movies and this one with a rating.
  ASSERT_TRUE(until([&] { return browses().size() == 3; }));
  EXPECT_EQ(browses().back().param("min_rating"), "7");
  t.tap(ui::find::byKey("tag-rating"));
  ASSERT_TRUE(until([&] { return shows("Any rating"); }));
  // Takes the query back to movies without a rating, the same as the second request, so the test
  // waits for the texts and not for a fourth request.
  t.tap(ui::find::text("Any rating"));
  clock->advance(250);
  ASSERT_TRUE(until([&] { return shows("Rating") && shows("1 title"); }))
      << "its answer is the client's remembered one";
}

TEST_F(TagBrowseTest, TheWordsAreAskedOnceAgainAfterAFailureAndAGroupShowsTwentyChipsAndTheRest) {
  int wordCalls = 0;
  // The vocabulary and the search words share one path and differ only in the "words" parameter,
  // so a single handler serves both and counts just the word requests.
  svc.on("GET", "/svc/api/content/tags").handle([&wordCalls](const fake::RecordedRequest& r) {
    if (r.param("words") != "1") return fake::jsonAnswer(vocab(25));
    if (++wordCalls == 1) return fake::jsonAnswer({{"message", "down"}}, 404);
    return fake::jsonAnswer({{"tags", {{{"slug", "p3"}, {"words", {"conspiracy"}}}}}});
  });
  svc.on("GET", "/svc/api/content/tags/browse").json(page(1, 2, 2));
  mount();
  ASSERT_TRUE(until([&] { return shows("All 25"); }));
  // 25 plot tags against a row limit of 20 leave five, and p19 is the last chip in the row.
  EXPECT_TRUE(shows("+5 more"));
  EXPECT_TRUE(t.exists(ui::find::byKey("tag-p19")));
  EXPECT_FALSE(t.exists(ui::find::byKey("tag-p20")));
  EXPECT_TRUE(shows("All 1"));
  // "All 25" opens the group as a category, where the row limit doesn't apply.
  t.tap(ui::find::byKey("all-plot"));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::byKey("tag-p24"))) << "the group's own view lists all its tags";

  // The words request: the one with "words" fails first, then succeeds.
  t.enterText(ui::find::byKey("tag-search"), "zz");
  ASSERT_TRUE(until([&] { return wordCalls == 1; }));
  exchangesEnd();
  t.pump();
  EXPECT_TRUE(shows("No tag by that name."));
  // The failure cleared the asked flag, so this keystroke sends the second request.
  t.enterText(ui::find::byKey("tag-search"), "conspir");
  ASSERT_TRUE(until([&] { return wordCalls == 2; }));
  // The label "Plot 3" doesn't contain the text, so only the loaded word can lead to this tag.
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey("tag-p3")); })) << "found through its word";
  EXPECT_TRUE(shows("· conspiracy"));
  t.enterText(ui::find::byKey("tag-search"), "con");
  t.pump();
  EXPECT_EQ(wordCalls, 2) << "the words are asked once";
  // Choosing a tag from the results also empties the search field.
  t.tap(ui::find::byKey("tag-p3"));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::byKey("chosen-p3")));
  EXPECT_TRUE(shows("All tags")) << "the categories come back once the search empties";
}

}  // namespace
}  // namespace bl
