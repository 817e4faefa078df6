#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/image/png.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace ui {
namespace {

constexpr Color kRed{0xFFFF0000}, kBlue{0xFF0000FF};

// 200 x 100: left half red, right half blue.
Bytes halvesPng() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 100, 100);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 100, 0, 100, 100);
  cairo_fill(cr);
  cairo_destroy(cr);
  Bytes b = encodePng(s);
  cairo_surface_destroy(s);
  return b;
}

// A picture whose read fails on a worker; says when the failure is back on the loop.
class LateFailure final : public ImageProvider {
 public:
  explicit LateFailure(bool* failed) : _failed(failed) {}
  std::string key() const override { return "late-failure"; }
  base::Task<Bytes> fetch() const override {
    bool* failed = _failed;
    auto read = base::onWorker([]() -> Bytes { throw ImageError("gone"); });
    try {
      co_return co_await read;
    } catch (const ImageError&) {
      *failed = true;
      throw;
    }
  }

 private:
  bool* _failed;
};

Ref topLeft(Ref child) { return Align({.alignment = Alignment::topLeft}, std::move(child)); }

// Pumps frames while worker results come back, until cond holds.
bool settleLoads(Tester& t, const std::function<bool()>& cond) {
  return base::runUntil([&] {
    t.pump();
    return cond();
  });
}

TEST(ImageView, LoadsShowsPlaceholderThenFadesIn) {
  ImageCache cache;
  Tester t({.size = {200, 200}, .devicePixelRatio = 2});
  int decodedWidth = 0;
  auto view = [&] {
    return topLeft(Image(memoryImage(halvesPng()), {.width = 50,
                                                    .height = 50,
                                                    .fit = BoxFit::cover,
                                                    .fadeInMs = 200,
                                                    .fadeInCurve = Curves::linear,
                                                    .placeholder = [](Context&) { return Text("loading"); },
                                                    .cache = &cache}));
  };
  t.mount(view());
  EXPECT_TRUE(t.exists(find::text("loading")));
  ASSERT_TRUE(settleLoads(t, [&] { return !t.exists(find::text("loading")); }));
  // Decoded for 50 logical pixels at pixel ratio 2: 100 wide, not its full 200.
  ASSERT_EQ(cache.count(), 1u);
  decodedWidth = cachedImage(memoryImage(halvesPng()), {.width = 100}, cache)->width();
  EXPECT_EQ(decodedWidth, 100);

  t.pump(100);
  EXPECT_NEAR(t.pixel(20, 50).alpha(), 128, 3);  // half-way through the fade
  t.pumpAndSettle();
  // Cover: the middle of the picture, red on the left and blue on the right (device pixels).
  EXPECT_EQ(t.pixel(20, 50), kRed);
  EXPECT_EQ(t.pixel(80, 50), kBlue);
  EXPECT_EQ(t.pixel(120, 50).alpha(), 0);

  // Once cached, a new view shows the picture in its first frame, without a fade.
  Tester t2({.size = {200, 200}, .devicePixelRatio = 2});
  t2.mount(view());
  EXPECT_EQ(t2.pixel(20, 50), kRed);
  EXPECT_FALSE(t2.stage().needsFrame());
}

TEST(ImageView, FailureShowsTheErrorBuilderAndLateRepliesAreDropped) {
  ImageCache cache;
  Tester t({.size = {200, 200}});
  std::string heard;
  auto broken = [&](const std::string& path) {
    return topLeft(Image(fileImage(path), {.width = 40,
                                           .height = 40,
                                           .placeholder = [](Context&) { return Text("loading"); },
                                           .error =
                                               [&](Context&, const std::string& e) {
                                                 heard = e;
                                                 return Text("broken");
                                               },
                                           .cache = &cache}));
  };
  t.mount(broken("/nonexistent/poster.png"));
  ASSERT_TRUE(settleLoads(t, [&] { return t.exists(find::text("broken")); }));
  EXPECT_NE(heard.find("/nonexistent/poster.png"), std::string::npos);

  // A second failing source replaced at once by a cached picture: the failure never shows,
  // not even once its load has come back.
  cache.put(imageCacheKey(*memoryImage(halvesPng()), {.width = 40}), decodeImage(halvesPng(), {.width = 40}));
  bool failed = false;
  auto late = std::make_shared<LateFailure>(&failed);
  t.mount(topLeft(Image(late, {.width = 40,
                               .height = 40,
                               .error = [](Context&, const std::string&) { return Text("broken"); },
                               .cache = &cache})));
  t.mount(topLeft(Image(memoryImage(halvesPng()), {.width = 40, .height = 40, .cache = &cache})));
  ASSERT_TRUE(base::runUntil([&] { return failed; }));
  base::drainLoop();
  t.pump();
  EXPECT_FALSE(t.exists(find::text("broken")));
  EXPECT_EQ(t.pixel(5, 20), kRed);  // contain: 40 x 20 centred vertically
  EXPECT_EQ(t.pixel(5, 5).alpha(), 0);
}

TEST(ImageView, RawImageSizesFromThePicture) {
  Tester t({.size = {400, 400}});
  ImageRef img = decodeImage(halvesPng());
  t.mount(topLeft(Keyed("raw", RawImage(img))));
  EXPECT_EQ(t.rect(find::byKey("raw")), (Rect{0, 0, 200, 100}));
  t.mount(topLeft(Keyed("raw", RawImage(img, {.width = 100}))));
  EXPECT_EQ(t.rect(find::byKey("raw")), (Rect{0, 0, 100, 50}));
  t.mount(topLeft(Keyed("raw", RawImage(img, {.width = 60, .height = 60, .fit = BoxFit::fill}))));
  EXPECT_EQ(t.pixel(10, 50), kRed);
  EXPECT_EQ(t.pixel(50, 50), kBlue);
  // A decorated box can show a picture too.
  t.mount(
      topLeft(Box({.width = 40, .height = 40, .decoration = {.image = imageDecoration(img, {.fit = BoxFit::cover})}})));
  EXPECT_EQ(t.pixel(10, 20), kRed);
  EXPECT_EQ(t.pixel(30, 20), kBlue);
}

// A picture that loads into a box whose size it does not decide lands with a repaint alone, and
// looks as a first paint of it does; one that decides its size is laid out.
TEST(ImageView, APictureLandingInABoxOfItsOwnSizeIsNotLaidOut) {
  struct Case {
    const char* name;
    std::function<Ref(Ref)> around;
    bool laysOut;
  };
  const std::vector<Case> cases = {
      {"a sized box", [](Ref img) { return topLeft(Sized({.width = 50, .height = 40}, std::move(img))); }, false},
      {"a stack's fill",
       [](Ref img) {
         return topLeft(Sized({.width = 60, .height = 90},
                              Stack({PositionedFill(std::move(img)), Positioned({.left = 4, .top = 4}, Text("x"))})));
       },
       false},
      {"its own size", [](Ref img) { return topLeft(std::move(img)); }, true},
  };
  auto pixels = [](Tester& t) {
    cairo_surface_t* s = t.stage().surface();
    cairo_surface_flush(s);
    const auto* d = cairo_image_surface_get_data(s);
    return std::vector<unsigned char>(d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageCache cache;
    auto view = [&] { return c.around(Image(memoryImage(halvesPng()), {.fit = BoxFit::cover, .cache = &cache})); };
    Tester t({.size = {240, 200}});
    t.mount(view());
    int laidOut = 0;
    ASSERT_TRUE(base::runUntil([&] {
      if (!t.stage().needsFrame()) return t.pixel(5, 20) == kRed;
      t.pump();
      laidOut += t.stage().lastFrame().laidOut;
      return false;
    }));
    EXPECT_EQ(laidOut > 0, c.laysOut) << laidOut;
    Tester fresh({.size = {240, 200}});
    fresh.mount(view());
    EXPECT_EQ(pixels(t), pixels(fresh));
  }
}

}  // namespace
}  // namespace ui

#include "ui/image/texture_view.h"
#include "ui/layout.h"

namespace ui {
namespace {

void fill(const PixelBufferRef& b, int w, int h, std::uint32_t rgb) {
  b->write(w, h, [&](PixelBuffer::Frame& f) {
    for (int y = 0; y < f.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(f.data + y * f.stride);
      for (int x = 0; x < f.width; ++x) row[x] = rgb;
    }
  });
  b->frameReady();
}

TEST(TextureView, RepaintsWhenTheOwnerSaysAFrameIsReady) {
  Tester t({.size = {320, 240}});
  auto frames = PixelBuffer::make();
  t.mount(Keyed("video", TextureView(frames, {.fit = BoxFit::contain})));
  EXPECT_EQ(t.pixel(160, 120).alpha(), 0);  // nothing drawn yet

  std::thread([&] { fill(frames, 160, 90, 0x00FF0000); }).join();  // the producer's thread
  ASSERT_TRUE(settleLoads(t, [&] { return t.pixel(160, 120) == kRed; }));
  // 16:9 in 4:3: letterboxed, 320 x 180 in the middle.
  EXPECT_EQ(t.pixel(160, 20).alpha(), 0);
  EXPECT_EQ(t.pixel(160, 40), kRed);

  std::thread([&] { fill(frames, 160, 90, 0x000000FF); }).join();
  ASSERT_TRUE(settleLoads(t, [&] { return t.pixel(160, 120) == kBlue; }));

  // A frame of another shape relays out: 1:1 now, 240 x 240 in the middle.
  std::thread([&] { fill(frames, 50, 50, 0x00FF0000); }).join();
  ASSERT_TRUE(settleLoads(t, [&] { return t.pixel(160, 20) == kRed; }));
  EXPECT_EQ(t.pixel(30, 120).alpha(), 0);
  EXPECT_EQ(t.pixel(50, 120), kRed);
}

TEST(TextureView, PaintsTheBarsBesideThePictureAndNothingUnderIt) {
  const Color kBars{0xFF000000};
  // Cleared to white: any pixel the view leaves unpainted shows it.
  for (double ratio : {1.0, 1.5}) {
    Tester t({.size = {320, 241}, .devicePixelRatio = ratio});
    t.stage().setBackground(Color(0xFFFFFFFF));
    auto frames = PixelBuffer::make();
    t.mount(TextureView(frames, {.bars = kBars}));
    EXPECT_EQ(t.pixel(160, 120), kBars) << "before the first frame";

    // 16:9 in 4:3, scaled, its top and bottom edges half-way through a row.
    fill(frames, 160, 90, 0x00FF0000);
    ASSERT_TRUE(settleLoads(t, [&] { return t.pixel(int(160 * ratio), int(120 * ratio)) == kRed; }));
    const int w = int(320 * ratio), h = int(241 * ratio);
    const int top = int(std::ceil(30.5 * ratio)), bottom = int(std::floor(210.5 * ratio)) - 1;
    for (int x : {0, w / 2, w - 1}) {
      EXPECT_EQ(t.pixel(x, 0), kBars);
      EXPECT_EQ(t.pixel(x, h - 1), kBars);
      // The rows where bar meets picture: opaque, a mix of the two at most, never the white beneath.
      for (int y : {top - 1, top, bottom, bottom + 1}) {
        EXPECT_EQ(t.pixel(x, y).alpha(), 255) << ratio << ": " << x << "," << y;
        EXPECT_EQ(t.pixel(x, y).green(), 0) << ratio << ": " << x << "," << y;
      }
    }
  }
}

TEST(TextureView, TellsTheBufferItsSizeAndCopiesAFrameOfThatSizeUnscaled) {
  Tester t({.size = {160, 91}, .devicePixelRatio = 2});
  auto frames = PixelBuffer::make();
  int told = 0;
  auto sub = frames->listenShownSize([&] { ++told; });
  t.mount(TextureView(frames));
  EXPECT_EQ(frames->shownSize(), (PixelBuffer::Extent{320, 182}));
  EXPECT_EQ(told, 1);

  // Rows of red and blue, a pixel narrower than the box: copied as they are, one device pixel
  // down, every row pure (resampled, the rows would blend).
  frames->write(319, 180, [&](PixelBuffer::Frame& f) {
    for (int y = 0; y < f.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(f.data + y * f.stride);
      for (int x = 0; x < f.width; ++x) row[x] = y % 2 ? 0x000000FF : 0x00FF0000;
    }
  });
  frames->frameReady();
  ASSERT_TRUE(settleLoads(t, [&] { return t.pixel(100, 1).alpha() == 255; }));
  for (int y : {1, 2, 91, 180}) EXPECT_EQ(t.pixel(100, y), y % 2 ? kRed : kBlue) << "row " << y;
  EXPECT_EQ(told, 1);  // a new frame is no new size

  // Shown twice, the largest box counts; a view that goes stops counting.
  auto sized = [&](double w, double h) { return TextureView(frames, {.width = w, .height = h}); };
  t.mount(topLeft(Row({.mainAxisSize = MainAxisSize::min}, {sized(100, 40), sized(30, 80)})));
  EXPECT_EQ(frames->shownSize(), (PixelBuffer::Extent{200, 160}));
  t.mount(topLeft(sized(30, 80)));
  EXPECT_EQ(frames->shownSize(), (PixelBuffer::Extent{60, 160}));
}

// Frames whose damage lies under an opaque picture or colour skip clearing it first; wherever
// something shows through, the damage is cleared. Either way each frame matches a fresh paint.
TEST(TextureView, DamageUnderOpaquePixelsIsNotClearedYetFramesMatchAFreshPaint) {
  std::vector<PixelBufferRef> pictures;
  for (std::uint32_t rgb : {0x00204080u, 0x00806020u}) {
    pictures.push_back(PixelBuffer::make());
    fill(pictures.back(), 160, 90, rgb);
  }
  const Color bars = Color::black;
  struct Case {
    const char* name;
    double dpr;
    std::function<Ref(int step)> cover;
    bool covered;
  };
  const std::vector<Case> cases = {
      {"a picture over the window", 1, [&](int i) { return TextureView(pictures[i % 2], {.bars = bars}); }, true},
      {"the same at 1.5", 1.5, [&](int i) { return TextureView(pictures[i % 2], {.bars = bars}); }, true},
      {"a picture over the left half", 1,
       [&](int i) {
         return Positioned({.left = 0, .top = 0, .width = 300, .height = 400},
                           TextureView(pictures[i % 2], {.bars = bars}));
       },
       false},
      {"a picture with see-through bars", 1, [&](int i) { return TextureView(pictures[i % 2]); }, false},
      {"a faded picture", 1, [&](int i) { return Opacity(0.5, TextureView(pictures[i % 2], {.bars = bars})); }, false},
      {"a picture at a fractional place", 1.5,
       [&](int i) {
         return Positioned({.left = 0.3, .top = 0.3, .right = 0.3, .bottom = 0.3},
                           TextureView(pictures[i % 2], {.bars = bars}));
       },
       false},
      {"an opaque colour", 1, [&](int i) { return ColoredBox(Color(0xFF103050u + unsigned(i) * 0x100000u)); }, true},
      {"a rounded colour", 1,
       [&](int i) { return DecoratedBox({.color = Color(0xFF103050u + unsigned(i) * 0x100000u), .radius = 6}); },
       false},
  };
  // A translucent square crossing the window, from the uncovered right to the left.
  auto scene = [&](const Case& c, int step) {
    const double left = std::vector<double>{420, 100, 250, 480}[std::size_t(step)];
    return Stack({.fit = StackFit::expand},
                 {c.cover(step),
                  Positioned({.left = left, .top = 40, .width = 60, .height = 60}, ColoredBox(Color(0x80FF0000)))});
  };
  auto pixels = [](cairo_surface_t* s) {
    cairo_surface_flush(s);
    const auto* d = cairo_image_surface_get_data(s);
    return std::vector<unsigned char>(d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage live;
    live.setBackground(Color::white);
    live.setWindow({600, 400}, c.dpr);
    live.setRoot(scene(c, 0));
    live.frame(0);
    for (int step = 1; step < 4; ++step) {
      live.setRoot(scene(c, step));
      live.frame(step * 16);
      EXPECT_EQ(live.lastFrame().covered, c.covered) << "step " << step;
      Stage fresh;
      fresh.setBackground(Color::white);
      fresh.setWindow({600, 400}, c.dpr);
      fresh.setRoot(scene(c, step));
      fresh.frame(0);
      ASSERT_EQ(pixels(live.surface()), pixels(fresh.surface())) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace ui

#include "ui/image/capture.h"

namespace ui {
namespace {

TEST(Capture, ABoundaryReadsBackAsPixelsAndPng) {
  Tester t({.size = {200, 200}, .devicePixelRatio = 2});
  GlobalKey card;
  auto view = [&](Color right) {
    return Padding({.left = 10, .top = 10},
                   topLeft(CaptureBoundary(card, Row({.mainAxisSize = MainAxisSize::min},
                                                     {ColoredBox(kRed, Sized({.width = 20, .height = 20})),
                                                      ColoredBox(right, Sized({.width = 20, .height = 20}))}))));
  };
  t.mount(view(kBlue));
  ImageRef img = captureImage(card);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 80);  // 40 x 20 logical pixels at ratio 2
  EXPECT_EQ(img->height(), 40);
  EXPECT_EQ(img->pixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(img->pixel(78, 38), 0xFF0000FFu);
  ImageRef again = decodeImage(encodePng(*img));
  EXPECT_EQ(again->toRgba(), img->toRgba());

  // After a change, the capture waits for the frame that shows it.
  t.mount(view(Color(0xFF00FF00)));
  auto next = captureAfterFrame(card);
  EXPECT_FALSE(next.done());
  t.pump();
  ASSERT_TRUE(next.done());
  EXPECT_EQ(next.result()->pixel(78, 38), 0xFF00FF00u);

  EXPECT_FALSE(captureImage(GlobalKey()));  // not mounted
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(Capture, AnOffscreenRenderPaintsTheWholeSubtreeAtItsOwnSizeAndRatio) {
  Tester t({.size = {100, 100}, .devicePixelRatio = 1});
  GlobalKey card;
  auto cardView = [](Color right) {
    return Row({.mainAxisSize = MainAxisSize::min}, {ColoredBox(kRed, Sized({.width = 60, .height = 40})),
                                                      ColoredBox(right, Sized({.width = 60, .height = 40}))});
  };
  auto view = [&](Color right) {
    // Half the card lies outside the window, and a box covers part of what shows.
    return Stack({Positioned({.left = 40, .top = 0}, CaptureBoundary(card, cardView(right))),
                  Positioned({.left = 40, .top = 0}, ColoredBox(Color(0xFF00FF00), Sized({.width = 20, .height = 20})))});
  };
  t.mount(view(kBlue));
  for (double ratio : {1.0, 2.7}) {
    ImageRef img = renderOffscreen(card, ratio);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), int(std::ceil(120 * ratio - 1e-6)));
    EXPECT_EQ(img->height(), int(std::ceil(40 * ratio - 1e-6)));
    EXPECT_EQ(img->pixel(2, 2), 0xFFFF0000u) << ratio;  // under the covering box on screen
    EXPECT_EQ(img->pixel(img->width() - 2, img->height() - 2), 0xFF0000FFu) << ratio;  // off the window
  }
  // The window's own frames go on as before.
  EXPECT_EQ(t.pixel(45, 5).argb, 0xFF00FF00u);
  t.mount(view(Color(0xFF00FFFF)));
  EXPECT_EQ(renderOffscreen(card, 1)->pixel(119, 39), 0xFF00FFFFu);
  EXPECT_FALSE(renderOffscreen(GlobalKey(), 1));
}

}  // namespace
}  // namespace ui
