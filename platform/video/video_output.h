#pragma once
// The video output of a player: libmpv's render API draws each new frame into
// a pixel buffer that a texture view shows.
//
// Frames are rendered on the output's own thread, only when libmpv says a new
// one is ready (or the size to draw at changed), and handed to the loop
// (frameReady). A texture view's buffer is drawn into directly, at the size the
// view shows it when that is smaller than the video, so painting copies the
// picture without scaling it. With hardware acceleration
// the frame is drawn through OpenGL (an off-screen EGL context, so hardware
// decoders can hand frames over without a copy); when OpenGL cannot be set up,
// or is drawn on the CPU, the output falls back to libmpv's software renderer.
//
//   platform::video::VideoOutput output(player, {.enableHardwareAcceleration = !softwareRender});
//   co_await output.ready();
//   auto sub = output.frameReady.connect([&] { view.show(output.frame()); });
// or, for the engine's texture view, {.target = ui::PixelBuffer::make()}.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "platform/video/player.h"
#include "ui/image/pixel_buffer.h"

namespace platform::video {

// One picture: rows of B, G, R, X bytes (cairo's RGB24 on little-endian machines).
struct VideoFrame {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;
  // Counts frames of this output, from 1.
  std::uint64_t serial = 0;

  // 0xRRGGBB of one pixel.
  unsigned rgbAt(int x, int y) const {
    const std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
    return (unsigned(p[2]) << 16) | (unsigned(p[1]) << 8) | unsigned(p[0]);
  }
};

struct VideoOutputConfiguration {
  // Try the OpenGL path first; false renders in software only. OpenGL drawn by
  // Mesa's rasterisers on the CPU (llvmpipe) counts as unavailable, unless
  // acceptOpenGlOnCpu (for tests of the OpenGL path on machines without a GPU).
  bool enableHardwareAcceleration = true;
  bool acceptOpenGlOnCpu = false;
  // The size frames are drawn at; 0 takes the video's display size (with a
  // target, scaled down to the size the target is shown at when smaller).
  int width = 0;
  int height = 0;
  // The engine's buffer a texture view shows; frames are drawn straight into it.
  ui::PixelBufferRef target;
};

class VideoOutput {
 public:
  VideoOutput(Player& player, VideoOutputConfiguration configuration = {});
  ~VideoOutput();
  VideoOutput(const VideoOutput&) = delete;
  VideoOutput& operator=(const VideoOutput&) = delete;

  // Completes once the render context exists and the player draws into it.
  base::Task<> ready();
  bool isReady() const;
  // True when frames go through OpenGL (false before ready, and after a fallback).
  bool hardwareAccelerated() const;

  // Changes the size frames are drawn at (0, 0: as the configuration's 0).
  void setSize(int width, int height);
  // Whether the render thread has handled every size change asked so far (here or by the
  // target's shown size): drawn again, or found to need no drawing.
  bool sizeSettled() const;

  // The latest frame, or null before the first. With a target its pixels are
  // copied out of the target when asked (the target holds the picture on show).
  std::shared_ptr<const VideoFrame> frame() const;
  // Whether a picture is on show: a frame with a width and a height.
  bool hasPicture() const;

  base::Signal<> frameReady;

  // Stops rendering; the render context is released on the output's thread.
  void dispose();

 private:
  struct Shared;
  std::shared_ptr<Shared> _shared;
  base::Subscription _paramsSub;
  base::Subscription _shownSub;
};

}  // namespace platform::video
