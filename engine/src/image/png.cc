/*
 * Encodes a surface to PNG in memory and writes files from those bytes, so a failed encoding
 * throws before the target path is touched. The RasterImage overloads forward their surface to the
 * ones that do the work.
 */
#include "ui/image/png.h"

#include <glib.h>

namespace ui {

std::vector<std::uint8_t> encodePng(cairo_surface_t* surface) {
  std::vector<std::uint8_t> out;
  if (!surface) throw ImageError("cannot encode PNG: no surface");
  cairo_surface_flush(surface);
  const cairo_status_t st = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
        // Cairo delivers the PNG in pieces, so each call appends to the vector passed as the
        // closure.
        auto* v = static_cast<std::vector<std::uint8_t>*>(closure);
        v->insert(v->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  if (st != CAIRO_STATUS_SUCCESS) throw ImageError(std::string("cannot encode PNG: ") + cairo_status_to_string(st));
  return out;
}

std::vector<std::uint8_t> encodePng(const RasterImage& image) { return encodePng(image.surface()); }

void writePng(cairo_surface_t* surface, const std::string& path) {
  const std::vector<std::uint8_t> bytes = encodePng(surface);
  GError* error = nullptr;
  // Written beside and renamed into place, so a reader never sees half a file.
  if (!g_file_set_contents(path.c_str(), reinterpret_cast<const gchar*>(bytes.data()),
                           static_cast<gssize>(bytes.size()), &error)) {
    // Copied out first, because g_clear_error frees the message along with the error.
    std::string msg = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw ImageError("cannot write " + path + ": " + msg);
  }
}

void writePng(const RasterImage& image, const std::string& path) { writePng(image.surface(), path); }

}  // namespace ui
