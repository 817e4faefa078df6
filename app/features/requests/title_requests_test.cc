// Title requests against the fake service's request routes on the fake clock:
// each answer of the form, the viewer's list, and a request that needs Premium.
#include <functional>
#include <memory>

#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "core/theme/app_theme.h"
#include "features/auth/auth_service.h"
#include "features/auth/test_viewer.h"
#include "features/requests/data/title_requests.h"
#include "features/requests/title_request_screen.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "testing/fake_service/support_routes.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/semantics_checks.h"
#include "ui/tester.h"

namespace bl {
namespace {

using nlohmann::json;

// Runs the request screen and panel in a desktop shell against the fake service. A test calls
// install() for the service's data, then open() or mount() for the page, and then drives the form
// by its keys. The helpers wait by pumping frames on the fake clock.
class TitleRequestsTest : public ApiClientTest {
 protected:
  // Route transitions and flights end within 40 frames (text fields keep asking for frames).
  void settle() {
    // 40 frames of 16 ms give 640 ms. The count is fixed because waiting for frames to stop would
    // not end while a text field has focus.
    for (int i = 0; i < 40; ++i) t.pump(16);
  }
  void SetUp() override {
    // The base fixture comes first. The singletons are then reset so nothing carries over from an
    // earlier test, and the viewer is signed in last, since the resets would undo it.
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    AuthService::resetForTest();
    AppLifecycle::resetForTest();
    test::signInViewer("me");
  }
  void TearDown() override {
    // The page is unmounted and its exchanges settled before the services it uses are reset; the
    // folders go after the storage.
    t.mount(ui::Nothing());
    t.pump();
    settleExchanges();
    AuthService::resetForTest();
    AppLifecycle::resetForTest();
    AppStorage::resetForTest();
    folders.reset();
    ApiClientTest::TearDown();
  }
  // The data fits together: the link's id tt0000101 leads to content 101, which the titles name
  // The Lantern Keeper. The viewer starts with one pending request, id 1. With needPremium left at
  // true, premium decides whether a request is accepted or refused.
  void install(bool premium, bool needPremium = true) {
    const json support = {{"imdb", {{"tt0000101", 101}}},
                          {"requests", {{{"id", 1}, {"title", "The Quiet Valley"}, {"status", "pending"}}}},
                          {"requestsNeedPremium", needPremium}};
    const json titles = {{"101", {{"content_id", 101}, {"title", "The Lantern Keeper"}}}};
    svc.on("GET", "/svc/api/*").status(404);
    fake::installSupportRoutes(
        svc, support, titles, [](const fake::RecordedRequest&) { return true; }, [premium] { return premium; });
  }
  // Records route names in the order pushed, so a test can tell which screen came last.
  struct Pushed : ui::NavigatorObserver {
    std::vector<std::string> names;
    void didPush(ui::Route& route, ui::Route*) override { names.push_back(route.settings().name); }
  };
  void open(std::string query = "", std::string link = "", bool wide = true) {
    mount([query, link] { return ui::make<TitleRequestScreen>(query, link); }, wide);
  }
  void mount(std::function<ui::Ref()> page, bool wide = true) {
    // Unmounting first gives the next page fresh state; otherwise a second mount in the same test
    // could keep the old form and its text.
    t.mount(ui::Nothing());
    t.pump();
    auto route = ui::pageRoute({.builder = [page](ui::Context&) { return page(); }});
    t.mount(Themed(AppTheme::dark(),
                   ui::make<DesktopShell>(wide, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                    ui::NavigatorOptions{.initialRoutes = {route},
                                                                         .observers = {&pushed}})))));
    t.pump();
  }
  // Entering text clears the last answer, and settle() lets that rebuild happen before the tap, so
  // the answer found afterwards belongs to this request. A failed assertion here returns from
  // ask() alone, and the calling test goes on.
  void ask(const std::string& text) {
    t.enterText(ui::find::byKey(ui::Key("request-field")), text);
    settle();
    t.tap(ui::find::byKey(ui::Key("request-send")));
    ASSERT_TRUE(t.pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("request-answer"))); }));
  }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }

  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
  // Declared before the tester and so destroyed after it, because the mounted navigator holds a
  // pointer to this observer.
  Pushed pushed;
  ui::Tester t{{.size = {1280, 720}}};
};

// One service goes through all three answers in turn: available, requested, duplicate. The order
// matters, as the duplicate needs the request made just before it.
TEST_F(TitleRequestsTest, EachAnswerOfTheServiceShowsAndANewRequestJoinsTheList) {
  install(true);
  std::optional<std::int64_t> opened;
  // Stands in for the detail screen and keeps the id it is given; the subscription must stay in
  // scope for the length of the test.
  base::Subscription detail = ShellLinks::openContentDetail.fill(
      [&](ui::Context&, std::int64_t id, std::optional<WatchPlace>) { opened = id; });
  open("", "https://www.imdb.com/title/tt0000101/");
  ASSERT_TRUE(t.pumpUntil([&] { return shows("The Quiet Valley"); }));
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();

  // The link's title is in the catalogue: the form offers it.
  t.tap(ui::find::byKey(ui::Key("request-send")));
  ASSERT_TRUE(t.pumpUntil([&] { return shows("We already have The Lantern Keeper."); }));
  // A pasted link is sent as the bare IMDb id, without a query.
  EXPECT_EQ(svc.requests("POST", "/svc/api/requests")[0].json(), (json{{"imdb_id", "tt0000101"}}));
  t.tap(ui::find::byKey(ui::Key("request-open-title")));
  EXPECT_EQ(opened, 101);

  ask("Moonlit Harbour");
  EXPECT_TRUE(shows("Requested. We'll let you know when it's here."));
  // The name also stands in the form's field, so the row's key is checked too. The list began with
  // id 1, which makes the new request number 2.
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Moonlit Harbour") && t.exists(ui::find::byKey(ui::Key("request-2"))); }));

  // The other letter case and the trailing blank still count as the same request. The body below
  // shows that the form trims the text.
  ask("moonlit harbour ");
  EXPECT_TRUE(shows("You asked for this one before. We'll let you know when it's here."));
  EXPECT_EQ(svc.requests("POST", "/svc/api/requests").back().json(), (json{{"query", "moonlit harbour"}}));
}

// The viewer has no Premium while requests need it. The name comes from the screen's query, so
// nothing is typed before the tap.
TEST_F(TitleRequestsTest, ARequestThatNeedsPremiumSaysSoAndOpensPremium) {
  install(false);
  open("Moonlit Harbour");
  ASSERT_TRUE(t.pumpUntil([&] { return shows("The Quiet Valley"); }));
  t.tap(ui::find::byKey(ui::Key("request-send")));
  ASSERT_TRUE(t.pumpUntil([&] { return shows("Requests are part of Premium."); }));
  // The Premium screen came over the request screen.
  ASSERT_TRUE(t.pumpUntil([&] { return !pushed.names.empty() && pushed.names.back() == "premium"; }));
}

// The request screen with an answer and the list, and the search's panel, wide and below 900.
TEST_F(TitleRequestsTest, TheScreenAndThePanelAtBothWidths) {
  install(true);
  // The service is installed once for both widths, so the second pass asks for a name already
  // requested and its picture holds the duplicate answer.
  for (double width : {1280.0, 800.0}) {
    SCOPED_TRACE(width);
    const std::string size = std::to_string(int(width)) + "x720.png";
    t.setWindow({width, 720});
    // 1280 gives the wide shell and 800 the narrow one; the flag is passed by hand and must agree
    // with the window's size.
    open("", "", width >= 900);
    ASSERT_TRUE(t.pumpUntil([&] { return shows("The Quiet Valley"); }));
    ask("Moonlit Harbour");
    settle();
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/requests/request-screen-" + size));
    // The panel lies on the search overlay's dark surface.
    mount(
        [] {
          return ui::ColoredBox(ui::Color(0xFF0E0E0C), TitleRequestPanel({.query = "Moonlit Harbour",
                                                                           .onBack = [] {},
                                                                           .onYourRequests = [] {}}));
        },
        width >= 900);
    settle();
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/requests/request-panel-" + size));
  }
}

// Ids sent as text are read as numbers, so "7" becomes 7, and a record without a status counts as
// pending.
TEST(TitleRequestRecords, ReadLeniently) {
  const auto r = TitleRequest::fromJson(
      json{{"id", "7"}, {"title", "X"}, {"status", "added"}, {"content_id", "103"}, {"imdb_id", "tt1234567"}});
  EXPECT_EQ(r.id, 7);
  EXPECT_EQ(r.contentId, 103);
  EXPECT_EQ(r.imdbId, "tt1234567");
  EXPECT_EQ(TitleRequest::fromJson(json::object()).status, "pending");
}

}  // namespace
}  // namespace bl
