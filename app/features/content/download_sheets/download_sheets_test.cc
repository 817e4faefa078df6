// The download sheets in the tester over a real navigator, against the fake
// service and the real download engine: the Telegram files sheet's chips, rows
// and routes, the release picker's start, and a batch of episodes.
#include "features/content/download_sheets/more_subtitles.h"
#include "features/content/download_sheets/sheet_test_fixture.h"
#include "testing/pictures.h"

namespace bl {
namespace {

// Real-looking releases of one title: the sheet opens on 720p, and ranks the
// BluRay x264 group release over the CAM of the same quality.
void serveReleases(fake::FakeService& svc, std::int64_t id) {
  // The listing nests files by language and then by quality. The ids 1 to 4 return in the tests as
  // the keys file-row-N and trigger-N.
  svc.on("GET", "/svc/api/content/" + std::to_string(id) + "/files")
      .json({{"English",
              {{"720p",
                {file(1, "Some.Film.2021.720p.HDCAM.x264-NoGrp.mkv", "720p"),
                 file(2, "Some.Film.2021.720p.BluRay.x264-GalaxyRG.mkv", "720p", "BluRay")}},
               {"1080p", {file(3, "Some.Film.2021.1080p.WEB-DL.DDP5.1.H.264-FLUX.mkv", "1080p")}},
               {"480p", {file(4, "Some.Film.2021.480p.WEBRip.x264-YTS.mp4", "480p")}}}}});
}

// Two of the four files are 720p, so the row count tells the default filter (2 rows) from no
// filter (4 rows).
TEST_F(SheetTest, TheTelegramSheetOpensOnItsDefaultQualityWithTheBestRowMarkedAndAQualityTappedAgainListsAll) {
  serveReleases(svc, 50);
  svc.on("GET", "/svc/api/subtitles/50").json({{"movie", {{{"key", "m/eng"}, {"language", "eng"}}}}});
  openFiles(50);
  EXPECT_EQ(filesSheet().listing().filters().chosenQuality(), "720p");
  EXPECT_EQ(rows(), 2u);
  // File 2 is listed after file 1, so the mark on it comes from the ranking and not from the order
  // of the listing.
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("file-row-2")), ui::find::text("Best"))));
  EXPECT_FALSE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("file-row-1")), ui::find::text("Best"))));

  // A tap on the quality already chosen clears the choice.
  t.tap(ui::find::byKey(ui::Key("quality-720p")));
  t.pump(200);
  EXPECT_FALSE(filesSheet().listing().filters().chosenQuality());
  EXPECT_EQ(rows(), 4u);

  // No file carries English subtitles: the "Subtitle" chip shows a count of 0 and cannot be chosen.
  EXPECT_TRUE(t.exists(ui::find::descendant(ui::find::byKey(ui::Key("quick-Subtitle")), ui::find::text("(0)"))));
  // The tap must change neither the filter nor the rows. A filter that matches no file would have
  // emptied the list.
  t.tap(ui::find::byKey(ui::Key("quick-Subtitle")));
  t.pump(200);
  EXPECT_FALSE(filesSheet().listing().filters().chosenQuickFilter());
  EXPECT_EQ(rows(), 4u);
  // The film's library subtitles sit under the files (their listing is its own request).
  EXPECT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("sub-save-title-m/eng"))); }));
}

TEST_F(SheetTest, ADoubleTapOnARowOpensTelegramOnceAndRecordsTheTapOnceOnlyForASignedInViewer) {
  serveReleases(svc, 50);
  signIn();
  openFiles(50);
  t.tap(ui::find::byKey(ui::Key("trigger-2")));
  t.pump(100);
  t.tap(ui::find::byKey(ui::Key("trigger-2")));
  ASSERT_TRUE(pumpUntil([&] { return !opened.empty(); }));
  // The wait above ends with the first opened link. This further pump gives a second one time to
  // appear before the list is compared.
  t.pump(300);
  EXPECT_EQ(opened, std::vector<std::string>{"https://telegram.dog/c/7/2"});
  ASSERT_TRUE(reached("POST", "/svc/api/me/telegram-downloads", 1));
  // As with the link, the first record is waited for and then time is left for a duplicate, so the
  // count of 1 means something.
  t.pump(300);
  const auto posts = svc.requests("POST", "/svc/api/me/telegram-downloads");
  ASSERT_EQ(posts.size(), 1u);
  // The record repeats the link that was opened and describes file 2, the one whose trigger was
  // tapped.
  EXPECT_EQ(Json::parse(posts[0].body), Json({{"contentId", 50},
                                              {"link", "https://telegram.dog/c/7/2"},
                                              {"fileId", 2},
                                              {"fileName", "Some.Film.2021.720p.BluRay.x264-GalaxyRG.mkv"},
                                              {"quality", "720p"}}));

  // Signed out, a tap still opens the link but nothing is recorded.
  AuthService::resetForTest();
  // The list still holds the first link, so the new one shows as a size of 2. The single record
  // counted below is the one from the signed-in tap.
  t.tap(ui::find::byKey(ui::Key("trigger-1")));
  ASSERT_TRUE(pumpUntil([&] { return opened.size() == 2; }));
  t.pump(300);
  EXPECT_EQ(svc.requests("POST", "/svc/api/me/telegram-downloads").size(), 1u);
}

// The links go straight to TelegramRoute::take without a row or a sheet. A plain http link is
// refused even when it points to a Telegram host, while the tg scheme is let through.
TEST_F(SheetTest, OnlyHttpsAndTelegramLinksReachTheOpener) {
  base::AliveFlag alive;
  for (const auto& [link, opens] : std::vector<std::pair<std::string, bool>>{{"https://telegram.dog/c/7/1", true},
                                                                             {"tg://resolve?domain=x", true},
                                                                             {"http://t.me/c/7/1", false},
                                                                             {"file:///etc/passwd", false},
                                                                             {"javascript:alert(1)", false}}) {
    // Cleared in each round, so the count belongs to this link alone, and the link is printed when
    // the check fails.
    opened.clear();
    base::runUntil(TelegramRoute::take(*page, alive.guard(), link, {.inSheet = false}));
    EXPECT_EQ(opened.size(), opens ? 1u : 0u) << link;
  }
}

TEST_F(SheetTest, APickInTheReleasePickerStartsADownloadThatTheEngineFinishes) {
  // Set up before the picker opens, because starting a download posts a claim, which the end of
  // this test reads back.
  serveClaims();
  svc.on("GET", "/svc/api/content/60/files")
      .json({{"English", {{"1080p", {file(9, "Quiet.Harbour.2020.1080p.mkv", "1080p")}}}}});
  base::spawn(showReleaseFilesSheet(*page, film(60)));
  // The picker is on screen before its listing has arrived, so the wait also asks its state
  // whether loading is over.
  ASSERT_TRUE(pumpUntil([&] {
    return t.exists(ui::find::byType<ReleaseFilesSheet>()) &&
           !t.state<ReleaseFilesSheetState>(ui::find::byType<ReleaseFilesSheet>()).loading();
  }));
  t.pump(400);
  // One quality and one language: the file step alone, its best copy chosen.
  EXPECT_TRUE(t.exists(ui::find::text("Step 1 of 1")));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("sheet-back"))));
  EXPECT_TRUE(t.exists(ui::find::text("Best match · Quiet.Harbour.2020.1080p.mkv")));
  t.tap(ui::find::byKey(ui::Key("sheet-main")));
  // The picker closes once the download has started. The transfer goes on without it and is waited
  // for separately.
  ASSERT_TRUE(pumpUntil([&] { return !t.exists(ui::find::byType<ReleaseFilesSheet>()); }));
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  // The bytes on disk are compared too, since a complete status alone would not show that the
  // right content was written.
  EXPECT_EQ(test::readAll(root() / "Quiet.Harbour.2020.1080p.mkv"), content);
  // The claim names the file by its message id, 9, and the title by its content id, 60.
  const auto claim = Json::parse(svc.requests("POST", "/svc/api/premium/download/claim").at(0).body);
  EXPECT_EQ(claim["messageId"], 9);
  EXPECT_EQ(claim["contentId"], 60);
}

TEST_F(SheetTest, TheDownloadEntryAsksHowOnceAtATimeAndInTheAppLeadsAPremiumViewerToThePicker) {
  svc.on("GET", "/svc/api/content/60/files")
      .json({{"English", {{"1080p", {file(9, "Quiet.Harbour.2020.1080p.mkv", "1080p")}}}}});
  // The grant runs out 86,400,000 ms, one day, after the clock's present time, so the viewer has
  // Premium for the whole test.
  PremiumStatus::instance().adoptGrant(clock->wallMs() + 86'400'000);
  base::spawn(showDownloadSheet(*page, 60, false, "https://img/b.jpg", 100, "Quiet Harbour", std::nullopt));
  t.pump(400);
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("chooser-in-app"))));
  // A second Download while the chooser is open does nothing.
  base::spawn(showDownloadSheet(*page, 60, false, "https://img/b.jpg", 100, "Quiet Harbour", std::nullopt));
  t.pump(400);
  // Counting matters here, because a second chooser on top would carry the same key and a check
  // for existence would still pass.
  EXPECT_EQ(t.count(ui::find::byKey(ui::Key("chooser-in-app"))), 1u);
  t.tap(ui::find::byKey(ui::Key("chooser-in-app")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Best match · Quiet.Harbour.2020.1080p.mkv")); }));
  t.pump(500);
  // The search stays inside the picker, so the tap cannot land on a close button of some other
  // sheet.
  t.tap(ui::find::descendant(ui::find::byType<ReleaseFilesSheet>(), ui::find::byKey(ui::Key("sheet-close"))));
  ASSERT_TRUE(pumpUntil([&] { return !t.exists(ui::find::byType<ReleaseFilesSheet>()); }));
  // Closing the picker lets the waiting tasks finish one after another, back to showDownloadSheet,
  // which clears its flag last. The pump gives them time for that before the next call.
  t.pump(400);
  // The flow has ended: Download asks again.
  base::spawn(showDownloadSheet(*page, 60, false, "https://img/b.jpg", 100, "Quiet Harbour", std::nullopt));
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("chooser-telegram"))));
}

TEST_F(SheetTest, ASeriesInThePickerGoesFromItsCopiesToTheEpisodesAndStartsTheTickedOnes) {
  serveClaims();
  // The hooks answer for the season listing with a small tree: s1 opens into the copies c1080 and
  // c720, and a copy opens into three episode files.
  ReleaseFilesHooks::seasons = [](std::int64_t, bool) -> base::Task<std::vector<DownloadSeason>> {
    co_return std::vector<DownloadSeason>{
        {.label = "Season 1", .url = "", .node = DownloadNode{.buttonId = "s1", .label = "Season 1"}}};
  };
  ReleaseFilesHooks::node = [](std::string id, std::int64_t, std::int64_t) -> base::Task<PremiumListing> {
    if (id == "s1")
      co_return PremiumNodes{.nodes = {{.buttonId = "c1080", .label = "Season 1 [1080p]"},
                                       {.buttonId = "c720", .label = "Season 1 [720p]"}}};
    // A total of 3 fits in one page of 50, so this page is the whole folder. The message ids
    // follow the episodes: 11 is S01E01, 12 is S01E02 and 13 is S01E03.
    PremiumFiles page{.total = 3, .offset = 0, .pageSize = 50};
    for (auto [m, name] : std::vector<std::pair<std::int64_t, const char*>>{{12, "Night.Rails.S01E02.720p.mkv"},
                                                                            {11, "Night.Rails.S01E01.720p.mkv"},
                                                                            {13, "Night.Rails.S01E03.720p.mkv"}})
      page.files.push_back(
          {.fileId = std::to_string(m), .file = {.channelId = 7, .messageId = m, .fileName = name, .size = 300'000}});
    co_return page;
  };
  // S01E01 counts as already on the device, which is why the picker leaves it unticked further
  // down.
  ReleaseFilesHooks::owned = [](std::int64_t) -> base::Task<std::set<std::string>> {
    co_return std::set<std::string>{"S01E01"};
  };
  // Nothing is in progress, so the owned episode is the one reason for a missing tick.
  ReleaseFilesHooks::downloading = [](std::int64_t) -> base::Task<std::set<std::string>> {
    co_return std::set<std::string>();
  };
  // The guide names two of the three episodes; a placeholder title is no title.
  svc.on("GET", "/svc/api/content/42/episode-guide")
      .json({{"episodes",
              {{{"season_number", 1}, {"episode_number", 2}, {"title", "The Second"}},
               {{"season_number", 1}, {"episode_number", 3}, {"title", "Episode 3"}},
               {{"season_number", 1}, {"episode_number", 1}, {"title", "The First"}}}}});
  // film() gives the arguments of a film, so the series flag and the title are set before the
  // picker opens.
  DownloadSheetArgs series = film(42);
  series.isSeries = true;
  series.title = "Night Rails";
  base::spawn(showReleaseFilesSheet(*page, series));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("copy-720p"))); }));
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::text("Step 1 of 2")));
  t.tap(ui::find::byKey(ui::Key("sheet-main")));  // Next, on the 720p copy chosen by default
  // Three episodes less the owned S01E01 leave two ticked without a tap from the viewer.
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("2 of 3 selected")); }));
  t.pump(400);
  EXPECT_TRUE(t.exists(ui::find::text("On this device")));
  // Two files of 300,000 bytes make 600,000, and 600,000 / 1024 is 585.9, shown as 586 KB.
  EXPECT_TRUE(t.exists(ui::find::text("Download 2 episodes · 586 KB")));
  // The episode names come from the guide, a request of their own, so they may appear after the
  // rows do.
  EXPECT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("S01E02 · The Second")); }));
  EXPECT_TRUE(t.exists(ui::find::text("S01E01 · The First")));
  // The guide calls this one "Episode 3", which would only repeat the number, so the row shows its
  // code alone.
  EXPECT_TRUE(t.exists(ui::find::text("S01E03")));
  t.tap(ui::find::byKey(ui::Key("sheet-main")));
  ASSERT_TRUE(pumpUntil([&] { return !t.exists(ui::find::byType<ReleaseFilesSheet>()); }));
  // Two transfers are expected, one for each ticked episode.
  ASSERT_TRUE(taskReaches(TransferStatus::complete, 2));
  std::vector<std::int64_t> claimed;
  for (const auto& r : svc.requests("POST", "/svc/api/premium/download/claim"))
    claimed.push_back(Json::parse(r.body)["messageId"].get<std::int64_t>());
  // The claims are for S01E02 and S01E03, in that order. Message 11, the owned episode, is not
  // claimed.
  EXPECT_EQ(claimed, (std::vector<std::int64_t>{12, 13}));
  for (const auto& [id, meta] : DownloadMetaStore::all()) EXPECT_EQ(meta.seasonLabel, "Season 1") << id;
}

TEST_F(SheetTest, ABatchStartsItsEpisodesInEpisodeOrderThenTheExtraAllUnderTheSeasonLabel) {
  serveClaims();
  // The file id and the message id are the same number, so a claim can be matched to its entry in
  // the batch below.
  auto episode = [](std::int64_t m, std::string name) {
    DownloadFile f;
    f.id = m;
    f.fileName = std::move(name);
    f.sizeBytes = 300'000;
    f.channelId = 7;
    f.messageId = m;
    return f;
  };
  // The files are handed over out of order on purpose: messages 1 to 4 are S01E03, the extra,
  // S01E01 and S01E02.
  BatchRequest batch{.files = {episode(1, "Night.Rails.S01E03.720p.mkv"), episode(2, "Behind.The.Rails.Extra.mkv"),
                               episode(3, "Night.Rails.S01E01.720p.mkv"), episode(4, "Night.Rails.S01E02.720p.mkv")},
                     .contentId = 42,
                     .backdropUrl = "https://img/p.jpg",
                     .seasonLabel = "Season 1",
                     .title = "Night Rails"};
  const BatchOutcome outcome = base::runUntil(startDownloadBatch(
      *page, [] { return true; }, std::move(batch)));
  // The batch was neither turned down nor refused. The transfers themselves are still waited for
  // below.
  EXPECT_FALSE(outcome.declined);
  EXPECT_FALSE(outcome.refusal);
  ASSERT_TRUE(taskReaches(TransferStatus::complete, 4));
  std::vector<std::int64_t> claimed;
  for (const auto& r : svc.requests("POST", "/svc/api/premium/download/claim"))
    claimed.push_back(Json::parse(r.body)["messageId"].get<std::int64_t>());
  // In episode order S01E01 is message 3, S01E02 is 4 and S01E03 is 1. The extra, message 2, has
  // no episode number and goes last.
  EXPECT_EQ(claimed, (std::vector<std::int64_t>{3, 4, 1, 2}));
  // The records are keyed again by message id, so the checks do not depend on the ids of the
  // store. Two records with the same message id would merge and fail the size check.
  std::map<std::int64_t, DownloadMeta> byMessage;
  for (const auto& [id, meta] : DownloadMetaStore::all()) byMessage[meta.messageId.value_or(0)] = meta;
  ASSERT_EQ(byMessage.size(), 4u);
  for (const auto& [m, meta] : byMessage) EXPECT_EQ(meta.seasonLabel, "Season 1") << m;
  // The episode labels are read from the file names, as the batch itself passes only a season
  // label.
  EXPECT_EQ(byMessage[3].episodeLabel, "S01E01");
  EXPECT_EQ(byMessage[1].episodeLabel, "S01E03");
}

TEST_F(SheetTest, SavingASubtitleWritesTitleLanguageVttInTheDownloadFolderAndSaysSo) {
  svc.on("GET", "/svc/api/subtitles/60/file").body("WEBVTT\n\n00:00.000 --> 00:01.000\nHello\n");
  CatalogueSubTrack track;
  track.key = "subs/60/eng.vtt";
  track.language = "eng";
  // The scope sets no way, so the row is not under the Telegram way. Its title supplies the first
  // part of the saved file's name.
  DownloadScopeData scope{.contentId = 60, .title = "Quiet Harbour"};
  // The row is mounted without its sheet, so the test supplies what it needs from above: the
  // theme, a messenger for the notice and the scope.
  t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<DownloadScope>(
                                       scope, ui::make<SubtitleRow>(60, track, std::nullopt, ui::Key("row"))))));
  t.pump();
  t.tap(ui::find::byKey(ui::Key("sub-save-title-subs/60/eng.vtt")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Subtitles saved")); }));
  // The name is built from the title and the language. The track's key, with its slashes, stays
  // out of it.
  EXPECT_TRUE(t.exists(ui::find::text("Quiet Harbour.eng.vtt")));
  EXPECT_EQ(test::readAll(root() / "Quiet Harbour.eng.vtt"), "WEBVTT\n\n00:00.000 --> 00:01.000\nHello\n");
  // A .part file left behind would mean that the save had not been finished under its final name.
  EXPECT_FALSE(std::filesystem::exists(root() / "Quiet Harbour.eng.vtt.part"));
  EXPECT_TRUE(t.state<SubtitleRowState>(ui::find::byKey(ui::Key("row"))).saved());
  // The whole key is sent as the path parameter, slashes included.
  EXPECT_EQ(svc.requests("GET", "/svc/api/subtitles/60/file").at(0).param("path"), "subs/60/eng.vtt");
}

TEST_F(SheetTest, TheSubtitlesSheetListsAFilmsTracksOrAnEpisodesAndOffersARetryWhenTheListingFails) {
  // The listing fails at first, so the sheet has to show its error and the retry button.
  svc.on("GET", "/svc/api/subtitles/60").status(500);
  base::spawn(showSubtitlesSheet(*page, {.contentId = 60, .title = "Quiet Harbour"}));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::textContaining("Subtitles could not be loaded")); }));
  // The new answer for the same address must be in place before the retry is tapped, as that tap
  // sends the request again.
  svc.on("GET", "/svc/api/subtitles/60")
      .json({{"movie", {{{"key", "m/eng"}, {"language", "eng"}}, {{"key", ""}, {"language", "fre"}}}}});
  t.tap(ui::find::byKey(ui::Key("sheet-retry")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byKey(ui::Key("sub-save-title-m/eng"))); }));
  EXPECT_EQ(t.count(ui::find::byType<SubtitleRow>()), 1u);  // a track without a key is no track

  // What the listing holds outweighs the series flag. An empty listing with the flag set counts as
  // episodic, one film track makes it not so, and an episode with a track makes it episodic even
  // without the flag.
  SubtitleListing seriesOnly;
  EXPECT_TRUE(episodicListing(seriesOnly, true));
  seriesOnly.movie.push_back({.key = "m"});
  EXPECT_FALSE(episodicListing(seriesOnly, true));
  seriesOnly.episodes.push_back({.season = 1, .episode = 2, .tracks = {{.key = "e"}}});
  EXPECT_TRUE(episodicListing(seriesOnly, false));
}

TEST_F(SheetTest, AFilmsSubtitlesSheetAddsItsFurtherSubtitlesByLanguageAndSavesOneInItsLanguage) {
  svc.on("GET", "/svc/api/subtitles/61").json({{"movie", {{{"key", "m/eng"}, {"language", "eng"}}}}});
  // The two rows cover different cases: r1 has a release name with spaces around it and a file
  // extension, and r2 is forced and has no release name.
  svc.on("GET", "/svc/api/subtitles/61/releases")
      .json({{"rows",
              {{{"key", "r1"}, {"source", "release"}, {"language", "fre"}, {"release", " Film.2001.1080p.mkv "}},
               {{"key", "r2"}, {"source", "release"}, {"language", "eng"}, {"forced", true}}}}});
  svc.on("GET", "/svc/api/subtitles/61/opensubtitles")
      .json({{"rows",
              {{{"key", "o1"},
                {"source", "opensubtitles"},
                {"language", "eng"},
                {"hearingImpaired", true},
                {"resolution", "720p"}}}}});
  svc.on("GET", "/svc/api/subtitles/61/file").body("WEBVTT\n\n00:00.000 --> 00:01.000\nBonjour\n");
  base::spawn(showSubtitlesSheet(*page, {.contentId = 61, .title = "Quiet Harbour"}));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("MORE SUBTITLES")); }));
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("sub-save-title-m/eng"))));
  // Three further rows make two languages: French has r1, while English has r2 and o1 from two
  // different sources.
  EXPECT_TRUE(t.exists(ui::find::text("2 languages from OpenSubtitles and our releases · Premium")));
  // This is the count of the English group, which joins one row from each source.
  EXPECT_TRUE(t.exists(ui::find::text("2 options")));
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("more-row-r1"))));  // every group starts closed

  t.tap(ui::find::byKey(ui::Key("more-subs-fre")));
  t.pump();
  ASSERT_TRUE(t.exists(ui::find::byKey(ui::Key("more-row-r1"))));
  EXPECT_TRUE(t.exists(ui::find::text("From our release")));
  // The outer spaces and the .mkv ending of the release name are dropped for display.
  EXPECT_TRUE(t.exists(ui::find::text("Film.2001.1080p")));
  // Opening French leaves the English group closed, so its row o1 is not built yet.
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("more-row-o1"))));
  t.tap(ui::find::byKey(ui::Key("sub-save-title-r1")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Subtitles saved")); }));
  // The fetch sends the row's key as the path and its language as lang, and the language also goes
  // into the file's name.
  const auto fetched = svc.requests("GET", "/svc/api/subtitles/61/file").at(0);
  EXPECT_EQ(fetched.param("path"), "r1");
  EXPECT_EQ(fetched.param("lang"), "fre");
  EXPECT_EQ(test::readAll(root() / "Quiet Harbour.fre.vtt"), "WEBVTT\n\n00:00.000 --> 00:01.000\nBonjour\n");

  t.tap(ui::find::byKey(ui::Key("more-subs-eng")));
  t.pump();
  // Each title names the source and then the row's flags, with SDH for the hearing-impaired one.
  EXPECT_TRUE(t.exists(ui::find::text("From our release · forced")));
  EXPECT_TRUE(t.exists(ui::find::text("OpenSubtitles · SDH")));
  // Row o1 has no release name, so its resolution takes that place.
  EXPECT_TRUE(t.exists(ui::find::text("720p")));
  // A second tap on a group closes it again, and the open English group does not prevent that.
  t.tap(ui::find::byKey(ui::Key("more-subs-fre")));
  t.pump();
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("more-row-r1"))));
}

TEST(MoreSubtitles, GroupsPutEnglishFirstAndUnknownLastAndRowsReadTheirLines) {
  auto row = [](std::string key, std::string language) {
    return CatalogSubtitle{.key = std::move(key), .source = "opensubtitles", .language = std::move(language)};
  };
  // The rows arrive mixed, with the unknown language first and Spanish twice, so neither the order
  // nor the grouping can come from the input.
  const auto groups =
      groupMoreSubtitles({row("a", "und"), row("b", "spa"), row("c", "eng"), row("d", "fre"), row("e", "spa")});
  std::vector<std::string> order;
  for (const auto& g : groups) order.push_back(g.language + ":" + std::to_string(g.rows.size()));
  EXPECT_EQ(order, (std::vector<std::string>{"eng:1", "fre:1", "spa:2", "und:1"}));
  EXPECT_EQ(groups.back().name, "Unknown language");
  // Rows keep their given order within a group, so Spanish holds b and then e.
  EXPECT_EQ(groups[2].rows[1].key, "e");

  CatalogSubtitle all = row("x", "eng");
  // With all three flags set, the title lists them after one dot, separated by commas and in a
  // fixed order.
  all.forced = all.hearingImpaired = all.machineTranslated = true;
  EXPECT_EQ(moreSubtitleTitle(all), "OpenSubtitles · forced, SDH, machine translated");
  // A release name wins over the resolution, and with neither there is no detail. The ending .mp4
  // is cut while the upper-case .MKV stays, so the match is case-sensitive.
  const struct {
    std::optional<std::string> release, resolution, detail;
  } details[] = {{"A.Film.mp4", "1080p", "A.Film"},
                 {"A.Film.MKV", std::nullopt, "A.Film.MKV"},
                 {std::nullopt, "1080p", "1080p"},
                 {std::nullopt, std::nullopt, std::nullopt}};
  for (const auto& d : details) {
    CatalogSubtitle r = row("y", "eng");
    r.release = d.release;
    r.resolution = d.resolution;
    // The release name is printed when a check fails, with a dash for a row that has none.
    EXPECT_EQ(moreSubtitleDetail(r), d.detail) << d.release.value_or("-");
  }
}

TEST_F(SheetTest, SubtitleFileNamesFollowTheDownloadOrTheTitle) {
  // The outer spaces of the title are trimmed and the colon becomes an underscore, while the space
  // inside stays.
  SubtitleSave film{.title = "  Quiet: Harbour ", .track = {.key = "k", .language = "fre"}};
  // An empty title falls back to "subtitles", and the episode label then tells the files of a
  // series apart.
  SubtitleSave episode{
      .episodeLabel = "S01E02", .isSeries = true, .title = "", .track = {.key = "k", .language = "eng"}};
  EXPECT_EQ(subtitleFileName(std::nullopt, film), "Quiet_ Harbour.fre.vtt");
  EXPECT_EQ(subtitleFileName(std::nullopt, episode), "subtitles.S01E02.eng.vtt");
  // A given download name replaces both title and episode label, and just the language and the
  // ending are added to it.
  EXPECT_EQ(subtitleFileName("Night.Rails.S01E02.720p", episode), "Night.Rails.S01E02.720p.eng.vtt");
}

// Pictures of the sheets against docs/pictures/download-sheets/.
TEST_F(SheetTest, GalleryPaintsTheChooserBothSheetsThePickerStepsAndTheChoicePanel) {
  // The pump before each comparison lets the opening animation end, so the picture shows a settled
  // sheet.
  auto paint = [&](const std::string& name) {
    t.pump(600);
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/download-sheets/" + name + ".png"));
  };
  // Returns to the first page between scenes. The flow flag is cleared by hand, so the next scene
  // does not depend on the closed flow having finished its tasks.
  auto closeAll = [&] {
    ui::Navigator::of(*page).popUntil([](const ui::Route& r) { return r.isFirst(); });
    t.pump(600);
    resetDownloadFlowForTest();
  };
  serveReleases(svc, 50);
  PremiumStatus::instance().adoptGrant(clock->wallMs() + 86'400'000);
  base::spawn(showDownloadSheet(*page, 50, false, "https://img/b.jpg", 100, "Some Film", std::nullopt));
  paint("chooser");
  closeAll();

  openFiles(50);
  paint("telegram-film");
  closeAll();

  // The answer is held back, which keeps the sheet in its loading state while the picture is
  // taken.
  svc.on("GET", "/svc/api/content/51/files").json(Json::object()).hold();
  base::spawn(showFilesDownloadSheet(*page, film(51)));
  paint("telegram-loading");
  // The held answer is let go before the sheet closes, so no request of this scene is left waiting
  // during the next.
  svc.releaseAll();
  closeAll();

  // With no files listed, the sheet of a series shows the seasons it reads from the buttons.
  svc.on("GET", "/svc/api/content/52/files").json(Json::object());
  svc.on("GET", "/svc/api/content/52/buttons")
      .json({{"buttons",
              {{{"text", "Season 1"}, {"url", "https://t.me/bot?start=s1"}},
               {{"text", "Season 2 (2023)"}, {"url", "https://t.me/bot?start=s2"}}}}});
  DownloadSheetArgs series = film(52);
  series.isSeries = true;
  series.title = "Night Rails";
  base::spawn(showFilesDownloadSheet(*page, series));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Season 2 (2023)")); }));
  paint("telegram-seasons");
  closeAll();

  // Title 50 has three qualities, so the picker starts with the quality step and needs a tap to
  // reach the copies.
  base::spawn(showReleaseFilesSheet(*page, film(50)));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Choose quality")); }));
  paint("picker-quality");
  t.tap(ui::find::byKey(ui::Key("sheet-main")));
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("Choose a copy")); }));
  paint("picker-file");

  // The panel of a file with two routes under the app way.
  ui::Context* sheet = &t.one(ui::find::byType<ReleaseFilesSheet>());
  // Two routes leave no direct one, so the panel opens. With 240 as its width and room on the
  // screen, its right edge is at 880 + 40 = 920, its left at 680 and its top at 300 + 40 + 6 =
  // 346.
  base::spawn(showDownloadChoice(*sheet, {880, 300, 40, 40}, {.onCopyLink = [] {}, .onFastDownload = [] {}}));
  paint("choice-panel");
  closeAll();

  // One episode has a single track and the other has two, so the picture covers both kinds of
  // entry.
  svc.on("GET", "/svc/api/subtitles/52")
      .json({{"episodes",
              {{{"season", 1}, {"episode", 1}, {"tracks", {{{"key", "e1/eng"}, {"language", "eng"}}}}},
               {{"season", 1},
                {"episode", 2},
                {"tracks", {{{"key", "e2/eng"}, {"language", "eng"}}, {{"key", "e2/fre"}, {"language", "fre"}}}}}}}});
  base::spawn(showSubtitlesSheet(*page, {.contentId = 52, .title = "Night Rails", .isSeries = true}));
  // The rows appear after the listing has been answered, so the picture waits for the first of
  // them.
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::byType<SubtitleRow>()); }));
  paint("subtitles");
  closeAll();
}

}  // namespace
}  // namespace bl
