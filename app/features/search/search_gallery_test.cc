// The search panel's pictures at the window sizes viewers have: empty, with
// results and a row unfolded, with no match and its request link, failed, and
// its category menu.
#include <gtest/gtest.h>

#include "core/storage/app_storage.h"
#include "core/theme/app_theme.h"
#include "features/home/data/home_test_fixture.h"
#include "features/search/data/search_history.h"
#include "features/search/search_overlay.h"
#include "platform/prefs/prefs.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

// Fixed titles whose type alternates: the first is 101, a movie of 2015, the last 104, a series of
// 2018. Changing a value changes the pictures.
Json results() {
  static const char* names[] = {"The Lantern Keeper", "Lantern Street", "Lanterns of the Nile", "The Last Lantern"};
  static const double ratings[] = {7.1, 7.4, 6.8, 8.0};
  Json out = Json::array();
  for (int i = 0; i < 4; ++i)
    out.push_back({{"content_id", 101 + i},
                   {"title", names[i]},
                   {"content_type", i % 2 ? "SERIES" : "MOVIE"},
                   {"release_date", std::to_string(2015 + i) + "-03-01"},
                   {"mean_rating", ratings[i]},
                   {"plot_summary", "A keeper of a coastal light finds letters that were never sent."}});
  return out;
}

// Fixed answers and a clock moved by hand make a picture come out the same on every run. open()
// mounts a page, settle() lets it come to rest, and picture() compares it.
class SearchGallery : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    SearchHistory::resetForTest();
    // The catch-all goes first and the named routes after it: a later route answers in place of an
    // earlier one, which the failed-search test also relies on.
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
    svc.on("GET", "/svc/api/search/popular").json({{"terms", {"lantern", "cedar", "night ferry"}}});
    svc.on("GET", "/svc/api/search").json({{"results", results()}});
    // Written before the panel is opened, so the history's first reading finds these two entries.
    AppStorage::prefs()->setStringList(SearchHistory::kKey, {"Salt and Cedar", "Paper Kites"});
  }
  void TearDown() override {
    // The view goes first, while the service and the history it listens to still stand. Held
    // answers are then released and their exchanges ended before the history is dropped.
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    SearchHistory::resetForTest();
    HomeDataTest::TearDown();
  }
  // The panel over a page with some text, so the blur behind it shows.
  void open(ui::Size size) {
    t.setWindow(size);
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this](ui::Context& c) {
                                           cx = &c;
                                           return ui::Box({.padding = ui::Insets::all(32),
                                                           .decoration = {.color = bl::c(c).background}},
                                                          ui::Text("Home", {.style = {.size = 48, .weight = 700, .color = bl::c(c).text}}));
                                         }})}}))));
    // This frame runs the page's builder, which fills cx; the overlay cannot be opened before it.
    t.pump();
    base::spawn(showSearchOverlay(*cx));
    ASSERT_TRUE(t.pumpUntil([&] { return t.exists(ui::find::byKey("search-field")); }));
  }
  // Thirty steps of 50 move the clock by 1500 with a frame after each, so animations and idle
  // turns advance as they would on screen. The last frame draws what the ended exchanges brought.
  void settle() {
    for (int i = 0; i < 30; ++i) {
      clock->advance(50);
      t.pump();
    }
    exchangesEnd();
    t.pump();
  }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  ::testing::AssertionResult picture(const std::string& name, ui::Size size) {
    // Only the width is taken from the size, as in "results-800x720.png", so a window used here
    // must be 720 high.
    return testing_pictures::matches(
        t, "docs/pictures/search/" + name + "-" + std::to_string(int(size.width)) + "x720.png");
  }
  // Moves the clock after the text goes in, so that a delay between typing and asking can run out.
  void type(const std::string& text) {
    t.enterText(ui::find::byKey("search-field"), text);
    clock->advance(300);
  }

  ui::Tester t{{.size = {1280, 720}}};
  ui::Context* cx = nullptr;
};

TEST_F(SearchGallery, EmptyWithResultsAndARowUnfoldedAndTheCategoryMenu) {
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
    open(size);
    // The popular terms replace their placeholders only once the answer is in.
    ASSERT_TRUE(t.pumpUntil([&] { return shows("lantern"); }));
    settle();
    EXPECT_TRUE(picture("empty", size));
    type("lantern");
    ASSERT_TRUE(t.pumpUntil([&] { return shows("The Lantern Keeper"); }));
    // Rows are held unseen until idle turns have painted them, so the picture has to wait for more
    // than the answer.
    settle();
    EXPECT_TRUE(picture("results", size));
    t.tap(ui::find::byKey("search-row-0"));
    settle();
    ASSERT_TRUE(shows("Stream"));
    EXPECT_TRUE(picture("unfolded", size));
    t.tap(ui::find::byKey("search-category"));
    settle();
    EXPECT_TRUE(picture("category-menu", size));
    // Disposes this overlay, so the next size starts with an empty field.
    t.mount(ui::Nothing());
    t.pump();
  }
}

TEST_F(SearchGallery, NoMatchWithItsRequestLinkAndAFailedSearch) {
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{800, 720}}) {
    // Set inside the loop because the failing answer below replaces it, and the second size needs
    // the empty answer again.
    svc.on("GET", "/svc/api/search").json({{"results", Json::array()}});
    open(size);
    type("zzq");
    ASSERT_TRUE(t.pumpUntil([&] { return shows("Nothing matched that."); }));
    settle();
    EXPECT_TRUE(picture("no-match", size));
    svc.on("GET", "/svc/api/search").status(400).json({{"message", "down"}});
    // A different text asks the service anew and so meets the failing answer.
    type("ferry");
    ASSERT_TRUE(t.pumpUntil([&] { return shows("Couldn't reach search."); }));
    settle();
    EXPECT_TRUE(picture("failed", size));
    t.mount(ui::Nothing());
    t.pump();
  }
}

}  // namespace
}  // namespace bl
