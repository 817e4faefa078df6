// The browse hub against the fake service, on the fake clock: which home rows
// it keeps, how it adds them a few per frame, and its failures.
#include "features/browse/browse_hub_screen.h"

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

// The last `repeats` entries reuse the id `from`, so titles(6, 2) has the ids 1, 2, 3, 4, 1, 1:
// six entries but four distinct titles.
Json titles(int n, int repeats = 0, int from = 1) {
  Json out = Json::array();
  for (int i = 0; i < n; ++i) {
    const int id = i < n - repeats ? from + i : from;
    out.push_back({{"content_id", id}, {"title", "T" + std::to_string(id)}, {"content_type", "MOVIE"}});
  }
  return out;
}

// The slug also ends the name, so plainRow("r3") shows as "Row r3", the text that rowsShown()
// looks for.
Json plainRow(const std::string& slug, int n = 6) {
  return {{"kind", "watch_type"}, {"key", slug}, {"slug", slug}, {"name", "Row " + slug}, {"content", titles(n)}};
}

std::vector<std::string> keysOf(const std::vector<ApiHomeRow>& rows) {
  std::vector<std::string> out;
  for (const ApiHomeRow& r : rows) out.push_back(r.key.value_or("-"));
  return out;
}

TEST(BrowseHubRows, KeepTheRowsThatSuitBrowsing) {
  // The keys latest, top_rated and franchises each occur twice here and once in the expected list,
  // so one row of each pair has to go. The row "repeats" goes too, with four distinct titles in
  // six entries, while "sliced" stays with five and "buckets" with a single title.
  const Json answer = {
      {"rows",
       {{{"kind", "special"}, {"key", "trending"}, {"byType", {{"all", titles(9)}}}},
        {{"kind", "special"}, {"key", "latest"}, {"byType", {{"all", titles(9)}}}},
        {{"kind", "watch_type"}, {"key", "latest"}, {"name", "Not special"}, {"content", titles(5)}},
        {{"kind", "special"}, {"key", "top_rated"}, {"byType", {{"all", titles(4)}, {"movie", titles(8)}}}},
        {{"kind", "special"}, {"key", "top_rated"}, {"byType", {{"movie", titles(5)}}}},
        {{"kind", "watch_type"}, {"key", "repeats"}, {"content", titles(6, 2)}},
        {{"kind", "watch_type"}, {"key", "sliced"}, {"byType", {{"all", titles(5)}}}},
        {{"kind", "watch_type"},
         {"key", "buckets"},
         {"buckets", {{{"slug", "b"}, {"label", "B"}}}},
         {"content", titles(1)}},
        {{"kind", "special"}, {"key", "franchises"}, {"franchises", Json::array()}},
        {{"kind", "special"},
         {"key", "franchises"},
         {"franchises", {{{"id", 7}, {"slug", "cycle"}, {"name", "C"}}}}}}}};
  HomeData home;
  // The rows pass through the real JSON parser, so the test also covers how byType, buckets and
  // franchises are read.
  for (const Json& r : answer["rows"]) home.rows.push_back(ApiHomeRow::fromJson(r));
  EXPECT_EQ(keysOf(browseHubRows(home)),
            (std::vector<std::string>{"latest", "top_rated", "sliced", "buckets", "franchises"}));
}

class BrowseHubTest : public BrowsePageTest {
 protected:
  void SetUp() override {
    BrowsePageTest::SetUp();
    svc.on("GET", "/svc/api/watch-type/*").json({{"content", Json::array()}});
  }
  void mount() {
    mountPage([] { return ui::make<BrowseHubScreen>(); });
  }
  // Probes the names r0 to r39, which covers the 30 rows of the largest answer used here; a higher
  // row number would not be counted.
  int rowsShown() {
    int n = 0;
    for (int i = 0; i < 40; ++i)
      if (t.exists(ui::find::text("Row r" + std::to_string(i)))) ++n;
    return n;
  }
};

TEST_F(BrowseHubTest, AddsFourRowsAFrameUntilThePageScrollsThenOneAFrameNearTheEnd) {
  Json rows = Json::array();
  for (int i = 0; i < 30; ++i) rows.push_back(plainRow("r" + std::to_string(i)));
  svc.on("GET", "/svc/api/home").json({{"rows", rows}});
  t.setWindow({1280, 3200});  // about nine rows fit
  mount();
  ASSERT_TRUE(t.exists(ui::find::text("Discover by filtering")));
  ASSERT_TRUE(until([&] { return rowsShown() > 0; }));
  std::vector<int> seen = {rowsShown()};
  for (int f = 0; f < 6; ++f) {
    t.pump();
    seen.push_back(rowsShown());
  }
  EXPECT_EQ(seen.front(), 4);
  // A frame may add nothing or exactly four rows: 4, 8, 12, 12 passes, while 4, 6 fails.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_TRUE(seen[i] == seen[i - 1] || seen[i] == seen[i - 1] + 4) << i;
  const int settled = seen.back();
  EXPECT_GT(settled, 4);
  EXPECT_LT(settled, 30) << "no more rows once the page can scroll";
  EXPECT_EQ(ui::unnamedControls(t), "");

  // Into the last screenful: one row a frame until every row shows.
  t.setWindow({1280, 720});
  t.pump();
  // The limit of 200 steps ends the loop if rows stop coming; the check after it then fails
  // instead of the test hanging.
  for (int step = 0; step < 200 && rowsShown() < 30; ++step) {
    const int before = rowsShown();
    t.scroll({640, 400}, {0, 20});
    t.pump();
    // A pump may add no row, since a small scroll need not come near enough to the end.
    EXPECT_LE(rowsShown(), before + 1);
  }
  EXPECT_EQ(rowsShown(), 30);
}

TEST_F(BrowseHubTest, AFailedFirstLoadOffersTryAgainWhichAsksFresh) {
  svc.on("GET", "/svc/api/home").status(404);
  mount();
  ASSERT_TRUE(
      until([&] { return t.exists(ui::find::text("Browse didn't load. Check your connection and try again.")); }));
  // Replaces the 404 for the same path before the tap, so the retry is the first request to get
  // rows.
  svc.on("GET", "/svc/api/home").json({{"rows", {plainRow("r1")}}});
  t.tap(ui::find::byKey("hub-retry"));
  ASSERT_TRUE(until([&] { return rowsShown() == 1; }));
  // One request for the failed load and one for the retry: the failure is not answered again from
  // memory.
  EXPECT_EQ(svc.requests("GET", "/svc/api/home").size(), 2u);
}

}  // namespace
}  // namespace bl
