#include "features/download/subtitle_download_api.h"

#include "core/api/cookie_jar.h"
#include "features/download/download_test_fixture.h"
#include "features/download/file_size_limit.h"

namespace bl::test {
namespace {

using F = SubtitleFetchFailure;

class SubtitleService : public DownloadTest {
 protected:
  std::filesystem::path showFolder() const { return root() / "The Show"; }
  SeasonZipSaved save(SeasonZipOptions options) { return base::runUntil(saveSeasonSubtitleZip(std::move(options))); }
  static SeasonZipOptions season1() {
    return {.contentId = 42, .title = "The Show", .season = 1, .languages = {"eng", "fre"}, .quality = 1080};
  }
  void serveArchive(std::string bytes, std::string name = "The Show S01: subs?.zip") {
    svc.on("POST", "/svc/api/subtitles/42/season-zip").json({{"url", "/files/zip/7"}, {"name", name}});
    svc.on("GET", "/svc/files/zip/7").body(std::move(bytes), "application/zip");
  }
};

TEST_F(SubtitleService, SeasonArchiveIsAskedWithItsBodyAndFetchedWithoutCookieFromOurHost) {
  CookieJar::instance().store({"bl.session_token=t1; Path=/"});
  serveArchive("PK-archive");
  SeasonZipOptions options = season1();
  options.audio = "fre";
  options.episodes = std::vector<int>{2, 3};
  SeasonZipSaved saved = save(options);

  const auto target = showFolder() / "The Show S01_ subs_.zip";
  ASSERT_EQ(saved.path, target.string());
  EXPECT_EQ(saved.failure, std::nullopt);
  EXPECT_EQ(readAll(target), "PK-archive");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));

  auto posts = svc.requests("POST", "/svc/api/subtitles/42/season-zip");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, R"({"season":1,"languages":["eng","fre"],"quality":1080,"audio":"fre","episodes":[2,3]})");
  EXPECT_TRUE(posts[0].header("cookie"));
  auto gets = svc.requests("GET", "/svc/files/zip/7");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_FALSE(gets[0].header("cookie"));
}

TEST_F(SubtitleService, AnArchiveWithoutANameIsSavedAsAZip) {
  serveArchive("PK-archive", "  ");
  SeasonZipSaved saved = save(season1());
  EXPECT_EQ(saved.path, (showFolder() / "subtitles.zip").string());
}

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
    svc.on("*", "*").body("PK");
    SeasonZipSaved saved = save(season1());
    EXPECT_EQ(saved.failure, F::unavailable) << url;
    EXPECT_EQ(saved.path, std::nullopt) << url;
    EXPECT_EQ(svc.requests().size(), 1u) << url;
  }
}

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
  serveArchive(std::string(200'000, 'z'), "s.zip");
  SeasonZipSaved saved;
  {
    FileSizeLimit limit(64 * 1024);
    saved = save(season1());
  }

  EXPECT_EQ(saved.failure, F::unavailable);
  EXPECT_EQ(readAll(target), "good archive");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
}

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

TEST(SeasonZipHeight, ReadsTheHeightOfOurOwnReleaseNames) {
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.1080p.QELVO"), 1080);
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.720p.QELVO"), 720);
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.1080p.mkv"), 0);
  EXPECT_EQ(SubtitleDownloadApi::seasonZipHeightOf("Show.S01E02.10800p.QELVO"), 0);
}

}  // namespace
}  // namespace bl::test
