/*
 * Pictures part of the interface in two ways: by copying device pixels out of the stage's frame,
 * or by painting a render box again onto a surface of its own. captureAfterFrame() asks for a
 * frame, waits for its post-frame callback and then makes the copy. Both ways hand the finished
 * surface to an image, or give null when the key leads to nothing that can be pictured.
 */
#include "ui/image/capture.h"

#include <algorithm>
#include <cmath>

#include "../core/tree/detached_paint.h"
#include "base/async/event.h"
#include "ui/decoration.h"
#include "ui/element.h"
#include "ui/stage.h"

namespace ui {

Ref CaptureBoundary(GlobalKey key, Ref child) { return Keyed(std::move(key), RepaintBoundary(std::move(child))); }

ImageRef captureImage(const GlobalKey& key) {
  Element* e = key.currentElement();
  if (!e || !e->owner()) return nullptr;
  RenderBox* box = e->renderBox();
  Stage& stage = *e->owner();
  cairo_surface_t* frame = stage.surface();
  if (!box || !frame) return nullptr;
  const Rect r = box->globalRect();
  if (r.isEmpty()) return nullptr;
  const double dpr = stage.devicePixelRatio();
  // Edges round outwards so pixels the box covers only in part are kept: at ratio 1.5, edges 1 and
  // 3 become 1.5 and 4.5, giving x = 1 and w = 4.
  const int x = static_cast<int>(std::floor(r.x * dpr)), y = static_cast<int>(std::floor(r.y * dpr));
  const int w = std::max(1, static_cast<int>(std::ceil(r.right() * dpr)) - x);
  const int h = std::max(1, static_cast<int>(std::ceil(r.bottom() * dpr)) - y);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(out);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, frame, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  return RasterImage::adopt(out);
}

base::Task<ImageRef> captureAfterFrame(GlobalKey key) {
  Element* e = key.currentElement();
  if (!e || !e->owner()) co_return nullptr;
  Stage& stage = *e->owner();
  base::Event painted;
  stage.scheduler().addPostFrameCallback([painted]() mutable { painted.set(); });
  stage.requestFrame();
  co_await painted.wait();
  // Looked up afresh by key, as the element may have gone during the wait.
  co_return captureImage(key);
}

ImageRef renderOffscreen(const GlobalKey& key, double pixelRatio) {
  Element* e = key.currentElement();
  RenderBox* box = e ? e->renderBox() : nullptr;
  if (!box || box->needsLayout() || box->size().isEmpty() || !(pixelRatio > 0)) return nullptr;
  // The 1e-6 keeps rounding error from adding a pixel: 100 * 1.1 comes out just above 110, which
  // ceil alone would make 111.
  const int w = std::max(1, static_cast<int>(std::ceil(box->size().width * pixelRatio - 1e-6)));
  const int h = std::max(1, static_cast<int>(std::ceil(box->size().height * pixelRatio - 1e-6)));
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, pixelRatio, pixelRatio);
  try {
    detail::paintDetached(cr, pixelRatio, *box);
  } catch (...) {
    cairo_destroy(cr);
    cairo_surface_destroy(out);
    throw;
  }
  cairo_destroy(cr);
  return RasterImage::adopt(out);
}

}  // namespace ui
