// The collection's page pictures: a list page as its owner and as a visitor in
// grid and rows, the toolbar's panels, watched titles dimmed, the delete
// question, both sheets at both widths, and a franchise's page.
#include <gtest/gtest.h>

#include "base/async/run_until.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/collection/data/structure_choice.h"
#include "features/collection/franchise_screen.h"
#include "features/collection/list_screen.h"
#include "features/collection/sheets/add_to_list_sheet.h"
#include "features/collection/sheets/new_list_sheet.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/home_test_fixture.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Solid posters in a few colours, so dimmed cards stand apart from the rest.
constexpr unsigned kPosterColours[] = {0x1E3A8A, 0x0F766E, 0x9A3412, 0x6D28D9, 0xA16207, 0x334155, 0xBE123C, 0x15803D};

// Makes n titles whose fields follow from the index, so the pictures come out the same on each
// run. Ids start at 1, and names, posters and ratings repeat after eight: the ninth title is "Salt
// and Cedar" again with poster p-0. Titles at index 1, 4, 7 and so on are series. All of them
// carry Drama, and those at even indexes carry Thriller too.
Json titles(int n, const std::string& origin) {
  static const char* names[] = {"Salt and Cedar", "The Lantern Keeper", "Night Ferry",    "Paper Kites",
                                "Quiet Engines",  "Ember Street",       "Blue Nile Dawn", "Hollow Orchard"};
  static const double ratings[] = {7.1, 8.4, 6.9, 7.7, 6.2, 8.0, 7.3, 6.6};
  Json out = Json::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"content_id", i + 1},
                   {"title", names[i % 8]},
                   {"poster", origin + "/img/p-" + std::to_string(i % 8) + ".png"},
                   {"content_type", i % 3 == 1 ? "SERIES" : "MOVIE"},
                   {"release_date", std::to_string(2008 + i % 15) + "-05-01"},
                   {"mean_rating", ratings[i % 8]},
                   {"genres", i % 2 ? Json::array({"Drama"}) : Json::array({"Thriller", "Drama"})},
                   {"runtime_minutes", 95 + i},
                   {"plot_summary", "Two strangers share a night crossing and one secret."}});
  return out;
}

// Serves the pages from canned routes and compares what they draw with stored pictures. A test
// mounts a page, waits for its content, settles and then takes the picture; skipping the settling
// would catch posters or animations halfway.
class CollectionGallery : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    // A desktop viewer with a mouse: the cards keep their quick actions for the hover.
    ui::mouseSeen().set(true);
    StructureChoice::resetForTest();
    InteractionsStore::resetForTest();
    // Requests under the API path with no route of their own get a 404 instead of a made-up
    // answer.
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    for (int i = 0; i < 8; ++i)
      svc.on("GET", "/img/p-" + std::to_string(i) + ".png").body(testing_pictures::solidPng(kPosterColours[i], 40, 60), "image/png");
    svc.on("GET", "/svc/api/home/genres")
        .json({{"genres", {{{"id", 1}, {"title", "Drama"}}, {{"id", 2}, {"title", "Thriller"}}}}});
    svc.on("POST", "/svc/api/interactions/collection-progress").json({{"lists", Json::object()}});
    // These ids are the titles that the dimmed picture shows as watched: the first, second and
    // fourth.
    svc.on("GET", "/svc/api/interactions").json({{"watched", {1, 2, 4}}});
    svc.on("GET", "/svc/api/saved/lists").json(Json::array());
    svc.on("GET", "/svc/api/saved/franchises").json(Json::array());
    // The twelve titles agree with itemCount, and hasMore is false, so one answer holds the whole
    // list.
    svc.on("GET", "/svc/api/lists/9")
        .json({{"id", 9},
               {"name", "Weekend picks"},
               {"description", "Slow films for a long Sunday."},
               {"itemCount", 12},
               {"visibility", "public"},
               {"content", titles(12, svc.origin())},
               {"hasMore", false}});
    // The answer is the same six titles whatever the query says.
    svc.on("GET", "/svc/api/search").json({{"results", titles(6, svc.origin())}});
    svc.on("GET", "/svc/api/franchise/cycle")
        .json({{"id", 7},
               {"name", "The Cartographer Cycle"},
               {"description", "Four films about the maps that make a coast."},
               {"content", titles(4, svc.origin())}});
  }
  // The view goes first and open exchanges are settled next; only then are the stores reset, so a
  // late answer does not land in a store the next test starts with.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    InteractionsStore::resetForTest();
    StructureChoice::resetForTest();
    HomeDataTest::TearDown();
  }
  // Mounting nothing first makes the new page start with fresh state instead of updating the old
  // one. The window size is set before the page is mounted, so its first layout already has the
  // right width. A null page leaves only the background, which the sheets are shown over.
  void mount(ui::Size size, std::function<ui::Ref()> page) {
    t.mount(ui::Nothing());
    t.pump();
    t.setWindow(size);
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this, page](ui::Context& c) {
                                           cx = &c;
                                           return ui::Box({.decoration = {.color = bl::c(c).background}},
                                                          page ? page() : ui::Expand());
                                         }})}}))));
    t.pump();
  }
  // Runs 40 rounds that each move the test clock by 50, so 2,000 in all, enough for transitions to
  // end. The second pass over the exchanges picks up requests that those rounds started.
  void settle() {
    settleExchanges();
    // Posters decode on workers: frames and the loop run a while.
    for (int i = 0; i < 40; ++i) {
      // The condition is never true, so each call runs the loop until its limit of 5.
      base::runUntil([] { return false; }, 5);
      clock->advance(50);
      t.pump();
    }
    settleExchanges();
    t.pump();
  }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  ::testing::AssertionResult picture(const std::string& name, ui::Size size) {
    // Only the width goes into the name, as in list-owner-grid-800x720.png, so a size passed here
    // must be 720 high.
    return testing_pictures::matches(
        t, "docs/pictures/collection/" + name + "-" + std::to_string(int(size.width)) + "x720.png");
  }
  static ui::Ref listPage(bool owned) {
    return ui::make<ListScreen>(ListPageInputs{.id = 9,
                                               .name = "Weekend picks",
                                               .itemCount = 12,
                                               .owned = owned,
                                               .owner = "mira",
                                               .ownerName = "Mira Tesfaye"});
  }

  ui::Tester t{{.size = {1280, 720}}};
  // Set when the page is built, so it is null before mount() and belongs to the latest mount after
  // it.
  ui::Context* cx = nullptr;
};

TEST_F(CollectionGallery, AListPageAsItsOwnerAndAsAVisitorInGridAndRows) {
  signIn("mira", "Mira Tesfaye", "mira");
  // The watched marks are loaded before the page is mounted, so its first build already knows
  // them.
  base::runUntil(InteractionsStore::instance().load());
  for (const bool owned : {true, false}) {
    const std::string who = owned ? "owner" : "visitor";
    for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
      // The previous round ended in rows, and without the reset that choice would carry into this
      // round's grid picture.
      StructureChoice::resetForTest();
      mount(size, [owned] { return listPage(owned); });
      // The third title comes from the list's route, so its appearance shows that the answer has
      // arrived.
      ASSERT_TRUE(t.pumpUntil([&] { return shows("Night Ferry"); }));
      settle();
      EXPECT_TRUE(picture("list-" + who + "-grid", size));
      t.tap(ui::find::byKey(ui::Key("list-view")));
      settle();
      EXPECT_TRUE(picture("list-" + who + "-rows", size));
      t.mount(ui::Nothing());
      t.pump();
    }
  }
}

TEST_F(CollectionGallery, TheToolbarsPanelsWatchedTitlesDimmedAndTheDeleteQuestion) {
  signIn("mira", "Mira Tesfaye", "mira");
  base::runUntil(InteractionsStore::instance().load());
  const ui::Size size{1280, 720};
  mount(size, [] { return listPage(true); });
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Night Ferry"); }));
  settle();
  t.tap(ui::find::byKey(ui::Key("filter-button")));
  settle();
  // Every title carries Drama, so this filter is seen switched on without emptying the page.
  t.tap(ui::find::byKey(ui::Key("genre-Drama")));
  settle();
  EXPECT_TRUE(picture("toolbar-filter", size));
  t.tap(ui::find::byKey(ui::Key("sort-button")));
  settle();
  EXPECT_TRUE(picture("toolbar-sort", size));
  t.tap(ui::find::byKey(ui::Key("sort-button")));
  settle();
  t.tap(ui::find::byKey(ui::Key("status-dim")));
  settle();
  // The changed label shows that the switch took effect before the picture is compared.
  ASSERT_TRUE(shows("Watched dimmed"));
  EXPECT_TRUE(picture("dimmed", size));
  // The tap only brings up the question; the test ends without answering it, so no delete request
  // needs a route.
  t.tap(ui::find::byKey(ui::Key("list-delete")));
  settle();
  ASSERT_TRUE(shows("Delete this list?"));
  EXPECT_TRUE(picture("delete-dialog", size));
}

TEST_F(CollectionGallery, BothSheetsAtBothWidthsAndAFranchisePage) {
  signIn("mira", "Mira Tesfaye", "mira");
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
    mount(size, nullptr);
    // Spawned and not waited for, since the sheet has to stay open while its picture is taken.
    base::spawn(showNewListSheet(*cx));
    settle();
    EXPECT_TRUE(picture("new-list-sheet", size));
    mount(size, nullptr);
    // Ids 1 and 3 are among the six titles the search route answers, so the results include titles
    // that are passed in here.
    base::spawn(showAddToListSheet(*cx, {1, 3}, 9, "Weekend picks"));
    settle();
    t.enterText(ui::find::byKey(ui::Key("add-search")), "salt");
    settle();
    EXPECT_TRUE(picture("add-sheet", size));
  }
  // "cycle" is the last part of the franchise route set up above, whose four titles include the
  // one waited for below.
  mount({1280, 720}, [] {
    return ui::make<FranchiseScreen>("cycle", "The Cartographer Cycle", std::optional<std::string>());
  });
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Night Ferry"); }));
  settle();
  EXPECT_TRUE(picture("franchise", {1280, 720}));
}

}  // namespace
}  // namespace bl
