// Walking the Premium file tree inside the files sheet under the app way, the
// folder view's batch starts, and a series' per-season subtitles with its
// season zip: against the fake service and the real download engine.
#include <filesystem>

#include "features/content/download_sheets/folder_browse.h"
#include "features/content/download_sheets/node_list.h"
#include "features/content/download_sheets/series_subtitles.h"
#include "features/content/download_sheets/sheet_test_fixture.h"
#include "testing/pictures.h"

namespace bl {
namespace {

const std::string kNode = "/svc/api/premium/download/node/";

// The message id doubles as the file id and the channel is fixed at 7, so pairKey gives "7:2" for
// message 2 and two calls with the same number make a repeated file. Each file is 300'000 bytes,
// which the size texts further down rely on.
Json nodeFile(std::int64_t m, const std::string& name) {
  return {{"fileId", std::to_string(m)}, {"channelId", 7}, {"messageId", m}, {"name", name}, {"sizeBytes", 300'000}};
}

// The total is passed apart from the list, so a test can promise more files than its pages ever
// hold.
Json filesPage(std::vector<Json> files, std::int64_t total, std::int64_t offset, std::int64_t pageSize) {
  return {{"kind", "files"}, {"files", std::move(files)}, {"total", total}, {"offset", offset}, {"pageSize", pageSize}};
}

Json nodes(std::vector<Json> list) { return {{"kind", "nodes"}, {"nodes", std::move(list)}}; }

DownloadNode node(std::string id, std::string label) { return {.buttonId = std::move(id), .label = std::move(label)}; }

std::vector<std::string> namesOf(const std::vector<DownloadFile>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.fileName);
  return out;
}

class FolderTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // The hook copies the member each time it is read, so a test can change owned halfway and the
    // next read gives the new labels.
    ReleaseFilesHooks::owned = [this](std::int64_t) -> base::Task<std::set<std::string>> { co_return owned; };
  }
  std::set<std::string> owned;
};

// The pages are asked at offsets 0, 2 and 4 while the service keeps claiming 5 files. Only 3
// different ones exist, so counting up to the total alone would never end the paging.
TEST_F(FolderTest, BrowsingPagesAFolderWithoutRepeatsEndsOnAnEmptyPageAndGoesBackUpThePath) {
  svc.on("GET", kNode + "s1").json(nodes({{{"buttonId", "s1-720"}, {"label", "720p"}, {"kind", "files"}}}));
  svc.on("GET", kNode + "s1-720")
      .json(filesPage({nodeFile(1, "Show.S01E01.mkv"), nodeFile(2, "Show.S01E02.mkv")}, 5, 0, 2))
      .then()
      .json(filesPage({nodeFile(2, "Show.S01E02.mkv"), nodeFile(3, "Show.S01E03.mkv")}, 5, 2, 2))
      .then()
      .json(filesPage({}, 5, 4, 2));
  owned = {"S01E02"};
  FolderBrowse b(42);
  base::runUntil(b.openNode(node("s1", "Season 1")));
  ASSERT_EQ(b.folders().size(), 1u);
  base::runUntil(b.openNode(b.folders()[0]));
  EXPECT_EQ(b.pathLabels(), (std::vector<std::string>{"Season 1", "720p"}));
  EXPECT_TRUE(b.hasMore());
  // The labels are read by a coroutine that openNode spawns after listing the files, so the end of
  // openNode does not mean they have arrived.
  base::runUntil([&] { return !b.owned().empty(); });
  EXPECT_EQ(b.owned(), owned);

  base::runUntil(b.loadMore());  // repeats message 2: only 3 joins
  EXPECT_EQ(namesOf(b.files()), (std::vector<std::string>{"Show.S01E01.mkv", "Show.S01E02.mkv", "Show.S01E03.mkv"}));
  EXPECT_TRUE(b.hasMore());
  base::runUntil(b.loadMore());  // an empty page ends the paging though the total says 5
  EXPECT_FALSE(b.hasMore());
  // The second request starts at 2, the first answer's offset 0 plus its page size 2.
  EXPECT_EQ(svc.requests("GET", kNode + "s1-720").at(1).param("offset"), "2");

  b.browseBack();  // the parent opens again, without growing the path
  // browseBack spawns the reopening and returns no task, so the test has to watch the loading flag
  // instead.
  base::runUntil([&] { return !b.loading(); });
  EXPECT_EQ(b.pathLabels(), std::vector<std::string>{"Season 1"});
  EXPECT_EQ(b.folders().size(), 1u);
  EXPECT_TRUE(b.files().empty());
  // Leaving the first folder only clears the state and asks the service nothing, so there is
  // nothing to wait for.
  b.browseBack();
  EXPECT_FALSE(b.browsing());
}

// The second page of folder A is held back until folder B is open, which makes the order of the
// answers certain. The late page then resumes with an older generation and must leave B's files
// and flags alone.
TEST_F(FolderTest, ALatePageOfAFolderLeftBehindIsDroppedAndAFailedFolderOffersItsRetry) {
  svc.on("GET", kNode + "a")
      .json(filesPage({nodeFile(1, "A.S01E01.mkv")}, 2, 0, 1))
      .then()
      .json(filesPage({nodeFile(2, "A.S01E02.mkv")}, 2, 1, 1))
      .hold();
  svc.on("GET", kNode + "b")
      .json(filesPage({nodeFile(5, "B.S01E01.mkv")}, 2, 0, 1))
      .then()
      .json(filesPage({nodeFile(6, "B.S01E02.mkv")}, 2, 1, 1));
  FolderBrowse b(42);
  base::runUntil(b.openNode(node("a", "A")));
  auto late = b.loadMore();
  // The request for A's second page has to be out before B opens; otherwise no late answer would
  // exist to be dropped.
  ASSERT_TRUE(reached("GET", (kNode + "a").c_str(), 2));
  base::runUntil(b.openNode(node("b", "B")));
  svc.releaseAll();
  base::runUntil(std::move(late));
  EXPECT_EQ(namesOf(b.files()), std::vector<std::string>{"B.S01E01.mkv"});
  // Opening B had already lowered this flag, and the dropped page returns before it touches it.
  // Were it still raised, the loadMore below would be ignored and B's second file would never
  // join.
  EXPECT_FALSE(b.loadingMore());
  base::runUntil(b.loadMore());
  EXPECT_EQ(namesOf(b.files()), (std::vector<std::string>{"B.S01E01.mkv", "B.S01E02.mkv"}));

  svc.on("GET", kNode + "c").status(403);
  base::runUntil(b.openNode(node("c", "C")));
  // The failure belongs to the current generation, so it is shown, and loading ends with it.
  EXPECT_TRUE(b.failed());
  EXPECT_FALSE(b.loading());
}

// Offsets 0 to 39 give 40 files, one for each page, before the cap stops the reading. The two
// owned episodes drop out, which leaves 38.
TEST_F(FolderTest, MissingFilesReadAtMostFortyPagesStopAtAPageWithNothingNewAndLeaveOutWhatIsOnTheDevice) {
  // Every page holds one new file, and the total promises a hundred.
  svc.on("GET", kNode + "long").handle([](const fake::RecordedRequest& r) {
    const std::int64_t offset = std::stoll(r.param("offset").value_or("0"));
    // The names carry an episode but no season, so the label S02E01 can only come about with the
    // "Season 2" passed to missingFilesOf. Offset 5 gives a name without any episode.
    const std::string name = offset == 5 ? "Behind.The.Scenes.mkv" : "Show.E" + std::to_string(offset + 1) + ".mkv";
    return fake::jsonAnswer(filesPage({nodeFile(offset + 1, name)}, 100, offset, 1));
  });
  owned = {"S02E01", "S02E02"};
  FolderBrowse b(42);
  const auto missing = base::runUntil(b.missingFilesOf(node("long", "Season 2"), "Season 2"));
  EXPECT_EQ(svc.requests("GET", kNode + "long").size(), 40u);
  EXPECT_EQ(missing.size(), 38u);
  // E1 and E2 are owned, so the result starts with E3 from offset 2. E4 and E5 follow, and the
  // file of offset 5 lands at index 3.
  EXPECT_EQ(missing.front().fileName, "Show.E3.mkv");
  EXPECT_EQ(missing[3].fileName, "Behind.The.Scenes.mkv");  // no episode label: still missing

  // The same page answers every request. The first read adds one file, short of the promised 9,
  // and the second adds none, so the reading stops after two requests.
  svc.on("GET", kNode + "same").json(filesPage({nodeFile(1, "Show.S01E01.mkv")}, 9, 0, 1));
  EXPECT_EQ(base::runUntil(b.missingFilesOf(node("same", "S"), std::nullopt)).size(), 1u);
  EXPECT_EQ(svc.requests("GET", kNode + "same").size(), 2u);

  svc.on("GET", kNode + "broken").json(filesPage({nodeFile(1, "X.S01E01.mkv")}, 9, 0, 1)).then().status(403);
  // The file collected from the first page is not handed back: a partial list would look like the
  // whole of what is missing.
  EXPECT_THROW(base::runUntil(b.missingFilesOf(node("broken", "S"), std::nullopt)), std::exception);
}

// Sizes are counted in units of 1024, so 600'000 bytes read 586 KB and 900'000 read 879 KB. With
// wholeFolder set the text drops the size and marks the count with a plus, and a count of zero
// still leaves the button enabled.
TEST(BatchLabelTest, TheMainButtonSaysWhatItWouldStart) {
  struct Case {
    bool selection;
    std::size_t n;
    bool wholeFolder;
    std::int64_t bytes;
    std::string text;
    bool enabled;
  };
  for (const auto& c : std::vector<Case>{{true, 0, false, 0, "Pick episodes", false},
                                         {true, 2, false, 600'000, "Download 2 · 586 KB", true},
                                         {false, 3, false, 900'000, "Download all 3 · 879 KB", true},
                                         {false, 3, true, 900'000, "Download all 3+", true},
                                         {false, 0, false, 0, "Everything downloaded", false},
                                         {false, 0, true, 0, "Download the rest", true}}) {
    const BatchLabel l = batchLabel(c.selection, c.n, c.wholeFolder, c.bytes);
    EXPECT_EQ(l.text, c.text);
    EXPECT_EQ(l.enabled, c.enabled) << c.text;
  }
}

// A Premium viewer's series under the app way: Season 1 holds a 720p copy and an empty Extras menu.
void serveTree(fake::FakeService& svc) {
  // The title has no release files of its own here, so what the sheet offers comes from the season
  // button and the folder tree.
  svc.on("GET", "/svc/api/content/42/files").json(Json::object());
  svc.on("GET", "/svc/api/content/42/buttons")
      .json({{"buttons", {{{"text", "Season 1"}, {"url", "https://t.me/bot?start=s1"}}}}});
  svc.on("GET", "/svc/api/premium/download/42").json(nodes({{{"buttonId", "s1"}, {"label", "Season 1"}}}));
  svc.on("GET", kNode + "s1")
      .json(nodes(
          {{{"buttonId", "s1-720"}, {"label", "720p"}, {"kind", "files"}, {"fileCount", 3}, {"totalBytes", 900'000}},
           {{"buttonId", "s1-x"}, {"label", "Extras"}, {"kind", "menu"}}}));
  // The files are listed as episodes 3, 1, 2 on purpose: a batch that merely kept the listed order
  // would claim 13 before 12.
  svc.on("GET", kNode + "s1-720")
      .json(filesPage({nodeFile(13, "Night.Rails.S01E03.720p.mkv"), nodeFile(11, "Night.Rails.S01E01.720p.mkv"),
                       nodeFile(12, "Night.Rails.S01E02.720p.mkv")},
                      3, 0, 50));
  svc.on("GET", kNode + "s1-x").json(nodes({}));
  // Only episode 2 has a track, so a single subtitle row is expected below the folder's files.
  svc.on("GET", "/svc/api/subtitles/42")
      .json({{"episodes", {{{"season", 1}, {"episode", 2}, {"tracks", {{{"key", "e2/eng"}, {"language", "eng"}}}}}}}});
}

class FolderSheetTest : public FolderTest {
 protected:
  void openTree() {
    serveTree(svc);
    // The grant lasts 24 hours, 86'400'000 milliseconds, from the test clock's present time.
    // Without it the season offers the locked route instead of opening its folder.
    PremiumStatus::instance().adoptGrant(clock->wallMs() + 86'400'000);
    DownloadSheetArgs series = film(42);
    series.isSeries = true;
    series.title = "Night Rails";
    base::spawn(showFilesDownloadSheet(*page, series, DownloadWay::app));
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("season-row-0"))); }));
    t.pump(400);
    // One route under the app way: the season's folder opens at once.
    t.tap(ui::find::descendant(ui::find::byKey(ui::Key("season-row-0")), ui::find::text("Download")));
    ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("folder-s1-720"))); }));
    t.pump(400);
  }
  bool button(const std::string& text) {
    // The search is kept to the main batch button, so the same words elsewhere on the sheet cannot
    // satisfy it.
    return t.exists(ui::find::descendant(ui::find::byKey(ui::Key("batch-main")), ui::find::text(text)));
  }
};

// With S01E01 owned, messages 12 and 13 are missing: twice 300'000 bytes, shown as 586 KB. The
// test goes down into both folders, starts the batch, then climbs back until browsing ends.
TEST_F(FolderSheetTest, TheFolderViewStartsWhatIsMissingInEpisodeOrderUnderTheSeasonLabelAndWalksBack) {
  serveClaims();
  owned = {"S01E01"};
  openTree();
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("folder-all-s1-x"))));  // a menu has no "download all"
  t.tap(ui::find::byKey(ui::Key("folder-s1-x")));
  // An empty list of nodes is a valid answer, shown as an empty folder and not as a failure.
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("This folder is empty.")); }));
  t.tap(ui::find::byKey(ui::Key("browse-back")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("folder-s1-720"))); }));

  t.tap(ui::find::byKey(ui::Key("folder-s1-720")));
  ASSERT_TRUE(pumpUntil([&] { return button("Download all 2 · 586 KB"); }));
  EXPECT_EQ(t.count(ui::find::text("Downloaded")), 1u);
  // The open folder's episode subtitles sit below its files.
  EXPECT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("sub-save-S01E02-e2/eng"))); }));

  // Selection: nothing picked, then all, which leaves no "All" to offer.
  t.tap(ui::find::byKey(ui::Key("batch-select")));
  t.pump(200);
  EXPECT_TRUE(button("Pick episodes"));
  // The tick's key ends in the file's pairKey, here channel 7 and message 13. One file of 300'000
  // bytes then reads 293 KB.
  t.tap(ui::find::byKey(ui::Key("tick-7:13")));
  t.pump(200);
  EXPECT_TRUE(button("Download 1 · 293 KB"));
  t.tap(ui::find::byKey(ui::Key("batch-all")));
  t.pump(200);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("batch-all"))));
  // Leaving selection drops the picks, so the tap on the main button that follows starts
  // everything missing.
  t.tap(ui::find::byKey(ui::Key("batch-cancel")));
  t.pump(200);

  t.tap(ui::find::byKey(ui::Key("batch-main")));
  ASSERT_TRUE(taskReaches(TransferStatus::complete, 2));
  std::vector<std::int64_t> claimed;
  for (const auto& r : svc.requests("POST", "/svc/api/premium/download/claim"))
    claimed.push_back(Json::parse(r.body)["messageId"].get<std::int64_t>());
  // Claims come in episode order, 12 before 13, though the folder lists 13 first; message 11 is
  // owned and never claimed.
  EXPECT_EQ(claimed, (std::vector<std::int64_t>{12, 13}));
  for (const auto& [id, meta] : DownloadMetaStore::all()) {
    // The label is that of the season at the top of the path, not "720p", the folder the files
    // were listed in.
    EXPECT_EQ(meta.seasonLabel, "Season 1") << id;
    EXPECT_EQ(meta.contentId, 42) << id;
  }

  // Up to Season 1, whose 720p folder is now wholly on the device.
  owned = {"S01E01", "S01E02", "S01E03"};
  // The labels were changed before this step, so the reads that follow find all three episodes
  // owned and the 720p folder has nothing left to start.
  t.tap(ui::find::byKey(ui::Key("browse-back")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("folder-all-s1-720"))); }));
  t.tap(ui::find::byKey(ui::Key("folder-all-s1-720")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Every episode in 720p is already on this device.")); }));
  t.tap(ui::find::byKey(ui::Key("browse-back")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("season-row-0"))); }));
  EXPECT_FALSE(filesSheet().browse().browsing());
}

// The rows are found by their spoken label and role, and the download is started by a semantics
// action instead of a touch. All three episodes are owned, so the message alone proves that the
// action arrived, with no transfer to wait for.
TEST_F(FolderSheetTest, AReaderHearsTheFolderRowsAndTheirDownloadAllAndStartsOneThroughIt) {
  using ui::SemanticsRole;
  owned = {"S01E01", "S01E02", "S01E03"};
  openTree();
  EXPECT_TRUE(t.semanticsExists({"720p", SemanticsRole::button, true})) << t.dumpSemantics();
  EXPECT_TRUE(t.semanticsExists({"Back", SemanticsRole::button}));
  EXPECT_FALSE(t.semanticsExists({"Download all in Extras"}));  // a menu has none
  ASSERT_TRUE(t.perform({"Download all in 720p", SemanticsRole::button}, ui::SemanticsAction::tap));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Every episode in 720p is already on this device.")); }));
}

// No grant is adopted here, unlike in openTree. Tapping Download must lead to the Premium offer,
// and the folder must not be asked for behind it.
TEST_F(FolderSheetTest, WithoutPremiumASeasonWithAFolderOffersOnlyTheLockedRoute) {
  serveTree(svc);
  DownloadSheetArgs series = film(42);
  series.isSeries = true;
  base::spawn(showFilesDownloadSheet(*page, series, DownloadWay::app));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("season-row-0"))); }));
  t.pump(400);
  t.tap(ui::find::descendant(ui::find::byKey(ui::Key("season-row-0")), ui::find::text("Download")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Unlock with Premium")); }));
  EXPECT_FALSE(t.exists(ui::find::text("Free on Telegram")));  // the app way drops the Telegram route
  EXPECT_FALSE(filesSheet().browse().browsing());
  EXPECT_TRUE(svc.requests("GET", kNode + "s1").empty());
}

// Season 1 in English, French and an unnamed track; season 2 in English and
// French; season 3 in English and Spanish.
SubtitleListing threeSeasons() {
  SubtitleListing l;
  // Season 1 lists French before English, so the expected language order cannot come from the
  // listing's own order.
  auto track = [](std::string key, std::string lang) { return CatalogueSubTrack{.key = key, .language = lang}; };
  l.episodes = {
      {.season = 1, .episode = 1, .tracks = {track("1/fre", "fre"), track("1/eng", "eng"), track("1/x", "und")}},
      {.season = 2, .episode = 1, .tracks = {track("2/eng", "eng"), track("2/fre", "fre")}},
      {.season = 3, .episode = 1, .tracks = {track("3/eng", "eng"), track("3/spa", "spa")}}};
  return l;
}

// First the language helpers are tried alone, then the mounted section is taken through seasons 2,
// 3 and back to 2 with French chosen.
TEST_F(FolderTest, TheSeasonSectionOrdersItsLanguagesAndKeepsAChoiceOnlyWhileTheSeasonHasIt) {
  const auto languages = subtitleLanguagesOf({threeSeasons().episodes[0]});
  std::vector<std::string> names;
  for (const auto& l : languages) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"English", "French", "Unknown language"}));
  // With no choice made, the zip takes the first language that has a real code. "und" is passed
  // over even when it comes first, and when it is the only one there is no zip language.
  EXPECT_EQ(zipLanguageOf(std::nullopt, languages), "eng");
  EXPECT_EQ(zipLanguageOf(std::nullopt, {{.count = 2, .code = "und"}}), std::nullopt);
  EXPECT_EQ(zipLanguageOf(std::nullopt, {{.code = "und"}, {.code = "spa"}}), "spa");

  DownloadScopeData scope{.contentId = 60, .title = "Night Rails", .isSeries = true};
  t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<DownloadScope>(
                                       scope, ui::make<SeriesSubtitleSection>(60, threeSeasons())))));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("season-zip-1-eng"))));  // "All languages" shown, the zip in English
  t.tap(ui::find::byKey(ui::Key("sub-season-2")));
  t.pump();
  t.tap(ui::find::byKey(ui::Key("sub-lang-fre")));
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("season-zip-2-fre"))));
  // Season 2 has an English and a French track; the choice leaves the French row alone.
  EXPECT_EQ(t.count(ui::find::byType<SubtitleRow>()), 1u);
  t.tap(ui::find::byKey(ui::Key("sub-season-3")));  // no French here: all languages
  t.pump();
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("season-zip-3-eng"))));
  EXPECT_EQ(t.count(ui::find::byType<SubtitleRow>()), 2u);
  t.tap(ui::find::byKey(ui::Key("sub-season-2")));
  t.pump();
  // French was only set aside while season 3 lacked it. Back in season 2 it applies again without
  // another tap, which would fail if changing season erased the choice.
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("season-zip-2-fre"))));

  // The season's French subtitles as one archive, saved in the series folder.
  svc.on("POST", "/svc/api/subtitles/60/season-zip")
      .json({{"url", "/api/subtitles/60/zips/s2.zip"}, {"name", "Night.Rails.S02.fre.zip"}});
  // The answer above names the archive by a path without "/svc", while the request for it is
  // expected under that prefix.
  svc.on("GET", "/svc/api/subtitles/60/zips/s2.zip").body("PK-zip-bytes", "application/zip");
  t.tap(ui::find::byKey(ui::Key("season-subtitles-zip")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Night.Rails.S02.fre.zip")); }));
  EXPECT_TRUE(t.exists(ui::find::text("Subtitles saved")));
  // The bytes are read back from disk, in a folder named after the series title, so the message on
  // screen is not the only proof of the save.
  EXPECT_EQ(test::readAll(root() / "Night Rails" / "Night.Rails.S02.fre.zip"), "PK-zip-bytes");
  const auto asked = Json::parse(svc.requests("POST", "/svc/api/subtitles/60/season-zip").at(0).body);
  EXPECT_EQ(asked["season"], 2);
  // The request carries the chosen language alone, although season 2 also has English.
  EXPECT_EQ(asked["languages"], Json::array({"fre"}));
}

// Pictures of the folder view and the season subtitles (docs/pictures/download-sheets/).
TEST_F(FolderSheetTest, GalleryPaintsTheFolderListAndTheSeasonSubtitles) {
  const std::string dir = "docs/pictures/download-sheets/";
  owned = {"S01E01"};
  openTree();
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, dir + "folders.png"));
  t.tap(ui::find::byKey(ui::Key("folder-s1-720")));
  ASSERT_TRUE(pumpUntil([&] { return button("Download all 2 · 586 KB"); }));
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, dir + "folder-files.png"));
  // The sheet is closed down to the first route, so the next picture does not show it behind the
  // new one.
  ui::Navigator::of(*page).popUntil([](const ui::Route& r) { return r.isFirst(); });
  t.pump(600);

  SubtitleListing listing = threeSeasons();
  svc.on("GET", "/svc/api/subtitles/52").json({{"episodes", Json::array()}});
  base::spawn(showSubtitlesSheet(*page, {.contentId = 52, .title = "Night Rails", .isSeries = true}));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byType<SubtitlesSheet>()); }));
  ui::Navigator::of(*page).popUntil([](const ui::Route& r) { return r.isFirst(); });
  t.pump(600);
  // The listing is turned back into the service's JSON, so the pictured sheet reads the same three
  // seasons through its normal request.
  Json episodes = Json::array();
  for (const auto& e : listing.episodes) {
    Json tracks = Json::array();
    for (const auto& tr : e.tracks) tracks.push_back({{"key", tr.key}, {"language", tr.language}});
    episodes.push_back({{"season", e.season}, {"episode", e.episode}, {"tracks", tracks}});
  }
  svc.on("GET", "/svc/api/subtitles/53").json({{"episodes", episodes}});
  base::spawn(showSubtitlesSheet(*page, {.contentId = 53, .title = "Night Rails", .isSeries = true}));
  // The zip row appears only once the subtitles have been read, so waiting for it keeps a
  // half-loaded sheet out of the picture.
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("season-zip-1-eng"))); }));
  t.pump(600);
  EXPECT_TRUE(testing_pictures::matches(t, dir + "season-subtitles.png"));
}

}  // namespace
}  // namespace bl
