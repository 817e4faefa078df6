/*
 * Keeps parsed SVG handles and the pixels rendered from them in two least-recently-used caches,
 * each a list with the newest entry in front and a map from key to list position.
 * SvgRasterCache::draw reuses pixels when the document, its device size and its offset within a
 * pixel all match; otherwise it renders, stores and trims. Moving an entry with splice keeps its
 * iterator valid, so the map needs no update on a hit.
 */
#include "svg_raster_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "../paint/kept_surfaces.h"
#include "ui/canvas.h"
#include "ui/warm_up.h"

namespace ui::detail {

namespace {

// Positions and sizes closer than this draw the same pixels.
double quantized(double v) { return std::round(v * 1e4) / 1e4; }

}  // namespace

SvgHandles& SvgHandles::instance() {
  // Held by a pointer that is not deleted, so no destructor releases the handles at exit.
  static auto* handles = new SvgHandles();
  return *handles;
}

// The cache keeps ownership of the handle: a later get for another document may evict and unref
// it. A document that fails to parse is not remembered, so it is parsed and counted again next
// time.
RsvgHandle* SvgHandles::get(const std::string& doc) {
  if (auto it = _index.find(doc); it != _index.end()) {
    _order.splice(_order.begin(), _order, it->second);
    return it->second->second;
  }
  GError* error = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(doc.data()), doc.size(), &error);
  ++_parsed;
  if (!h) {
    if (error) g_error_free(error);
    return nullptr;
  }
  rsvg_handle_set_dpi(h, 96);
  _order.emplace_front(doc, h);
  _index[doc] = _order.begin();
  if (_order.size() > kMax) {
    // The list entry goes last, since its key is still needed to erase the map entry.
    g_object_unref(_order.back().second);
    _index.erase(_order.back().first);
    _order.pop_back();
  }
  return h;
}

SvgRasterCache& SvgRasterCache::instance() {
  static SvgRasterCache cache;
  return cache;
}

SvgRasterCache::~SvgRasterCache() { clear(); }

void SvgRasterCache::clear() {
  for (Entry& e : _order) {
    if (e.pixels) cairo_surface_destroy(e.pixels);
  }
  _order.clear();
  _index.clear();
  _bytes = 0;
}

// Gives nullopt when the cache does not apply (rotation, flip, uneven scale, empty, or over 1024
// device pixels a side), false when rendering failed, and true once drawn.
std::optional<bool> SvgRasterCache::draw(cairo_t* cr, RsvgHandle* h, const std::string& document,
                                         const Rect& viewport) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return std::nullopt;
  const double x = m.xx * viewport.x + m.x0, y = m.yy * viewport.y + m.y0;
  const double w = quantized(m.xx * viewport.width), ht = quantized(m.yy * viewport.height);
  if (w <= 0 || ht <= 0 || w > 1024 || ht > 1024) return std::nullopt;
  const double ix = std::floor(x), iy = std::floor(y);
  // A left edge at 10.25 splits into pixel 10 and fraction 0.25, so the same pixels also serve
  // 11.25.
  const double fx = quantized(x - ix), fy = quantized(y - iy);
  char shape[96];
  std::snprintf(shape, sizeof shape, "%.4f %.4f %.4f %.4f|", w, ht, fx, fy);
  std::string key = shape + document;
  cairo_surface_t* pixels = nullptr;
  if (auto it = _index.find(key); it != _index.end()) {
    _order.splice(_order.begin(), _order, it->second);
    pixels = it->second->pixels;
  } else {
    pixels = render(h, w, ht, fx, fy);
    const std::size_t bytes = pixels ? std::size_t(cairo_image_surface_get_stride(pixels)) *
                                           std::size_t(cairo_image_surface_get_height(pixels))
                                     : 0;
    // A failed render is stored too, as null with 0 bytes, so it is not retried while its entry
    // lasts.
    _order.push_front({key, pixels, bytes});
    _index.emplace(std::move(key), _order.begin());
    _bytes += bytes;
    trim();
  }
  if (!pixels) return false;  // its vectors would fail the same way
  layDownAtDevicePixel(cr, pixels, ix - kMargin, iy - kMargin);
  return true;
}

cairo_surface_t* SvgRasterCache::render(RsvgHandle* h, double w, double ht, double fx, double fy) {
  // The fraction can spill into one more pixel: 0.5 plus a width of 20 needs 21, before the
  // margins.
  const int pw = int(std::ceil(fx + w)) + 2 * kMargin, ph = int(std::ceil(fy + ht)) + 2 * kMargin;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(s);
  const RsvgRectangle vp{kMargin + fx, kMargin + fy, w, ht};
  GError* error = nullptr;
  const bool ok = rsvg_handle_render_document(h, cr, &vp, &error);
  if (error) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  ++_rendered;
  if (!ok) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

void SvgRasterCache::trim() {
  // Stops at one entry, even over the limit, because draw is about to use the pixels it just put
  // in front.
  while (_bytes > kMaxBytes && _order.size() > 1) {
    Entry& last = _order.back();
    _bytes -= last.bytes;
    if (last.pixels) cairo_surface_destroy(last.pixels);
    _index.erase(last.key);
    _order.pop_back();
  }
}

}  // namespace ui::detail

namespace ui {

void warmUpSvg(const std::string& document, Size size, double pixelRatio) {
  // Drawn as a frame draws it, at a whole device pixel, into a scratch surface that holds it.
  const int w = std::max(1, int(std::ceil(size.width * pixelRatio)));
  // Rounded up so a partial last pixel fits, and at least 1 so that an empty size still gives a
  // usable surface.
  const int h = std::max(1, int(std::ceil(size.height * pixelRatio)));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, pixelRatio, pixelRatio);
  Canvas(cr, pixelRatio).drawSvg(document, Rect::fromOffsetSize({}, size));
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

int svgDocumentsParsed() { return detail::SvgHandles::instance().parsed(); }
int svgRastersRendered() { return detail::SvgRasterCache::instance().rendered(); }

}  // namespace ui
