// Download records, episode labels, claims and the Premium file tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/download/data/download_api.h"
#include "features/download/data/download_meta.h"
#include "features/download/data/episode_label.h"
#include "features/download/data/partial_download.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

class MetaStore : public ::testing::Test {
 protected:
  void SetUp() override { AppStorage::resetForTest(); }
  void TearDown() override { AppStorage::resetForTest(); }
  static std::string stored() { return AppStorage::prefs()->getString(DownloadMetaStore::kKey).value_or("<none>"); }
  test::TestFolders folders;
};

TEST(DownloadMeta, WritesOnlyWhatIsSetAndReadsLeniently) {
  DownloadMeta plain{.contentId = 5, .subtitleLanguages = std::vector<std::string>{}};
  EXPECT_EQ(plain.toJson().dump(), R"({"c":5})");
  DownloadMeta full{.contentId = 1,
                    .title = "T",
                    .isSeries = true,
                    .episodeLabel = "S01E02",
                    .sizeBytes = 9,
                    .fast = true,
                    .subtitleLanguages = std::vector<std::string>{"en"}};
  EXPECT_EQ(full.toJson().dump(), R"({"c":1,"t":"T","s":true,"ep":"S01E02","b":9,"f":true,"sl":["en"]})");
  DownloadMeta read = DownloadMeta::fromJson(base::Json::parse(R"({"c": 12.0, "s": null, "sl": [1, "eng"]})"));
  EXPECT_EQ(read.contentId, 12);
  EXPECT_FALSE(read.isSeries);
  EXPECT_EQ(read.subtitleLanguages, (std::vector<std::string>{"1", "eng"}));
}

TEST_F(MetaStore, WritesInOrderAndMovesRecordsBetweenIds) {
  auto prefs = AppStorage::prefs();
  prefs->setString(DownloadMetaStore::kKey, "[]");
  // Writes asked for at once all land: each reads the store afresh.
  auto a = DownloadMetaStore::remember("q_1", {.contentId = 1});
  auto b = DownloadMetaStore::remember("q_2", {.contentId = 2});
  auto c = DownloadMetaStore::rekey("q_1", "dt_1");
  base::runUntil(c);
  EXPECT_EQ(stored(), R"({"q_2":{"c":2},"dt_1":{"c":1}})");

  base::runUntil(DownloadMetaStore::rekey("q_2", "q_2", DownloadMeta{.contentId = 9}));
  base::runUntil(DownloadMetaStore::rekey("q_none", "dt_1"));
  EXPECT_EQ(stored(), R"({"q_2":{"c":2},"dt_1":{"c":1}})") << "equal ids or no record change nothing";
  base::runUntil(DownloadMetaStore::rekey("q_none", "dt_2", DownloadMeta{.contentId = 3}));
  EXPECT_EQ(DownloadMetaStore::all().at("dt_2").contentId, 3);

  prefs->setString(DownloadMetaStore::kKey, R"({"x":"not a record","dt_2":{"c":3}})");
  EXPECT_EQ(DownloadMetaStore::all().size(), 1u);
  base::runUntil(DownloadMetaStore::forget({"dt_2"}));
  EXPECT_EQ(stored(), R"({"x":"not a record"})") << "members the change does not name stay";
}

TEST(EpisodeLabels, ReadFromFileNames) {
  struct Case {
    const char* name;
    std::optional<std::string> seasonLabel;
    std::optional<std::string> label;
  };
  const Case cases[] = {
      {"Show.S02E05.1080p", {}, "S02E05"},      {"Show.s2.e5", {}, "S02E05"},
      {"Show.Episode.7", "Season 3", "S03E07"}, {"Show.Episode.7", "Specials", "S01E07"},
      {"Show.Episode.7", {}, std::nullopt},     {"Show.Season 2.Ep 4", {}, "S02E04"},
      {"Show.E00", "Season 1", std::nullopt},   {"Sleeper.720p", "Season 1", std::nullopt},
      {"Show.S1E100", {}, "S01E100"},
  };
  for (const Case& c : cases) EXPECT_EQ(episodeLabelOf(c.name, {.seasonLabel = c.seasonLabel}), c.label) << c.name;
  EXPECT_EQ(episodeLabelFor(1, 2), "S01E02");
}

TEST(PremiumListing, ReadsNodesAndFilePages) {
  auto nodes = PremiumDownloadApi::parseListing(
      base::Json::parse(R"({"kind":"nodes","nodes":[{"button_id":17,"label":"S1"},{"label":"no id"},5]})"), 0);
  ASSERT_TRUE(std::holds_alternative<PremiumNodes>(nodes));
  ASSERT_EQ(std::get<PremiumNodes>(nodes).nodes.size(), 1u);
  EXPECT_EQ(std::get<PremiumNodes>(nodes).nodes[0].buttonId, "17");

  base::Json files = base::Json::parse(R"({"files":[{"fileId":1,"channelId":2,"messageId":3,"name":"a"},
                                                     {"fileId":2,"channelId":2}]})");
  auto page = std::get<PremiumFiles>(PremiumDownloadApi::parseListing(files, 50));
  EXPECT_EQ(page.files.size(), 1u);
  EXPECT_EQ(page.total, 1);
  EXPECT_EQ(page.offset, 50);
  EXPECT_EQ(page.pageSize, 1);
  EXPECT_TRUE(std::holds_alternative<PremiumNodes>(PremiumDownloadApi::parseListing(base::Json::array(), 0)));
  EXPECT_THROW(PremiumDownloadApi::parseListing(base::Json::parse(R"({"files":{}})"), 0), base::JsonTypeError);
}

class Claims : public ApiClientTest {};

TEST_F(Claims, PostsTheBodyInOrderWithoutRetriesAndReadsTheAddress) {
  svc.on("POST", "/svc/api/premium/download/claim").json({{"url", "http://files/a"}, {"quota", {{"unlimited", true}}}});
  auto claim = DownloadApi::claim({.channelId = 7, .messageId = 9, .fileName = "a.mkv", .bytes = 100, .contentId = 3});
  DownloadClaim c = base::runUntil(claim);
  EXPECT_EQ(c.url, "http://files/a");
  EXPECT_EQ(c.quota.unlimited, true);
  ASSERT_EQ(svc.requests("POST", "/svc/api/premium/download/claim").size(), 1u);
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/download/claim")[0].body,
            R"({"channelId":7,"messageId":9,"bytes":100,"contentId":3,"fileName":"a.mkv"})");

  svc.on("POST", "/svc/api/premium/download/claim").status(503);
  auto refused = DownloadApi::claim({.channelId = 7, .messageId = 9, .fileName = "a.mkv"});
  EXPECT_THROW(base::runUntil(refused), ApiException);
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/download/claim").size(), 2u) << "no retry";

  svc.on("POST", "/svc/api/premium/download/claim").json({{"url", 5}});
  auto malformed = DownloadApi::claim({.channelId = 7, .messageId = 9, .fileName = "a.mkv"});
  EXPECT_THROW(base::runUntil(malformed), base::JsonTypeError);
}

TEST_F(Claims, NodePagesAskFiftyFromTheOffset) {
  svc.on("GET", "/svc/api/premium/download/node/*").json({{"kind", "nodes"}, {"nodes", base::Json::array()}});
  base::runUntil(PremiumDownloadApi::node("a/b c", 42, 50));
  auto seen = svc.last();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->query, "contentId=42&offset=50&limit=50");
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

TEST(PartialDownloads, ReadThePartWhileItHasBytesElseTheFinishedFile) {
  test::TestFolders folders;
  const std::string dir = folders.root.string();
  TransferTask task{
      .id = "dt_1", .status = TransferStatus::running, .url = "https://h/hlsmkv/a", .fileName = "a.mkv", .folder = dir};
  auto write = [&](const std::string& name, std::string_view bytes) {
    std::ofstream(folders.root / name, std::ios::binary) << bytes;
  };
  write("a.mkv.part", "");
  EXPECT_FALSE(PartialDownload::of(task, 1, 2, 100)) << "an empty part and no finished file";
  write("a.mkv.part", "abc");
  auto partial = PartialDownload::of(task, 1, 2, 100);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->path, dir + "/a.mkv.part");
  EXPECT_EQ(partial->finalPath, dir + "/a.mkv");
  EXPECT_TRUE(partial->transferring);
  EXPECT_TRUE(partial->fromStore());
  std::filesystem::remove(folders.root / "a.mkv.part");
  write("a.mkv", "abcdef");
  task.status = TransferStatus::complete;
  partial = PartialDownload::of(task, 1, 2, 100);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->path, dir + "/a.mkv");
  EXPECT_FALSE(partial->finalPath);
  EXPECT_FALSE(partial->transferring);
  EXPECT_FALSE(PartialDownload::of(task, 1, 2, 0)) << "no known size";
  partial->url.clear();
  EXPECT_FALSE(partial->fromStore());
}

}  // namespace
}  // namespace bl
