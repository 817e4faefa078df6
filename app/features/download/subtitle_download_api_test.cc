/*
 * Checks season archive downloads, single subtitle fetches and the reading of subtitle rows
 * against a fake service. A season archive takes two requests: a POST that answers with an address
 * and a name, then a GET of that address whose bytes go to disk. The fixture scripts both replies
 * on svc and runs the coroutine to its end; the tests then look at the result, the files under
 * root() and the recorded requests. Routes must be registered before the call, and loops that
 * serve replies reset svc so that each case starts afresh.
 */
#include "features/download/subtitle_download_api.h"

#include "core/api/cookie_jar.h"
#include "features/download/download_test_fixture.h"
#include "features/download/file_size_limit.h"

namespace bl::test {
namespace {

using F = SubtitleFetchFailure;

// The title given by season1() becomes the folder that showFolder() expects, so the two must
// change together.
class SubtitleService : public DownloadTest {
 protected:
  std::filesystem::path showFolder() const { return root() / "The Show"; }
  SeasonZipSaved save(SeasonZipOptions options) { return base::runUntil(saveSeasonSubtitleZip(std::move(options))); }
  static SeasonZipOptions season1() {
    return {.contentId = 42, .title = "The Show", .season = 1, .languages = {"eng", "fre"}, .quality = 1080};
  }
  // Scripts both halves of a season download. The POST answers an address without the /svc prefix
  // while the GET is registered with it, so the client has to join the address to the service base
  // itself.
  void serveArchive(std::string bytes, std::string name = "The Show S01: subs?.zip") {
    svc.on("POST", "/svc/api/subtitles/42/season-zip").json({{"url", "/files/zip/7"}, {"name", name}});
    svc.on("GET", "/svc/files/zip/7").body(std::move(bytes), "application/zip");
  }
};

TEST_F(SubtitleService, SeasonArchiveIsAskedWithItsBodyAndFetchedWithoutCookieFromOurHost) {
  // Without a stored session cookie, the check that the GET carries none would prove nothing.
  CookieJar::instance().store({"bl.session_token=t1; Path=/"});
  serveArchive("PK-archive");
  SeasonZipOptions options = season1();
  options.audio = "fre";
  options.episodes = std::vector<int>{2, 3};
  SeasonZipSaved saved = save(options);

  // The colon and the question mark of the served name each become an underscore; the spaces stay.
  const auto target = showFolder() / "The Show S01_ subs_.zip";
  ASSERT_EQ(saved.path, target.string());
  EXPECT_EQ(saved.failure, std::nullopt);
  EXPECT_EQ(readAll(target), "PK-archive");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));

  auto posts = svc.requests("POST", "/svc/api/subtitles/42/season-zip");
  ASSERT_EQ(posts.size(), 1u);
  // The body is compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(posts[0].body, R"({"season":1,"languages":["eng","fre"],"quality":1080,"audio":"fre","episodes":[2,3]})");
  EXPECT_TRUE(posts[0].header("cookie"));
  auto gets = svc.requests("GET", "/svc/files/zip/7");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_FALSE(gets[0].header("cookie"));
}

// A name of two spaces counts as no name and gets the fallback. A reply that lacks the name key
// altogether is a failure instead, as the table of failures below shows.
TEST_F(SubtitleService, AnArchiveWithoutANameIsSavedAsAZip) {
  serveArchive("PK-archive", "  ");
  SeasonZipSaved saved = save(season1());
  EXPECT_EQ(saved.path, (showFolder() / "subtitles.zip").string());
}

// An unset quality is still sent, as 0, while an unset audio and an empty episode list lose their
// keys altogether.
TEST_F(SubtitleService, EmptyAudioAndEpisodesAreLeftOutOfTheBody) {
  serveArchive("PK");
  SeasonZipOptions options = season1();
  options.quality = std::nullopt;
  options.episodes = std::vector<int>{};
  EXPECT_TRUE(save(options).path);
  auto posts = svc.requests("POST", "/svc/api/subtitles/42/season-zip");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, R"({"season":1,"languages":["eng","fre"],"quality":0})");
}

TEST_F(SubtitleService, AnArchiveAddressOffOurHostIsNeverAsked) {
  for (std::string url : {"https://elsewhere.example/x.zip", "http://127.0.0.1:1/x.zip", "files/zip/7", ""}) {
    svc.reset();
    svc.on("POST", "/svc/api/subtitles/42/season-zip").json({{"url", url}, {"name", "s.zip"}});
    // The catch-all would answer a stray GET with good bytes, so an address that was followed
    // would show up as a saved path and a second request.
    svc.on("*", "*").body("PK");
    SeasonZipSaved saved = save(season1());
    EXPECT_EQ(saved.failure, F::unavailable) << url;
    EXPECT_EQ(saved.path, std::nullopt) << url;
    EXPECT_EQ(svc.requests().size(), 1u) << url;
  }
}

// Each row holds the POST's status and reply, the archive's status and bytes, and the expected
// kind. A 429 is the daily limit here even when its error is extract_limit, and a 403 is plain
// unavailable; fetchVtt tells these apart further down. The last four rows pass the POST with a
// 200 and fail later: no name, an array for an object, a 404 archive and an empty archive.
TEST_F(SubtitleService, SeasonArchiveFailuresAnswerTheirKind) {
  struct Case {
    int status;
    nlohmann::json reply;
    int archiveStatus;
    std::string archive;
    F want;
  } cases[] = {
      {429, {{"error", "extract_limit"}}, 200, "PK", F::dailyLimit},
      {401, {{"error", "signed out"}}, 200, "PK", F::signedOut},
      {403, {{"error", "premium"}}, 200, "PK", F::unavailable},
      {200, {{"url", "/files/zip/7"}}, 200, "PK", F::unavailable},
      {200, nlohmann::json::array(), 200, "PK", F::unavailable},
      {200, {{"url", "/files/zip/7"}, {"name", "s.zip"}}, 404, "PK", F::unavailable},
      {200, {{"url", "/files/zip/7"}, {"name", "s.zip"}}, 200, "", F::unavailable},
  };
  for (const auto& c : cases) {
    svc.reset();
    svc.on("POST", "/svc/api/subtitles/42/season-zip").status(c.status).json(c.reply);
    svc.on("GET", "/svc/files/zip/7").status(c.archiveStatus).body(c.archive);
    SeasonZipSaved saved = save(season1());
    EXPECT_EQ(saved.failure, c.want) << c.reply.dump();
    EXPECT_EQ(saved.path, std::nullopt);
  }
}

// The file system refuses the write half way (a file-size limit), as a full disk would.
TEST_F(SubtitleService, AWriteThatFailsMidwayKeepsTheEarlierArchive) {
  const auto target = showFolder() / "s.zip";
  writeAll(target, "good archive");
  // These 200,000 bytes exceed the 65,536 allowed below, so the write breaks off after part of the
  // archive.
  serveArchive(std::string(200'000, 'z'), "s.zip");
  SeasonZipSaved saved;
  {
    // The limit sits in its own block so that it ends before the checks run; saved is declared
    // outside to outlive it.
    FileSizeLimit limit(64 * 1024);
    saved = save(season1());
  }

  EXPECT_EQ(saved.failure, F::unavailable);
  EXPECT_EQ(readAll(target), "good archive");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
}

// A 200 is judged by its body: WEBVTT after leading white space is a subtitle, a state of
// extracting has its own kind, and an HTML page is unavailable. A 429 is split by its error text
// into extractLimit and dailyLimit.
TEST_F(SubtitleService, OneSubtitleComesAsWebVttOrAsAFailureKind) {
  struct Case {
    int status;
    std::string body;
    std::optional<F> want;
  } cases[] = {
      {200, "\n  WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", std::nullopt},
      {200, R"({"state":"extracting"})", F::extracting},
      {200, "<html>oops</html>", F::unavailable},
      {429, R"({"error":"extract_limit reached"})", F::extractLimit},
      {429, R"({"error":"daily"})", F::dailyLimit},
      {403, R"({"error":"premium"})", F::premiumRequired},
      {401, R"({"error":"who"})", F::signedOut},
      {404, R"({"error":"gone"})", F::unavailable},
  };
  int n = 0;
  for (const auto& c : cases) {
    svc.reset();
    svc.on("GET", "/svc/api/subtitles/42/file").status(c.status).body(c.body);
    // The path differs per case, eng/1 to eng/8, so the path check below cannot pass on an earlier
    // request.
    const std::string path = "eng/" + std::to_string(++n);
    SubtitleFetch got = base::runUntil(SubtitleDownloadApi::fetchVtt(42, path, std::string("eng")));
    EXPECT_EQ(got.failure, c.want) << c.body;
    EXPECT_EQ(got.vtt.has_value(), !c.want) << c.body;
    auto asked = svc.last();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->param("path"), path);
    EXPECT_EQ(asked->param("format"), "vtt");
    EXPECT_EQ(asked->param("lang"), "eng");
  }
}

// Of the five release items, r2 falls out for its source, the third for its empty key and the bare
// string for not being an object. That leaves r1 and r3, in order, ahead of o1.
TEST_F(SubtitleService, FurtherSubtitlesAreTheReleasesRowsThenOpenSubtitlesAndAFailedHalfGivesNone) {
  svc.on("GET", "/svc/api/subtitles/42/releases").json(base::parseJsonOrThrow(R"({"rows": [
        {"key": "r1", "source": "release", "language": "eng", "release": "   ", "downloads": 3},
        {"key": "r2", "source": "telegram", "language": "eng"},
        {"key": "", "source": "release", "language": "eng"},
        "x",
        {"key": "r3", "source": "release", "language": "fre", "label": "French", "forced": 1, "release": " A.mkv "}]})"));
  svc.on("GET", "/svc/api/subtitles/42/opensubtitles")
      .json(base::parseJsonOrThrow(R"({"rows": [{"key": "o1", "source": "opensubtitles", "language": "spa",
                                                 "hearingImpaired": true, "resolution": "720p"}]})"));
  auto rows = base::runUntil(SubtitleDownloadApi::more(42));
  std::vector<std::string> keys;
  for (const auto& r : rows) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"r1", "r3", "o1"}));
  // r1 has no label, so its language stands in. Its blank release reads as none, while r3's is
  // trimmed.
  EXPECT_EQ(rows[0].label, "eng");
  EXPECT_FALSE(rows[0].release);
  EXPECT_EQ(rows[1].release, "A.mkv");
  EXPECT_FALSE(rows[1].forced);  // only the JSON true
  EXPECT_TRUE(rows[2].hearingImpaired);
  EXPECT_FALSE(rows[2].fromRelease());

  svc.on("GET", "/svc/api/subtitles/43/releases")
      .json({{"rows", {{{"key", "r"}, {"source", "release"}, {"language", "eng"}}}}});
  svc.on("GET", "/svc/api/subtitles/43/opensubtitles").status(404);
  EXPECT_EQ(base::runUntil(SubtitleDownloadApi::more(43)).size(), 1u);

  // One row whose label, resolution or downloads has the wrong type empties its whole list.
  for (const char* spoiler : {R"("label": 4)", R"("resolution": true)", R"("downloads": "7")"}) {
    // Row a is sound and row b is broken by the spliced-in key, so an empty result shows that the
    // good row goes too.
    const std::string reply = std::string(R"({"rows": [{"key": "a", "source": "release", "language": "eng"},
                                                       {"key": "b", "source": "release", "language": "eng", )") +
                              spoiler + "}]}";
    EXPECT_TRUE(CatalogSubtitle::rowsOf(base::parseJsonOrThrow(reply)).empty()) << spoiler;
  }
}

// S01E02 comes twice, first with track a, then with c and d. The later entry replaces the earlier
// one; a merge would give three tracks instead of two.
TEST(SubtitleListingLabels, EachEpisodesTracksStandUnderItsLabelAndTheLaterOfTwoWins) {
  SubtitleListing listing;
  listing.episodes = {{.season = 1, .episode = 2, .tracks = {{.key = "a"}}},
                      {.season = 2, .episode = 1, .tracks = {{.key = "b"}}},
                      {.season = 1, .episode = 2, .tracks = {{.key = "c"}, {.key = "d"}}}};
  const auto byLabel = listing.byEpisodeLabel();
  ASSERT_EQ(byLabel.size(), 2u);
  EXPECT_EQ(byLabel.at("S01E02").size(), 2u);
  EXPECT_EQ(byLabel.at("S01E02")[0].key, "c");
  EXPECT_EQ(byLabel.at("S02E01")[0].key, "b");
}

// The height counts only with the QELVO ending, so the .mkv name gives 0. The number must match as
// a whole: 10800p gives 0, not the 1080 it starts with.
TEST(SeasonZipHeight, ReadsTheHeightOfOurOwnReleaseNames) {
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.1080p.QELVO"), 1080);
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.720p.QELVO"), 720);
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.1080p.mkv"), 0);
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.10800p.QELVO"), 0);
}

}  // namespace
}  // namespace bl::test
