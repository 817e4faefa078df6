/*
 * Passes frames from a producer to readers through two surfaces, so that a slow draw does not hold
 * readers up. draw takes the back surface out under _lock, fills it with only _drawing held, then
 * swaps it in; write fills the front surface with _lock held throughout. Neither announces a
 * frame: that is frameReady's job, which wakes the loop once for a burst of calls. In the other
 * direction, viewers report the sizes they show, and the largest is published in an atomic.
 */
#include "ui/image/pixel_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/async/worker.h"

namespace ui {

namespace {

const cairo_user_data_key_t kPixels{};

// Rows and the first pixel on 64-byte boundaries: producers such as libmpv's
// software renderer write straight into them with their fast SIMD paths, which
// otherwise draw elsewhere and copy. New pixels are zero (black, or clear).
cairo_surface_t* alignedSurface(cairo_format_t format, int width, int height) {
  // A width of 100 needs 400 bytes a row and gets 448. The rounded stride also makes the total
  // size a multiple of 64, which aligned_alloc asks for.
  const int stride = (cairo_format_stride_for_width(format, width) + 63) / 64 * 64;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  void* data = std::aligned_alloc(64, bytes);
  if (!data) return nullptr;
  std::memset(data, 0, bytes);
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, width, height, stride);
  // Once the user data is attached, destroying the surface frees the pixels. On failure that hook
  // is not in place, so they are freed by hand, after the surface that points at them.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kPixels, data, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    std::free(data);
    return nullptr;
  }
  return s;
}

bool sized(cairo_surface_t* s, int width, int height) {
  return s && cairo_image_surface_get_width(s) == width && cairo_image_surface_get_height(s) == height;
}

void drawInto(cairo_surface_t* s, const std::function<void(PixelBuffer::Frame&)>& fn) {
  cairo_surface_flush(s);
  PixelBuffer::Frame f{cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                       cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s)};
  fn(f);
  cairo_surface_mark_dirty(s);
}

}  // namespace

std::shared_ptr<PixelBuffer> PixelBuffer::make(bool opaque) {
  return std::shared_ptr<PixelBuffer>(new PixelBuffer(opaque));
}

PixelBuffer::~PixelBuffer() {
  if (_surface) cairo_surface_destroy(_surface);
  if (_back) cairo_surface_destroy(_back);
}

// Consumes s: it is either returned or destroyed, so the caller must replace its pointer with the
// result, which is null when allocation fails. A reused surface still holds the pixels of an
// earlier frame.
cairo_surface_t* PixelBuffer::surfaceFor(cairo_surface_t* s, int width, int height) const {
  if (sized(s, width, height)) return s;
  if (s) cairo_surface_destroy(s);
  return alignedSurface(_opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
}

void PixelBuffer::write(int width, int height, const std::function<void(Frame&)>& fn) {
  if (width <= 0 || height <= 0) return;
  std::lock_guard hold(_lock);
  _surface = surfaceFor(_surface, width, height);
  if (_surface) drawInto(_surface, fn);
}

void PixelBuffer::draw(int width, int height, const std::function<bool(Frame&)>& fn) {
  if (width <= 0 || height <= 0) return;
  std::lock_guard<std::mutex> producer(_drawing);
  cairo_surface_t* back = nullptr;
  {
    std::lock_guard hold(_lock);
    // Taken out of the member, the back surface belongs to this call alone, so fn can run without
    // _lock.
    back = std::exchange(_back, nullptr);
  }
  back = surfaceFor(back, width, height);
  if (!back) return;
  bool drawn = false;
  drawInto(back, [&](Frame& f) { drawn = fn(f); });
  std::lock_guard hold(_lock);
  // If fn reports nothing drawn, the surface becomes the spare again and the shown frame stays.
  _back = drawn ? std::exchange(_surface, back) : back;
}

void PixelBuffer::frameReady() {
  _frames.fetch_add(1);
  if (_posted.exchange(true)) return;  // one wake-up is already on its way
  std::weak_ptr<PixelBuffer> weak = weak_from_this();
  base::postToLoop([weak] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before emitting, so a frame that arrives while listeners run posts another wake-up
    // instead of going unnoticed.
    self->_posted.store(false);
    self->_ready.emit();
  });
}

// fn runs with _lock held, so a producer on another thread waits to write or swap until it
// returns. It gets null before the first frame.
void PixelBuffer::read(const std::function<void(cairo_surface_t*)>& fn) const {
  std::lock_guard hold(_lock);
  fn(_surface);
}

ImageRef PixelBuffer::snapshot() const {
  std::lock_guard hold(_lock);
  if (!_surface) return nullptr;
  const int w = cairo_image_surface_get_width(_surface), h = cairo_image_surface_get_height(_surface);
  cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(_surface), w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, _surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return RasterImage::adopt(copy);
}

void PixelBuffer::setShownSize(int width, int height, const void* viewer) {
  _viewers[viewer] = {std::max(width, 0), std::max(height, 0)};
  updateShownSize();
}

void PixelBuffer::forgetShownSize(const void* viewer) {
  if (_viewers.erase(viewer)) updateShownSize();
}

void PixelBuffer::updateShownSize() {
  Extent largest;
  // Width and height are maximised separately: viewers of 300x100 and 200x400 give 300x400.
  for (const auto& [viewer, e] : _viewers) {
    largest.width = std::max(largest.width, e.width);
    largest.height = std::max(largest.height, e.height);
  }
  // Packed into one value so that shownSize, which takes no lock, cannot pair a new width with an
  // old height.
  const std::uint64_t packed = (std::uint64_t(largest.width) << 32) | std::uint32_t(largest.height);
  if (_shown.exchange(packed) != packed) _shownChanged.emit();
}

PixelBuffer::Extent PixelBuffer::shownSize() const {
  const std::uint64_t packed = _shown.load();
  return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffu)};
}

int PixelBuffer::width() const {
  std::lock_guard hold(_lock);
  return _surface ? cairo_image_surface_get_width(_surface) : 0;
}

int PixelBuffer::height() const {
  std::lock_guard hold(_lock);
  return _surface ? cairo_image_surface_get_height(_surface) : 0;
}

}  // namespace ui
