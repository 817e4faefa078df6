/*
 * Drives the picture loader against a fake HTTP service and a temporary folder. Tests register
 * routes, run the load tasks to completion, then compare the bytes with the requests counted by
 * the service and the files on disk. Building a second loader on the same folder stands for a
 * restart of the program, since only the files carry over. The last tests go through the engine's
 * image loading as well, to cover refusal of huge pictures and decoding at a wanted width.
 */
#include "platform/images/network_image.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/async/run_until.h"
#include "testing/big_inputs.h"
#include "testing/fake_service/fake_service.h"
#include "ui/image/png.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using bl::fake::FakeService;

// The process id and test name keep test runs apart. Two of these in one test share a path, so
// constructing the second empties the folder. The folder itself is not created here; the loader's
// scan or a resolver does that.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("bl-images-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { fs::remove_all(path); }
  ~TempDir() { fs::remove_all(path); }
  // Counts what is really in the folder, temporary files included, as a check on the loader's own
  // total. It throws when the folder does not exist.
  std::int64_t bytesOnDisk() const {
    std::int64_t n = 0;
    for (const auto& e : fs::directory_iterator(path)) n += static_cast<std::int64_t>(e.file_size());
    return n;
  }
};

std::string bytesText(const ui::Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(NetworkImages, OverlappingLoadsShareOneRequestAndLaterOnesComeFromDisk) {
  FakeService svc;
  // The delay keeps the first request open while the second load starts.
  svc.on("GET", "/w320/poster.webp").body("poster-bytes", "image/webp").delay(50);
  TempDir dir;
  std::string url = svc.origin() + "/w320/poster.webp";
  {
    NetworkImageLoader loader({.folder = dir.path});
    auto a = loader.fetch(url);
    auto b = loader.fetch(url);
    EXPECT_EQ(bytesText(base::runUntil(a)), "poster-bytes");
    EXPECT_EQ(bytesText(base::runUntil(b)), "poster-bytes");
    EXPECT_EQ(svc.requests().size(), 1u);
    // The shared load has ended by now, so this one is answered from the file.
    EXPECT_EQ(bytesText(base::runUntil(loader.fetch(url))), "poster-bytes");
    EXPECT_EQ(svc.requests().size(), 1u);
    // The file name is a hash of the address: nothing of the address reaches the path.
    EXPECT_EQ(loader.fileFor(url).filename().string().size(), 64u);
    EXPECT_TRUE(fs::exists(loader.fileFor(url)));
  }
  // Another run of the program finds it on disk.
  NetworkImageLoader again({.folder = dir.path});
  // The new loader knows the file only through its folder scan.
  EXPECT_EQ(bytesText(base::runUntil(again.fetch(url))), "poster-bytes");
  EXPECT_EQ(svc.requests().size(), 1u);
  EXPECT_EQ(again.networkFetches(), 0);
}

// Three files of 3,000 bytes fit under 10,000, and a fourth makes 12,000, so each new picture
// pushes one out. After 0 is used again the order is 1, 2, 0: picture 3 drops 1, picture 4 drops 2
// and picture 5 drops 0. At the end 5, 6 and 7 remain.
TEST(NetworkImages, DiskCacheStaysUnderItsBoundDroppingTheLeastRecentlyUsed) {
  FakeService svc;
  svc.on("GET", "/img/*").body(std::string(3000, 'p'), "image/png");
  TempDir dir;
  NetworkImageLoader loader({.folder = dir.path, .maxDiskBytes = 10'000});
  auto url = [&](int i) { return svc.origin() + "/img/" + std::to_string(i) + ".png"; };
  for (int i = 0; i < 3; ++i) base::runUntil(loader.fetch(url(i)));
  base::runUntil(loader.fetch(url(0)));  // 0 is now the most recent
  for (int i = 3; i < 8; ++i) {
    base::runUntil(loader.fetch(url(i)));
    EXPECT_LE(loader.diskBytes(), 10'000);
    // Holds right after the load because a fetch waits for the removal of evicted files before it
    // returns.
    EXPECT_LE(dir.bytesOnDisk(), 10'000);
  }
  EXPECT_FALSE(fs::exists(loader.fileFor(url(0))));  // eventually old too
  EXPECT_TRUE(fs::exists(loader.fileFor(url(7))));
  EXPECT_TRUE(fs::exists(loader.fileFor(url(6))));

  // After 1 and 2 were pushed out, 0 outlived them because it was used again.
  TempDir dir2;
  NetworkImageLoader small({.folder = dir2.path, .maxDiskBytes = 9'000});
  for (int i = 0; i < 3; ++i) base::runUntil(small.fetch(url(i)));
  base::runUntil(small.fetch(url(0)));
  // The total goes from 9,000 to 12,000. Dropping 1 brings it back to exactly 9,000, which is
  // within the bound, so 2 stays.
  base::runUntil(small.fetch(url(3)));
  EXPECT_TRUE(fs::exists(small.fileFor(url(0))));
  EXPECT_FALSE(fs::exists(small.fileFor(url(1))));
  EXPECT_TRUE(fs::exists(small.fileFor(url(2))));
}

// The files are one byte each, so only the count can evict: picture 2 drops 0 and picture 3 drops
// 1.
TEST(NetworkImages, AFileCountBoundAndTheAcceptValueOfTheOptionsHold) {
  FakeService svc;
  svc.on("GET", "/img/*").body("x", "image/webp");
  TempDir dir;
  NetworkImageLoader loader({.folder = dir.path, .maxFiles = 2, .accept = "image/webp,image/jpeg;q=0.9,*/*;q=0.5"});
  auto url = [&](int i) { return svc.origin() + "/img/" + std::to_string(i) + ".webp"; };
  for (int i = 0; i < 4; ++i) base::runUntil(loader.fetch(url(i)));
  EXPECT_FALSE(fs::exists(loader.fileFor(url(1))));
  EXPECT_TRUE(fs::exists(loader.fileFor(url(2))));
  EXPECT_TRUE(fs::exists(loader.fileFor(url(3))));
  EXPECT_EQ(svc.last()->header("accept"), "image/webp,image/jpeg;q=0.9,*/*;q=0.5");
}

// Covers the three ages of a file: stale and refreshed, stale with a failing service, and still
// young.
TEST(NetworkImages, FilesFetchedLongerAgoThanTheirLifeAreFetchedAgainAndServeWhenThatFails) {
  FakeService svc;
  auto& a = svc.on("GET", "/a.webp").body("old-a", "image/webp");
  auto& b = svc.on("GET", "/b.webp").body("old-b", "image/webp");
  svc.on("GET", "/c.webp").body("c", "image/webp");
  TempDir dir;
  const auto url = [&](const char* n) { return svc.origin() + "/" + n + ".webp"; };
  constexpr std::int64_t kDay = 24 * 3600;
  NetworkImageOptions options{.folder = dir.path, .maxAgeSeconds = 30 * kDay};
  {
    NetworkImageLoader first(options);
    for (const char* n : {"a", "b", "c"}) base::runUntil(first.fetch(url(n)));
    const auto now = fs::file_time_type::clock::now();
    // The modification time stands for the fetch time, so moving it back ages the file. The first
    // loader holds its times in memory; only a new one reads these.
    fs::last_write_time(first.fileFor(url("a")), now - std::chrono::hours(24 * 31));
    fs::last_write_time(first.fileFor(url("b")), now - std::chrono::hours(24 * 31));
    fs::last_write_time(first.fileFor(url("c")), now - std::chrono::hours(24 * 29));
  }
  a.body("new-a", "image/webp");
  // A status other than 200 makes the download throw, which sends the load back to the stale file.
  b.status(503);
  NetworkImageLoader later(options);
  EXPECT_EQ(bytesText(base::runUntil(later.fetch(url("a")))), "new-a");
  // The refresh renewed the fetch time, so this load makes no request.
  EXPECT_EQ(bytesText(base::runUntil(later.fetch(url("a")))), "new-a");  // kept fresh on disk
  EXPECT_EQ(bytesText(base::runUntil(later.fetch(url("b")))), "old-b");  // the service failed: the old copy
  EXPECT_EQ(bytesText(base::runUntil(later.fetch(url("c")))), "c");
  EXPECT_EQ(later.networkFetches(), 2);  // a once and b's try; c was young enough
}

TEST(NetworkImages, FailedAnswersAreNotKept) {
  FakeService svc;
  svc.on("GET", "/missing.png").status(404).body("no");
  svc.on("GET", "/huge.png").body(std::string(5000, 'h'), "image/png");
  TempDir dir;
  // The huge picture has 5,000 bytes, over this limit of 4,096, while the missing one fails by its
  // status.
  NetworkImageLoader loader({.folder = dir.path, .maxImageBytes = 4096});
  EXPECT_THROW(base::runUntil(loader.fetch(svc.origin() + "/missing.png")), ui::ImageError);
  EXPECT_THROW(base::runUntil(loader.fetch(svc.origin() + "/huge.png")), ui::ImageError);
  EXPECT_EQ(loader.diskBytes(), 0);
  // The folder exists although nothing was kept, because the scan before the first download made
  // it. Zero bytes also means that no partial data was left behind.
  EXPECT_EQ(dir.bytesOnDisk(), 0);
}

TEST(NetworkImages, OnePictureUnderTwoAddressesIsKeptOnceByItsCacheKey) {
  FakeService svc;
  svc.on("GET", "/d/320/poster/abc.webp").body("baked", "image/webp");
  svc.on("GET", "/cdn-cgi/image/width=320/poster/abc.jpg").body("resized", "image/webp");
  TempDir dir;
  NetworkImageLoader loader({.folder = dir.path});
  const std::string key = "poster/abc@320";
  EXPECT_EQ(bytesText(base::runUntil(loader.fetch(svc.origin() + "/d/320/poster/abc.webp", key))), "baked");
  // The second address would answer "resized"; getting "baked" shows that the key alone chose the
  // file and the address was not requested.
  EXPECT_EQ(bytesText(base::runUntil(loader.fetch(svc.origin() + "/cdn-cgi/image/width=320/poster/abc.jpg", key))),
            "baked");
  EXPECT_EQ(svc.requests().size(), 1u);
  EXPECT_TRUE(fs::exists(loader.fileFor(key)));
  // The engine sees one key as well, so its memory cache can share the decoded picture.
  EXPECT_EQ(networkImage("https://a/x.webp", &loader, key)->key(),
            networkImage("https://b/y.jpg", &loader, key)->key());
}

// The delay holds the two running fetches long enough for the other three of the five to be seen
// waiting.
TEST(NetworkImages, FetchesBeyondTheBoundWaitForTheirTurn) {
  FakeService svc;
  svc.on("GET", "/p/*").body("p", "image/webp").delay(100);
  TempDir dir;
  NetworkImageLoader loader({.folder = dir.path, .maxFetches = 2});
  std::vector<base::Task<ui::Bytes>> loads;
  for (int i = 0; i < 5; ++i) loads.push_back(loader.fetch(svc.origin() + "/p/" + std::to_string(i)));
  // The loads start when called and queue only after the folder scan, so the test runs the loop
  // until the count is reached instead of checking at once.
  ASSERT_TRUE(base::runUntil([&] { return loader.queuedFetches() == 3; }, 3000));
  // At most, not exactly: the running fetches may not have reached the service yet.
  EXPECT_LE(svc.requests().size(), 2u);
  for (auto& l : loads) EXPECT_EQ(bytesText(base::runUntil(l)), "p");
  EXPECT_EQ(svc.requests().size(), 5u);
  EXPECT_EQ(loader.queuedFetches(), 0u);
}

// The resolver is asked three times: at the load that fails, at the next load because no folder is
// known yet, and before the write of the second picture because the folder was removed.
TEST(NetworkImages, WithoutAFolderLoadsFailAndAFolderThatWentIsMadeAgain) {
  FakeService svc;
  svc.on("GET", "/a.webp").body("a", "image/webp");
  TempDir dir;
  bool available = false;
  int asked = 0;
  NetworkImageLoader loader({.resolveFolder = [&]() -> std::optional<fs::path> {
    ++asked;
    if (!available) return std::nullopt;
    fs::create_directories(dir.path);
    return dir.path;
  }});
  const std::string url = svc.origin() + "/a.webp";
  try {
    base::runUntil(loader.fetch(url));
    ADD_FAILURE() << "loaded without a folder";
  } catch (const ui::ImageError& e) {
    EXPECT_STREQ(e.what(), "no cache directory for images");
  }
  // The folder is checked before the network, so a load without one sends nothing.
  EXPECT_EQ(svc.requests().size(), 0u);
  available = true;  // asked again at the next load
  EXPECT_EQ(bytesText(base::runUntil(loader.fetch(url))), "a");
  EXPECT_TRUE(fs::exists(loader.fileFor(url)));
  // The loader still remembers this path, so the next load starts without asking and notices the
  // loss only just before writing.
  fs::remove_all(dir.path);
  svc.on("GET", "/b.webp").body("b", "image/webp");
  EXPECT_EQ(bytesText(base::runUntil(loader.fetch(svc.origin() + "/b.webp"))), "b");
  EXPECT_TRUE(fs::exists(loader.fileFor(svc.origin() + "/b.webp")));
  EXPECT_EQ(asked, 3);
}

// A picture too large to decode never reaches the disk, and one an older
// version kept there goes at its next load, so a start does not meet it again.
TEST(NetworkImages, APictureOverThePixelLimitIsRefusedAndDroppedFromTheDisk) {
  // A blank picture compresses well, but its 100 million pixels would take 400 MB at four bytes
  // each.
  const std::string bomb = bl::test::blankPng(10000, 10000);
  FakeService svc;
  svc.on("GET", "/w320/bomb.png").body(bomb, "image/png");
  TempDir dir;
  const std::string url = svc.origin() + "/w320/bomb.png";
  {
    NetworkImageLoader loader({.folder = dir.path});
    ui::ImageCache cache;
    bl::test::PeakResident peak;
    EXPECT_THROW(base::runUntil(ui::loadImage(networkImage(url, &loader), {.width = 320}, cache)), ui::ImageError);
    // Growth under 48 MiB shows that the picture was turned down without its pixels being
    // unpacked.
    EXPECT_LT(peak.grownBytes(), 48 << 20);
    EXPECT_FALSE(fs::exists(loader.fileFor(url)));
    EXPECT_EQ(loader.diskBytes(), 0);
    fs::create_directories(dir.path);
    // Puts the refused picture where the loader would have kept it, for the next loader to find in
    // its scan.
    std::ofstream(loader.fileFor(url), std::ios::binary) << bomb;
  }
  NetworkImageLoader again({.folder = dir.path});
  EXPECT_THROW(base::runUntil(again.fetch(url)), ui::ImageError);
  EXPECT_FALSE(fs::exists(again.fileFor(url)));
  EXPECT_EQ(again.diskBytes(), 0);
  // The refusal came from the file on disk alone; a refused file does not lead to a new request
  // within the same load.
  EXPECT_EQ(again.networkFetches(), 0);
}

// The source is 400 by 200, so a wanted width of 100 scales it by a quarter and the height follows
// as 50.
TEST(NetworkImages, TheEngineDecodesThemAtTheWantedWidth) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 200);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
  cairo_paint(cr);
  cairo_destroy(cr);
  ui::Bytes png = ui::encodePng(s);
  cairo_surface_destroy(s);
  FakeService svc;
  svc.on("GET", "/w640/backdrop.png").body(std::string(png.begin(), png.end()), "image/png");
  TempDir dir;
  NetworkImageLoader loader({.folder = dir.path});
  ui::ImageCache cache;
  ui::ImageSource source = networkImage(svc.origin() + "/w640/backdrop.png", &loader);
  // Without a cache key the address itself makes up the key.
  EXPECT_EQ(source->key(), "network:" + svc.origin() + "/w640/backdrop.png");
  ui::ImageRef img = base::runUntil(ui::loadImage(source, {.width = 100}, cache));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 100);
  EXPECT_EQ(img->height(), 50);
}

}  // namespace
}  // namespace platform
