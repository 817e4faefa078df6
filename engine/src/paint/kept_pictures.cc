#include "kept_pictures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "kept_surfaces.h"
#include "ui/idle_work.h"
#include "ui/warm_up.h"

namespace ui::detail {

namespace {

constexpr int kMargin = 2;  // device pixels around the box (antialiased edges)
constexpr double kMaxSide = 2048;

// Absorbs floating point noise, so 0.25 and 0.2500001 share a key. A fraction of 0.99997 becomes
// 1, which still lands rightly because it is added to the floored pixel.
double quantized(double v) { return std::round(v * 1e4) / 1e4; }

KeptSurfaces<std::string>& kept() {
  static auto* pictures = new KeptSurfaces<std::string>({.maxBytes = 32u << 20});
  return *pictures;
}

int rastered = 0;
double shareMs = kKeptRasterShareMs;
double spentMs = 0;

cairo_surface_t* raster(const Painter& painter, Size size, double scale, double fx, double fy) {
  const auto started = std::chrono::steady_clock::now();
  // Room for the fraction and both margins: 60 wide at scale 1 and fraction 0.25 gives ceil(60.25)
  // + 4 = 65.
  const int w = int(std::ceil(fx + size.width * scale)) + 2 * kMargin;
  const int h = int(std::ceil(fy + size.height * scale)) + 2 * kMargin;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // Moved before scaling, since the margin and fraction are in device pixels.
  cairo_translate(cr, kMargin + fx, kMargin + fy);
  cairo_scale(cr, scale, scale);
  Canvas canvas(cr, scale);
  painter.paint(canvas, size);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  ++rastered;
  spentMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return s;
}

// Where cr puts a picture of size: its scale, the device pixel of its top left and the fraction
// beyond it, and the key of its pixels.
struct Placement {
  double scale = 1, ix = 0, iy = 0, fx = 0, fy = 0;
  std::string key;
};

// A picture of size at device position (x, y), at scale.
std::optional<Placement> placementAt(double scale, double x, double y, const std::string& key, Size size) {
  if (size.width <= 0 || size.height <= 0 || size.width * scale > kMaxSide || size.height * scale > kMaxSide)
    return std::nullopt;
  Placement p{.scale = scale, .ix = std::floor(x), .iy = std::floor(y)};
  p.fx = quantized(x - p.ix), p.fy = quantized(y - p.iy);
  char shape[128];
  // The whole pixel stays out of the key, so a picture moved by whole pixels is found again.
  std::snprintf(shape, sizeof shape, "%.4f %.4f %.4f %.4f %.4f|", size.width, size.height, scale, p.fx, p.fy);
  p.key = shape + key;
  return p;
}

std::optional<Placement> placementOf(cairo_t* cr, const std::string& key, Size size) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Only an even, upright, unflipped scale passes.
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return std::nullopt;
  return placementAt(m.xx, m.x0, m.y0, key, size);
}

void waitForVariants(const Painter& painter, const Placement& p, Size size);

cairo_surface_t* keptOrRastered(const Painter& painter, const Placement& p, Size size) {
  if (cairo_surface_t* pixels = kept().find(p.key)) return pixels;
  cairo_surface_t* pixels = kept().get(p.key, [&] { return raster(painter, size, p.scale, p.fx, p.fy); });
  // Reached only on a miss; it just queues, so pixels stays valid.
  waitForVariants(painter, p, size);
  return pixels;
}

// Pictures left to the idle turns, each with who waits for it.
struct Waiting {
  Placement placement;
  std::shared_ptr<const Painter> painter;
  Size size;
  std::vector<std::function<void()>> rastered;
};

std::vector<Waiting>& waiting() {
  static auto* list = new std::vector<Waiting>();
  return *list;
}

base::Subscription& idleTurns() {
  static auto* sub = new base::Subscription();
  return *sub;
}

bool rasterOneWaiting() {
  std::vector<Waiting>& list = waiting();
  if (!list.empty()) {
    // Taken off the list first, as rastering may queue variants and move the list's storage.
    Waiting w = std::move(list.front());
    list.erase(list.begin());
    keptOrRastered(*w.painter, w.placement, w.size);
    for (auto& done : w.rastered) done();
  }
  // Looked at again because the raster or a callback may have queued more. Once empty, the
  // subscription is dropped so that wait() posts a new one.
  if (!list.empty()) return true;
  idleTurns() = {};
  return false;
}

void wait(Placement placement, std::shared_ptr<const Painter> painter, Size size, std::function<void()> rastered) {
  std::vector<Waiting>& list = waiting();
  // Asks for the same pixels share one raster, and each caller's callback is kept.
  auto same = std::find_if(list.begin(), list.end(), [&](const Waiting& w) { return w.placement.key == placement.key; });
  if (same == list.end()) {
    list.push_back({std::move(placement), std::move(painter), size, {}});
    same = list.end() - 1;
  }
  if (rastered) same->rastered.push_back(std::move(rastered));
  if (!idleTurns()) idleTurns() = IdleWork::post(&rasterOneWaiting);
}

// The pictures that may take painter's place are rastered in idle turns, where they would be laid.
void waitForVariants(const Painter& painter, const Placement& p, Size size) {
  for (Painter::Variant& v : painter.keptVariants(size)) {
    const std::string key = v.painter ? v.painter->keepKey() : std::string();
    if (key.empty()) continue;
    // The box is in the painter's units: drawn at device x 25 and scale 2, a box at -1 lies at 23.
    const double x = p.ix + p.fx + v.box.x * p.scale, y = p.iy + p.fy + v.box.y * p.scale;
    std::optional<Placement> at = placementAt(p.scale, x, y, key, v.box.size());
    if (at && !kept().find(at->key)) wait(std::move(*at), std::move(v.painter), v.box.size(), {});
  }
}

}  // namespace

bool drawKeptPicture(cairo_t* cr, const Painter& painter, const std::string& key, Size size) {
  const std::optional<Placement> p = placementOf(cr, key, size);
  if (!p) return false;
  layDownAtDevicePixel(cr, keptOrRastered(painter, *p, size), p->ix - kMargin, p->iy - kMargin);
  return true;
}

KeptDraw drawKeptPictureOrStandIn(cairo_t* cr, std::shared_ptr<const Painter> painter, const std::string& key,
                                  Size size, std::function<void()> rastered) {
  const std::optional<Placement> p = placementOf(cr, key, size);
  if (!p) return KeptDraw::unsupported;
  cairo_surface_t* pixels = kept().find(p->key);
  // Checked before a raster, not during: after ones of 1.5 and 3 ms, the next miss waits. Kept
  // pixels are laid down whatever was spent.
  if (!pixels && spentMs >= shareMs) {
    Canvas canvas(cr, p->scale);
    if (painter->paintPlaceholder(canvas, size)) {
      wait(*p, std::move(painter), size, std::move(rastered));
      return KeptDraw::standIn;
    }
  }
  if (!pixels) pixels = keptOrRastered(*painter, *p, size);
  layDownAtDevicePixel(cr, pixels, p->ix - kMargin, p->iy - kMargin);
  return KeptDraw::drawn;
}

void keptPicturesNewFrame() { spentMs = 0; }

void setKeptRasterShareForTest(double ms) { shareMs = ms; }

int keptPicturesRastered() { return rastered; }

// Callbacks still waiting are dropped uncalled.
void clearKeptPictures() {
  kept().clear();
  waiting().clear();
  idleTurns() = {};
}

}  // namespace ui::detail

namespace ui {

void warmUpPainter(const Painter& painter, Size size, double pixelRatio) {
  const std::string key = painter.keepKey();
  if (key.empty()) return;
  // Drawn as a frame draws it, at a whole device pixel.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  // One pixel is enough, as only the matrix matters here and the raster goes to its own surface.
  // It serves later draws at this same scale and size that fall on whole device pixels.
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, pixelRatio, pixelRatio);
  detail::drawKeptPicture(cr, painter, key, size);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

int keptPaintersRastered() { return detail::keptPicturesRastered(); }

}  // namespace ui
