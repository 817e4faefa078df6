// Starting downloads against the fake service: claims, records, the already-here
// rule, duplicate requests and damaged side stores.
#include "features/download/download_test_fixture.h"

namespace bl::test {
namespace {

TEST_F(DownloadTest, AStartClaimsTheFileAndStoresItsRecordsUnderTheTransfer) {
  serveClaims();
  DownloadRequest r = request(9, "Film: Part?.mkv ");
  r.episodeLabel = "S01E02";
  DownloadResult started = start(r);
  ASSERT_TRUE(started.id);
  // start answers with the queue id; the task id appears only once the engine has the transfer,
  // which is why the records are looked up under another id below.
  EXPECT_TRUE(DownloadQueue::isQueuedId(*started.id));
  ASSERT_TRUE(taskReaches(TransferStatus::complete));

  ASSERT_EQ(claims(), 1u);
  // The claim carries the name exactly as requested, with its trailing space. Cleaning applies
  // only to the name on disk, where the colon and question mark become underscores and the space
  // goes.
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/download/claim")[0].body,
            R"({"channelId":7,"messageId":9,"bytes":300000,"contentId":42,"fileName":"Film: Part?.mkv "})");
  EXPECT_EQ(readAll(root() / "Film_ Part_.mkv"), content);
  // The partial file must be gone once the transfer is complete.
  EXPECT_FALSE(std::filesystem::exists(root() / "Film_ Part_.mkv.part"));

  std::string taskId = engineTasks()[0].id;
  auto records = DownloadMetaStore::all();
  ASSERT_TRUE(records.contains(taskId));
  EXPECT_FALSE(records.contains(*started.id)) << "the record moved with the id";
  EXPECT_EQ(records.at(taskId).toJson().dump(),
            R"({"c":42,"t":"Film","ep":"S01E02","a":"https://img/p.jpg","b":300000,"ch":7,"m":9})");
  EXPECT_EQ(DownloadManager::sizes(), (std::map<std::string, std::int64_t>{{taskId, 300'000}}));
  EXPECT_EQ(DownloadManager::posters().at(taskId), "https://img/p.jpg");
  // The queue item is settled after the engine reports completion, so its removal is waited for
  // rather than checked at once.
  EXPECT_TRUE(base::runUntil([] { return DownloadQueue::instance().active().empty(); }, 5000));
  EXPECT_TRUE(base::runUntil(DownloadManager::isOnDevice({.fileName = r.fileName, .size = r.size, .title = r.title})));

  DownloadResult again = start(r);
  // The answer is now the existing task's id and not a new queue id, so a caller must be ready for
  // either kind.
  EXPECT_EQ(again.id, taskId) << "a whole copy answers the request";
  // Lets spawned work run out first; otherwise a wrongly made second claim could still be pending
  // when the count is taken.
  base::drainLoop();
  EXPECT_EQ(claims(), 1u);
  EXPECT_EQ(engineTasks().size(), 1u);
}

TEST_F(DownloadTest, TwoStartsOfOneFileMakeOneItemAndOneClaim) {
  // The held claim keeps the first download unfinished while the second request is answered, so
  // the match has to come from the queue and not from a file on disk.
  svc.on("POST", "/svc/api/premium/download/claim").hold().json({{"url", fileUrl("f")}});
  svc.on("GET", "/files/*").file(source.string());
  // Both starts are created before either is waited for, so they can overlap.
  auto first = DownloadManager::start(request(9));
  auto second = DownloadManager::start(request(9));
  DownloadResult a = base::runUntil(first), b = base::runUntil(second);
  EXPECT_EQ(a.id, b.id);
  // Waits until the claim has arrived, so that releaseAll has a held answer to let go.
  ASSERT_TRUE(reached("POST", "/svc/api/premium/download/claim", 1));
  svc.releaseAll();
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  EXPECT_EQ(claims(), 1u);
  EXPECT_EQ(engineTasks().size(), 1u);
}

// The engine may keep a finished file under another name than the request's
// (a name set apart from another transfer's, or shortened to the file system's
// limit); the record of the stored file still tells it is the same one.
TEST_F(DownloadTest, AFileCompleteUnderAnotherNameIsAnsweredNotFetchedAgain) {
  serveClaims();
  // File, stored task and record are all in place before the first start, as if left by an earlier
  // run.
  writeAll(root() / "Film (2).mkv", content);
  base::Json stored = base::Json::array({{{"id", "dt_1_0"},
                                          {"url", "u"},
                                          {"dir", root().string()},
                                          {"name", "Film (2).mkv"},
                                          {"status", 3},
                                          {"progress", 100},
                                          {"t", 1}}});
  AppStorage::prefs()->setString(DesktopDownloadEngine::kPrefsKey, stored.dump());
  // Channel 7 and message 9 are what request(9) asks for. This record ties the task to the
  // request, since "Film (2).mkv" does not match the requested name.
  base::runUntil(DownloadMetaStore::remember("dt_1_0", {.contentId = 42, .channelId = 7, .messageId = 9}));

  DownloadResult r = start(request(9));
  EXPECT_EQ(r.id, "dt_1_0");
  base::drainLoop();
  EXPECT_EQ(claims(), 0u);
  // Being answered from disk must not leave a queue item behind, or the pump would fetch the file
  // later.
  EXPECT_TRUE(DownloadQueue::instance().pending().empty());
}

// "Film?1.mkv" cleans to "Film_1.mkv", which is already on disk from another message. An equal
// name alone must not answer the request.
TEST_F(DownloadTest, AnotherFileWithTheSameCleanedNameIsNotTakenForThisOne) {
  serveClaims();
  writeAll(root() / "Film_1.mkv", content);
  base::Json stored = base::Json::array({{{"id", "dt_1_0"},
                                          {"url", "u"},
                                          {"dir", root().string()},
                                          {"name", "Film_1.mkv"},
                                          {"status", 3},
                                          {"progress", 100},
                                          {"t", 1}}});
  AppStorage::prefs()->setString(DesktopDownloadEngine::kPrefsKey, stored.dump());
  // The record says message 1 while the request below asks for message 2; only this tells the two
  // files apart.
  base::runUntil(DownloadMetaStore::remember("dt_1_0", {.contentId = 42, .channelId = 7, .messageId = 1}));

  DownloadResult r = start(request(2, "Film?1.mkv"));
  ASSERT_TRUE(r.id);
  EXPECT_TRUE(DownloadQueue::isQueuedId(*r.id));
  // Two complete tasks are expected: the stored one and the new one.
  ASSERT_TRUE(taskReaches(TransferStatus::complete, 2));
  EXPECT_EQ(claims(), 1u);
  // The new transfer may not write over the file that had the name first.
  EXPECT_EQ(readAll(root() / "Film_1.mkv"), content) << "the other file stays as it was";
}

// Names from the service that differ only after a control character are two files.
TEST_F(DownloadTest, NamesThatDifferAfterANulGetTheirOwnFiles) {
  serveClaims();
  using namespace std::string_literals;
  // The s suffix carries the bytes after the NUL into the request. If the name were cut there,
  // both requests would be for "evil" and could share one file.
  ASSERT_TRUE(start(request(2, "evil\0a/../x.mkv"s)).id);
  ASSERT_TRUE(start(request(3, "evil\0b/../x.mkv"s)).id);
  ASSERT_TRUE(taskReaches(TransferStatus::complete, 2));
  EXPECT_EQ(claims(), 2u);
  // The NUL is dropped and each slash becomes an underscore, so the letter after the NUL still
  // separates the names and both files stay inside the root.
  EXPECT_EQ(readAll(root() / "evila_.._x.mkv"), content);
  EXPECT_EQ(readAll(root() / "evilb_.._x.mkv"), content);
}

TEST_F(DownloadTest, ADamagedSideStoreReadsEmptyAndIsRepairedByTheNextStart) {
  // The claim is never answered, so the item stays queued and its entries remain under the queue
  // id checked below.
  svc.on("POST", "/svc/api/premium/download/claim").hold();
  auto prefs = AppStorage::prefs();
  // Both values are valid JSON but not objects, so this covers the check on shape rather than a
  // parse error.
  prefs->setString(DownloadManager::kSizesKey, "[1,2]");
  prefs->setString(DownloadManager::kPostersKey, "\"text\"");
  EXPECT_TRUE(DownloadManager::sizes().empty());
  DownloadResult r = start(request(9));
  ASSERT_TRUE(r.id);
  // The next write starts from an empty object, so the new entry is the only one and nothing of
  // the damaged value is left.
  EXPECT_EQ(DownloadManager::sizes(), (std::map<std::string, std::int64_t>{{*r.id, 300'000}}));
  EXPECT_EQ(DownloadManager::posters().size(), 1u);
  // Reads the raw preference to show that the stored text itself was replaced, not merely read
  // leniently.
  EXPECT_EQ(base::Json::parse(*prefs->getString(DownloadManager::kSizesKey)).size(), 1u);
}

TEST_F(DownloadTest, AnUnusableFolderRefusesWithItsSentence) {
  base::runUntil(DownloadLocation::instance().load());
  // A regular file occupies the path, so a directory cannot be created there.
  writeAll(folders.root / "blocked", "a file, not a folder");
  base::runUntil(DownloadLocation::instance().choose((folders.root / "blocked").string()));
  DownloadResult r = start(request(9));
  // A refusal has a message and no id, and the check below makes sure that nothing was queued
  // before the folder was found unusable.
  EXPECT_FALSE(r.id);
  EXPECT_EQ(r.message, "Brisalune could not create the download folder. Pick another one in Settings.");
  EXPECT_TRUE(DownloadQueue::instance().pending().empty());
}

}  // namespace
}  // namespace bl::test
