#include "platform/video/video_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "base/async/run_until.h"
#include "testing/media/media.h"

namespace platform::video {
namespace {

using base::runUntil;

class VideoOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player = std::make_unique<Player>();
    runUntil(player->setProperty("ao", "null"));
  }
  void TearDown() override {
    output.reset();
    player.reset();
    EXPECT_TRUE(runUntil([] { return Player::liveCores() == 0; }, 10000)) << "libmpv was not released";
  }

  void start(VideoOutputConfiguration configuration, OpenOptions open = {.start = 1000, .play = false}) {
    output = std::make_unique<VideoOutput>(*player, configuration);
    runUntil(output->ready());
    ASSERT_TRUE(output->isReady());
    frameSub = output->frameReady.connect([this] { ++frames; });
    runUntil(player->open(testing_media::barsClip(), open));
    ASSERT_TRUE(runUntil([&] { return output->hasPicture(); })) << "no frame";
  }

  // The seven bars across the top of the picture, as the pattern made them.
  void expectBars(const VideoFrame& f, int width = 320, int height = 240) {
    ASSERT_EQ(f.width, width);
    ASSERT_EQ(f.height, height);
    for (int i = 0; i < 7; ++i) {
      const unsigned got = f.rgbAt(f.width * (2 * i + 1) / 14, f.height * 3 / 10);
      const unsigned want = testing_media::kBarColours[i];
      for (int shift : {16, 8, 0}) {
        const int g = (got >> shift) & 0xff, w = (want >> shift) & 0xff;
        EXPECT_NEAR(g, w, 24) << "bar " << i << ": got " << std::hex << got << " want " << want;
      }
    }
  }

  std::unique_ptr<Player> player;
  std::unique_ptr<VideoOutput> output;
  base::Subscription frameSub;
  int frames = 0;
};

TEST_F(VideoOutputTest, SoftwareFrameShowsTheTestPattern) {
  start({.enableHardwareAcceleration = false});
  EXPECT_FALSE(output->hardwareAccelerated());
  expectBars(*output->frame());
}

TEST_F(VideoOutputTest, FillsTheEnginesPixelBuffer) {
  auto buffer = ui::PixelBuffer::make();
  int heard = 0;
  auto sub = buffer->listen([&] { ++heard; });
  start({.enableHardwareAcceleration = false, .target = buffer});
  ASSERT_TRUE(runUntil([&] { return heard > 0; }));
  ASSERT_EQ(buffer->width(), 320);
  buffer->read([&](cairo_surface_t* s) {
    cairo_surface_flush(s);
    VideoFrame copy{.width = cairo_image_surface_get_width(s),
                    .height = cairo_image_surface_get_height(s),
                    .stride = cairo_image_surface_get_stride(s)};
    const auto* data = cairo_image_surface_get_data(s);
    copy.pixels.assign(data, data + static_cast<std::size_t>(copy.stride) * copy.height);
    expectBars(copy);
  });
}

TEST_F(VideoOutputTest, DrawsIntoTheBufferAtTheSizeItIsShownAtNeverLarger) {
  auto buffer = ui::PixelBuffer::make();
  start({.enableHardwareAcceleration = false, .target = buffer});
  EXPECT_EQ(buffer->width(), 320);  // not shown anywhere yet: the video's size
  struct Case {
    int boxWidth, boxHeight, width, height;
  };
  // Paused all along: each new size redraws the frame on show.
  for (const Case& c : {Case{160, 200, 160, 120}, Case{1000, 90, 120, 90}, Case{1920, 1080, 320, 240}}) {
    buffer->setShownSize(c.boxWidth, c.boxHeight);
    ASSERT_TRUE(runUntil([&] { return buffer->width() == c.width; })) << c.boxWidth << "x" << c.boxHeight;
    EXPECT_EQ(buffer->height(), c.height);
  }
  expectBars(*output->frame());

  // Told the same size again, or a box the frame already fits: nothing is drawn.
  ASSERT_TRUE(runUntil([&] { return output->sizeSettled(); }));
  for (int i = 0; i < 2; ++i) {
    const auto drawn = buffer->frameCount();
    if (i == 0) {
      buffer->setShownSize(1280, 720);
    } else {
      output->setSize(0, 0);
    }
    ASSERT_TRUE(runUntil([&] { return output->sizeSettled(); }));
    EXPECT_EQ(buffer->frameCount(), drawn) << i;
  }
}

TEST_F(VideoOutputTest, OpenGlPathRendersTheTestPatternOrFallsBack) {
  auto buffer = ui::PixelBuffer::make();
  start({.enableHardwareAcceleration = true, .acceptOpenGlOnCpu = true, .target = buffer});
  // Under Xvfb Mesa's software OpenGL serves the off-screen context.
  std::cerr << "[video] OpenGL path in use: " << output->hardwareAccelerated() << "\n";
  expectBars(*output->frame());
  // 300 wide: the buffer's rows are longer than the picture's.
  buffer->setShownSize(300, 300);
  ASSERT_TRUE(runUntil([&] { return output->frame()->width == 300; }));
  expectBars(*output->frame(), 300, 225);
}

// Whether OpenGL (on the CPU or not) serves an output here; that output is gone again on return.
bool openGlServes() {
  Player probe;
  VideoOutput accepting(probe, {.enableHardwareAcceleration = true, .acceptOpenGlOnCpu = true});
  runUntil(accepting.ready());
  return accepting.hardwareAccelerated();
}

TEST_F(VideoOutputTest, PassesOverOpenGlDrawnOnTheCpu) {
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // Mesa's llvmpipe, GPU or not
  if (!openGlServes()) GTEST_SKIP() << "no OpenGL in this process at all";
  start({.enableHardwareAcceleration = true});
  EXPECT_FALSE(output->hardwareAccelerated());
  expectBars(*output->frame());
}

TEST_F(VideoOutputTest, AnOutputGoingAwayLeavesOpenGlToTheNext) {
  if (!openGlServes()) GTEST_SKIP() << "no OpenGL in this process at all";
  start({.enableHardwareAcceleration = true, .acceptOpenGlOnCpu = true});
  EXPECT_TRUE(output->hardwareAccelerated());
  expectBars(*output->frame());
}

TEST_F(VideoOutputTest, FallsBackToSoftwareWhenOpenGlIsMissing) {
  // No EGL vendor library at all: OpenGL cannot start in this process.
  ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
  ::setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
  start({.enableHardwareAcceleration = true});
  EXPECT_FALSE(output->hardwareAccelerated());
  expectBars(*output->frame());
}

TEST_F(VideoOutputTest, DrawsOnlyTheFramesLibmpvHasAndFollowsTheSize) {
  start({.enableHardwareAcceleration = false, .width = 160, .height = 120});
  EXPECT_EQ(output->frame()->width, 160);
  output->setSize(0, 0);
  ASSERT_TRUE(runUntil([&] { return output->frame()->width == 320; }));

  // 4 s at 25 fps hold 100 frames: playing from 1 s to the end draws about 75, not one per wake-up.
  const int before = frames;
  runUntil(player->play());
  ASSERT_TRUE(runUntil([&] { return player->state().completed; }));
  // A redraw at another size comes after every frame drawn before it.
  output->setSize(160, 120);
  ASSERT_TRUE(runUntil([&] { return output->frame()->width == 160; }));
  const int played = frames - before - 1;
  EXPECT_GE(played, 40);
  EXPECT_LE(played, 80);
}

TEST_F(VideoOutputTest, DisposingDuringPlaybackIsSafeInEitherOrder) {
  start({.enableHardwareAcceleration = false}, {.play = true});
  ASSERT_TRUE(runUntil([&] { return frames > 3; }));
  // The player first: the output still holds libmpv until its context is freed.
  player->dispose();
  const int seen = frames;
  // Another player of the clip keeps time: while it shows eight frames, the disposed one shows none.
  {
    Player pace;
    runUntil(pace.setProperty("ao", "null"));
    VideoOutput paceOutput(pace, {.enableHardwareAcceleration = false});
    runUntil(paceOutput.ready());
    int paced = 0;
    auto sub = paceOutput.frameReady.connect([&] { ++paced; });
    runUntil(pace.open(testing_media::barsClip(), {.play = true}));
    ASSERT_TRUE(runUntil([&] { return paced >= 8; }));
  }
  output->dispose();
  EXPECT_LE(frames, seen + 2);
  output.reset();
  EXPECT_TRUE(runUntil([] { return Player::liveCores() == 0; }));
}

}  // namespace
}  // namespace platform::video
