#pragma once
// PNG encoding of pixels (Cairo's writer).

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/image/raster_image.h"

namespace ui {

// Throws ImageError when Cairo cannot encode the surface.
std::vector<std::uint8_t> encodePng(cairo_surface_t* surface);
std::vector<std::uint8_t> encodePng(const RasterImage& image);
// Writes the PNG to path (replacing it); throws ImageError on failure.
void writePng(cairo_surface_t* surface, const std::string& path);
void writePng(const RasterImage& image, const std::string& path);

}  // namespace ui
