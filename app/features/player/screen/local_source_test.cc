// The local source on a real libmpv player: a partly downloaded file plays
// through the relay, a stop at the edge of the download reopens it at its
// place after growing pauses, a refused rest shows its face, and a file that
// will not play is described from the disk.
#include "features/player/screen/local_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "features/player/data/playback_connection.h"
#include "features/player/screen/screen_test_host.h"
#include "platform/http/http_client.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

namespace fs = std::filesystem;

class LocalSourceTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dir = env.folder / "dl";
    fs::create_directories(dir);
    std::ifstream in(testing_media::barsClip(), std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  void TearDown() override {
    screen->local.close();
    fs::remove_all(dir);
    ScreenTest::TearDown();
  }
  // A third of the clip on disk, the rest at the store's address (which answers with status).
  void partlyDownloaded(int storeStatus) {
    std::ofstream(dir / "film.mkv.part", std::ios::binary).write(whole.data(), std::streamsize(whole.size() / 3));
    env.svc.on("GET", "/hlsmkv/film.mkv").status(storeStatus);
    screen->configured.localPath = (dir / "film.mkv.part").string();
    screen->configured.localPartial = PartialDownload{.path = (dir / "film.mkv.part").string(),
                                                      .finalPath = (dir / "film.mkv").string(),
                                                      .expectedBytes = std::int64_t(whole.size()),
                                                      .transferring = true,
                                                      .url = env.svc.origin() + "/hlsmkv/film.mkv"};
  }
  std::string openRelay() {
    auto opening = screen->local.open(*screen->configured.localPath);
    return base::runUntil(opening);
  }

  fs::path dir;
  std::string whole;
};

TEST_F(LocalSourceTest, AStopAtTheEdgeReopensTheRelayAtItsPlaceAfterGrowingPauses) {
  partlyDownloaded(503);  // passing: the relay keeps trying
  const std::string address = openRelay();
  ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
  EXPECT_TRUE(screen->local.partialHere());

  // Pauses of 1 s, then 2 s; each reopens where playback had got to.
  screen->local.played(3'000);
  for (const std::int64_t pause : {1'000, 2'000}) {
    screen->resumePoint = 0;
    const int rebuilds = screen->rebuilds;
    screen->local.endedEarly();
    EXPECT_TRUE(screen->local.waiting()) << pause;
    EXPECT_TRUE(screen->local.busy()) << pause;
    EXPECT_GT(screen->rebuilds, rebuilds) << pause;  // the notice at the edge shows
    clock->advance(pause - 1);
    base::drainLoop();
    EXPECT_EQ(screen->resumePoint, 0) << pause;
    clock->advance(1);
    ASSERT_TRUE(base::runUntil([&] { return screen->resumePoint == 3'000; })) << pause;
  }
  // A minute of playback past the reopen: the pauses start over.
  screen->local.played(3'000 + 60'001);
  screen->local.endedEarly();
  screen->resumePoint = 0;
  clock->advance(1'000);
  EXPECT_TRUE(base::runUntil([&] { return screen->resumePoint == 63'001; }));
  EXPECT_FALSE(screen->error);
}

TEST_F(LocalSourceTest, ARestTheStoreRefusesEndsOnItsFaceInsteadOfAnotherReopen) {
  partlyDownloaded(404);
  const std::string address = openRelay();
  platform::HttpClient client{{.decompress = false}};
  platform::Request beyond{.url = address, .headers = {{"range", "bytes=" + std::to_string(whole.size() / 2) + "-"}}};
  EXPECT_EQ(base::runUntil(client.fetch(beyond), 30'000).status, 403);
  screen->local.endedEarly();
  ASSERT_TRUE(screen->error);
  EXPECT_EQ(*screen->error, "The rest of this video can’t be streamed. Let the download finish to watch it all.");
  EXPECT_FALSE(screen->retryable);
  EXPECT_FALSE(screen->local.busy());
}

TEST_F(LocalSourceTest, AWholeFileOpensAsItselfAndAFileThatWillNotPlayIsDescribedFromTheDisk) {
  const fs::path film = dir / "film.mkv";
  std::ofstream(film, std::ios::binary).write(whole.data(), std::streamsize(whole.size()));
  screen->configured.localPath = film.string();
  EXPECT_EQ(openRelay(), film.string());
  EXPECT_FALSE(screen->local.partialHere());
  EXPECT_EQ(screen->local.diskFace(), localGiveUpComplaint(true, true, std::int64_t(whole.size())));
  fs::remove(film);
  EXPECT_EQ(screen->local.diskFace(), localGiveUpComplaint(false, false, 0));
}

}  // namespace
}  // namespace bl::testing
