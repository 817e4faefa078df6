// The Downloads screen on the real download engine, against the fake service,
// on the fake clock: its rows, table and cards, the live percentage from the
// bytes on disk, pausing, resuming, removal, clearing and playing.
#include "features/download/screen/downloads_screen_fixture.h"

#include "features/download/download_reveal.h"
#include "ui/focus/focus.h"
#include "ui/focus_checks.h"
#include "ui/input/input_hub.h"
#include "ui/layout.h"
#include "ui/semantics_checks.h"

namespace bl::test {
namespace {

// One of each: a series group, a finished film, a paused, a failed and a running download.
TEST_F(DownloadsScreenTest, ShowsEveryKindOfRowInTheTableAndInCards) {
  // The three episodes share content id 42 and so form one group, while every other task has an id
  // of its own. Times rise from 10 to 40, which fixes the order of the rows for the pictures.
  seed(Json::array({task("dt_e1", TransferStatus::complete, "Night.Rails.S01E01.mkv", 10),
                    task("dt_e2", TransferStatus::complete, "Night.Rails.S01E02.mkv", 11),
                    task("dt_e3", TransferStatus::paused, "Night.Rails.S01E03.mkv", 12, 120 * kMiB, 20),
                    task("dt_film", TransferStatus::complete, "The.Long.Quiet.2019.1080p.mkv", 20),
                    task("dt_paused", TransferStatus::paused, "Harbour.Lights.2021.720p.mkv", 30, 300 * kMiB),
                    task("dt_failed", TransferStatus::failed, "Cold.Open.2018.mkv", 40, 0, 12)}),
       {{"dt_e1", meta(42, "Night Rails", 700 * kMiB, true, "S01E01")},
        {"dt_e2", meta(42, "Night Rails", 700 * kMiB, true, "S01E02")},
        {"dt_e3", meta(42, "Night Rails", 700 * kMiB, true, "S01E03")},
        {"dt_film", meta(43, "The Long Quiet", 2100 * kMiB)},
        {"dt_paused", meta(44, "Harbour Lights", 1024 * kMiB)},
        {"dt_failed", meta(45, "Cold Open", 900 * kMiB)}});
  svc.on("POST", "/svc/api/premium/download/claim").json({{"url", fileUrl("f")}});
  // Set before the download starts: with its answer held, the transfer can neither advance nor
  // finish, and its row stays the same in every picture.
  svc.on("GET", "/files/*").hold();
  DownloadRequest running = request(5, "Morning.Tide.2020.mkv");
  running.contentId = 46;
  running.title = "Morning Tide";
  ASSERT_TRUE(start(running).id);

  open();
  // The paused film's ".part" holds 300 MiB of its 1 GiB, though the engine says 0 %.
  ASSERT_TRUE(pumpUntil([&] { return shows("Paused · 29%"); }));
  ASSERT_TRUE(pumpUntil([&] { return shows("Starting…"); }));  // its answer is held
  // This heading exists only in the table, so its presence or absence tells the two layouts apart
  // throughout these tests.
  EXPECT_TRUE(shows("NAME"));
  EXPECT_TRUE(shows("Failed"));
  EXPECT_TRUE(t.exists(ui::find::textContaining("Night Rails")));
  EXPECT_TRUE(shows("E03"));  // the group has an unfinished episode, so it opens expanded
  EXPECT_TRUE(t.exists(button("dt_failed", "Resume download")));
  EXPECT_TRUE(t.exists(button("dt_film", "Show in files")));
  // What a reader hears: every control named, the row buttons by their labels.
  EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
  EXPECT_FALSE(t.semanticsAll({"Resume download", ui::SemanticsRole::button}).empty()) << t.dumpSemantics();
  EXPECT_FALSE(t.semanticsAll({"Show in files", ui::SemanticsRole::button}).empty());
  paint("downloads-table-1280x720");
  // The same mounted screen is resized here, whereas the cards below are opened anew for each
  // size.
  t.setWindow({1920, 1080});
  t.pumpAndSettle();
  paint("downloads-table-1920x1080");

  // The narrow shell gives cards even in a window 1920 wide, so the window's width alone does not
  // choose the table.
  for (ui::Size size : {ui::Size{1280, 720}, ui::Size{1920, 1080}}) {
    open(false, size);
    ASSERT_TRUE(pumpUntil([&] { return shows("Paused · 29%"); }));
    EXPECT_FALSE(shows("NAME"));
    // The size is 3 × 700 = 2100 MiB, or 2.05 GiB. The percentage fits (100 + 100 + 20) / 3 =
    // 73.3, with the engine's 20 % for E03; its 120 of 700 MiB on disk are only 17 % and would
    // give 72.
    EXPECT_TRUE(t.exists(ui::find::textContaining("3 episodes · 2.1 GB · 73%")));
    EXPECT_EQ(ui::unnamedControls(t), "") << t.dumpSemantics();
    paint("downloads-cards-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
  }
  svc.releaseAll();
}

// Keyboard only: a resumed download keeps its row's place and the focus, and so does a switch
// from the table to the cards.
TEST_F(DownloadsScreenTest, RowsKeepTheirPlaceAndTheFocusAcrossAResumeAndALayoutChange) {
  Json tasks = Json::array();
  Json records = Json::object();
  for (int i = 0; i < 16; ++i) {
    const std::string id = "dt_" + std::to_string(10 + i);
    const std::string name = "Film." + std::to_string(10 + i) + ".2020.mkv";
    // Only dt_12 is unfinished. With times of 100 + i and the newest first, it stands at index 13
    // of 16, far enough down that reaching it moves the list.
    tasks.push_back(i == 2 ? task(id, TransferStatus::paused, name, 100 + i, 100'000)
                           : task(id, TransferStatus::complete, name, 100 + i));
    // Each film has its own content id, 60 to 75, so the rows stay single and none folds into a
    // group.
    records[id] = meta(60 + i, "Film " + std::to_string(10 + i), 300'000);
  }
  seed(tasks, records);
  // Held, the resumed transfer stays under way while its place and focus are checked.
  svc.on("GET", "/files/*").hold();
  // Beside a 300 wide sidebar, so that the window stays in the desktop layout (and its keyboard)
  // while the list's width crosses the table's 768.
  auto route = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<DownloadsScreen>(); }});
  // In a window of 1280 the list gets 1280 - 300 = 980 and shows the table; at 1000 it gets 700,
  // below 768, and shows cards.
  t.mount(
      Themed(AppTheme::dark(),
             ui::make<DesktopShell>(true, ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                  {ui::Sized({.width = 300}, ui::Nothing()),
                                                   ui::Expanded(ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                       ui::NavigatorOptions{.initialRoutes = {route}})))}))));
  ASSERT_TRUE(pumpUntil([&] { return !screen().loading(); }));
  auto focusedIn = [&](const ui::Finder& f) { return ui::focusWithin(t, f); };
  // Takes the first task in list order whose row is built and reaches more than one pixel below
  // the window's top. Rows that are not built have no rectangle to ask for, hence the check for
  // existence first.
  auto topRow = [&] {
    for (const std::string& id : listed())
      if (auto f = ui::find::byKey(ui::Key("task:" + id)); t.exists(f) && t.rect(f).bottom() > 1) return id;
    return std::string();
  };

  // Wheeled down the table, then narrower than its 768: the cards start at the row that was at the top,
  // and the table again when it widens.
  t.scroll({800, 400}, {0, 6});
  t.pumpAndSettle();
  const std::string top = topRow();
  // Proves that the wheel moved the list. At the very top, the comparisons below would hold even
  // if every layout change started the list afresh.
  ASSERT_NE(top, listed().front());
  t.setWindow({1000, 720});
  t.pumpAndSettle();
  EXPECT_FALSE(shows("NAME"));
  EXPECT_EQ(topRow(), top);
  t.setWindow({1280, 720});
  t.pumpAndSettle();
  EXPECT_TRUE(shows("NAME"));
  EXPECT_EQ(topRow(), top);

  const ui::Finder resume = button("dt_12", "Resume download");
  // The limit of 200 keeps a lost focus from looping forever; the assertion after the loop tells
  // whether the button was reached.
  for (int i = 0; i < 200 && !focusedIn(resume); ++i) {
    t.sendKey("Tab");
    t.pump(16);
  }
  t.pumpAndSettle();
  ASSERT_TRUE(focusedIn(resume));
  // Order, index and height are noted before the key press, because the row's id is about to
  // change and can no longer be looked up afterwards.
  const std::vector<std::string> before = listed();
  const auto place = std::find(before.begin(), before.end(), "dt_12") - before.begin();
  const double rowY = t.rect(ui::find::byKey(ui::Key("task:dt_12"))).y;

  t.sendKey("Return");
  // Both conditions are needed: the count of 16 rules out a moment when the old id has gone and
  // the new one is not yet listed.
  ASSERT_TRUE(pumpUntil([&] {
    const auto ids = listed();
    return ids.size() == 16 && std::find(ids.begin(), ids.end(), "dt_12") == ids.end();
  }));
  t.pumpAndSettle();
  const std::string now = listed()[static_cast<std::size_t>(place)];
  // An id unknown before the resume must be the new one, so this shows that the same download
  // still holds index 13 and no neighbour slid into it.
  EXPECT_EQ(std::find(before.begin(), before.end(), now), before.end())
      << "another row took the resumed one's place: " << now;
  const ui::Finder row = ui::find::byKey(ui::Key("task:" + now));
  EXPECT_NEAR(t.rect(row).y, rowY, 1);
  // The focus is looked for anywhere in the row, since the button that was pressed need not exist
  // once the download is running.
  EXPECT_TRUE(focusedIn(row));

  // Across the switch to the cards the row keeps the focus, and the cards start at it.
  t.setWindow({1000, 720});
  t.pumpAndSettle();
  EXPECT_TRUE(focusedIn(row));
  // Together the two bounds say that the whole row lies inside the 720 high window.
  EXPECT_GE(t.rect(row).y, 0);
  EXPECT_LE(t.rect(row).bottom(), 720);
  svc.releaseAll();
}

// A folder that cannot be shown says so instead of doing nothing.
TEST_F(DownloadsScreenTest, ShowInFilesThatFailsSaysSo) {
  seed(Json::array({task("dt_film", TransferStatus::complete, "The.Long.Quiet.2019.1080p.mkv", 20)}),
       {{"dt_film", meta(43, "The Long Quiet", 2100 * kMiB)}});
  int tries = 0;
  // Refuses every request and counts them, so the test sees both the message and that one tap
  // makes a single attempt.
  DownloadReveal::setOpenerForTest([&](std::vector<std::string>) {
    ++tries;
    return false;
  });
  open();
  ASSERT_TRUE(pumpUntil([&] { return t.exists(button("dt_film", "Show in files")); }));
  t.tap(button("dt_film", "Show in files"));
  EXPECT_TRUE(pumpUntil([&] { return shows("Couldn't show it in files"); }));
  EXPECT_EQ(tries, 1);
  // The opener is set statically and refers to the local `tries`, so an empty one takes its place
  // before that variable goes.
  DownloadReveal::setOpenerForTest({});
}

// A canceled transfer offers to resume, and resuming starts it again under a new id with its record.
TEST_F(DownloadsScreenTest, ACanceledDownloadResumesLikeAFailedOne) {
  // No \".part\" is seeded, so the finished file compared at the end comes wholly from the
  // service.
  seed(Json::array({task("dt_gone", TransferStatus::canceled, "Cold.Open.2018.mkv", 40)}),
       {{"dt_gone", meta(45, "Cold Open", 300'000)}});
  svc.on("GET", "/files/*").file(source.string());
  open();
  EXPECT_TRUE(shows("Cancelled"));
  // The menu is opened directly, at a point in the window, to check that a canceled task is
  // offered another try there as well as on its row.
  screen().taskMenu(screen().tasks().front(), {400, 200});
  ASSERT_TRUE(pumpUntil([&] { return shows("Try again"); }));
  t.pumpAndSettle();
  t.tapAt({1200, 700});  // dismissed
  ASSERT_TRUE(pumpUntil([&] { return !shows("Try again"); }));
  t.tap(button("dt_gone", "Resume download"));
  // Waits for a changed id, not just for one row, because the list holds one row before the resume
  // too.
  ASSERT_TRUE(pumpUntil([&] { return listed().size() == 1 && listed()[0] != "dt_gone"; }));
  const std::string now = listed()[0];
  // The record may follow the list a little later, so it is waited for. Once it is found under the
  // new id, the old id must have none, which makes it a move and not a copy.
  ASSERT_TRUE(pumpUntil([&] { return DownloadMetaStore::all()[now].title == "Cold Open"; }));
  EXPECT_FALSE(DownloadMetaStore::all().contains("dt_gone"));
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  EXPECT_EQ(readAll(root() / "Cold.Open.2018.mkv"), content);
}

// The question is asked about three tasks, but one changes id and finishes before the answer.
// Confirming must delete the partial data of A and B and leave C's finished file alone.
TEST_F(DownloadsScreenTest, CancellingThreeKeepsTheOneThatFinishedWhileAsked) {
  seed(Json::array({task("dt_a", TransferStatus::paused, "A.mkv", 10, 100'000),
                    task("dt_b", TransferStatus::paused, "B.mkv", 11, 100'000),
                    task("dt_c", TransferStatus::paused, "C.mkv", 12, 100'000)}),
       {{"dt_a", meta(50, "A", 300'000)}, {"dt_b", meta(51, "B", 300'000)}, {"dt_c", meta(52, "C", 300'000)}});
  // Answers at once with the whole file, so that C can finish while the question is still open.
  svc.on("GET", "/files/*").file(source.string());
  open();
  screen().selectAllOrNone();
  t.pump();
  EXPECT_TRUE(shows("3 selected"));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("Select none"))));
  t.tap(ui::find::byKey(ui::Key("bar:Cancel")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Cancel 3 downloads?"); }));
  EXPECT_TRUE(shows("What has downloaded so far is deleted."));
  EXPECT_TRUE(shows("Cancel them"));

  // Meanwhile the third one resumes elsewhere, under a new id, and finishes.
  ASSERT_TRUE(base::runUntil(DownloadManager::resume("dt_c")));
  // Waits until the screen itself has taken in the finished task; confirming earlier would test
  // the list as it was when the question was asked.
  ASSERT_TRUE(pumpUntil([&] {
    const auto& ts = screen().tasks();
    return std::any_of(ts.begin(), ts.end(), [&](const TransferTask& x) { return screen().isDone(x); });
  }));
  t.pumpAndSettle();
  t.tap(ui::find::byKey(ui::Key("confirm-destructive")));
  ASSERT_TRUE(pumpUntil([&] { return listed().size() == 1; })) << dump();
  // The row left over is the finished one, and the files agree: C.mkv is there and A's partial
  // file is gone.
  EXPECT_EQ(screen().tasks()[0].status, TransferStatus::complete);
  EXPECT_TRUE(fs::exists(root() / "C.mkv"));
  EXPECT_FALSE(fs::exists(root() / "A.mkv.part"));
  EXPECT_TRUE(shows("1 selected"));  // the one kept stays chosen under its new id
}

// Clearing takes a finished task off the list along with its record and stored size, but leaves
// the file on disk. The paused task beside it shows that nothing unfinished is touched.
TEST_F(DownloadsScreenTest, ClearFinishedKeepsTheFilesAndDropsTheirRecords) {
  seed(Json::array({task("dt_done", TransferStatus::complete, "Done.mkv", 10),
                    task("dt_wait", TransferStatus::paused, "Wait.mkv", 11, 100'000)}),
       {{"dt_done", meta(50, "Done", 1)}, {"dt_wait", meta(51, "Wait", 300'000)}});
  // Sizes live under a key of their own that seed() does not write, so both are stored here for
  // the checks at the end.
  AppStorage::prefs()->setString(DownloadManager::kSizesKey, Json{{"dt_done", 1}, {"dt_wait", 300'000}}.dump());
  open();
  t.tap(ui::find::byKey(ui::Key("More")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Clear finished"); }));
  EXPECT_TRUE(shows("Resume all"));
  EXPECT_TRUE(shows("Cancel unfinished"));
  // One task is finished and the other paused, so nothing is running that could be paused.
  EXPECT_FALSE(shows("Pause all"));
  t.pumpAndSettle();  // the menu has come in
  t.tap(ui::find::text("Clear finished"));
  ASSERT_TRUE(pumpUntil([&] { return listed() == std::vector<std::string>{"dt_wait"}; })) << dump();
  EXPECT_TRUE(fs::exists(root() / "Done.mkv"));
  // The record is waited for separately, as it may still be there when the row has already gone.
  ASSERT_TRUE(pumpUntil([&] { return !DownloadMetaStore::all().contains("dt_done"); }));
  EXPECT_FALSE(DownloadManager::sizes().contains("dt_done"));
  EXPECT_TRUE(DownloadManager::sizes().contains("dt_wait"));
}

// Times run from 1 to 5 and the list shows the newest first, so dt_1 and dt_2 are its last rows.
// Starting them shows that resuming goes by age and not from the top of the list.
TEST_F(DownloadsScreenTest, ResumingFivePausedStartsTheTwoOldestAndLinesUpTheRest) {
  Json tasks = Json::array();
  Json records = Json::object();
  for (int i = 1; i <= 5; ++i) {
    const std::string id = "dt_" + std::to_string(i);
    tasks.push_back(task(id, TransferStatus::paused, "F" + std::to_string(i) + ".mkv", i, 100'000));
    records[id] = meta(60 + i, "F" + std::to_string(i), 300'000);
  }
  seed(tasks, records);
  // The held answers keep both running transfers busy; if one finished, dt_3 could move up and the
  // line would no longer be three long.
  svc.on("GET", "/files/*").hold();
  open();
  t.tap(ui::find::byKey(ui::Key("More")));
  ASSERT_TRUE(pumpUntil([&] { return shows("Resume all"); }));
  t.pumpAndSettle();
  t.tap(ui::find::text("Resume all"));
  ASSERT_TRUE(pumpUntil([&] { return shows("3 in line"); })) << dump();
  std::vector<std::string> ids = listed();
  // A started download gets a new id, so the two old ids vanish, while those waiting in line keep
  // theirs.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "dt_1") + std::count(ids.begin(), ids.end(), "dt_2"), 0);
  for (const char* waiting : {"dt_3", "dt_4", "dt_5"}) EXPECT_TRUE(DownloadManager::isWaitingForLane(waiting));
  // Two records moved to new ids and three stayed, so the total is still five: none was lost or
  // left behind as a copy.
  EXPECT_TRUE(DownloadMetaStore::all().size() == 5);
  svc.releaseAll();
}

// A finished episode is played as part of a run made of its whole group, so the player can go on
// to its neighbours. A file without a record is played alone.
TEST_F(DownloadsScreenTest, PlayingAFinishedEpisodeOpensThePlayerOnTheWholeRun) {
  seed(Json::array({task("dt_e1", TransferStatus::complete, "S01E01.mkv", 10),
                    task("dt_e2", TransferStatus::complete, "S01E02.mkv", 11),
                    task("dt_e3", TransferStatus::complete, "S01E03.mkv", 12),
                    task("dt_bare", TransferStatus::complete, "Home.Video.mkv", 13)}),
       {{"dt_e1", meta(42, "Night Rails", 1, true, "S01E01")},
        {"dt_e2", meta(42, "Night Rails", 1, true, "S01E02")},
        {"dt_e3", meta(42, "Night Rails", 1, true, "S01E03")}});
  open(false);
  EXPECT_FALSE(shows("E02"));  // a finished group starts collapsed
  // The group has to be unfolded first, as the episode's Play button is looked up inside its own
  // row.
  t.tap(ui::find::text("Night Rails"));
  ASSERT_TRUE(pumpUntil([&] { return shows("E02"); }));
  t.tap(button("dt_e2", "Play"));
  ASSERT_TRUE(pumpUntil([&] { return played.size() == 1; }));
  ASSERT_TRUE(played[0].localRun);
  // The index counts from zero, so E02 of three episodes is 1.
  EXPECT_EQ(played[0].localRun->index, 1u);
  EXPECT_EQ(played[0].localRun->episodes().size(), 3u);
  EXPECT_EQ(played[0].localPath, (root() / "S01E02.mkv").string());
  EXPECT_EQ(played[0].title, "Night Rails");
  EXPECT_TRUE(played[0].localIsSeries);

  t.tap(button("dt_bare", "Play"));
  ASSERT_TRUE(pumpUntil([&] { return played.size() == 2; }));
  EXPECT_EQ(played[1].title, "Home.Video.mkv");  // no record: the bare file name
  EXPECT_FALSE(played[1].localRun);
}

// Watching starts at 4 MiB on disk: on the ".part" while there is one, else streamed from the service.
TEST_F(DownloadsScreenTest, WatchingNeedsFourMebibytesAndStreamsWithoutAFileOnDisk) {
  seed(Json::array({task("dt_part", TransferStatus::paused, "Part.mkv", 10, 4 * kMiB - 1),
                    task("dt_none", TransferStatus::failed, "Gone.mkv", 11, 0, 10)}),
       {{"dt_part", meta(70, "Part", 100 * kMiB)}, {"dt_none", meta(71, "Gone", 100 * kMiB)}});
  open();
  // One byte short of 4 MiB is 3.9999999 % of 100 MiB and reads as 4 %, so the percentage shown
  // cannot tell whether watching is allowed; the byte count decides.
  ASSERT_TRUE(pumpUntil([&] { return shows("Paused · 4%"); }));
  EXPECT_FALSE(t.exists(button("dt_part", "Watch now")));
  // Adds the one missing byte behind the engine's back. No progress event comes, so the button can
  // appear only because the screen measures the file again.
  fs::resize_file(root() / "Part.mkv.part", 4 * kMiB);
  ASSERT_TRUE(pumpUntil([&] { return t.exists(button("dt_part", "Watch now")); }));
  t.tap(button("dt_part", "Watch now"));
  ASSERT_TRUE(pumpUntil([&] { return played.size() == 1; }));
  ASSERT_TRUE(played[0].localPartial);
  EXPECT_EQ(played[0].localPath, (root() / "Part.mkv.part").string());
  EXPECT_EQ(played[0].title, "Part");

  // That makes 10 MiB, above the 4 MiB needed, so the button is offered even without a file.
  t.tap(button("dt_none", "Watch now"));  // 10 % of 100 MiB by the engine's word, nothing on disk
  ASSERT_TRUE(pumpUntil([&] { return played.size() == 2; }));
  EXPECT_FALSE(played[1].localPartial);
  // Without a file the launch carries a single option that names the message and size from the
  // record: 71 × 100 = 7100.
  ASSERT_EQ(played[1].options.size(), 1u);
  EXPECT_EQ(played[1].options[0].messageId, 7100);
  EXPECT_EQ(played[1].options[0].sizeBytes, 100 * kMiB);
  EXPECT_TRUE(played[1].recordProgress);  // a film
}

TEST_F(DownloadsScreenTest, CountsScreensOnStageAndInFront) {
  // The counts belong to the process, so a screen left mounted by an earlier test would already
  // show here.
  EXPECT_EQ(DownloadsScreen::shownCount(), 0);
  open();
  EXPECT_EQ(DownloadsScreen::shownCount(), 1);
  EXPECT_EQ(DownloadsScreen::frontCount(), 1);
  ui::NavigatorState* nav = &t.state<ui::NavigatorState>(ui::find::byType<ui::Navigator>());
  // The push is spawned and not waited for, so the test can go on and pop the page itself.
  base::spawn(nav->push(ui::pageRoute({.builder = [](ui::Context&) { return ui::Nothing(); }})));
  t.pumpAndSettle();
  // A covered screen stays mounted, so it leaves the front count but keeps its place in the other.
  EXPECT_EQ(DownloadsScreen::frontCount(), 0);
  EXPECT_EQ(DownloadsScreen::shownCount(), 1);
  nav->pop();
  t.pumpAndSettle();
  EXPECT_EQ(DownloadsScreen::frontCount(), 1);
  // Unmounting disposes the screen, which must give back its count, or the engine would take it to
  // be still on stage.
  t.mount(ui::Nothing());
  t.pump();
  EXPECT_EQ(DownloadsScreen::shownCount(), 0);
}

}  // namespace
}  // namespace bl::test
