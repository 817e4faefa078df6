// The manager's upkeep: interrupted transfers, records left behind, removal and
// the folder picker.
#include "features/download/download_test_fixture.h"
#include "platform/picker/picker.h"

namespace bl::test {
namespace {

// Tests of leftovers lay out stored tasks, records and files first and call ensureReady()
// afterwards, since that is when the manager takes up what an earlier run left.
class Upkeep : public DownloadTest {
 protected:
  void storeTasks(base::Json tasks) { AppStorage::prefs()->setString(DesktopDownloadEngine::kPrefsKey, tasks.dump()); }
  // The tests give status 3 to files that are complete on disk and 2 to transfers to be resumed.
  // The progress of 40 is the same whatever the part holds, and a real url is passed only where a
  // transfer has to go on.
  static base::Json task(const std::string& id, const std::string& dir, const std::string& name, int status,
                         const std::string& url = "u") {
    return {{"id", id}, {"url", url}, {"dir", dir}, {"name", name}, {"status", status}, {"progress", 40}, {"t", 1}};
  }
};

TEST_F(Upkeep, ATransferInterruptedByAnExitResumesFromItsPartWithItsRecord) {
  svc.on("GET", "/files/*").file(source.string());
  // The part holds the first 100,000 of 300,000 bytes. The content repeats every 23 bytes, and
  // 100,000 leaves a remainder of 19, so a body sent from the start and appended here would not
  // match.
  writeAll(root() / "Film.mkv.part", content.substr(0, 100'000));
  storeTasks(base::Json::array({task("dt_1_0", root().string(), "Film.mkv", 2, fileUrl("f"))}));
  base::runUntil(DownloadMetaStore::remember("dt_1_0", {.contentId = 42, .sizeBytes = 300'000}));
  base::runUntil(DownloadManager::ensureReady());
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  EXPECT_EQ(readAll(root() / "Film.mkv"), content);
  ASSERT_EQ(svc.requests("GET", "/files/f").size(), 1u);
  EXPECT_EQ(svc.requests("GET", "/files/f")[0].header("range"), "bytes=100000-");
  std::string now = engineTasks()[0].id;
  // Resuming gives the transfer a new id; currentIdOf leads from the old one to it, so callers
  // that still hold dt_1_0 can find it.
  EXPECT_NE(now, "dt_1_0");
  EXPECT_EQ(DownloadManager::currentIdOf("dt_1_0"), now);
  EXPECT_EQ(DownloadMetaStore::all().at(now).contentId, 42) << "the record follows the new id";
}

// A stored task of a status this version does not know is kept aside; the
// other tasks go on and new downloads still claim.
TEST_F(Upkeep, AnUnreadableStoredTaskLeavesTheOthersRunningAndNewDownloadsClaiming) {
  serveClaims();
  writeAll(root() / "Film.mkv.part", content.substr(0, 100'000));
  base::Json unknown = task("dt_9_9", root().string(), "Other.mkv", 9, fileUrl("f"));
  storeTasks(base::Json::array({task("dt_1_0", root().string(), "Film.mkv", 2, fileUrl("f")), unknown}));
  base::runUntil(DownloadMetaStore::remember("dt_1_0", {.contentId = 42, .sizeBytes = 300'000}));
  base::runUntil(DownloadManager::ensureReady());
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  EXPECT_EQ(readAll(root() / "Film.mkv"), content);
  // The entry of status 9 is kept under a key of its own, not thrown away.
  EXPECT_TRUE(AppStorage::prefs()->getString(DesktopDownloadEngine::kUnreadKey).has_value());

  DownloadResult started = start(request(9, "New.mkv"));
  ASSERT_TRUE(started.id);
  ASSERT_TRUE(taskReaches(TransferStatus::complete, 2));
  // Only the new download claims; the resumed one goes on with its stored url.
  EXPECT_EQ(claims(), 1u);
  EXPECT_EQ(readAll(root() / "New.mkv"), content);
}

// A crash between enqueue and attach: the transfer is found again, also under
// the name the engine set apart from an earlier copy's.
TEST_F(Upkeep, AStrandedItemAdoptsItsTransferInsteadOfClaimingAgain) {
  svc.on("POST", "/svc/api/premium/download/claim").json({{"url", fileUrl("f")}});
  // Holding the answer keeps the transfer unfinished, so the item is still active when it is
  // checked.
  svc.on("GET", "/files/*").hold().file(source.string());
  // Film.mkv is taken by a finished copy, so the item's transfer runs as Film (2).mkv. Matching by
  // the plain name alone would lead to dt_1_0, which has already finished.
  writeAll(root() / "Film.mkv", "an earlier copy");
  writeAll(root() / "Film (2).mkv.part", content.substr(0, 1000));
  storeTasks(base::Json::array({task("dt_1_0", root().string(), "Film.mkv", 3),
                                task("dt_2_1", root().string(), "Film (2).mkv", 2, fileUrl("f"))}));
  QueuedDownload stranded{.id = "q_5_5", .channelId = 7, .messageId = 9, .fileName = "Film.mkv", .queuedAt = 1};
  AppStorage::prefs()->setString(DownloadQueue::kActiveKey, base::Json::array({stranded.toJson()}).dump());
  base::runUntil(DownloadManager::ensureReady());
  ASSERT_TRUE(reached("GET", "/files/f", 1));
  // Lets work that is ready run first, so a claim about to be made would be counted.
  base::drainLoop();
  EXPECT_EQ(claims(), 0u);
  ASSERT_EQ(DownloadQueue::instance().active().size(), 1u);
  EXPECT_EQ(DownloadQueue::instance().active()[0].taskId, DownloadManager::currentIdOf("dt_2_1"));
  EXPECT_TRUE(DownloadQueue::instance().pending().empty());
}

TEST_F(Upkeep, ARecordLeftUnderAQueueIdFindsItsFinishedFile) {
  writeAll(root() / "Show.S01E03.mkv", content);
  // The record's 300,000 bytes fit the episode and not this file of 5,000,000, so dt_2_0 must end
  // up without a record.
  writeAll(root() / "Other.mkv", std::string(5'000'000, 'o'));
  storeTasks(base::Json::array(
      {task("dt_1_0", root().string(), "Show.S01E03.mkv", 3), task("dt_2_0", root().string(), "Other.mkv", 3)}));
  base::runUntil(DownloadMetaStore::remember(
      "q_gone", {.contentId = 42, .isSeries = true, .seasonLabel = "Season 1", .sizeBytes = 300'000}));
  // Sizes are stored apart from the records, so both have to move from q_gone to dt_1_0.
  AppStorage::prefs()->setString(DownloadManager::kSizesKey, R"({"q_gone":300000})");
  base::runUntil(DownloadManager::ensureReady());
  ASSERT_TRUE(base::runUntil([] { return DownloadMetaStore::all().contains("dt_1_0"); }, 5000));
  base::runUntil(DownloadMetaStore::idle());
  auto records = DownloadMetaStore::all();
  EXPECT_FALSE(records.contains("q_gone"));
  EXPECT_EQ(records.at("dt_1_0").episodeLabel, "S01E03") << "the label is read from the file name";
  EXPECT_EQ(DownloadManager::sizes(), (std::map<std::string, std::int64_t>{{"dt_1_0", 300'000}}));
  EXPECT_FALSE(records.contains("dt_2_0"));
}

TEST_F(Upkeep, RemovingAFinishedDownloadDeletesItsFileAndKeepsOthers) {
  writeAll(root() / "A.mkv", "a");
  writeAll(root() / "B.mkv", "b");
  storeTasks(
      base::Json::array({task("dt_1_0", root().string(), "A.mkv", 3), task("dt_2_0", root().string(), "B.mkv", 3)}));
  // Both tasks share a folder, so this also shows that removal takes one file and not its
  // neighbours.
  base::runUntil(DownloadManager::remove("dt_1_0"));
  EXPECT_FALSE(std::filesystem::exists(root() / "A.mkv"));
  EXPECT_TRUE(std::filesystem::exists(root() / "B.mkv"));
  ASSERT_EQ(engineTasks().size(), 1u);
  EXPECT_EQ(engineTasks()[0].id, "dt_2_0");
}

TEST_F(Upkeep, TheCountFollowsUnfinishedDownloads) {
  // With the claims held neither download can finish, so the count can be seen at 2.
  auto& claim = svc.on("POST", "/svc/api/premium/download/claim").hold().json({{"url", fileUrl("f")}});
  svc.on("GET", "/files/*").file(source.string());
  auto watching = DownloadCount::instance().listen([] {});
  start(request(1, "A.mkv"));
  start(request(2, "B.mkv"));
  ASSERT_TRUE(base::runUntil([] { return DownloadCount::instance().count() == 2; }, 5000));
  ASSERT_TRUE(base::runUntil(
      [&] {
        // Released on each turn, because the second claim may come in after the first release.
        claim.release();
        auto tasks = engineTasks();
        return std::count_if(tasks.begin(), tasks.end(),
                             [](const TransferTask& t) { return t.status == TransferStatus::complete; }) == 2;
      },
      8000));
  ASSERT_TRUE(base::runUntil(
      [&] {
        // The count is renewed at intervals of the fake clock, so time has to be moved on before
        // it can fall to 0.
        clock->advance(DownloadCount::kRecountMs);
        return DownloadCount::instance().count() == 0;
      },
      5000));
}

class PickedFolder : public platform::FilePicker {
 public:
  // Installs itself for its lifetime. The destructor installs null whatever is there, so two of
  // these must not overlap; the blocks in the test below see to that.
  explicit PickedFolder(std::optional<std::filesystem::path> answer) : _answer(std::move(answer)) { install(this); }
  ~PickedFolder() override { install(nullptr); }
  base::Task<std::optional<platform::PickedFile>> pickFile(platform::PickFileOptions) override {
    co_return std::nullopt;
  }
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string title) override {
    titles.push_back(title);
    co_return _answer;
  }
  std::vector<std::string> titles;

 private:
  std::optional<std::filesystem::path> _answer;
};

TEST_F(Upkeep, APickedFolderBecomesTheRootOnlyWhenFilesCanBeWrittenThere) {
  auto& location = DownloadLocation::instance();
  {
    // This counts on the user running the tests having no right to write to the root of the file
    // system.
    PickedFolder picker{std::filesystem::path("/")};
    EXPECT_EQ(base::runUntil(location.pickFolder()), FolderPickOutcome::unusable);
    EXPECT_EQ(picker.titles, std::vector<std::string>{"Download folder"});
  }
  // A folder that was refused must not be remembered as the choice.
  EXPECT_FALSE(location.chosenRoot());
  {
    PickedFolder picker{std::nullopt};
    EXPECT_EQ(base::runUntil(location.pickFolder()), FolderPickOutcome::cancelled);
  }
  auto mine = folders.root / "Mine";
  std::filesystem::create_directories(mine);
  {
    PickedFolder picker{mine};
    EXPECT_EQ(base::runUntil(location.pickFolder()), FolderPickOutcome::chosen);
  }
  EXPECT_EQ(location.chosenRoot(), mine.string());
  EXPECT_EQ(AppStorage::prefs()->getString(DownloadLocation::kRootKey), mine.string());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mine), {}), 0) << "the write test leaves nothing";
}

}  // namespace
}  // namespace bl::test
