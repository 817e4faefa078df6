// The activity feed's screen against the fake service under a fixed clock and zone.
#include "features/circle/circle_activity_screen.h"
#include "features/circle/circle_screens_fixture.h"
#include "features/circle/data/circle_time.h"
#include "features/shell/shell_links.h"
#include "ui/semantics_checks.h"

namespace bl {
namespace {

// The number n runs through the whole item, so a check can name a title from it: 4 gives id w4,
// content id 104 and the title Film 4. The name differs from the username (Nann and ann), which
// shows that the group's sentence speaks the username.
json watched(int n, const char* who, const char* at, bool poster = true) {
  json item = {{"id", "w" + std::to_string(n)},
               {"verb", "watched"},
               {"at", at},
               {"actor", {{"id", who}, {"name", std::string("N") + who}, {"username", who}}},
               {"content", {{"content_id", 100 + n}, {"title", "Film " + std::to_string(n)}}}};
  if (poster) item["content"]["poster"] = "https://img.example/p" + std::to_string(n) + ".jpg";
  return item;
}

class CircleActivityTest : public CircleScreensTest {
 protected:
  void SetUp() override {
    CircleScreensTest::SetUp();
    // Day headings depend on the zone, so it is pinned here and handed back in TearDown; with the
    // machine's own zone an item could fall on a neighbouring day.
    setCircleZoneForTest("UTC");
    // The fixture's clock stands at Sunday 15 June 2025, 15:06:40 UTC.
    opened.clear();
    // Takes the place of the title page: a tap ends up as an id in opened, in tap order, and no
    // page covers the feed.
    fills += ShellLinks::openContentDetail.fill(
        [this](ui::Context&, std::int64_t id, std::optional<WatchPlace>) { opened.push_back(id); });
  }
  void TearDown() override {
    // The fill writes through this, so it is dropped while the fixture still stands.
    fills = {};
    setCircleZoneForTest(std::nullopt);
    CircleScreensTest::TearDown();
  }
  void feed(std::vector<json> items) { svc.on("GET", "/svc/api/social/activity").json({{"items", json(items)}}); }
  std::vector<std::int64_t> opened;
  base::Subscriptions fills;
};

TEST_F(CircleActivityTest, GroupsFoldOutAndLeadToTheirTitles) {
  std::vector<json> items;
  // Same person, verb and day: the six items make one group.
  for (int i = 1; i <= 6; ++i) items.push_back(watched(i, "ann", "2025-06-15T10:00:00Z"));
  items.push_back(watched(9, "bo", "2025-06-14T10:00:00Z"));
  items.push_back({{"id", "j1"}, {"verb", "circle_joined"}, {"at", "2025-06-14T09:00:00Z"},
                   {"actor", {{"id", "cy"}, {"name", "Cy"}}}, {"circle", {{"id", 7}, {"name", "Film club"}}}});
  items.push_back({{"id", "u1"}, {"verb", "upvotes"}, {"at", "2025-06-05T09:00:00Z"}, {"count", 3}});
  feed(items);
  open(ui::make<CircleActivityScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Today"); }));
  EXPECT_TRUE(shows("Yesterday"));
  // Ten days before the clock there is no relative word any more, so the heading is the date.
  EXPECT_TRUE(shows("5 June"));
  EXPECT_TRUE(t.semanticsExists({.name = "6 titles"}));
  EXPECT_TRUE(t.semanticsExists({.name = "ann watched 6 titles"}));
  EXPECT_TRUE(t.semanticsExists({.name = "Your review got 3 upvotes"}));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("open-circle-cy-circle_joined"))));
  // Still folded, so the wait for this title further down proves that the tap brought it out.
  EXPECT_FALSE(shows("Film 4"));

  // The stack folds the six lines out; a line opens its own title.
  t.tap(ui::find::byKey(ui::Key("poster-stack-ann-watched")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Film 4"); }));
  t.tap(ui::find::text("Film 4"));
  EXPECT_EQ(opened, (std::vector<std::int64_t>{104}));

  // A one-item group opens its title from the sentence.
  t.tap(ui::find::byKey(ui::Key("group-bo-watched")));
  runLoop();
  // opened is not cleared between taps, so bo's title, 100 + 9, comes after the 104.
  EXPECT_EQ(opened, (std::vector<std::int64_t>{104, 109}));

  // "Open circle" opens that circle's chat.
  svc.on("GET", kMessages).json(page({message(1, "circle chat")}));
  t.tap(ui::find::byKey(ui::Key("open-circle-cy-circle_joined")));
  ASSERT_TRUE(pumpUntil([&] { return shows("circle chat"); }));
}

TEST_F(CircleActivityTest, StatesOfTheFeed) {
  feed({});
  open(ui::make<CircleActivityScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Follow people and what they're watching collects here."); }));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("activity-retry"))));

  svc.on("GET", "/svc/api/social/activity").status(400);  // not retried
  // Unmounting drops the first screen's state, and the cleared cache makes the new screen ask the
  // service instead of reusing the empty answer.
  t.mount(ui::Nothing());
  t.pump();
  api().clearCache();
  open(ui::make<CircleActivityScreen>());
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't load activity"); }));
  feed({{{"id", "f1"}, {"verb", "followed_you"}, {"at", "2025-06-15T14:00:00Z"}, {"followedBack", true},
         {"actor", {{"id", "p1"}, {"name", "Pat"}}}}});
  t.tap(ui::find::byKey(ui::Key("activity-retry")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Friends"); }));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("follow-back-p1"))));
  // From 14:00:00 to the clock's 15:06:40 is 66 minutes, shown in whole hours.
  EXPECT_TRUE(shows("1h"));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
}

}  // namespace
}  // namespace bl
