// The update download: digests, truncated bodies and the staging folder's ownership checks.
#include "core/update/update_download.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "base/async/run_until.h"
#include "core/update/update_test_support.h"
#include "testing/fake_service/fake_service.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

class UpdateDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test processes run side by side: each has a cache folder of its own (GLib reads it once).
    g_setenv("XDG_CACHE_HOME", (fs::temp_directory_path() / ("bl-update-" + std::to_string(getpid()))).c_str(), TRUE);
    UpdateCheck::resetForTest();
    UpdateCheck::setLinuxPackageForTest(std::nullopt);
    UpdateDownload::resetForTest();
    auto dir = UpdateDownload::stagingFolder();
    ASSERT_TRUE(dir);
    folder = *dir;
    // The tests of one process share this folder, so leftovers would upset the file counts.
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  }
  void TearDown() override {
    UpdateDownload::resetForTest();
    std::error_code ec;
    // The folder is <temp>/bl-update-<pid>/brisalune/updates, so two levels up is the cache folder
    // made for this process.
    fs::remove_all(folder.parent_path().parent_path(), ec);
  }

  // Built directly instead of through parse(), so an empty digest and the fake service's address
  // can be handed to start().
  UpdateInfo release(const std::string& digest) const {
    return {.latestVersionCode = 2700, .url = svc.origin() + "/dl/B.AppImage", .sha256 = digest};
  }
  std::size_t filesInFolder() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }

  fake::FakeService svc;
  fs::path folder;
  // 300,003 bytes: more than the 262,144 that trigger a progress update, and more than four of the
  // 65,536-byte blocks used for hashing.
  const std::string body = std::string(300'000, 'x') + "end";
};

TEST_F(UpdateDownloadTest, AMatchingArtefactIsStagedInAPrivateFolder) {
  svc.on("GET", "/dl/B.AppImage").body(body, "application/octet-stream");
  base::runUntil(UpdateDownload::start(release(sha256(body))));
  const auto& st = UpdateDownload::state().get();
  ASSERT_EQ(st.stage, UpdateStage::ready);
  EXPECT_EQ(st.received, std::int64_t(body.size()));
  EXPECT_EQ(st.filePath, (folder / "brisalune-2700.AppImage").string());
  // The empty digest makes no difference here, because holdsApkFor() compares the file name alone.
  EXPECT_TRUE(UpdateDownload::holdsApkFor(release("")));
  // One entry means that the ".part" file was renamed and not left beside the result.
  EXPECT_EQ(filesInFolder(), 1u);
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(UpdateDownloadTest, ShortBodiesWrongOrMissingDigestsFailAndLeaveNothing) {
  svc.on("GET", "/dl/B.AppImage").body(body, "application/octet-stream").dropAfter(1000);
  // The first row pairs the right digest with a body cut after 1,000 bytes, so the failure is due
  // to the missing bytes. The other two get the full body and fail on the digest.
  struct Case {
    std::string digest;
    bool shortBody;
  } cases[] = {{sha256(body), true}, {sha256("other"), false}, {"", false}};
  for (const auto& c : cases) {
    if (!c.shortBody) {
      // Drops the route that cuts the body; the full one is then registered in its place.
      svc.reset();
      svc.on("GET", "/dl/B.AppImage").body(body, "application/octet-stream");
    }
    UpdateDownload::resetForTest();
    base::runUntil(UpdateDownload::start(release(c.digest)));
    EXPECT_EQ(UpdateDownload::state().get().stage, UpdateStage::failed) << c.digest;
    EXPECT_FALSE(UpdateDownload::state().get().filePath);
    EXPECT_EQ(filesInFolder(), 0u) << c.digest;
  }
}

TEST_F(UpdateDownloadTest, RestoreAdoptsOnlyOurOwnMatchingFile) {
  const fs::path staged = folder / "brisalune-2700.AppImage";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // restore() hashes it.
  std::ofstream(staged, std::ios::binary) << body;
  base::runUntil(UpdateDownload::restore(release(sha256(body))));
  EXPECT_EQ(UpdateDownload::state().get().stage, UpdateStage::ready);

  // A file planted by another user is refused and left alone.
  if (::getuid() != 0) GTEST_SKIP() << "planting a file of another user needs root";
  // Without the reset the state would still be ready with a fitting name, and restore() would
  // return without looking at the file's owner.
  UpdateDownload::resetForTest();
  ASSERT_EQ(::chown(staged.c_str(), 65534, 65534), 0);
  base::runUntil(UpdateDownload::restore(release(sha256(body))));
  EXPECT_EQ(UpdateDownload::state().get().stage, UpdateStage::idle);
  EXPECT_TRUE(fs::exists(staged));

  // One that no longer matches is discarded.
  ASSERT_EQ(::chown(staged.c_str(), ::getuid(), ::getgid()), 0);
  // The file is ours again, so this time it gets as far as the hash, and the mismatch deletes it.
  base::runUntil(UpdateDownload::restore(release(sha256("other"))));
  EXPECT_EQ(UpdateDownload::state().get().stage, UpdateStage::idle);
  EXPECT_FALSE(fs::exists(staged));
}

TEST_F(UpdateDownloadTest, AStagingFolderOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "giving the folder to another user needs root";
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  // A wrong owner is refused outright, while the open mode set below is repaired by the same call.
  EXPECT_FALSE(UpdateDownload::stagingFolder());
  ASSERT_EQ(::chown(folder.c_str(), ::getuid(), ::getgid()), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  EXPECT_TRUE(UpdateDownload::stagingFolder());
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace bl
