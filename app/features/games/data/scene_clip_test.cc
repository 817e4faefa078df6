// The scene clip's download against the fake service, in a folder of the test's own.
#include "features/games/data/scene_clip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "platform/http/http_client.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so the names are sorted to compare with fixed lists.
std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(SceneMapAddress, ResolvesAgainstThePlaylistAndKeepsToTheWeb) {
  const std::string base = "http://cdn.test/scenes/20/index.m3u8";
  // A relative name replaces the last path part, index.m3u8.
  EXPECT_EQ(sceneMapAddress("#EXTM3U\n#EXT-X-MAP:URI=\"clip.m4s\"\n", base), "http://cdn.test/scenes/20/clip.m4s");
  // The empty first URI is skipped, and the leading slash of the second drops /scenes/20.
  EXPECT_EQ(sceneMapAddress("#EXT-X-MAP:URI=\"\"\n#EXT-X-MAP:URI=\"/a/b.m4s\"", base), "http://cdn.test/a/b.m4s");
  // Another host is allowed; only the scheme is restricted.
  EXPECT_EQ(sceneMapAddress("#EXT-X-MAP:URI=\"https://other.test/x.m4s\"", base), "https://other.test/x.m4s");
  // The upper-case FILE shows that the scheme is compared without regard to case.
  for (const char* refused : {"file:///etc/passwd", "FILE:/home/a", "data:,x", "ftp://cdn.test/x.m4s"}) {
    EXPECT_THROW(sceneMapAddress(std::string("#EXT-X-MAP:URI=\"") + refused + "\"", base), SceneClipError) << refused;
  }
  try {
    // The clip.m4s here is an ordinary segment line, which must not stand in for a map.
    sceneMapAddress("#EXTM3U\n#EXTINF:16,\nclip.m4s\n", base);
    ADD_FAILURE();
  } catch (const SceneClipError& e) {
    EXPECT_STREQ(e.what(), "no EXT-X-MAP");
  }
}

// Gives each test a private folder and a service with a valid playlist and segment; a test then
// replaces only the answer it wants to go wrong.
class SceneClipTest : public ApiClientTest {
 protected:
  void SetUp() override {
    // Must run first: home and the fake service are used right below.
    ApiClientTest::SetUp();
    folder = home / "games-scene";
    // The rights of a new folder depend on the umask, commonly giving 0755, which the download
    // refuses; hence the chmod that follows.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    svc.on("GET", "/scenes/20/index.m3u8").body("#EXTM3U\n#EXT-X-MAP:URI=\"clip.m4s\"\n");
    svc.on("GET", "/scenes/20/clip.m4s").body(std::string(100'000, 'v'), "video/mp4");
  }
  fs::path download() { return base::runUntil(fetchSceneClip(svc.origin() + "/scenes/20/index.m3u8", folder)); }
  fs::path folder;
};

TEST_F(SceneClipTest, FetchesTheRelativeMapSegmentAndRenamesItsPart) {
  write(folder / "clip-1.m4s", "old");
  write(folder / "clip-2.m4s.part", "half");
  write(folder / "notes.txt", "mine");
  const fs::path clip = download();
  EXPECT_EQ(fs::file_size(clip), 100'000u);
  // Both the finished and the half clip are gone, while a file that does not match the clip
  // pattern stays.
  EXPECT_EQ(names(folder), (std::vector<std::string>{clip.filename().string(), "notes.txt"}));
  EXPECT_TRUE(clip.filename().string().starts_with("clip-"));
  const auto asked = svc.requests("GET", "/scenes/20/clip.m4s");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].header("cookie"));  // a plain client: none of the service's identity
}

TEST_F(SceneClipTest, APlaylistWithoutAMapFailsBeforeTheFolderIsTouched) {
  write(folder / "clip-1.m4s", "last scene");
  svc.on("GET", "/scenes/20/index.m3u8").body("#EXTM3U\n#EXTINF:16,\nclip.m4s\n");
  EXPECT_THROW(download(), SceneClipError);
  // The previous clip survives because the sweep runs only after the map address is known.
  EXPECT_EQ(names(folder), std::vector<std::string>{"clip-1.m4s"});
  EXPECT_TRUE(svc.requests("GET", "/scenes/20/clip.m4s").empty());
}

TEST_F(SceneClipTest, AFailedSegmentLeavesNoPartBehind) {
  // The playlist still succeeds, so the part file already exists when the 404 arrives and has to
  // be removed.
  svc.on("GET", "/scenes/20/clip.m4s").status(404);
  EXPECT_THROW(download(), SceneClipError);
  EXPECT_TRUE(names(folder).empty());
}

// Another user's links in the folder: their targets keep their files, a planted folder stays.
TEST_F(SceneClipTest, PlantedLinksKeepTheirTargets) {
  const fs::path victim = home / "victim";
  fs::create_directories(victim / "inner");
  write(victim / "precious.txt", "keep");
  write(victim / "clip-9.m4s", "keep too");
  // All three planted names match the clip pattern, so only the check for a regular file keeps
  // them from being removed.
  fs::create_directory_symlink(victim, folder / "clip-link.m4s");
  fs::create_symlink(victim / "clip-9.m4s", folder / "clip-file.m4s");
  fs::create_directory(folder / "clip-dir.m4s");
  write(folder / "clip-dir.m4s" / "inside", "x");
  download();
  EXPECT_TRUE(fs::exists(victim / "precious.txt"));
  EXPECT_TRUE(fs::exists(victim / "clip-9.m4s"));
  EXPECT_TRUE(fs::exists(victim / "inner"));
  EXPECT_TRUE(fs::exists(folder / "clip-dir.m4s" / "inside"));

  // A folder that is itself a link, or open to others, is refused.
  const fs::path linked = home / "linked-scene";
  fs::create_directory_symlink(victim, linked);
  // Opening with O_NOFOLLOW fails on the link itself, before the sweep could reach the victim's
  // clip-9.m4s.
  EXPECT_THROW(base::runUntil(fetchSceneClip(svc.origin() + "/scenes/20/index.m3u8", linked)), SceneClipError);
  ::chmod(folder.c_str(), 0777);
  // 0777 & 077 leaves 077, so the folder is refused although its owner is right.
  EXPECT_THROW(download(), SceneClipError);
  // Compared after all three downloads, so this covers the planted links as well as the linked
  // folder.
  EXPECT_EQ(names(victim), (std::vector<std::string>{"clip-9.m4s", "inner", "precious.txt"}));
}

TEST_F(SceneClipTest, AFileMapIsRefusedAndTheClipFolderIsOurs) {
  write(home / "secret.m4s", "private");
  svc.on("GET", "/scenes/20/index.m3u8").body("#EXT-X-MAP:URI=\"file://" + (home / "secret.m4s").string() + "\"\n");
  // The map line is absolute, so resolving keeps its file scheme and the address is refused before
  // the folder is opened.
  EXPECT_THROW(download(), SceneClipError);
  EXPECT_TRUE(names(folder).empty());
  // Here the playlist address itself is refused, before any request is made.
  EXPECT_THROW(base::runUntil(fetchSceneClip("file:///etc/hostname", folder)), SceneClipError);

  const auto own = sceneClipFolder();
  ASSERT_TRUE(own);
  struct stat st {};
  ASSERT_EQ(::lstat(own->c_str(), &st), 0);
  // st_mode also holds the file type, so it is masked to the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(own->filename(), "games-scene");
  // Two levels up from games-scene is the cache folder the fixture set up.
  EXPECT_EQ(own->parent_path().parent_path(), home / "cache");
}

}  // namespace
}  // namespace bl
