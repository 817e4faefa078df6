/*
 * Checks decoding, painting, caching, image sources and the pixel buffer, mostly on small pictures
 * made on the spot: a red and blue one shows where pixels landed, a white one has a known byte
 * count, a speckled one shows resampling. Asynchronous work is driven through base::runUntil() or
 * base::drainLoop(), and overlaps are brought about with semaphores and events that the test opens
 * itself. The decode limit and the asset root are process-wide, so a test that sets them changes
 * them for later ones too.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "base/async/event.h"
#include "base/async/run_until.h"
#include "testing/big_inputs.h"
#include "ui/image/decode.h"
#include "ui/image/image_cache.h"
#include "ui/image/image_provider.h"
#include "ui/image/paint_image.h"
#include "ui/image/pixel_buffer.h"
#include "ui/image/png.h"

namespace ui {
namespace {

// Alpha in the top byte, then red, green and blue, as pixel() returns them.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A w x h picture: left half red, right half blue.
cairo_surface_t* halves(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, w / 2.0, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, w / 2.0, 0, w / 2.0, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  return s;
}

Bytes pngOf(int w, int h) {
  cairo_surface_t* s = halves(w, h);
  Bytes b = encodePng(s);
  cairo_surface_destroy(s);
  return b;
}

// The same picture re-encoded by gdk-pixbuf in another format ("jpeg", "webp").
Bytes reencode(const Bytes& png, const char* format) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  EXPECT_TRUE(gdk_pixbuf_loader_write(l, png.data(), png.size(), nullptr));
  gdk_pixbuf_loader_close(l, nullptr);
  gchar* buf = nullptr;
  gsize len = 0;
  GError* err = nullptr;
  const bool ok = gdk_pixbuf_save_to_buffer(gdk_pixbuf_loader_get_pixbuf(l), &buf, &len, format, &err, nullptr);
  g_object_unref(l);
  EXPECT_TRUE(ok) << format << ": " << (err ? err->message : "");
  g_clear_error(&err);
  Bytes out(buf, buf + len);
  g_free(buf);
  return out;
}

// Compares byte by byte, alpha included, as lossy formats shift each channel a little: 0x80FF0000
// and 0x7FFF0000 are near at tolerance 1, not at 0.
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// Opaque white at four bytes a pixel, so the cache tests can count on 400 bytes for 10 x 10.
ImageRef solid(int w, int h) { return RasterImage::fromRgba(Bytes(std::size_t(w) * h * 4, 255), w, h); }

TEST(ImageDecode, SizeRules) {
  struct Case {
    int nw, nh;
    DecodeSize wanted;
    bool vector;
    PixelSize expected;
  };
  // Rows give the natural size, the wish, whether it is a vector, and the result. For 2000 x 2000
  // the factor is min(1000 / 2000, 500 / 2000) = 0.25, hence 500 x 500; for 3 x 1000 at width 1
  // the height is 1000 / 3, rounded to 333. The last row has no natural width and must give 0 x 0
  // instead of dividing by it.
  const std::vector<Case> cases = {
      {1000, 500, {}, false, {1000, 500}},
      {1000, 500, {.width = 320}, false, {320, 160}},
      {1000, 500, {.width = 2000}, false, {1000, 500}},  // never wider than the picture
      {1000, 500, {.width = 2000, .allowUpscaling = true}, false, {2000, 1000}},
      {1000, 500, {.height = 100}, false, {200, 100}},
      {1000, 500, {.width = 100, .height = 100}, false, {100, 100}},
      {1000, 500, {.width = 2000, .height = 2000}, false, {500, 500}},  // the shape kept, shrunk to fit
      {16, 16, {.width = 64}, true, {64, 64}},                          // vectors scale up
      {3, 1000, {.width = 1}, false, {1, 333}},
      {0, 10, {.width = 5}, false, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodedSize(c.nw, c.nh, c.wanted, c.vector), c.expected)
        << c.nw << "x" << c.nh << " -> " << c.wanted.width << "x" << c.wanted.height;
  }
}

// At width 40 a 200 x 100 picture must come out 20 high, and the 20 x 10 SVG gets there by scaling
// up. Pixels are read at x = 5 and x = 34, well clear of the colour edge at x = 20, where scaling
// and JPEG blend both colours. PNG and SVG must match exactly.
TEST(ImageDecode, FormatsDecodeAtTheWantedWidth) {
  const Bytes png = pngOf(200, 100);
  const std::string svg =
      R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
      R"(<rect width="10" height="10" fill="#f00"/><rect x="10" width="10" height="10" fill="#00f"/></svg>)";
  struct Case {
    const char* name;
    Bytes bytes;
    int tolerance;
  };
  const std::vector<Case> cases = {
      {"png", png, 0},
      {"jpeg", reencode(png, "jpeg"), 40},
      {"webp", reencode(png, "webp"), 40},
      {"svg", Bytes(svg.begin(), svg.end()), 0},
  };
  for (const auto& c : cases) {
    ImageRef img = decodeImage(c.bytes, {.width = 40});
    ASSERT_TRUE(img) << c.name;
    EXPECT_EQ(img->width(), 40) << c.name;
    EXPECT_EQ(img->height(), 20) << c.name;
    EXPECT_LE(img->byteSize(), 40u * 20u * 4u) << c.name;
    EXPECT_TRUE(near(img->pixel(5, 10), kRed, c.tolerance)) << c.name << std::hex << " " << img->pixel(5, 10);
    EXPECT_TRUE(near(img->pixel(34, 10), kBlue, c.tolerance)) << c.name << std::hex << " " << img->pixel(34, 10);
  }
  // An SVG without a size of its own takes its view box.
  const std::string boxOnly = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 12"/>)";
  ImageRef box = decodeImage(Bytes(boxOnly.begin(), boxOnly.end()), {});
  EXPECT_EQ(box->width(), 24);
  EXPECT_EQ(box->height(), 12);
}

// The cases fail for different reasons: no data at all, bytes no loader knows, a picture cut off
// halfway, and markup that passes looksLikeSvg() but that librsvg can't parse. The last check
// gives 10 bytes for a 2 x 2 picture, which needs 2 * 2 * 4 = 16.
TEST(ImageDecode, BadInputFailsWithImageError) {
  const Bytes png = pngOf(50, 50);
  const std::string brokenSvg = "<svg xmlns='http://www.w3.org/2000/svg'><rect";
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"truncated png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
      {"broken svg", Bytes(brokenSvg.begin(), brokenSvg.end())},
  };
  for (const auto& [name, bytes] : cases) EXPECT_THROW(decodeImage(bytes), ImageError) << name;
  EXPECT_THROW(RasterImage::fromRgba(Bytes(10), 2, 2), ImageError);
}

// A PNG of 10000 x 10000 is small on the wire; its own size, read from its
// header, refuses it before a decode sets aside 300 MB, whatever size is wanted.
TEST(ImageDecode, APictureOverThePixelLimitIsRefusedAtItsHeader) {
  // 10000 * 10000 is 100,000,000 pixels, above the limit of 64 * 1024 * 1024 = 67,108,864; the
  // 6000 x 4000 picture further down has 24,000,000.
  const std::string bomb = bl::test::blankPng(10000, 10000);
  const Bytes bytes(bomb.begin(), bomb.end());
  EXPECT_EQ(pictureSize(bytes), (PixelSize{10000, 10000}));
  for (DecodeSize wanted : {DecodeSize{.width = 300}, DecodeSize{.width = 1, .height = 1}, DecodeSize{}}) {
    bl::test::PeakResident peak;
    try {
      decodeImage(bytes, wanted);
      ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
      EXPECT_STREQ(e.what(), "image too large to decode: 10000x10000");
    }
    EXPECT_LT(peak.grownBytes(), 32 << 20) << wanted.width;
    EXPECT_THROW(refuseOversized(bytes), ImageError);
  }
  // Under the limit a big picture still decodes small, and its header tells its size.
  const std::string big = bl::test::blankPng(6000, 4000);
  const Bytes fine(big.begin(), big.end());
  EXPECT_EQ(pictureSize(fine), (PixelSize{6000, 4000}));
  EXPECT_NO_THROW(refuseOversized(fine));
  ImageRef img = decodeImage(fine, {.width = 300});
  EXPECT_EQ(img->width(), 300);
  EXPECT_EQ(img->height(), 200);
  EXPECT_EQ(pictureSize(Bytes{'h', 'i'}), std::nullopt);
}

TEST(ImageDecode, WorkersRunAFewAtATime) {
  setDecodeConcurrency(2);
  std::atomic<int> running{0}, peak{0};
  std::counting_semaphore<> gate(0);  // the test lets the decodes finish
  std::vector<base::Task<ImageRef>> tasks;
  for (int i = 0; i < 6; ++i) {
    tasks.push_back(onDecodeWorker([&] {
      const int now = ++running;
      int seen = peak.load();
      // Raises peak to now unless another worker has got it as high already; a failed exchange
      // reloads seen, and the comparison is made again.
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      // Blocks the worker inside its slot, so decodes pile up and peak shows the true limit.
      gate.acquire();
      --running;
      return solid(1, 1);
    }));
  }
  ASSERT_TRUE(base::runUntil([&] { return running.load() == 2; }));
  EXPECT_EQ(peak.load(), 2);  // the other four wait for a slot
  // One permit for each decode, including the four that have yet to start.
  gate.release(6);
  ASSERT_TRUE(
      base::runUntil([&] { return std::all_of(tasks.begin(), tasks.end(), [](auto& t) { return t.done(); }); }));
  for (auto& t : tasks) EXPECT_TRUE(t.result());
  EXPECT_EQ(peak.load(), 2);
  // A failing decode frees its slot too.
  setDecodeConcurrency(1);
  // With a single slot, good has to wait for bad; were the slot lost with the exception, good
  // would never get its turn.
  auto bad = decodeImageAsync(Bytes{1, 2, 3});
  auto good = decodeImageAsync(pngOf(4, 4));
  EXPECT_THROW(base::runUntil(bad), ImageError);
  EXPECT_EQ(base::runUntil(good)->width(), 4);
  setDecodeConcurrency(4);
}

TEST(ImageDecode, RgbaAndPngRoundTrip) {
  // Straight alpha in, straight alpha out: a half-transparent orange survives premultiplication.
  const Bytes rgba = {255, 128, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255, 255, 255, 255, 255};
  ImageRef img = RasterImage::fromRgba(rgba, 2, 2);
  const Bytes back = img->toRgba();
  ASSERT_EQ(back.size(), rgba.size());
  for (std::size_t i = 0; i < rgba.size(); ++i) EXPECT_NEAR(back[i], rgba[i], 1) << i;

  ImageRef again = decodeImage(encodePng(*img));
  // Compared with back, not rgba, since rounding has already happened there; the PNG trip itself
  // must add none.
  EXPECT_EQ(again->toRgba(), back);

  const std::string path = std::string(g_get_tmp_dir()) + "/bl-image-test-" + std::to_string(getpid()) + ".png";
  writePng(*img, path);
  ImageCache cache;
  EXPECT_EQ(base::runUntil(loadImage(fileImage(path), {}, cache))->toRgba(), back);
  std::remove(path.c_str());
  EXPECT_THROW(writePng(*img, "/nonexistent-folder/x.png"), ImageError);
}

// Expected values are the part of the picture shown, then where it goes. Contain scales by
// min(0.5, 1) = 0.5, giving 100 x 50 placed at y = (100 - 50) / 2 = 25. Cover scales by max(0.5,
// 1) = 1 and shows 100 of 200 columns: from 50 when centred, from 0 at -1 and from 100 at 1.
TEST(ImagePaint, FitRules) {
  struct Case {
    BoxFit fit;
    double alignX;
    FitRects expected;
  };
  // A 200 x 100 picture in a 100 x 100 box.
  const std::vector<Case> cases = {
      {BoxFit::fill, 0, {0, 0, 200, 100, 0, 0, 100, 100}},
      {BoxFit::contain, 0, {0, 0, 200, 100, 0, 25, 100, 50}},
      {BoxFit::cover, 0, {50, 0, 100, 100, 0, 0, 100, 100}},
      {BoxFit::cover, -1, {0, 0, 100, 100, 0, 0, 100, 100}},
      {BoxFit::cover, 1, {100, 0, 100, 100, 0, 0, 100, 100}},
      {BoxFit::fitWidth, 0, {0, 0, 200, 100, 0, 25, 100, 50}},
      {BoxFit::fitHeight, 0, {50, 0, 100, 100, 0, 0, 100, 100}},
      {BoxFit::none, 0, {50, 0, 100, 100, 0, 0, 100, 100}},
      {BoxFit::scaleDown, 0, {0, 0, 200, 100, 0, 25, 100, 50}},
  };
  // Text makes a failure print all eight numbers, and to_string() keeps six decimals, so tiny
  // rounding differences don't count.
  const auto str = [](const FitRects& r) {
    return std::to_string(r.srcX) + "," + std::to_string(r.srcY) + "," + std::to_string(r.srcW) + "," +
           std::to_string(r.srcH) + " -> " + std::to_string(r.dstX) + "," + std::to_string(r.dstY) + "," +
           std::to_string(r.dstW) + "," + std::to_string(r.dstH);
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str(fitRects(c.fit, 200, 100, 100, 100, c.alignX, 0)), str(c.expected)) << int(c.fit) << " " << c.alignX;
  }
  // A tall box: fit width crops the picture's height instead; scale down never enlarges.
  EXPECT_EQ(str(fitRects(BoxFit::fitWidth, 100, 100, 50, 20)), str({0, 30, 100, 40, 0, 0, 50, 20}));
  EXPECT_EQ(str(fitRects(BoxFit::scaleDown, 10, 10, 100, 100)), str({0, 0, 10, 10, 45, 45, 10, 10}));
  EXPECT_EQ(str(fitRects(BoxFit::cover, 0, 10, 100, 100)), str({}));
}

TEST(ImagePaint, PaintsTheFittedPartOnly) {
  cairo_surface_t* src = halves(200, 100);
  ImageRef img = RasterImage::adopt(src);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 100);
  cairo_t* cr = cairo_create(out);
  // Source columns 50 to 150 land at x = 10 to 110, which puts the colour edge at x = 60.
  paintImage(cr, *img, {10, 0, 100, 100}, {.fit = BoxFit::cover});  // the middle: red | blue
  cairo_destroy(cr);
  ImageRef shot = RasterImage::adopt(out);
  EXPECT_EQ(shot->pixel(5, 50), 0u);  // outside the box nothing is drawn
  EXPECT_EQ(shot->pixel(20, 50), kRed);
  EXPECT_EQ(shot->pixel(100, 50), kBlue);
  EXPECT_EQ(shot->pixel(115, 50), 0u);

  out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cr = cairo_create(out);
  // Contain gives 100 x 50, and topCenter puts it at y = 0 to 50, so row 60 stays clear.
  paintImage(cr, *img, {0, 0, 100, 100}, {.fit = BoxFit::contain, .alignment = Alignment::topCenter, .opacity = 0.5});
  cairo_destroy(cr);
  shot = RasterImage::adopt(out);
  // pixel() gives the colour with alpha divided out: red reads FF, though about 80 is stored.
  EXPECT_TRUE(near(shot->pixel(10, 10), 0x80FF0000, 1));  // at the top, half see-through
  EXPECT_EQ(shot->pixel(10, 60), 0u);                     // below the letterbox
}

// A picture whose every pixel differs from its neighbours, so a resampled draw shows.
ImageRef speckled(int w, int h) {
  Bytes rgba(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : std::uint8_t((i * 37) % 251);
  return RasterImage::fromRgba(rgba, w, h);
}

ImageRef painted(const RasterImage& img, const Rect& box, const ImagePaint& p, double scale = 1) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, scale, scale);
  paintImage(cr, img, box, p);
  cairo_destroy(cr);
  return RasterImage::adopt(out);
}

TEST(ImagePaint, APictureDecodedForItsBoxIsLaidDownAsDecodedAtWholePixels) {
  const ImageRef img = speckled(10, 14);
  // Within a device pixel of the box: the picture's own pixels, its origin at the nearest whole
  // pixel that keeps the shown part centred (3.3 + 4.8 - 5 and 2.7 + 6.7 - 7 rounded).
  const ImageRef whole = painted(*img, {3.3, 2.7, 9.6, 13.4}, {.fit = BoxFit::cover, .wholePixels = true});
  // Looks at the pixels wholly inside the box, which runs from 3.3 to 12.9 across and from 2.7 to
  // 16.1 down; the ones at its edge are partly cut.
  for (int y = 3; y < 16; ++y)
    for (int x = 4; x < 12; ++x) ASSERT_EQ(whole->pixel(x, y), img->pixel(x - 3, y - 2)) << x << "," << y;
  EXPECT_EQ(whole->pixel(2, 8), 0u);  // the box still clips it
  EXPECT_EQ(whole->pixel(13, 8), 0u);
  // Anything else is drawn scaled as without the option.
  struct Case {
    const char* what;
    Rect box;
    double scale;
  };
  // The 10 x 14 picture would have to fill 8 x 11.2, 19.2 x 26.8 and 5 x 7 device pixels, each
  // more than one pixel off, so the option must change nothing.
  for (const Case& c :
       {Case{"a fifth smaller", {3.3, 2.7, 8, 11.2}, 1}, Case{"at twice the pixels", {3.3, 2.7, 9.6, 13.4}, 2},
        Case{"half the size", {1.5, 1.5, 5, 7}, 1}}) {
    const ImageRef a = painted(*img, c.box, {.fit = BoxFit::cover, .wholePixels = true}, c.scale);
    const ImageRef b = painted(*img, c.box, {.fit = BoxFit::cover}, c.scale);
    EXPECT_EQ(a->toRgba(), b->toRgba()) << c.what;
  }
}

TEST(ImageCache, KeepsWithinTheByteLimitDroppingTheLeastRecentlyUsed) {
  ImageCache cache;
  cache.setMaxBytes(1000);  // two 10x10 pictures (400 bytes each) fit, three do not
  cache.put("a", solid(10, 10));
  cache.put("b", solid(10, 10));
  EXPECT_EQ(cache.currentBytes(), 800u);
  EXPECT_TRUE(cache.find("a"));  // a is now the most recent
  // 3 * 400 = 1200 exceeds 1000, so the entry at the back goes: b, because find() moved a ahead of
  // it.
  cache.put("c", solid(10, 10));
  EXPECT_TRUE(cache.contains("a"));
  EXPECT_FALSE(cache.contains("b"));
  EXPECT_TRUE(cache.contains("c"));
  EXPECT_EQ(cache.currentBytes(), 800u);

  // Replacing a key counts it once; a picture above the whole limit is not kept.
  cache.put("c", solid(5, 5));
  EXPECT_EQ(cache.currentBytes(), 500u);
  cache.put("huge", solid(20, 20));
  EXPECT_FALSE(cache.contains("huge"));
  EXPECT_EQ(cache.count(), 2u);

  // Lowering the limits trims at once.
  cache.setMaxBytes(450);
  EXPECT_FALSE(cache.contains("a"));
  EXPECT_TRUE(cache.contains("c"));
  cache.setMaxBytes(64u << 20);
  cache.setMaxEntries(2);
  cache.put("d", solid(1, 1));
  cache.put("e", solid(1, 1));
  // Bytes are plentiful now, so it is the limit of two entries that pushes c out.
  EXPECT_FALSE(cache.contains("c"));
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_TRUE(cache.evict("d"));
  EXPECT_EQ(cache.currentBytes(), 4u);
}

TEST(ImageCache, OverlappingLoadsShareOneAndFailuresAreNotKept) {
  ImageCache cache;
  base::Event gate;
  int calls = 0;
  bool fail = true;
  // Captures by reference, so changing fail or gate later changes what the next call does.
  auto loader = [&]() -> base::Task<ImageRef> {
    ++calls;
    co_await gate.wait();
    if (fail) throw ImageError("offline");
    co_return solid(2, 2);
  };
  auto first = cache.load("k", loader);
  auto second = cache.load("k", loader);
  // Already 1 before the loop has been run: the second load joined the first one's pending record.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cache.pendingCount(), 1u);
  gate.set();
  EXPECT_THROW(first.result(), ImageError);
  EXPECT_THROW(second.result(), ImageError);
  EXPECT_FALSE(cache.contains("k"));

  fail = false;
  base::Event gate2;
  // The old event is set and would not hold a loader back; the fresh one makes the next two loads
  // overlap again.
  gate = gate2;
  auto third = cache.load("k", loader);
  auto fourth = cache.load("k", loader);
  gate2.set();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(third.result(), fourth.result());
  EXPECT_TRUE(cache.contains("k"));
  auto fifth = cache.load("k", loader);  // served from the cache
  EXPECT_TRUE(fifth.done());
  EXPECT_EQ(calls, 2);

  // A load that was running when the cache was cleared still answers, but is not kept.
  base::Event gate3;
  gate = gate3;
  auto sixth = cache.load("other", loader);
  // Empties the pending records, so run() no longer finds its own and skips put(), yet still wakes
  // the waiter.
  cache.clear();
  gate3.set();
  EXPECT_TRUE(sixth.result());
  EXPECT_FALSE(cache.contains("other"));
}

TEST(ImageProviders, KeysAndSources) {
  const Bytes png = pngOf(64, 32);
  EXPECT_EQ(memoryImage(png)->key(), memoryImage(png)->key());
  EXPECT_NE(memoryImage(png)->key(), memoryImage(pngOf(64, 30))->key());
  EXPECT_NE(imageCacheKey(*fileImage("/a.png"), {.width = 100}), imageCacheKey(*fileImage("/a.png"), {.width = 200}));

  ImageCache cache;
  ImageSource mem = memoryImage(png);
  EXPECT_FALSE(cachedImage(mem, {.width = 16}, cache));
  ImageRef img = base::runUntil(loadImage(mem, {.width = 16}, cache));
  EXPECT_EQ(img->width(), 16);
  EXPECT_EQ(cachedImage(memoryImage(png), {.width = 16}, cache), img);  // equal bytes, one decode

  // A resized source decodes at its own size, whatever views ask for.
  ImageSource resized = resizedImage(memoryImage(png), {.width = 24});
  // The wrapper's own 24 wins over the 64 asked for, in the cache key as well, which is why the
  // next two calls with other sizes find the same picture.
  ImageRef at24 = base::runUntil(loadImage(resized, {.width = 64}, cache));
  EXPECT_EQ(at24->width(), 24);
  EXPECT_EQ(base::runUntil(loadImage(resized, {}, cache)), at24);
  EXPECT_EQ(cachedImage(resized, {.width = 8}, cache), at24);

  gchar* dir = g_dir_make_tmp("bl-assets-XXXXXX", nullptr);
  const std::string root = dir;
  g_free(dir);
  g_mkdir_with_parents((root + "/flags").c_str(), 0700);
  g_file_set_contents((root + "/flags/x.png").c_str(), reinterpret_cast<const char*>(png.data()),
                      static_cast<gssize>(png.size()), nullptr);
  setAssetRoot(root);
  EXPECT_EQ(base::runUntil(loadImage(assetImage("flags/x.png"), {.width = 8}, cache))->height(), 4);
  // The first three are refused by name before a file is opened; missing.png is an acceptable name
  // whose file can't be read.
  for (const char* name : {"../flags/x.png", "/etc/passwd", "flags/../../x.png", "missing.png"}) {
    // Made outside the check, so the error has to travel through the task and not out of the call.
    auto t = loadImage(assetImage(name), {}, cache);
    EXPECT_THROW(base::runUntil(std::move(t)), ImageError) << name;
  }
  EXPECT_THROW(base::runUntil(loadImage(fileImage(root + "/nope.png"), {}, cache)), ImageError);
  std::remove((root + "/flags/x.png").c_str());
  g_rmdir((root + "/flags").c_str());
  g_rmdir(root.c_str());
}

TEST(PixelBuffer, AWholeFrameIsDrawnAsideWhileReadersSeeTheLastOne) {
  auto buffer = PixelBuffer::make();
  auto fillWith = [](std::uint32_t rgb) {
    return [rgb](PixelBuffer::Frame& f) {
      for (int y = 0; y < f.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(f.data + y * f.stride);
        for (int x = 0; x < f.width; ++x) row[x] = rgb;
      }
      return true;
    };
  };
  buffer->draw(4, 2, fillWith(0x00112233u));
  // drawing tells that the producer is in the middle of a frame; readDone lets it go on. Reading
  // between the two must give the first frame.
  std::binary_semaphore drawing{0}, readDone{0};
  std::thread producer([&] {
    buffer->draw(4, 2, [&](PixelBuffer::Frame& f) {
      drawing.release();
      // Held here until the reader got through (or 2 s, when the reader waits on the producer).
      (void)readDone.try_acquire_for(std::chrono::seconds(2));
      return fillWith(0x00445566u)(f);
    });
  });
  drawing.acquire();
  EXPECT_EQ(buffer->snapshot()->pixel(3, 1), 0xFF112233u);
  readDone.release();
  producer.join();
  EXPECT_EQ(buffer->snapshot()->pixel(3, 1), 0xFF445566u);
  // The next one reuses the surface that went off show; a new size starts afresh.
  buffer->draw(8, 8, fillWith(0x00778899u));
  EXPECT_EQ(buffer->width(), 8);
  EXPECT_EQ(buffer->snapshot()->pixel(7, 7), 0xFF778899u);
  // A draw that fails leaves the frame on show.
  buffer->draw(8, 8, [&](PixelBuffer::Frame& f) { return !fillWith(0x00AABBCCu)(f); });
  // The callback had written its pixels before returning false, so they must have gone to a
  // surface not on show.
  EXPECT_EQ(buffer->snapshot()->pixel(7, 7), 0xFF778899u);
}

TEST(PixelBuffer, ProducerFramesReachTheLoopCoalesced) {
  auto buffer = PixelBuffer::make();
  int heard = 0;
  auto sub = buffer->listen([&] { ++heard; });
  EXPECT_FALSE(buffer->snapshot());
  std::thread producer([&] {
    for (int i = 0; i < 3; ++i) {
      buffer->write(4, 2, [&](PixelBuffer::Frame& f) {
        // Aligned for producers' SIMD paths.
        EXPECT_EQ(f.stride % 64, 0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.data) % 64, 0u);
        for (int y = 0; y < f.height; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(f.data + y * f.stride);
          for (int x = 0; x < f.width; ++x) row[x] = 0x00112233u * static_cast<std::uint32_t>(i + 1);
        }
      });
      buffer->frameReady();
    }
  });
  // All three frames are in before the loop is drained, which is what lets one call to the
  // listener cover them.
  producer.join();
  base::drainLoop();
  EXPECT_EQ(heard, 1);  // three frames, one repaint
  EXPECT_EQ(buffer->frameCount(), 3u);
  ImageRef shot = buffer->snapshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 4);
  // The last frame is 3 * 0x00112233 = 0x00336699, read back with alpha FF.
  EXPECT_EQ(shot->pixel(3, 1), 0xFF336699u);  // opaque: the fourth byte is ignored
}

}  // namespace
}  // namespace ui
