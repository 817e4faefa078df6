#pragma once
// PixelBuffer: a picture that another thread keeps redrawing (video frames).
// The producer writes a frame under the buffer's lock and says it is ready; the
// texture view that shows the buffer repaints on the main loop.
//
//   buffer->write(w, h, [&](ui::PixelBuffer::Frame& f) { render(f.data, f.stride); });
//   buffer->frameReady();   // any thread
//
// A texture view tells the buffer the size it shows it at (shownSize); a
// producer that can draw at any size draws no bigger, so painting needs no
// scaling.
//
// Pixels are Cairo's 32-bit layout: in memory B, G, R, A per pixel on
// little-endian machines. Opaque buffers ignore the fourth byte.

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/observe/signal.h"
#include "ui/image/raster_image.h"

namespace ui {

class PixelBuffer : public std::enable_shared_from_this<PixelBuffer> {
 public:
  struct Frame {
    std::uint8_t* data;
    int width;
    int height;
    int stride;  // bytes per row; rows and data start on 64-byte boundaries
  };

  // opaque: no alpha channel (video); the fourth byte of each pixel is ignored.
  static std::shared_ptr<PixelBuffer> make(bool opaque = true);
  ~PixelBuffer();
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  // Producer side (any thread). Resizes when width or height changed (the new
  // pixels start black or transparent), then lets fn write under the lock.
  void write(int width, int height, const std::function<void(Frame&)>& fn);
  // Producer side (any thread), for a whole new frame: fn draws into a second
  // surface (its pixels are not the current frame's), which then goes on show
  // at once, unless fn answers false. Readers do not wait while fn draws.
  void draw(int width, int height, const std::function<bool(Frame&)>& fn);
  // Producer side (any thread): a new frame is in. Listeners hear it once on the
  // main loop, however many frames came in between.
  void frameReady();

  // Main-loop side: lets fn read the current frame (nullptr before the first
  // write) under the lock. Keep it short: the producer waits meanwhile.
  void read(const std::function<void(cairo_surface_t*)>& fn) const;
  // A copy of the current frame, or nullptr.
  ImageRef snapshot() const;
  int width() const;
  int height() const;
  std::uint64_t frameCount() const { return _frames.load(); }
  bool opaque() const { return _opaque; }

  // Main loop: called after each frameReady().
  [[nodiscard]] base::Subscription listen(std::function<void()> fn) { return _ready.connect(std::move(fn)); }

  // Consumer side (main loop): the box, in device pixels, the picture is fitted
  // into where `viewer` shows it. Where several show it, the largest box counts.
  // Listeners of listenShownSize hear a change.
  void setShownSize(int width, int height, const void* viewer = nullptr);
  // The viewer shows the buffer no more.
  void forgetShownSize(const void* viewer);
  struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
  };
  // Any thread; 0 x 0 until a view has shown the buffer.
  Extent shownSize() const;
  // Main loop: the shown size changed.
  [[nodiscard]] base::Subscription listenShownSize(std::function<void()> fn) {
    return _shownChanged.connect(std::move(fn));
  }

 private:
  explicit PixelBuffer(bool opaque) : _opaque(opaque) {}
  // s when it has the size, else a new surface in its place (null when none can be made).
  cairo_surface_t* surfaceFor(cairo_surface_t* s, int width, int height) const;
  bool _opaque;
  // Recursive: a reader may read the picture again (the stage settling its plane from a paint).
  mutable std::recursive_mutex _lock;
  cairo_surface_t* _surface = nullptr;
  // draw()'s second surface, while it is not being drawn into; one producer draws at a time.
  cairo_surface_t* _back = nullptr;
  std::mutex _drawing;
  std::atomic<bool> _posted{false};
  std::atomic<std::uint64_t> _frames{0};
  base::Signal<> _ready;
  void updateShownSize();
  std::map<const void*, Extent> _viewers;  // main loop only
  std::atomic<std::uint64_t> _shown{0};    // width << 32 | height
  base::Signal<> _shownChanged;
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

}  // namespace ui
