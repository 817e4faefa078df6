#pragma once
// RasterImage: decoded pixels, immutable once made, shared as ImageRef.
// Held as a Cairo image surface (ARGB32, premultiplied alpha) so painting is a
// plain set-source; toRgba() gives straight RGBA bytes for code that reads pixels.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RasterImage;
using ImageRef = std::shared_ptr<const RasterImage>;

class RasterImage {
 public:
  // Takes over one reference to an ARGB32 or RGB24 image surface. Throws ImageError
  // when the surface failed.
  static ImageRef adopt(cairo_surface_t* surface);
  // Copies straight-alpha RGBA bytes (width * height * 4, rows without padding).
  static ImageRef fromRgba(std::span<const std::uint8_t> rgba, int width, int height);

  ~RasterImage();
  RasterImage(const RasterImage&) = delete;
  RasterImage& operator=(const RasterImage&) = delete;

  int width() const { return _width; }
  int height() const { return _height; }
  // Memory held by the pixels (what the image cache counts).
  std::size_t byteSize() const { return static_cast<std::size_t>(_stride) * static_cast<std::size_t>(_height); }
  // For painting; owned by the image.
  cairo_surface_t* surface() const { return _surface; }

  // Straight RGBA bytes, rows without padding.
  std::vector<std::uint8_t> toRgba() const;
  // One pixel as straight 0xAARRGGBB.
  std::uint32_t pixel(int x, int y) const;

 private:
  explicit RasterImage(cairo_surface_t* s);
  cairo_surface_t* _surface;
  int _width, _height, _stride;
};

}  // namespace ui
