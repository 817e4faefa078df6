/*
 * Runs the saving, naming, listing and choosing of kept subtitles against the fake service and
 * real files in a test folder. The fixture writes videos of a known size, since the size is part
 * of the key that names the copies, and reads the folder back as sorted names. The first test goes
 * the whole way from a started download to its copy, its marker and their removal; the others call
 * DownloadSubtitles directly. The fixture resets the state of the process before and after its
 * tests, so what one has asked doesn't hold back the next.
 */
#include "features/download/download_subtitles.h"

#include "features/download/download_test_fixture.h"
#include "features/download/file_size_limit.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVtt = "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n";

class KeptSubtitles : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    DownloadSubtitles::resetForTest();
  }
  void TearDown() override {
    DownloadSubtitles::resetForTest();
    DownloadTest::TearDown();
  }
  fs::path kept() const { return folders.root / "support" / "download-subtitles"; }
  std::vector<std::string> keptFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a folder not yet created gives no entries instead of throwing, so an
    // empty list can also mean that there is no folder.
    for (const auto& e : fs::directory_iterator(kept(), ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A video on disk of n bytes.
  std::string video(const std::string& name, std::size_t n = 512) {
    fs::path p = folders.root / "videos" / name;
    writeAll(p, std::string(n, 'v'));
    return p.string();
  }
  void serveLibrary(nlohmann::json tracks) {
    svc.on("GET", "/svc/api/premium/stream/42/catalogue-subs").json({{"tracks", std::move(tracks)}});
    svc.on("GET", "/svc/api/premium/stream/42/catalogue-subs/file").body(kVtt);
  }
  static nlohmann::json track(std::string key, std::string language, std::optional<bool> synced) {
    nlohmann::json t{{"key", key}, {"language", language}};
    // Leaving the key out differs from false: a track marked false isn't wanted at all, as the
    // choice test below shows.
    if (synced) t["synced"] = *synced;
    return t;
  }
};

TEST_F(KeptSubtitles, AFinishedEpisodeKeepsItsLibrarySubtitlesUntilItIsRemoved) {
  serveClaims();
  serveLibrary({track("eng/1", "eng", true)});
  DownloadRequest r = request(5, "Show.S01E02.mkv");
  r.isSeries = true;
  r.title = "Show";
  r.episodeLabel = "S01E02";
  ASSERT_TRUE(start(r).id);
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  const fs::path copy = kept() / "Show.S01E02.300000.eng.vtt";
  const fs::path marker = kept() / "Show.S01E02.300000.done";
  // The marker is written after the last copy, so once it is there the copy can be read without
  // another wait. The 300000 in both names is the size of the fixture's content.
  ASSERT_TRUE(base::runUntil([&] { return fs::exists(marker); }, 5000));
  EXPECT_EQ(readAll(copy), kVtt);

  auto asked = svc.requests("GET", "/svc/api/premium/stream/42/catalogue-subs");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].param("season"), "1");
  EXPECT_EQ(asked[0].param("episode"), "2");
  EXPECT_EQ(asked[0].param("c"), "7");
  EXPECT_EQ(asked[0].param("m"), "5");
  EXPECT_EQ(asked[0].param("tidy"), "1");
  auto fetched = svc.requests("GET", "/svc/api/premium/stream/42/catalogue-subs/file");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].param("path"), "eng/1");

  // A pass over all downloads drops copies whose video is gone and keeps the rest.
  writeAll(kept() / "Gone.100.eng.vtt", kVtt);
  // Gone.100 matches no finished download by key or stem and is deleted, while the episode's key
  // is still in use.
  base::runUntil(DownloadSubtitles::backfillRun());
  EXPECT_FALSE(fs::exists(kept() / "Gone.100.eng.vtt"));
  EXPECT_TRUE(fs::exists(copy));

  auto tasks = engineTasks();
  ASSERT_EQ(tasks.size(), 1u);
  const fs::path file = fs::path(tasks[0].folder) / *tasks[0].fileName;
  // Removal has to take the marker along with the copy: left behind, it would make a save for a
  // file of the same name and size return at once.
  base::runUntil(DownloadManager::remove(tasks[0].id));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(KeptSubtitles, CopiesAreNamedOnlyFromCleanedPartsInsideTheirFolder) {
  const std::string odd = video("Show: \"Pilot\"?.mkv");
  // The colon, both quotes and the question mark each become an underscore, and 512 is the file's
  // size in bytes.
  EXPECT_EQ(DownloadSubtitles::keyFor(odd), "Show_ _Pilot__.512");
  // The language goes into the file name, so separators, capitals, whole words and an empty code
  // are refused and leave no file.
  for (std::string language : {"../eng", "eng/x", "EN", "English", "en-x", ""})
    EXPECT_FALSE(DownloadSubtitles::keep(odd, language, kVtt, true)) << language;
  EXPECT_TRUE(keptFiles().empty());
  EXPECT_TRUE(DownloadSubtitles::keep(odd, "eng-2", "\n\n" + std::string(kVtt), true));
  EXPECT_EQ(keptFiles(), std::vector<std::string>{"Show_ _Pilot__.512.eng-2.vtt"});
  EXPECT_FALSE(DownloadSubtitles::keep(odd, "fre", "<html>", true));
  EXPECT_EQ(DownloadSubtitles::keyFor(folders.root / "missing.mkv"), std::nullopt);
}

TEST_F(KeptSubtitles, AFittedCopyReplacesALooseOneButNeverTheOtherWayRound) {
  const std::string v = video("Film.mkv");
  EXPECT_TRUE(DownloadSubtitles::keep(v, "eng", kVtt, false));
  EXPECT_FALSE(DownloadSubtitles::keep(v, "eng", kVtt, false));
  EXPECT_TRUE(DownloadSubtitles::keep(v, "eng", kVtt, true));
  EXPECT_EQ(keptFiles(), std::vector<std::string>{"Film.512.eng.vtt"});
  EXPECT_FALSE(DownloadSubtitles::keep(v, "eng", kVtt, false));
  // Another file under the same name gets copies of its own.
  const std::string bigger = video("Film.mkv", 600);
  // The 600 bytes change the key to Film.600, so the fitted copy under Film.512 doesn't stand in
  // the way.
  EXPECT_TRUE(DownloadSubtitles::keep(bigger, "eng", kVtt, false));
}

TEST_F(KeptSubtitles, AFailedWriteLeavesNoCopyAndNoPartFile) {
  const std::string v = video("Film.mkv");
  bool wrote = false;
  {
    // The valid beginning lets the text pass as subtitles, so it is the write itself that breaks
    // off at 1024 bytes. The block lifts the limit before the checks run.
    FileSizeLimit limit(1024);
    wrote = DownloadSubtitles::keep(v, "eng", std::string(kVtt) + std::string(4096, 'x'), true);
  }
  EXPECT_FALSE(wrote);
  EXPECT_TRUE(keptFiles().empty());
}

TEST_F(KeptSubtitles, FolderEntriesParseByTheirNames) {
  // Fields left out stay false or empty. A copy's name needs a stem, a numeric size and a language
  // code: K.done lacks the size, xx1 is no code, and .vtt.x.part has a letter where the first row
  // has 3.
  struct Case {
    std::string name;
    bool entry, done, part, fitted;
    std::string key, language;
  } cases[] = {
      {"K.512.eng-2.vtt.3.part", true, false, true, true, "K.512", "eng-2"},
      {"K.512.fre.loose.vtt", true, false, false, false, "K.512", "fre"},
      {"K.512.done", true, true, false, false, "K.512", ""},
      {"K.512.xx1.vtt", false},
      {".done", false},
      {"K.done", false},
      {"K.512.eng.vtt.x.part", false},
      {".eng.vtt", false},
  };
  for (const auto& c : cases) {
    auto e = DownloadSubtitles::_copyAt("/f", c.name);
    ASSERT_EQ(e.has_value(), c.entry) << c.name;
    if (!e) continue;
    EXPECT_EQ(e->done, c.done) << c.name;
    EXPECT_EQ(e->part, c.part) << c.name;
    EXPECT_EQ(e->fitted, c.fitted) << c.name;
    EXPECT_EQ(e->key, c.key) << c.name;
    EXPECT_EQ(e->language, c.language) << c.name;
    EXPECT_EQ(e->file, "/f/" + c.name);
  }
}

TEST_F(KeptSubtitles, SavedListsOneTrackPerLanguagePreferringTheFittedCopy) {
  const std::string v = video("Film.mkv");
  writeAll(kept() / "Film.512.eng.loose.vtt", "WEBVTT\n\n00:01.000 --> 00:09.000\nA\n");
  writeAll(kept() / "Film.512.eng.vtt", "WEBVTT\n\n01:02:03.456 --> 01:02:04.000\nB\n");
  writeAll(kept() / "Film.512.fre.loose.vtt", "WEBVTT\n");
  // Film.600 belongs to a file of another size, so this copy is not listed for the video of 512
  // bytes.
  writeAll(kept() / "Film.600.ara.vtt", "WEBVTT\n");
  auto tracks = DownloadSubtitles::saved(v);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].key, "file:" + (kept() / "Film.512.eng.vtt").string());
  EXPECT_EQ(tracks[0].synced, true);
  // 01:02:04.000 is 3600 + 120 + 4 seconds; the loose copy would have given 9000.
  EXPECT_EQ(tracks[0].lastCueMs, 3'724'000);
  EXPECT_EQ(tracks[1].language, "fre");
  EXPECT_EQ(tracks[1].synced, std::nullopt);
  EXPECT_EQ(tracks[1].lastCueMs, std::nullopt);
}

TEST(KeptSubtitleCues, TheLastCueIsTheLatestEnd) {
  EXPECT_EQ(DownloadSubtitles::lastCueMs("00:01.000 --> 01:02:03.456"), 3'723'456);
  // The first cue ends later than the last one, and a comma may stand before the milliseconds.
  EXPECT_EQ(DownloadSubtitles::lastCueMs("00:01.000 --> 00:10.500\n\n00:02.000 --> 00:05,000"), 10'500);
  EXPECT_EQ(DownloadSubtitles::lastCueMs("WEBVTT\n"), std::nullopt);
}

TEST(KeptSubtitleChoice, WantedTracksFollowTheLanguagesWithoutRepeatsAndAtMostFour) {
  auto t = [](std::string language, std::optional<bool> synced = true, bool onDemand = false) {
    return CatalogueSubTrack{.key = language + "/k", .language = language, .synced = synced, .onDemand = onDemand};
  };
  auto languages = [](const std::vector<CatalogueSubTrack>& ts) {
    std::vector<std::string> out;
    for (const auto& x : ts) out.push_back(x.language);
    return out;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(languages(DownloadSubtitles::wantedTracks({t("fre"), t("eng")}, std::nullopt, {"fre", "eng"})),
            (L{"fre", "eng"}));
  // A track marked as not synced and one on demand are both passed over, although their languages
  // come first.
  EXPECT_EQ(languages(DownloadSubtitles::wantedTracks({t("eng", false), t("fre"), t("ara", true, true)}, std::nullopt,
                                                      {"eng", "ara", "fre"})),
            (L{"fre"}));
  // The chosen spa leads though it isn't among the languages, then come fre, ara and heb in the
  // order asked; eng would be the fifth and is dropped.
  EXPECT_EQ(languages(DownloadSubtitles::wantedTracks({t("eng"), t("fre"), t("ara"), t("heb"), t("spa")},
                                                      std::string("spa"), {"fre", "ara", "heb", "eng"})),
            (L{"spa", "fre", "ara", "heb"}));
}

TEST_F(KeptSubtitles, SaveForWithoutAUsableEpisodeOrWithoutTracksWritesNothing) {
  serveLibrary(nlohmann::json::array());
  const std::string v = video("Show.S00E01.mkv");
  SubtitleSaveRequest r{
      .channelId = 7, .contentId = 42, .episodeLabel = "S00E01", .isSeries = true, .messageId = 5, .filePath = v};
  auto result = base::runUntil(DownloadSubtitles::saveFor(r));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->complete);
  EXPECT_TRUE(svc.requests().empty());

  r.episodeLabel = "S01E01";
  result = base::runUntil(DownloadSubtitles::saveFor(r));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->complete);
  EXPECT_EQ(result->kept, 0);
  // No wanted track means no .done marker either.
  EXPECT_TRUE(keptFiles().empty());
}

TEST_F(KeptSubtitles, AnUnwellServiceAnswersNoneAndLetsTheCallerKnow) {
  svc.on("GET", "/svc/api/premium/stream/42/catalogue-subs").status(503);
  const std::string v = video("Film.mkv");
  bool unwell = false;
  SubtitleSaveRequest r{
      .channelId = 7, .contentId = 42, .messageId = 5, .filePath = v, .onUnwell = [&] { unwell = true; }};
  auto saving = DownloadSubtitles::saveFor(r);
  // Waits on the fake clock end only when it is moved, so each turn lets the loop work and then
  // adds a second, up to 120 seconds.
  for (int i = 0; i < 120 && !saving.done(); ++i) {
    base::runUntil([&] { return saving.done(); }, 20);
    clock->advance(1000);
  }
  EXPECT_EQ(base::runUntil(saving), std::nullopt);
  EXPECT_TRUE(unwell);
}

}  // namespace
}  // namespace bl::test
