/*
 * Wraps a 32-bit cairo image surface and converts between its premultiplied words and plain RGBA
 * bytes. Surfaces come in through adopt, which checks and flushes them; the image then owns its
 * surface until it is destroyed. fromRgba ends in adopt too, and toRgba reads through pixel.
 */
#include "ui/image/raster_image.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {
// Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain division
// gives 100.
std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }
// Alpha 0 keeps no colour and would divide by zero; the cap covers a colour larger than its alpha.
// Low alpha loses detail: 200 at alpha 1 is stored as 1 and comes back as 255.
std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  return a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}
}  // namespace

RasterImage::RasterImage(cairo_surface_t* s)
    : _surface(s),
      _width(cairo_image_surface_get_width(s)),
      _height(cairo_image_surface_get_height(s)),
      _stride(cairo_image_surface_get_stride(s)) {}

RasterImage::~RasterImage() { cairo_surface_destroy(_surface); }

// Takes ownership even when it throws: a refused surface is destroyed here, so the caller must not
// use or destroy it afterwards.
ImageRef RasterImage::adopt(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    const char* why = surface ? cairo_status_to_string(cairo_surface_status(surface)) : "no surface";
    if (surface) cairo_surface_destroy(surface);
    throw ImageError(std::string("image surface failed: ") + why);
  }
  const cairo_format_t f = cairo_image_surface_get_format(surface);
  if (f != CAIRO_FORMAT_ARGB32 && f != CAIRO_FORMAT_RGB24) {
    cairo_surface_destroy(surface);
    throw ImageError("image surface is not 32-bit");
  }
  cairo_surface_flush(surface);
  return ImageRef(new RasterImage(surface));
}

ImageRef RasterImage::fromRgba(std::span<const std::uint8_t> rgba, int width, int height) {
  // The cast makes the product a size_t, so large sizes do not overflow int. A longer span is
  // accepted and its tail ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    throw ImageError("RGBA pixels do not match their size");
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return adopt(s);  // throws
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, src += 4) {
      const std::uint8_t a = src[3];
      row[x] = (std::uint32_t(a) << 24) | (std::uint32_t(premultiply(src[0], a)) << 16) |
               (std::uint32_t(premultiply(src[1], a)) << 8) | premultiply(src[2], a);
    }
  }
  cairo_surface_mark_dirty(s);
  return adopt(s);
}

// Gives alpha, red, green, blue from the top byte down, not premultiplied. Outside the picture it
// gives 0, the same as a clear pixel.
std::uint32_t RasterImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
  const std::uint8_t* data = cairo_image_surface_get_data(_surface);
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * _stride)[x];
  // RGB24 leaves the top byte undefined, so alpha is set to 255, at which unpremultiply returns
  // colours unchanged.
  const bool opaque = cairo_image_surface_get_format(_surface) == CAIRO_FORMAT_RGB24;
  const std::uint8_t a = opaque ? 255 : std::uint8_t(p >> 24);
  const std::uint8_t r = unpremultiply(std::uint8_t(p >> 16), a);
  const std::uint8_t g = unpremultiply(std::uint8_t(p >> 8), a);
  const std::uint8_t b = unpremultiply(std::uint8_t(p), a);
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

std::vector<std::uint8_t> RasterImage::toRgba() const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(_width) * _height * 4);
  std::uint8_t* dst = out.data();
  for (int y = 0; y < _height; ++y) {
    for (int x = 0; x < _width; ++x, dst += 4) {
      const std::uint32_t p = pixel(x, y);
      dst[0] = std::uint8_t(p >> 16);
      dst[1] = std::uint8_t(p >> 8);
      dst[2] = std::uint8_t(p);
      dst[3] = std::uint8_t(p >> 24);
    }
  }
  return out;
}

}  // namespace ui
