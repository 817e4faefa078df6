// The collection's pages against the fake service, on the fake clock: votes,
// saved marks and list edits as the viewer sees them, and their failures.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "base/async/run_until.h"
#include "core/api/catalogue_endpoints.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/auth/test_viewer.h"
#include "features/browse/data/browse_vocabulary.h"
#include "features/collection/collection_screen.h"
#include "features/collection/data/structure_choice.h"
#include "features/collection/franchises_screen.h"
#include "features/collection/lists_screen.h"
#include "features/collection/saved_screens.h"
#include "features/collection/sheets/add_to_list_sheet.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/home_test_fixture.h"
#include "features/shell/shell_links.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/focus_checks.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

Json listJson(int id, int score) {
  return {{"id", id},
          {"name", "List " + std::to_string(id)},
          {"itemCount", 2},
          {"owner", "mira"},
          {"score", score},
          {"saves", 1},
          {"visibility", "public"}};
}

// A page of n titles, "Title 1" on.
base::Task<ApiPage> titlesPage(int n) {
  return base::launch([n]() -> base::Task<ApiPage> {
    ApiPage p;
    for (int id = 1; id <= n; ++id) {
      ApiContent t;
      t.contentId = id;
      t.title = "Title " + std::to_string(id);
      p.items.push_back(t);
    }
    p.total = n;
    co_return p;
  });
}

class CollectionScreens : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    StructureChoice::resetForTest();
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/home/genres").json({{"genres", Json::array()}});
    svc.on("POST", "/svc/api/interactions/collection-progress").json({{"lists", Json::object()}});
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    GenreVocabulary::resetForTest();  // a filterable page read the genres: the next test reads its own
    HomeDataTest::TearDown();
  }
  void mount(ui::Ref page) {
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this, page](ui::Context& c) {
                                           cx = &c;
                                           // The shell's background, which the pictures show.
                                           return ui::Box({.decoration = {.color = bl::c(c).background}},
                                                          page ? page : ui::Expand());
                                         }})}}))));
    t.pump();
  }
  bool until(const std::function<bool()>& done) { return t.pumpUntil(done); }

  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
};

// A failed vote takes back only what it changed: a later vote on the same list stands.
TEST_F(CollectionScreens, AFailedVoteLeavesALaterVoteStanding) {
  svc.on("GET", "/svc/api/lists/public").json({{"items", {listJson(5, 5)}}, {"total", 1}});
  auto& first = svc.on("POST", "/svc/api/lists/5/vote").status(400).json({{"message", "no"}}).hold();
  mount(ui::make<ListsScreen>(false));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("5")); }));
  t.tap(ui::find::byKey(ui::Key("vote-up")));
  ASSERT_TRUE(until([&] { return first.held() == 1 && t.exists(ui::find::text("6")); }));
  // The second tap goes down from the up vote: a new answer for it.
  svc.on("POST", "/svc/api/lists/5/vote").handle([&](const fake::RecordedRequest& r) {
    if (r.json().value("value", 0) == -1) return fake::jsonAnswer({{"ok", true}});
    return fake::jsonAnswer({{"message", "no"}}, 400);
  });
  t.tap(ui::find::byKey(ui::Key("vote-down")));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("4")); }));
  first.release();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("That vote didn't register")); }));
  EXPECT_TRUE(t.exists(ui::find::text("4")));
  EXPECT_FALSE(t.exists(ui::find::text("5")));
}

// A save tapped while the saved ids are on their way keeps its mark when they arrive.
TEST_F(CollectionScreens, ASaveTappedBeforeTheSavedIdsArriveStaysShown) {
  signIn("viewer", "Viewer", "viewer");
  svc.on("GET", "/svc/api/franchise/cards")
      .json({{"franchises", {{{"id", 7}, {"name", "Ferry Nights"}, {"slug", "ferry"}, {"titleCount", 2}}}}});
  auto& saved = svc.on("GET", "/svc/api/saved/franchises").json(Json::array()).hold();
  svc.on("POST", "/svc/api/saved/franchises/7").json({{"ok", true}});
  mount(ui::make<FranchisesScreen>(FranchisesOptions{}));
  ASSERT_TRUE(until([&] { return saved.held() == 1 && t.exists(ui::find::text("Ferry Nights")); }));
  auto& s = t.state<FranchisesScreenState>(ui::find::byType<FranchisesScreen>());
  base::spawn(s.toggleSave(s.results().at(0).item));
  ASSERT_TRUE(until([&] { return svc.requests("POST", "/svc/api/saved/franchises/7").size() == 1; }));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Franchise saved")); }));
  saved.release();
  ASSERT_TRUE(exchangesEnd());
  t.pump();
  EXPECT_TRUE(s.saved()->contains(7));
}

// However the sheet closes, its answer counts what the service accepted.
TEST_F(CollectionScreens, TheAddSheetAnswersTheAcceptedEditsWhenClosedByBack) {
  svc.on("GET", "/svc/api/search")
      .json({{"results",
              {{{"content_id", 31}, {"title", "Salt and Cedar"}, {"content_type", "MOVIE"}},
               {{"content_id", 32}, {"title", "A Franchise"}, {"content_type", "FRANCHISE"}}}}});
  svc.on("POST", "/svc/api/lists/9/items").json({{"ok", true}});
  svc.on("DELETE", "/svc/api/lists/9/items/40").json({{"ok", true}});
  mount(nullptr);
  std::optional<ListEdits> answer;
  base::spawn(base::launch([&]() -> base::Task<> {
    auto shown = showAddToListSheet(*cx, {40}, 9, "Weekend picks");
    answer = co_await shown;
  }));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Add to Weekend picks")); }));
  t.enterText(ui::find::byKey(ui::Key("add-search")), "salt");
  clock->advance(300);
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Salt and Cedar")); }));
  EXPECT_FALSE(t.exists(ui::find::text("A Franchise")));
  t.tap(ui::find::byKey(ui::Key("add-31")));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Remove")); }));
  // The system's back (Escape), not the close button.
  ui::Navigator::rootOf(*cx).maybePop();
  ASSERT_TRUE(until([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, (ListEdits{.added = 1, .removed = 0}));
  EXPECT_EQ(svc.requests("GET", "/svc/api/search").size(), 1u);
}

TEST(FranchiseOrder, TheFeaturedSeedHoldsForAUtcDay) {
  EXPECT_EQ(franchiseHashSeed(""), 0x811C9DC5u);
  EXPECT_EQ(franchiseHashSeed("a"), 0xE40C292Cu);
  const std::uint32_t day = franchiseDaySeed(1798329601000);
  EXPECT_EQ(day, franchiseHashSeed("2026-12-27"));
  EXPECT_EQ(franchiseDaySeed(1798415999000), day);
  EXPECT_NE(franchiseDaySeed(1798416001000), day);
  // The same list gives the same order all day (mulberry32 driving Fisher–Yates).
  EXPECT_EQ(seededOrder(5, day), (std::vector<std::size_t>{0, 2, 1, 4, 3}));
  EXPECT_EQ(seededOrder(5, franchiseDaySeed(1798416001000)), (std::vector<std::size_t>{0, 4, 1, 2, 3}));
  EXPECT_TRUE(seededOrder(0, day).empty());
  EXPECT_EQ(seededOrder(1, day), std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// A slug from an answer is one path segment of the franchise's address.
TEST_F(CollectionScreens, AFranchiseSlugIsOneEscapedSegment) {
  svc.on("GET", "/svc/api/franchise/*").json({{"id", 3}, {"name", "X"}, {"content", Json::array()}});
  ApiFranchiseDetail d = base::runUntil(fetchFranchiseDetail("a b/c?d"));
  EXPECT_EQ(d.id, 3);
  ASSERT_EQ(svc.requests().size(), 1u);
  EXPECT_EQ(svc.requests().back().path, "/svc/api/franchise/a%20b%2Fc%3Fd");
  EXPECT_EQ(svc.requests().back().query, "");
}

}  // namespace
}  // namespace bl

#include "features/browse/data/browse_vocabulary.h"
#include "features/collection/collection_screen.h"
#include "features/collection/widgets/collection_toolbar.h"

namespace bl {
namespace {

TEST_F(CollectionScreens, TheToolbarHandsOnWholeStatesAndReadsVoteFieldsStrictly) {
  std::vector<CollectionFilterState> heard;
  auto toolbar = [&](CollectionFilterState f) {
    t.mount(ui::Nothing());
    t.pump();
    mount(CollectionToolbar({.filters = f, .onChanged = [&](CollectionFilterState s) { heard.push_back(s); }}));
  };
  toolbar({});
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("clear-filters"))));
  EXPECT_TRUE(t.exists(ui::find::text("Sort")));
  toolbar(CollectionFilterState{}.copyWith({.sort = "Votes", .order = SortOrder::asc}));
  EXPECT_TRUE(t.exists(ui::find::text("Votes")));
  t.tap(ui::find::byKey(ui::Key("clear-filters")));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.back(), CollectionFilterState::defaults());
  toolbar({});
  t.tap(ui::find::byKey(ui::Key("filter-button")));
  t.pump();
  const std::vector<std::pair<std::string, int>> typed = {{"2500", 2500}, {"2,500", 0}, {"abc", 0}, {"", 0}};
  for (const auto& [text, want] : typed) {
    t.enterText(ui::find::byKey(ui::Key("min-votes")), text);
    t.sendKey("Return");
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().minVotes, want) << text;
  }
  EXPECT_EQ(FilterOptions::years().size(), 77u);
  EXPECT_EQ(FilterOptions::years().front(), 2026);
}

// Once the page stands, the panels are built unseen: nothing a reader, the pointer or the keys
// reach, until a button's tap shows one in its frame; a panel closed and opened again has empty
// vote fields.
TEST_F(CollectionScreens, ThePanelsHeldUnseenAreNotReachedAndReopenAfresh) {
  std::vector<CollectionFilterState> heard;
  mount(CollectionToolbar({.onChanged = [&](CollectionFilterState s) { heard.push_back(s); }}));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("filter-panel"))); }));
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("sort-panel"))));
  for (const char* name : {"Movie", "Rating"}) EXPECT_FALSE(t.semanticsExists({.name = name})) << name;
  t.tapAt(t.center(ui::find::byKey(ui::Key("sort-Rating"))));
  auto tabsReach = [&](const char* key) {
    for (int i = 0; i < 30; ++i) {
      t.sendKey("Tab");
      if (ui::focusWithin(t, ui::find::byKey(ui::Key(key)))) return true;
    }
    return false;
  };
  EXPECT_FALSE(tabsReach("min-votes"));
  EXPECT_TRUE(heard.empty());

  t.tap(ui::find::byKey(ui::Key("filter-button")));
  EXPECT_TRUE(t.semanticsExists({.name = "Movie"}));
  EXPECT_FALSE(t.semanticsExists({.name = "Rating"}));
  EXPECT_TRUE(tabsReach("min-votes"));
  t.enterText(ui::find::byKey(ui::Key("min-votes")), "2500");
  t.tap(ui::find::byKey(ui::Key("filter-button")));
  t.tap(ui::find::byKey(ui::Key("filter-button")));
  t.tap(ui::find::byKey(ui::Key("min-votes")));
  t.sendKey("Return");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.back().minVotes, 0);
}

// A sort tap builds again what it changes (its chip, the Sort button, the titles) and leaves the
// back row, the heading and the other chips as they stood.
TEST_F(CollectionScreens, ASortTapBuildsAgainOnlyWhatItChanges) {
  mount(ui::make<CollectionScreen>(
      CollectionScreenOptions{.title = "Mine", .filterable = true, .load = [] { return titlesPage(3); }}));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("3 titles")); }));
  t.tap(ui::find::byKey(ui::Key("sort-button")));
  t.pump();
  auto viewOf = [&](const std::string& key) { return t.one(ui::find::byKey(ui::Key(key))).viewRef().get(); };
  const ui::View* back = viewOf("back-row");
  const ui::View* year = viewOf("sort-Year");
  const ui::View* title = viewOf("sort-Title");
  const ui::View* heading = t.one(ui::find::text("Mine")).viewRef().get();
  // The order's segments, held unseen until something is sorted, are not read before.
  EXPECT_FALSE(t.semanticsExists({.name = "Asc"}));
  t.tap(ui::find::byKey(ui::Key("sort-Title")));
  t.pump();
  EXPECT_TRUE(t.semanticsExists({.name = "Asc"}));
  EXPECT_TRUE(t.semanticsExists({.name = "Desc"}));
  EXPECT_EQ(viewOf("back-row"), back);
  EXPECT_EQ(viewOf("sort-Year"), year);
  EXPECT_EQ(t.one(ui::find::text("Mine")).viewRef().get(), heading);
  EXPECT_NE(viewOf("sort-Title"), title);
  EXPECT_TRUE(t.exists(ui::find::text("Title")));  // the Sort button names the sort
}

// A filter's tap builds again the parts it changes (its chip, the Filter button) and leaves the
// rest of the panels as they stood: the vote fields, the Sort button and the order's segments.
TEST_F(CollectionScreens, AFilterTapBuildsAgainOnlyThePartsItChanges) {
  mount(ui::make<CollectionScreen>(
      CollectionScreenOptions{.title = "Mine", .filterable = true, .load = [] { return titlesPage(3); }}));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("sort-panel"))); }));
  t.tap(ui::find::byKey(ui::Key("filter-button")));
  t.pump();
  auto viewOf = [&](const std::string& key) { return t.one(ui::find::byKey(ui::Key(key))).viewRef().get(); };
  const std::vector<std::string> kept = {"min-votes", "max-votes", "year-from", "sort-button", "order-asc"};
  std::vector<const ui::View*> before;
  for (const std::string& key : kept) before.push_back(viewOf(key));
  const ui::View* movie = viewOf("type-Movie");
  const ui::View* filter = viewOf("filter-button");
  t.tap(ui::find::byKey(ui::Key("type-Movie")));
  t.pump();
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(viewOf(kept[i]), before[i]) << kept[i];
  EXPECT_NE(viewOf("type-Movie"), movie);
  EXPECT_NE(viewOf("filter-button"), filter);
  EXPECT_TRUE(t.exists(ui::find::text("1")));  // the Filter button counts the filter
}

// The watched count follows a mark made while the page shows, and stands while nothing changes.
TEST_F(CollectionScreens, TheWatchedCountFollowsTheMarks) {
  test::signInViewer("v1");
  svc.on("POST", "/svc/api/interactions/watched").json({{"ok", true}});
  mount(ui::make<CollectionScreen>(
      CollectionScreenOptions{.title = "Mine", .showWatchStatus = true, .load = [] { return titlesPage(3); }}));
  ASSERT_TRUE(until([&] { return t.semanticsExists({.name = "Watched, 0"}); }));
  auto marking = InteractionsStore::instance().toggle(Interaction::watched, 2);
  ASSERT_TRUE(until([&] { return marking.done(); }));
  t.pump();
  EXPECT_TRUE(t.semanticsExists({.name = "Watched, 1"}));
  EXPECT_TRUE(t.semanticsExists({.name = "To watch, 2"}));
}

// A grid card whose title comes back to its column keeps the very view that placed it there: the
// tap looks at nothing under it again.
TEST_F(CollectionScreens, AGridCardBackInItsColumnKeepsItsPlacedView) {
  mount(ui::make<CollectionScreen>(
      CollectionScreenOptions{.title = "Mine", .filterable = true, .load = [] { return titlesPage(3); }}));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Title 2")); }));
  auto placed = [&](std::int64_t id) { return t.one(ui::find::byKey(ui::Key(id))).viewRef().get(); };
  const ui::View* first = placed(1);
  const ui::View* last = placed(3);
  t.tap(ui::find::byKey(ui::Key("sort-button")));
  t.pump();
  for (const char* sort : {"sort-Title", "sort-Default"}) {  // away and back to the order they came in
    t.tap(ui::find::byKey(ui::Key(sort)));
    t.pump();
  }
  EXPECT_EQ(placed(1), first);
  EXPECT_EQ(placed(3), last);
}

// The row of chips coming under the buttons, or going, leaves the open panel as it stood: what was
// typed into a vote field, not yet submitted, is still there to submit.
TEST_F(CollectionScreens, TheChipsRowComingOrGoingLeavesTheOpenPanelAsItStood) {
  t.setWindow({1280, 1400});
  auto load = [] {
    return base::launch([]() -> base::Task<ApiPage> {
      ApiPage p = co_await titlesPage(3);
      for (ApiContent& title : p.items) title.totalVotes = 5000;  // within both vote bounds below
      co_return p;
    });
  };
  mount(ui::make<CollectionScreen>(CollectionScreenOptions{.title = "Mine", .filterable = true, .load = load}));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("3 titles")); }));
  t.tap(ui::find::byKey(ui::Key("filter-button")));
  t.pump();
  const struct {
    const char* field;
    const char* typed;
    const char* tap;  // brings the row of chips, or takes it away
    const char* chip;
  } steps[] = {{"min-votes", "2500", "type-Movie", "min 2500 votes"},
               {"max-votes", "7000", "clear-filters", "max 7000 votes"}};
  for (const auto& s : steps) {
    t.enterText(ui::find::byKey(ui::Key(s.field)), s.typed);
    t.tap(ui::find::byKey(ui::Key(s.tap)));
    t.pump();
    t.sendKey("Return");
    t.pump();
    EXPECT_TRUE(t.exists(ui::find::text(s.chip))) << s.tap;
  }
  // A filter that leaves nothing shows the message in the grid's place, and one that brings the
  // titles back the grid, under the same open panel.
  const ui::Element* bar = &t.one(ui::find::byType<CollectionToolbarView>());
  for (const char* votes : {"9000", "2500"}) {
    t.enterText(ui::find::byKey(ui::Key("min-votes")), votes);
    t.sendKey("Return");
    t.pump();
    EXPECT_EQ(&t.one(ui::find::byType<CollectionToolbarView>()), bar) << votes;
    EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("max-votes")))) << votes;
  }
  EXPECT_FALSE(t.exists(ui::find::text("Nothing matches that filter.")));
}

// A removal shows at once; one the caller refuses comes back at its place with the count.
TEST_F(CollectionScreens, ARefusedRemovalPutsTheTitleBack) {
  bool allow = false;
  CollectionScreenOptions o{
      .title = "Mine",
      .load = [] { return titlesPage(3); },
      .onRemove = [&](std::int64_t) { return base::launch([&]() -> base::Task<bool> { co_return allow; }); }};
  mount(ui::make<CollectionScreen>(o));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("3 titles")); }));
  auto& s = t.state<CollectionScreenState>(ui::find::byType<CollectionScreen>());
  base::spawn(s.remove(s.items()->at(1)));
  t.pump();
  ASSERT_EQ(s.items()->size(), 3u);
  EXPECT_EQ(s.items()->at(1).contentId, 2);
  EXPECT_EQ(*s.total(), 3);
  allow = true;
  base::spawn(s.remove(s.items()->at(1)));
  t.pump();
  EXPECT_EQ(s.items()->size(), 2u);
  EXPECT_TRUE(t.exists(ui::find::text("2 titles")));
}

// A row hands its title and backdrop to the title page it opens; a grid card its id alone.
TEST_F(CollectionScreens, ARowOpensItsTitlePageWithItsTitleAndBackdrop) {
  std::vector<std::pair<std::int64_t, TitleHandOver>> opened;
  std::vector<std::int64_t> openedById;
  base::Subscriptions fills;
  fills += ShellLinks::openContentDetailWith.fill(
      [&](ui::Context&, std::int64_t id, const TitleHandOver& shown) { opened.emplace_back(id, shown); });
  fills += ShellLinks::openContentDetail.fill(
      [&](ui::Context&, std::int64_t id, std::optional<WatchPlace>) { openedById.push_back(id); });
  CollectionScreenOptions o{.title = "Mine", .load = [] {
                              return base::launch([]() -> base::Task<ApiPage> {
                                ApiContent t;
                                t.contentId = 4;
                                t.title = "Night Ferry";
                                t.backdrop = "https://img.example/ferry.jpg";
                                co_return ApiPage{.items = {t}, .total = 1};
                              });
                            }};
  mount(ui::make<CollectionScreen>(o));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Night Ferry")); }));
  t.tap(ui::find::text("Night Ferry"));
  EXPECT_EQ(openedById, (std::vector<std::int64_t>{4}));
  t.tap(ui::find::byKey(ui::Key("list-view")));
  // The rows show once built and painted unseen; the grid that went stays mounted, unseen, until
  // an idle turn.
  auto rowsShown = [&] {
    return t.semanticsOne({.name = "List view", .role = ui::SemanticsRole::button}).data.flags.selected == true &&
           t.all(ui::find::text("Night Ferry")).size() == 1;
  };
  ASSERT_TRUE(until(rowsShown));
  t.tap(ui::find::text("Night Ferry"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, 4);
  EXPECT_EQ(opened[0].second.title, "Night Ferry");
  EXPECT_EQ(opened[0].second.backdropUrl, "https://img.example/ferry.jpg");
}

// Near the end the lists screen asks for the next page; a page of lists already shown pulls the
// one after it at once.
TEST_F(CollectionScreens, TheListsScreenPagesPastAPageOfRepeats) {
  auto lists = [](int from, int to) {
    Json out = Json::array();
    for (int i = from; i <= to; ++i) out.push_back(listJson(i, 1));
    return out;
  };
  svc.on("GET", "/svc/api/lists/public").handle([&](const fake::RecordedRequest& r) {
    const std::string offset = r.param("offset").value_or("0");
    if (offset == "0" || offset == "24") return fake::jsonAnswer({{"items", lists(1, 24)}, {"total", 60}});
    return fake::jsonAnswer({{"items", lists(49, 60)}, {"total", 60}});
  });
  mount(ui::make<ListsScreen>(false));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("List 1")); }));
  // A few wheel steps at a time, as a viewer reads on: a longer jump passes the new rows by.
  ASSERT_TRUE(until([&] {
    t.scroll({640, 500}, {0, 3});
    clock->advance(50);
    return svc.requests("GET", "/svc/api/lists/public").size() >= 3 && t.exists(ui::find::text("List 49"));
  }));
  const auto pages = svc.requests("GET", "/svc/api/lists/public");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].param("offset"), "24");
  EXPECT_EQ(pages[2].param("offset"), "48") << "the page of repeats moved the cursor on";
}

// The lists' search asks once, trimmed, 300 ms after the last key.
TEST_F(CollectionScreens, TheListsSearchAsksTrimmedTextAfterThePause) {
  svc.on("GET", "/svc/api/lists/public").handle([&](const fake::RecordedRequest& r) {
    return fake::jsonAnswer({{"items", {listJson(r.param("q") ? 90 : 1, 1)}}, {"total", 1}});
  });
  mount(ui::make<ListsScreen>(false));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("List 1")); }));
  t.tap(ui::find::byKey(ui::Key("search-toggle")));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::byKey(ui::Key("search-field"))); }));
  t.enterText(ui::find::byKey(ui::Key("search-field")), "  night ");
  clock->advance(299);
  t.pump();
  EXPECT_EQ(svc.requests("GET", "/svc/api/lists/public").size(), 1u) << "no search before the pause ends";
  clock->advance(1);
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("List 90")); }));
  const auto all = svc.requests("GET", "/svc/api/lists/public");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].param("q"), "night");
}

// The saved pages: the count line, the watched counts, the empty and failed states.
TEST_F(CollectionScreens, SavedListsShowTheirCountAndTheirWatchedCounts) {
  svc.on("GET", "/svc/api/saved/lists").json(Json::array({listJson(5, 5)}));
  svc.on("POST", "/svc/api/interactions/collection-progress").json({{"lists", {{"5", 1}}}});
  mount(ui::make<SavedListsScreen>());
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("1 saved")); }));
  auto& s = t.state<SavedListsScreenState>(ui::find::byType<SavedListsScreen>());
  ASSERT_TRUE(until([&] { return s.items()->at(0).watchedCount == 1; }));
  EXPECT_TRUE(t.exists(ui::find::text("Saved lists")));
  EXPECT_TRUE(t.exists(ui::find::text("List 5")));
  EXPECT_EQ(svc.requests("POST", "/svc/api/interactions/collection-progress").at(0).json()["listIds"],
            Json::array({5}));
}

TEST_F(CollectionScreens, AnEmptyOrFailedSavedPageSaysSoWithoutACount) {
  svc.on("GET", "/svc/api/saved/lists").json(Json::array());
  svc.on("GET", "/svc/api/saved/franchises").status(500).json({{"message", "down"}});
  mount(ui::make<SavedListsScreen>());
  ASSERT_TRUE(until([&] { return t.exists(ui::find::textContaining("You haven't saved any lists yet.")); }));
  EXPECT_FALSE(t.exists(ui::find::text("0 saved")));
  t.mount(ui::Nothing());
  t.pump();
  mount(ui::make<SavedFranchisesScreen>());
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Couldn't load your saved franchises.")); }));
}

// Unsaving takes the card away at once; a failure puts it back where it was.
TEST_F(CollectionScreens, AnUnsavedFranchiseGoesAtOnceAndComesBackOnFailure) {
  svc.on("GET", "/svc/api/saved/franchises")
      .json({{{"id", 7}, {"name", "Ferry Nights"}, {"slug", "ferry"}, {"titleCount", 2}},
             {{"id", 0}, {"name", "Loose Ends"}, {"slug", "loose"}, {"titleCount", 1}}});
  svc.on("POST", "/svc/api/interactions/collection-progress").json({{"franchises", {{"7", 2}}}});
  auto& unsave = svc.on("DELETE", "/svc/api/saved/franchises/7").status(500).json({{"message", "no"}}).hold();
  mount(ui::make<SavedFranchisesScreen>());
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("2 saved")); }));
  ASSERT_TRUE(until([&] { return !svc.requests("POST", "/svc/api/interactions/collection-progress").empty(); }));
  // The franchise without an id is left out of the progress call.
  EXPECT_EQ(svc.requests("POST", "/svc/api/interactions/collection-progress").at(0).json()["franchiseIds"],
            Json::array({7}));

  auto& s = t.state<SavedFranchisesScreenState>(ui::find::byType<SavedFranchisesScreen>());
  base::spawn(s.unsave(s.items()->at(0)));
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::text("Ferry Nights")));
  EXPECT_TRUE(t.exists(ui::find::text("1 saved")));
  ASSERT_TRUE(until([&] { return unsave.held() == 1; }));
  unsave.release();
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("That didn't save")); }));
  EXPECT_EQ(s.items()->at(0).name, "Ferry Nights");
  EXPECT_TRUE(t.exists(ui::find::text("2 saved")));
}

// Closing the page while the unsave is on its way changes nothing afterwards.
TEST_F(CollectionScreens, AnUnsaveAnsweredAfterTheSavedPageClosedShowsNothing) {
  svc.on("GET", "/svc/api/saved/franchises").json({{{"id", 7}, {"name", "Ferry Nights"}, {"slug", "ferry"}}});
  auto& unsave = svc.on("DELETE", "/svc/api/saved/franchises/7").json({{"ok", true}}).hold();
  mount(ui::make<SavedFranchisesScreen>());
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Ferry Nights")); }));
  auto& s = t.state<SavedFranchisesScreenState>(ui::find::byType<SavedFranchisesScreen>());
  base::spawn(s.unsave(s.items()->at(0)));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::textContaining("You haven't saved any franchises yet.")); }));
  ASSERT_TRUE(until([&] { return unsave.held() == 1; }));
  t.mount(ui::Nothing());
  t.pump();
  unsave.release();
  ASSERT_TRUE(exchangesEnd());
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::text("Franchise removed")));
}

// The rows of cards are built as they scroll into view; the gallery pictures.
TEST_F(CollectionScreens, TheListsScreenBuildsOnlyTheRowsInViewAndItsPagesLookAsCommitted) {
  Json lists = Json::array();
  for (int i = 1; i <= 60; ++i) lists.push_back(listJson(i, i % 7));
  svc.on("GET", "/svc/api/lists/public").json({{"items", lists}, {"total", 60}});
  svc.on("GET", "/svc/api/franchise/cards")
      .json({{"franchises",
              {{{"id", 7}, {"name", "Ferry Nights"}, {"slug", "ferry"}, {"titleCount", 2}},
               {{"id", 8}, {"name", "Salt Roads"}, {"slug", "salt"}, {"titleCount", 5}}}}});
  svc.on("GET", "/svc/api/saved/lists").json(Json::array({listJson(3, 4), listJson(4, 1)}));
  svc.on("GET", "/svc/api/saved/franchises")
      .json({{{"id", 7}, {"name", "Ferry Nights"}, {"slug", "ferry"}, {"titleCount", 2}}});
  mount(ui::make<ListsScreen>(false));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("List 1")); }));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("list-60"))));
  for (int i = 0; i < 20; ++i) {
    clock->advance(50);
    t.pump();
  }
  const std::string dir = "docs/pictures/collection/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "lists-1280x720.png"));

  const std::pair<ui::Ref, std::string> pages[] = {
      {ui::make<FranchisesScreen>(FranchisesOptions{}), "franchises-1280x720.png"},
      {ui::make<SavedListsScreen>(), "saved-lists-1280x720.png"},
      {ui::make<SavedFranchisesScreen>(), "saved-franchises-1280x720.png"}};
  for (const auto& [page, name] : pages) {
    t.mount(ui::Nothing());
    t.pump();
    mount(page);
    ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Ferry Nights")) || t.exists(ui::find::text("List 3")); }));
    for (int i = 0; i < 20; ++i) {
      clock->advance(50);
      t.pump();
    }
    EXPECT_TRUE(testing_pictures::matches(t, dir + name)) << name;
  }
}

// The toggle stores the choice at once; the grid stays shown (and read) while the rows are built
// and painted unseen, and a tap back to the grid meanwhile ends on the grid.
TEST_F(CollectionScreens, TheToggleShowsTheRowsOnceReadyAndTheLastTapWins) {
  CollectionScreenOptions o{.title = "Mine", .load = [] { return titlesPage(30); }};
  mount(ui::make<CollectionScreen>(o));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Title 1")); }));
  auto rowsShown = [&] {
    return t.semanticsOne({.name = "List view", .role = ui::SemanticsRole::button}).data.flags.selected == true;
  };
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      base::runUntil([] { return false; }, 2);
      t.pump(16);
    }
  };
  // The rows' toolbar, coming unseen, has its wells too: the tap goes where the viewer sees one.
  const ui::Offset gridWell = t.center(ui::find::byKey(ui::Key("grid-view")));
  t.tap(ui::find::byKey(ui::Key("list-view")));
  EXPECT_EQ(StructureChoice::listView(), true);
  EXPECT_FALSE(rowsShown()) << "the rows showed in the tap's frame";
  frames(1);
  t.tapAt(gridWell);
  EXPECT_EQ(StructureChoice::listView(), false);
  frames(40);
  EXPECT_FALSE(rowsShown());
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("row-actions"))));

  t.tap(ui::find::byKey(ui::Key("list-view")));
  ASSERT_TRUE(until(rowsShown));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("row-actions"))));
}

// Enter on the grid's "List view" well leaves the keyboard on the rows' well once they show, its
// ring kept; Tab then goes on to the next well.
TEST_F(CollectionScreens, EnterOnTheToggleKeepsTheKeyboardOnItsWellInTheRows) {
  CollectionScreenOptions o{.title = "Mine", .load = [] { return titlesPage(30); }};
  mount(ui::make<CollectionScreen>(o));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Title 1")); }));
  bool reached = false;
  for (int i = 0; i < 40 && !reached; ++i) {
    t.sendKey("Tab");
    reached = ui::focusWithin(t, ui::find::byKey(ui::Key("list-view")));
  }
  ASSERT_TRUE(reached);
  t.sendKey("Return");
  ASSERT_TRUE(until([&] {
    return t.exists(ui::find::byKey(ui::Key("row-actions"))) &&
           t.all(ui::find::byKey(ui::Key("list-view"))).size() == 1;
  }));
  EXPECT_TRUE(ui::focusWithin(t, ui::find::byKey(ui::Key("list-view"))));
  EXPECT_EQ(t.stage().input().focus().highlightMode(), ui::FocusHighlightMode::keyboard);
  t.sendKey("Tab");
  EXPECT_TRUE(ui::focusWithin(t, ui::find::byKey(ui::Key("grid-view"))));
}

// The list's rows past the view are built between frames, before the wheel brings them in.
TEST_F(CollectionScreens, RowsPastTheViewAreBuiltBetweenFrames) {
  CollectionScreenOptions o{.title = "Mine", .load = [] { return titlesPage(300); }};
  mount(ui::make<CollectionScreen>(o));
  ASSERT_TRUE(until([&] { return t.exists(ui::find::text("Title 1")); }));
  auto settle = [&] {
    for (int i = 0; i < 30; ++i) {
      base::runUntil([] { return false; }, 2);
      t.pump(16);
    }
  };
  settle();
  t.tap(ui::find::byKey(ui::Key("list-view")));
  settle();
  EXPECT_TRUE(t.exists(ui::find::text("Title 12")));
}

}  // namespace
}  // namespace bl
