// A rail's full listing against the fake service, on the fake clock: the
// queries its filters and paging send, the route it opens on, its notes.
#include "features/home/expand/rail_expand_screen.h"

#include <filesystem>

#include "base/async/run_until.h"
#include "core/theme/app_theme.h"
#include "features/collection/data/structure_choice.h"
#include "features/home/data/home_test_fixture.h"
#include "features/home/expand/rail_expand_views.h"
#include "features/home/widgets/expand_route.h"
#include "testing/pictures.h"
#include "ui/animation/reduced_motion.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// The slug in this path is the one watchType() uses; the two must agree for the handlers and
// listings() to see the requests.
constexpr const char* kListing = "/svc/api/watch-type/top/content";

// The service's origin, set in SetUp(). It is global because titles() is a free function that also
// runs inside the service's handlers.
std::string pictures;

// Both ends are included, and from above to gives an empty list. The fields follow from the id: 3
// becomes a SERIES of 1993 with rating 8, 1 a MOVIE of 1991 with rating 6.
Json titles(int from, int to) {
  Json list = Json::array();
  for (int id = from; id <= to; ++id)
    list.push_back({{"content_id", id},
                    {"content_type", id % 3 ? "MOVIE" : "SERIES"},
                    {"title", "Title " + std::to_string(id)},
                    {"release_date", std::to_string(1990 + id % 30) + "-01-01"},
                    {"mean_rating", 5 + id % 5},
                    {"poster", pictures + "/img/poster.png?" + std::to_string(id)}});
  return list;
}

// Carries just id and title, in the same wording as titles(), so a seed and the service's entry of
// the same id look like one title.
std::vector<ApiContent> seedOf(std::initializer_list<int> ids) {
  std::vector<ApiContent> out;
  for (int id : ids) {
    ApiContent t;
    t.contentId = id;
    t.title = "Title " + std::to_string(id);
    out.push_back(t);
  }
  return out;
}

// Joins the fake service with a mounted navigator. A test calls mountHome() first, since open()
// pushes from the context that the home route's builder stores in cx.
class RailExpandTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    // The view choice outlives a screen; without the reset a test that switches to the list would
    // change how the next one opens.
    StructureChoice::resetForTest();
    pictures = svc.origin();
    const std::string dir = std::string(BL_SOURCE_DIR) + "/testing/fake_service/fixtures/home/img/";
    svc.on("GET", "/img/poster.png").file(dir + "poster.png", "image/png");
    svc.on("GET", "/svc/api/home/genres").json({{"genres", {{{"id", 4}, {"title", "Drama"}}}}});
  }
  void TearDown() override {
    // Unmounts the screen and pumps once while the service is still up, before the base fixture
    // takes it down.
    t.mount(ui::Nothing());
    t.pump();
    ui::setReducedMotion(false);
    HomeDataTest::TearDown();
  }
  // A listing of `total` titles, 48 a page.
  void serveListing(int total) {
    svc.on("GET", kListing).handle([total](const fake::RecordedRequest& r) {
      // A request without an offset is the first page. With 120 titles the offsets 0, 48 and 96
      // give 1 to 48, 49 to 96 and 97 to 120.
      const int offset = std::stoi(r.param("offset").value_or("0"));
      return fake::jsonAnswer({{"content", titles(offset + 1, std::min(offset + 48, total))}, {"total", total}});
    });
  }
  void mountHome() {
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this](ui::Context& c) {
                                           cx = &c;
                                           return ui::Expand();
                                         }})}}))));
  }
  void open(RailExpandOptions o) {
    auto railKey = o.railKey;
    // pushExpand() decides which key the page gets, possibly none, so its key replaces the one in
    // the options.
    pushExpand(*cx, railKey, [o](std::optional<std::string> key) {
      RailExpandOptions with = o;
      with.railKey = key;
      return ui::make<RailExpandScreen>(with);
    });
    t.pump();
  }
  static RailExpandOptions watchType() {
    return {.title = "Top picks",
            .seed = seedOf({1, 2}),
            .railKey = "plan-top",
            .loader = [] { return fetchWatchTypeListing("top", {}); },
            .slug = "top",
            .statusBar = true};
  }
  RailExpandScreenState& screen() { return t.state<RailExpandScreenState>(ui::find::byType<RailExpandScreen>()); }
  // The real loop carries the exchanges; the fake clock moves in frames.
  void pass(std::int64_t ms = 0) {
    // The end is included, so pass(600) pumps 13 frames, or 650 ms, and pass(200) five frames, or
    // 250 ms. pass() pumps a single frame without moving the clock.
    for (std::int64_t done = 0; done <= ms; done += 50) {
      base::runUntil([] { return false; }, 3);
      t.pump(ms ? 50 : 0);
    }
  }
  // Waits until the service has seen n listing requests, then lets the real loop run on for the
  // answers. It pumps no frame, so tests follow it with pass() where the clock or the widgets have
  // to move.
  bool answered(std::size_t n) {
    const bool ok = reached("GET", kListing, n);
    base::runUntil([] { return false; }, 30);
    return ok;
  }
  std::vector<fake::RecordedRequest> listings() { return svc.requests("GET", kListing); }

  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
};

TEST_F(RailExpandTest, WatchTypeListingPagesAndSendsTheFiltersAfterTheFlight) {
  serveListing(120);
  mountHome();
  open(watchType());
  ASSERT_TRUE(answered(1));
  // The answer is in, but the route has not settled, so the merge waits in the queue and the two
  // seeded titles are still alone.
  EXPECT_TRUE(screen().inFlight());
  EXPECT_EQ(screen().items().size(), 2u);  // nothing lands under the flying cards
  pass(600);
  EXPECT_FALSE(screen().inFlight());
  ASSERT_EQ(screen().items().size(), 48u);  // the seed first, the page's repeats of it dropped
  EXPECT_EQ(screen().items()[0].contentId, 1);
  EXPECT_TRUE(t.exists(ui::find::text("120 titles")));

  screen().loadMore();
  ASSERT_TRUE(answered(2));
  ASSERT_TRUE(base::runUntil([&] { return !screen().loadingMore(); }));  // in its own time
  pass();
  // Requests are indexed from 0: this is the second one, the first page after the loader's.
  EXPECT_EQ(listings()[1].param("offset"), "48");
  EXPECT_FALSE(listings()[1].param("content_type"));
  EXPECT_EQ(screen().items().size(), 96u);

  // The default filters and fields that are not sent ask for nothing.
  screen().onFilters(CollectionFilterState{});
  screen().onFilters(CollectionFilterState{.countries = {"FR"}, .ages = {"12"}});
  pass(400);
  EXPECT_EQ(listings().size(), 2u);

  // A burst of changes: one request with the last filters, 250 ms after it.
  screen().onFilters({.type = "Movie"});
  // These 150 ms fall short of the 250 ms debounce, so the first change sends nothing before the
  // second replaces its timer.
  pass(100);
  screen().onFilters({.type = "Movie", .sort = "Title"});
  // The skeleton appears with the change itself and does not wait for the debounce or the request.
  EXPECT_TRUE(screen().refetching());
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("grid-skeleton"))));
  pass(200);
  EXPECT_EQ(listings().size(), 2u);
  ASSERT_TRUE(answered(3));
  pass();
  ASSERT_EQ(listings().size(), 3u);
  const auto requery = listings()[2];
  EXPECT_EQ(requery.param("content_type"), "MOVIE");
  EXPECT_EQ(requery.param("sort_by"), "title");
  EXPECT_EQ(requery.param("sort_order"), "asc");
  EXPECT_EQ(requery.param("limit"), "48");
  // A refetch starts from the top of the new listing, so it sends no offset.
  EXPECT_FALSE(requery.param("offset"));
  EXPECT_FALSE(screen().refetching());
  EXPECT_EQ(screen().items().size(), 48u);
  EXPECT_EQ(screen().items()[0].contentId, 1);  // the seed is gone: the service's answer alone

  // Further pages keep the filters.
  screen().loadMore();
  ASSERT_TRUE(answered(4));
  // The pager was restarted by the refetch, so it continues at 48 and not at the 96 reached under
  // the old filters.
  EXPECT_EQ(listings()[3].param("offset"), "48");
  EXPECT_EQ(listings()[3].param("sort_by"), "title");

  for (int i = 0; i < 20; ++i) pass(50);  // the posters decode
  const std::string dir = "docs/pictures/home/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "rail-expand-1280x720.png"));
  t.setWindow({1920, 1080});
  for (int i = 0; i < 20; ++i) pass(50);
  EXPECT_TRUE(testing_pictures::matches(t, dir + "rail-expand-1920x1080.png"));
  screen().setListView(true);
  for (int i = 0; i < 20; ++i) pass(50);
  EXPECT_TRUE(testing_pictures::matches(t, dir + "rail-expand-list-1920x1080.png"));
  EXPECT_EQ(StructureChoice::listView(), true);
}

TEST_F(RailExpandTest, ALateFirstPageIsDroppedAndAFailedRequeryCanBeAskedAgain) {
  // The first request is held open. The answers queued below are, in order, for the filtered
  // request, the failing one and its repeat.
  auto& route = svc.on("GET", kListing).hold();
  route.then().json({{"content", titles(60, 70)}, {"total", 11}});
  route.then().status(404).json({{"detail", "nope"}});
  route.then().json({{"content", titles(80, 81)}, {"total", 2}});
  mountHome();
  RailExpandOptions o = watchType();
  o.railKey.reset();
  open(o);
  ASSERT_TRUE(reached("GET", kListing, 1));

  // The route settles here while the first page is still held, so from now on changes apply at
  // once.
  pass(600);
  screen().onFilters({.minRating = 7});
  pass(300);
  ASSERT_TRUE(answered(2));
  pass();
  route.release();  // the first page comes back after the filtered one
  ASSERT_TRUE(exchangesEnd());
  pass();
  ASSERT_EQ(screen().items().size(), 11u);
  // Id 60 comes from the filtered page. Had the late first page been merged, the seed's id 1 would
  // stand here.
  EXPECT_EQ(screen().items()[0].contentId, 60);

  screen().onFilters({.minRating = 8});
  pass(300);
  ASSERT_TRUE(answered(3));
  pass();
  EXPECT_TRUE(t.exists(ui::find::text("Couldn't apply that")));
  EXPECT_FALSE(screen().refetching());
  EXPECT_EQ(screen().items()[0].contentId, 60);  // what was shown stays

  screen().onFilters({.minRating = 8});  // the same filters again: asked again
  pass(300);
  ASSERT_TRUE(answered(4));
  pass();
  EXPECT_EQ(listings()[3].param("min_rating"), "8");
  // The two titles 80 and 81 show that the repeated request was answered and replaced the eleven
  // from before.
  EXPECT_EQ(screen().items().size(), 2u);
}

TEST_F(RailExpandTest, APageOfRepeatsAsksForTheNextAtOnce) {
  svc.on("GET", kListing).handle([](const fake::RecordedRequest& r) {
    const int offset = std::stoi(r.param("offset").value_or("0"));
    // Offset 48 answers 1 to 48 again, which adds nothing, while offset 96 answers 97 to 144.
    const int from = offset == 48 ? 1 : offset + 1;  // the second page repeats the first
    return fake::jsonAnswer({{"content", titles(from, from + 47)}, {"total", 200}});
  });
  mountHome();
  RailExpandOptions o = watchType();
  o.railKey.reset();
  open(o);
  ASSERT_TRUE(answered(1));
  pass(600);
  ASSERT_EQ(screen().items().size(), 48u);
  screen().loadMore();
  // One loadMore() leads to two requests: the page of repeats and the one the screen asks for by
  // itself.
  ASSERT_TRUE(answered(3));
  // The third page's answer lands in its own time (slow under a sanitizer): wait for it, not a set while.
  ASSERT_TRUE(base::runUntil([&] { return !screen().loadingMore(); }));
  pass();
  EXPECT_EQ(listings()[2].param("offset"), "96");
  // 48 from the first page and 48 from the third; the repeats in between left no duplicates.
  EXPECT_EQ(screen().items().size(), 96u);
  EXPECT_FALSE(screen().loadingMore());
}

TEST_F(RailExpandTest, AFirstPageThatFailsIsSilentWithSeedsAndANoteWithout) {
  svc.on("GET", "/svc/api/latest").status(404).json({{"detail", "gone"}});
  mountHome();
  auto failing = [] { return fetchWatchTypeListing("missing", {}); };
  svc.on("GET", "/svc/api/watch-type/missing/content").status(404).json({{"detail", "gone"}});
  // The seeded title keeps the failure quiet. The same loader without a seed, further down, must
  // bring up the error note.
  open({.title = "Just added", .seed = seedOf({5}), .loader = failing, .withNotes = true});
  pass(600);
  EXPECT_TRUE(t.exists(ui::find::text("1 title")));
  EXPECT_FALSE(t.exists(ui::find::text("Couldn't load this page.")));
  // The first screen has to be gone before the next opens, so that the finders below see the
  // second one only.
  ui::NavigatorState& nav = ui::Navigator::of(*cx);
  nav.maybePop();
  pass(600);
  open({.title = "Just added", .loader = failing});
  pass(600);
  EXPECT_TRUE(t.exists(ui::find::text("Couldn't load this page.")));
  EXPECT_TRUE(t.exists(ui::find::text("Check your connection and try again.")));
}

// A slice's page that holds fewer titles than the rail showed: the count is of the titles listed.
TEST_F(RailExpandTest, TheCountIsNeverBelowTheTitlesListed) {
  mountHome();
  auto slice = []() -> base::Task<ApiPage> {
    ApiPage page;
    page.items = seedOf({3, 4});
    page.total = 2;
    co_return page;
  };
  open({.title = "New on Brisalune", .seed = seedOf({1, 2, 3}), .loader = slice, .withNotes = true});
  pass(600);
  // The seed 1, 2, 3 stays and the page adds 4, so four titles are listed although the page
  // reports a total of 2. The larger number is shown.
  EXPECT_EQ(screen().visible().size(), 4u);
  EXPECT_TRUE(t.exists(ui::find::text("4 titles")));
}

TEST_F(RailExpandTest, PlainListingsSortOnTheDeviceAndSayWhenEmpty) {
  mountHome();
  // Without slug, loader or local filters this is a plain listing, the mode that offers the sort
  // menu. The seed is out of order so that the sort has something to do.
  open({.title = "Row", .seed = seedOf({3, 1, 2})});
  pass(600);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("rail-dropdown"))));
  screen().onFilters({.sort = "Title"});
  std::vector<std::int64_t> order;
  for (const ApiContent& c : screen().visible()) order.push_back(c.contentId);
  EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_FALSE(t.exists(ui::find::text("Sorted within the 3 loaded titles.")));  // all of them are loaded
  ui::Navigator::of(*cx).maybePop();
  pass(600);
  // With no loader there is nothing to wait for, so the empty note appears instead of a skeleton.
  open({.title = "Empty row"});
  pass(600);
  EXPECT_TRUE(t.exists(ui::find::text("Nothing here.")));
  EXPECT_TRUE(t.exists(ui::find::text("This collection is empty.")));
}

TEST_F(RailExpandTest, ACoveredRailOpensNothingAndReducedMotionFliesNoCards) {
  serveListing(10);
  mountHome();
  ui::Context& home = *cx;
  auto page = [](std::optional<std::string> key) {
    RailExpandOptions o = watchType();
    o.railKey = key;
    return ui::make<RailExpandScreen>(o);
  };
  pushExpand(home, "plan-top", page);
  t.pump();
  // Pushed one frame after the first, while that screen is still coming in; it must not add a
  // second one.
  pushExpand(home, "plan-top", page);  // a second tap: its rail is covered now
  pass(600);
  EXPECT_EQ(t.count(ui::find::byType<RailExpandScreen>()), 1u);
  EXPECT_FALSE(screen().inFlight());
  ui::Navigator::of(home).maybePop();
  pass(600);

  ui::setReducedMotion(true);
  pushExpand(home, "plan-top", page);
  t.pump();
  // Checked after a single frame, when a screen with a rail key would still be in flight, as the
  // first test shows.
  EXPECT_FALSE(screen().inFlight());  // no rail key: no heroes to wait for
}

TEST(RailExpandGrid, ColumnsFollowTheWindowWidth) {
  struct Case {
    double width;
    int columns;
    double cell;
    // Both widths add up with 16 at each side and 12 between cells: 5 * 184 + 4 * 12 + 32 = 1000
    // and 2 * 128 + 12 + 32 = 300. A row is the cell width times 22/15 plus 84, about 353.87 and
    // 271.73.
    double row;
  } cases[] = {{1000, 5, 184, 184 * 22 / 15.0 + 84}, {300, 2, 128, 128 * 22 / 15.0 + 84}};
  for (const Case& c : cases) {
    const ExpandGridGeometry g = expandGridGeometry(c.width, false);
    EXPECT_EQ(g.columns, c.columns) << c.width;
    EXPECT_DOUBLE_EQ(g.cellWidth, c.cell) << c.width;
    // The factor 22/15 has no exact binary form, so the row height is compared with a tolerance.
    EXPECT_NEAR(g.rowHeight, c.row, 1e-9) << c.width;
  }
  EXPECT_EQ(expandHeroTag("latest", 42), "expand/latest/42");
}

}  // namespace
}  // namespace bl
