// Seek thumbnails from a stream folder on the loopback fake service: the tile
// rules, the manifest's failures, the wait before a sheet is fetched, the
// strip fallback and the limit of held sheets. Time goes through the fake clock.
#include "features/player/stream/stream_thumbs.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "ui/image/png.h"

namespace bl {
namespace {

std::string pngOf(int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0x80);
  ui::ImageRef image = ui::RasterImage::fromRgba(rgba, width, height);
  std::vector<std::uint8_t> png = ui::encodePng(*image);
  return std::string(png.begin(), png.end());
}

TEST(StreamThumbTiles, APositionNamesItsSheetAndTile) {
  const base::Json m = {{"interval", 10}, {"cols", 5}, {"rows", 5}, {"w", 160}, {"h", 90}, {"sheets", 3}};
  // 7:30 is tile 45: sheet 2, its tile 20, column 0, row 4.
  EXPECT_EQ(sheetTileFor(m, 450'000), (ThumbTile{.sheet = 2, .rect = {0, 360, 160, 90}}));
  EXPECT_EQ(sheetTileFor(m, 9'999), (ThumbTile{.sheet = 1, .rect = {0, 0, 160, 90}}));
  EXPECT_EQ(sheetTileFor(m, 10'000'000)->sheet, 3);  // past the last sheet: the last one
  // No "sheets": one sheet, with rows past its last one.
  base::Json one = m;
  one.erase("sheets");
  EXPECT_EQ(sheetTileFor(one, 450'000), (ThumbTile{.sheet = 1, .rect = {0, 810, 160, 90}}));
  one["w"] = "wide";  // not a number: 0, no sheets at all
  EXPECT_FALSE(sheetTileFor(one, 0));
  const base::Json strip = {{"miniInterval", 30}, {"miniCols", 10}, {"miniW", 32}, {"miniH", 18}};
  EXPECT_EQ(stripTileFor(strip, 450'000), (ThumbTile{.sheet = 0, .rect = {160, 18, 32, 18}}));
  EXPECT_FALSE(stripTileFor(m, 0));
  EXPECT_EQ(thumbSheetName(2), "s0002.jpg");
}

class Thumbs : public ApiClientTest {
 protected:
  std::string base() const { return svc.origin() + "/hls/9"; }
  std::shared_ptr<StreamThumbs> loaded(const base::Json& manifest) {
    svc.on("GET", "/hls/9/thumbs.json").json(manifest);
    auto thumbs = std::make_shared<StreamThumbs>(base());
    auto loading = thumbs->load();
    EXPECT_TRUE(base::runUntil([&] { return loading.done(); }));
    return thumbs;
  }
  std::size_t sheetGets(int n) const { return svc.requests("GET", "/hls/9/thumbs/" + thumbSheetName(n)).size(); }
  const base::Json grid = {{"interval", 10}, {"cols", 2}, {"rows", 2}, {"w", 8}, {"h", 8}, {"sheets", 20}};
  base::ScopedFakeClock fake;
  base::FakeClock& clock = fake.clock;
};

TEST_F(Thumbs, AManifestThatIsAListOrMissingGivesNoPreview) {
  auto list = loaded(base::Json::array({1, 2}));
  EXPECT_FALSE(list->previewFor(0));
  svc.on("GET", "/hls/9/thumbs.json").status(404);
  auto missing = std::make_shared<StreamThumbs>(base());
  auto loading = missing->load();
  ASSERT_TRUE(base::runUntil([&] { return loading.done(); }));
  EXPECT_FALSE(missing->previewFor(0));
  EXPECT_FALSE(missing->measured());
}

TEST_F(Thumbs, AMissingSheetShowsTheStripTileThenTheSheetsOnceItArrives) {
  svc.on("GET", "/hls/9/thumbs/mini.jpg").body(pngOf(40, 8), "image/png");
  svc.on("GET", "/hls/9/thumbs/s0001.jpg").body(pngOf(16, 16), "image/png");
  base::Json m = grid;
  m.update({{"mini", "mini.jpg"}, {"miniInterval", 10}, {"miniCols", 5}, {"miniW", 8}, {"miniH", 8}});
  auto thumbs = loaded(m);
  ASSERT_TRUE(thumbs->previewFor(15'000));
  auto first = thumbs->tileNow(15'000);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first->width(), 40);  // the strip's tile while the sheet is asked for
  EXPECT_EQ(first->second, (ui::Rect{8, 0, 8, 8}));
  EXPECT_EQ(sheetGets(1), 0u);  // not before 250 ms of asking
  clock.advance(250);
  ASSERT_TRUE(base::runUntil([&] { return thumbs->holds(1); }));
  auto now = thumbs->tileNow(15'000);
  EXPECT_EQ(now->first->width(), 16);
  EXPECT_EQ(now->second, (ui::Rect{8, 0, 8, 8}));
}

TEST_F(Thumbs, ScrubbingAcrossSheetsFetchesOnlyTheLastAndAThirteenthDropsTheFirst) {
  svc.on("GET", "/hls/9/thumbs/*").body(pngOf(16, 16), "image/png");
  auto thumbs = loaded(grid);
  EXPECT_FALSE(thumbs->tileNow(0));  // a black box until the sheet arrives
  for (int sheet = 1; sheet <= 10; ++sheet) {
    thumbs->tileNow((sheet - 1) * 40'000);
    clock.advance(100);
  }
  clock.advance(250);
  ASSERT_TRUE(base::runUntil([&] { return thumbs->holds(10); }));
  for (int sheet = 1; sheet <= 9; ++sheet) EXPECT_EQ(sheetGets(sheet), 0u) << sheet;
  for (int sheet = 1; sheet <= 13; ++sheet) {
    if (sheet == 10) continue;
    thumbs->tileNow((sheet - 1) * 40'000);
    clock.advance(250);
    ASSERT_TRUE(base::runUntil([&] { return thumbs->holds(sheet); })) << sheet;
  }
  // Thirteen asked, twelve held: the first one fetched (10) went.
  EXPECT_FALSE(thumbs->holds(10));
  EXPECT_EQ(thumbs->heldSheets().size(), StreamThumbs::kMaxSheets);
  thumbs->dispose();
  thumbs->tileNow(13 * 40'000);
  clock.advance(300);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace bl
