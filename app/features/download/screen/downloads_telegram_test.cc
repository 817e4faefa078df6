// The Telegram history under the Downloads screen's rows, against the fake
// service: paging, removal, the failure face, and answers dropped once the
// account changed.
#include "features/auth/auth_service.h"
#include "features/download/screen/downloads_screen_fixture.h"
#include "features/shell/shell_links.h"

namespace bl::test {
namespace {

// Used for the listing as it stands; a removal adds a slash and the row's id.
constexpr const char* kHistory = "/svc/api/me/telegram-downloads";

// The content id is the row id plus 500, so a test can tell which of the two was passed on: entry
// 1 carries 501. A title is always filled in, so tests that need an untitled row erase the field
// afterwards.
Json entry(std::int64_t id, std::optional<std::string> title = std::nullopt) {
  Json e = {{"id", id},
            {"contentId", 500 + id},
            {"link", "https://t.me/c/1/" + std::to_string(id)},
            {"tappedAt", "2026-12-01T10:00:00Z"}};
  e["title"] = title ? *title : "Title " + std::to_string(id);
  return e;
}

// Both ends are included, so page(41, 100, 120, true) holds 60 entries. The total is passed
// separately because it counts the whole history, not this page.
Json page(std::int64_t from, std::int64_t to, std::int64_t total, bool more) {
  Json items = Json::array();
  for (std::int64_t id = from; id <= to; ++id) items.push_back(entry(id));
  return {{"items", items}, {"total", total}, {"hasMore", more}};
}

// Starts every test with no local downloads and signs out at the end. Tests queue the service's
// answers and sign in before opening the screen, then drive it by taps.
class TelegramHistoryScreen : public DownloadsScreenTest {
 protected:
  void SetUp() override {
    DownloadsScreenTest::SetUp();
    // With no local tasks, what the screen shows depends on the history alone. A test that needs
    // local rows seeds again.
    seed(Json::array(), Json::object());
  }
  void TearDown() override {
    DownloadsScreenTest::TearDown();
    // AuthService is one shared instance, so an account left signed in would still be there for
    // the next test.
    AuthService::instance().setUser(nullptr);
  }
  static void signIn(const std::string& id) {
    AuthService::instance().setUser(std::make_shared<const AuthUser>(AuthUser{.id = id}));
  }
  // Waits for done, then for the screen's switch between its faces to end, so taps land.
  bool settled(const std::function<bool()>& done) {
    const bool ok = pumpUntil(done);
    // Pumps longer than the 220 ms that the screen's AnimatedSwitcher takes.
    t.pump(300);
    return ok;
  }
  // Counts the rows held in the screen's state, including those the lazy list has not built yet.
  std::size_t rowsShown() { return screen().telegram().rows.size(); }
  std::vector<fake::RecordedRequest> lists() const { return svc.requests("GET", kHistory); }
  // Scrolls the list down until f is on stage.
  bool scrollTo(const ui::Finder& f) {
    // The list builds its items as they come near the view, so a row far down cannot be found
    // before scrolling. The limit of 200 steps turns a missing target into a failed test instead
    // of an endless loop.
    for (int i = 0; i < 200 && !t.exists(f); ++i) {
      t.scroll({640, 400}, {0, 8});
      t.pump(16);
    }
    return t.exists(f);
  }
  // Unlike rowsShown, this needs the row to be built, so it is useful for rows near the top or
  // after scrollTo.
  bool rowShown(std::int64_t id) { return t.exists(ui::find::byKey(ui::Key("telegram:" + std::to_string(id)))); }
  // Every row has buttons with the same labels, so the search is limited to the row with this id.
  ui::Finder rowButton(std::int64_t id, const std::string& label) {
    return ui::find::descendant(ui::find::byKey(ui::Key("telegram:" + std::to_string(id))),
                                ui::find::byKey(ui::Key(label)));
  }
};

TEST_F(TelegramHistoryScreen, ShowsNothingAndAsksNothingWithNobodySignedIn) {
  // An answer with rows is ready on purpose: had the screen asked, the section would appear and
  // the request would be recorded.
  svc.on("GET", kHistory).json(page(1, 3, 3, false));
  open();
  EXPECT_TRUE(pumpUntil([&] { return shows("No downloads yet"); }));
  EXPECT_FALSE(shows("Through Telegram"));
  EXPECT_TRUE(lists().empty());
}

// 120 titles in pages of 50; the second page repeats ten titles of the first (the history moved between pages).
TEST_F(TelegramHistoryScreen, ShowMorePagesTheHistoryAndAddsOnlyNewTitles) {
  signIn("A");
  // Answers by offset instead of in sequence, so a wrong offset brings the wrong page and the row
  // counts below fail.
  svc.on("GET", kHistory).handle([](const fake::RecordedRequest& r) {
    const std::string offset = r.param("offset").value_or("");
    if (offset == "0") return fake::jsonAnswer(page(1, 50, 120, true));
    if (offset == "50") return fake::jsonAnswer(page(41, 100, 120, true));
    return fake::jsonAnswer(page(101, 120, 120, false));
  });
  open();
  ASSERT_TRUE(pumpUntil([&] { return rowsShown() == 50; }));
  EXPECT_TRUE(shows("Through Telegram"));
  EXPECT_TRUE(shows("120"));
  ASSERT_TRUE(scrollTo(ui::find::text("Show more")));
  t.tap(ui::find::text("Show more"));
  ASSERT_TRUE(pumpUntil([&] { return rowsShown() == 100; }));
  // Ids 1 to 50 fill indexes 0 to 49. The second page starts with 41 to 50, which are known, so
  // the first row added is 51.
  EXPECT_EQ(screen().telegram().rows[50].id, 51) << "the repeated titles stay where they were";
  ASSERT_TRUE(scrollTo(ui::find::text("Show more")));
  t.tap(ui::find::text("Show more"));
  ASSERT_TRUE(pumpUntil([&] { return rowsShown() == 120; }));
  // The end of the list has to be on stage first; otherwise the pill could be missing merely
  // because it was not built.
  ASSERT_TRUE(scrollTo(ui::find::byKey(ui::Key("telegram:120"))));
  EXPECT_FALSE(shows("Show more"));
  std::vector<std::string> queries;
  for (const auto& r : lists()) queries.push_back(r.query);
  // The third offset is 100, although 50 + 60 = 110 items had been received: it counts the rows
  // kept.
  EXPECT_EQ(queries, (std::vector<std::string>{"offset=0&limit=50", "offset=50&limit=50", "offset=100&limit=50"}));
}

TEST_F(TelegramHistoryScreen, APageThatFailsSaysSoAndKeepsThePill) {
  signIn("A");
  // Three answers in order: the first page, a failure held back until release(), and the page that
  // the second try gets.
  auto& history =
      svc.on("GET", kHistory).json(page(1, 2, 4, true)).then().hold().status(403).then().json(page(3, 4, 4, false));
  open();
  ASSERT_TRUE(settled([&] { return shows("Show more"); }));
  t.tap(ui::find::text("Show more"));
  // Waits for the request to reach the service as well as for the label, so the next tap falls
  // while the page is out.
  ASSERT_TRUE(pumpUntil([&] { return shows("Loading…") && history.held() == 1; }));
  t.tap(ui::find::text("Loading…"));  // a page is out: no second request
  history.release();
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't load more"); }));
  EXPECT_TRUE(shows("Show more"));
  // The failed page changed neither the rows nor the pill, so the same offset can be tried again.
  EXPECT_EQ(rowsShown(), 2u);
  t.tap(ui::find::text("Show more"));
  ASSERT_TRUE(pumpUntil([&] { return rowsShown() == 4; }));
  EXPECT_FALSE(shows("Show more"));
  // The first page, the failed one and the repeated one. The tap on "Loading…" added none.
  EXPECT_EQ(lists().size(), 3u);
}

TEST_F(TelegramHistoryScreen, AFirstPageThatFailsOffersTryAgainAndAFailedReloadKeepsTheRows) {
  signIn("A");
  // The first failure comes with nothing loaded and the last one with a row on show, which are the
  // two sides of the loaded check in loadTelegram.
  svc.on("GET", kHistory).status(403).then().json(page(1, 1, 1, false)).then().status(403);
  open();
  ASSERT_TRUE(settled([&] { return shows("Couldn't load what you opened in Telegram."); }));
  EXPECT_TRUE(shows("Through Telegram"));
  t.tap(ui::find::text("Try again"));
  ASSERT_TRUE(pumpUntil([&] { return rowShown(1); }));
  EXPECT_FALSE(shows("Couldn't load what you opened in Telegram."));

  // Calls the load directly and runs it to its end, so the checks below see the state after the
  // failure.
  auto reloading = screen().loadTelegram();
  base::runUntil(std::move(reloading));
  t.pump(16);
  EXPECT_TRUE(rowShown(1)) << "a failed reload keeps what is shown, silently";
  EXPECT_FALSE(shows("Couldn't load what you opened in Telegram."));
}

TEST_F(TelegramHistoryScreen, RemovingARowAndARemovalThatFails) {
  signIn("A");
  svc.on("GET", kHistory).json(page(1, 3, 3, false));
  // The two failures are treated differently: 404 means the title is already gone, so the removal
  // stands, while 500 puts the row back.
  svc.on("DELETE", std::string(kHistory) + "/1").status(404);
  svc.on("DELETE", std::string(kHistory) + "/2").status(500);
  open();
  ASSERT_TRUE(settled([&] { return rowShown(3); }));

  t.tap(rowButton(1, "Remove from downloads"));
  ASSERT_TRUE(pumpUntil([&] { return !rowShown(1); }));
  EXPECT_EQ(screen().telegram().total, 2) << "a title the service no longer has counts as removed";

  t.tap(rowButton(2, "Remove from downloads"));
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't remove it"); }));
  EXPECT_TRUE(shows("Nothing was changed. Try again."));
  ASSERT_EQ(rowsShown(), 2u);
  // After row 1 is gone, row 2 stands at index 0. It must return there, in front of row 3, and not
  // at the end.
  EXPECT_EQ(screen().telegram().rows[0].id, 2) << "back at its place";
  // The total goes from 2 to 1 when the row is taken out and back to 2 when it is restored.
  EXPECT_EQ(screen().telegram().total, 2);
  EXPECT_EQ(svc.requests("DELETE", std::string(kHistory) + "/2").size(), 1u);
}

TEST_F(TelegramHistoryScreen, RemovingTheLastRowEmptiesTheSection) {
  signIn("A");
  svc.on("GET", kHistory).json(page(1, 1, 1, false));
  svc.on("DELETE", std::string(kHistory) + "/1").json({{"ok", true}});
  open();
  ASSERT_TRUE(settled([&] { return rowShown(1); }));
  t.tap(rowButton(1, "Remove from downloads"));
  // With no rows left, telegramRows returns nothing, and without local tasks the body falls back
  // to the empty view.
  ASSERT_TRUE(settled([&] { return shows("No downloads yet"); }));
  EXPECT_FALSE(shows("Through Telegram"));
  EXPECT_EQ(screen().telegram().total, 0);
}

// A failed removal answered after a newer load leaves the new rows alone but still says so.
TEST_F(TelegramHistoryScreen, AFailedRemovalAfterAReloadShowsTheErrorOnly) {
  signIn("A");
  // The second listing no longer holds title 1, so the reload alone makes that row disappear.
  svc.on("GET", kHistory).json(page(1, 2, 2, false)).then().json(page(2, 2, 1, false));
  auto& removal = svc.on("DELETE", std::string(kHistory) + "/1").hold().status(500);
  open();
  ASSERT_TRUE(settled([&] { return rowShown(2); }));
  t.tap(rowButton(1, "Remove from downloads"));
  // The removal must have reached the service before the reload starts, so that it belongs to the
  // older generation.
  ASSERT_TRUE(pumpUntil([&] { return removal.held() == 1; }));
  auto reloading = screen().loadTelegram();
  base::runUntil(std::move(reloading));
  removal.release();
  ASSERT_TRUE(pumpUntil([&] { return shows("Couldn't remove it"); }));
  EXPECT_FALSE(rowShown(1));
  EXPECT_TRUE(rowShown(2));
  // Stays at the reloaded value; putting the old row back would have made it 2.
  EXPECT_EQ(screen().telegram().total, 1);
}

TEST_F(TelegramHistoryScreen, AnAnswerForTheAccountThatLeftIsDropped) {
  signIn("A");
  // The first answer is held so that the account can change while it is out. The second has a
  // different id, 7, so rows of A and B cannot be confused.
  auto& history = svc.on("GET", kHistory).hold().json(page(1, 2, 2, false)).then().json(page(7, 7, 1, false));
  open();
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("loading")))) << "the skeleton while the history is on its way";
  ASSERT_TRUE(pumpUntil([&] { return history.held() == 1; }));
  // Signing out starts a new generation and leaves no account, so the screen goes to the empty
  // view without a new listing.
  AuthService::instance().setUser(nullptr);
  history.release();
  ASSERT_TRUE(pumpUntil([&] { return shows("No downloads yet"); }));
  // The late answer for A has to be over before the count, or zero rows would prove nothing.
  ASSERT_TRUE(exchangesEnd());
  t.pump(16);
  EXPECT_EQ(rowsShown(), 0u);

  signIn("B");
  ASSERT_TRUE(pumpUntil([&] { return rowShown(7); }));
  EXPECT_FALSE(rowShown(1));
  EXPECT_EQ(screen().telegram().account, "B");
}

// The three lines of a row, the title page from a titled card and the link from its button.
TEST_F(TelegramHistoryScreen, RowsShowTheirLinesAndOpenTheTitleOrTheLink) {
  signIn("A");
  Json season = entry(1, "Night Rails");
  season["seasonLabel"] = "Season 2";
  season["fileName"] = "Night.Rails.S02.mkv";
  season["quality"] = "1080p";
  season["link"] = "https://t.me/c/9/9";
  Json file = entry(2, "Cold Open");
  file["fileName"] = "Cold.Open.2018.mkv";
  Json bare = entry(3);
  // Erasing the field gives a row with no title at all, which must show the substitute text and
  // open no title page.
  bare.erase("title");
  svc.on("GET", kHistory).json({{"items", {season, file, bare}}, {"total", 3}});
  std::vector<std::int64_t> opened;
  std::vector<std::string> links;
  // Replaces the navigation with a recorder, so the test sees which id was passed without opening
  // a page.
  hooks += ShellLinks::openContentDetail.fill(
      [&](ui::Context&, std::int64_t id, std::optional<WatchPlace>) { opened.push_back(id); });
  hooks += DownloadsScreenHooks::openTelegram.fill([&](ui::Context&, base::AliveGuard, std::string link) {
    links.push_back(link);
    // The hook's caller expects a task, so a finished one is returned.
    return base::ready();
  });
  open();
  ASSERT_TRUE(settled([&] { return rowShown(3); }));
  EXPECT_TRUE(shows("Season 2")) << "the season label before the file name";
  EXPECT_FALSE(shows("Night.Rails.S02.mkv"));
  EXPECT_TRUE(shows("1080p · 1 December 2026"));
  EXPECT_TRUE(shows("Cold.Open.2018.mkv"));
  EXPECT_TRUE(shows("Title unavailable"));
  // The title substitute and the date are the row's two texts; it has no season label, file name
  // or quality, and its buttons show icons.
  EXPECT_EQ(t.count(ui::find::descendant(ui::find::byKey(ui::Key("telegram:3")), ui::find::textContaining(""))), 2u);

  t.tap(ui::find::text("Night Rails"));
  t.tap(ui::find::text("Title unavailable"));
  t.tap(rowButton(1, "Open in Telegram"));
  t.pump(16);
  // Only the titled card opened a page, with content id 500 + 1. The tap on the untitled card
  // added nothing.
  EXPECT_EQ(opened, (std::vector<std::int64_t>{501}));
  EXPECT_EQ(links, (std::vector<std::string>{"https://t.me/c/9/9"}));
  EXPECT_TRUE(shows("Through Telegram"));
  EXPECT_TRUE(shows("3"));
}

// The section under local rows, in the table and in cards.
TEST_F(TelegramHistoryScreen, PaintsTheSectionUnderTheDownloads) {
  // The paused film has 300 of 1024 MiB, which is 29.3 percent and is shown as "Paused · 29%".
  seed(Json::array({task("dt_film", TransferStatus::complete, "The.Long.Quiet.2019.1080p.mkv", 20),
                    task("dt_paused", TransferStatus::paused, "Harbour.Lights.2021.720p.mkv", 30, 300 * kMiB)}),
       {{"dt_film", meta(43, "The Long Quiet", 2100 * kMiB)}, {"dt_paused", meta(44, "Harbour Lights", 1024 * kMiB)}});
  signIn("A");
  Json first = entry(1, "Night Rails");
  first["seasonLabel"] = "Season 1";
  first["quality"] = "1080p";
  Json second = entry(2, "Cold Open");
  second["fileName"] = "Cold.Open.2018.720p.WEB.mkv";
  second["quality"] = "720p";
  Json third = entry(3);
  third.erase("title");
  third["fileName"] = "Harbour.Lights.S01E04.mkv";
  // The total of 9 is larger than the three items sent and hasMore is set, so the picture includes
  // the pill.
  svc.on("GET", kHistory).json({{"items", {first, second, third}}, {"total", 9}, {"hasMore", true}});
  for (bool wide : {true, false}) {
    open(wide);
    ASSERT_TRUE(pumpUntil([&] { return rowShown(3) && shows("Paused · 29%"); }));
    // The column heading "NAME" belongs to the table, so it tells which of the two layouts was
    // drawn.
    EXPECT_EQ(shows("NAME"), wide);
    EXPECT_TRUE(shows("Show more"));
    paint(std::string("downloads-telegram-") + (wide ? "table" : "cards") + "-1280x720");
  }
}

}  // namespace
}  // namespace bl::test
