#include "ui/image/paint_image.h"

#include <algorithm>
#include <cmath>

namespace ui {

FitRects fitRects(BoxFit fit, double iw, double ih, double bw, double bh, double ax, double ay) {
  FitRects r;
  if (iw <= 0 || ih <= 0 || bw <= 0 || bh <= 0) return r;
  double sw = iw, sh = ih;  // source size
  double dw = bw, dh = bh;  // destination size
  const bool boxWider = bw / bh > iw / ih;
  switch (fit) {
    case BoxFit::fill:
      break;
    case BoxFit::contain:
      if (boxWider) {
        dw = iw * bh / ih;
      } else {
        dh = ih * bw / iw;
      }
      break;
    case BoxFit::cover:
      if (boxWider) {
        sh = iw * bh / bw;
      } else {
        sw = ih * bw / bh;
      }
      break;
    case BoxFit::fitWidth:
      if (boxWider) {
        sh = iw * bh / bw;
      } else {
        dh = ih * bw / iw;
      }
      break;
    case BoxFit::fitHeight:
      if (boxWider) {
        dw = iw * bh / ih;
      } else {
        sw = ih * bw / bh;
      }
      break;
    case BoxFit::none:
      sw = std::min(iw, bw);
      sh = std::min(ih, bh);
      dw = sw;
      dh = sh;
      break;
    case BoxFit::scaleDown:
      if (boxWider) {
        dw = iw * bh / ih;
      } else {
        dh = ih * bw / iw;
      }
      if (dw > iw || dh > ih) {
        dw = iw;
        dh = ih;
      }
      break;
  }
  const auto place = [](double outer, double inner, double align) { return (outer - inner) * (align + 1) / 2; };
  r.srcW = sw;
  r.srcH = sh;
  r.srcX = place(iw, sw, ax);
  r.srcY = place(ih, sh, ay);
  r.dstW = dw;
  r.dstH = dh;
  r.dstX = place(bw, dw, ax);
  r.dstY = place(bh, dh, ay);
  return r;
}

namespace {

// Lays the picture down 1:1 at a whole device pixel when it is within a device pixel of the size
// it is drawn at (the box's clips already set); false when cr's transform or the sizes say no.
bool paintWholePixels(cairo_t* cr, const RasterImage& image, const Rect& dst, const FitRects& r, const ImagePaint& p) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
  const double dw = dst.width * m.xx, dh = dst.height * m.yy;
  if (std::abs(dw - r.srcW) >= 1 || std::abs(dh - r.srcH) >= 1) return false;
  double x = dst.x, y = dst.y;
  cairo_user_to_device(cr, &x, &y);
  // The shown part keeps its place by its alignment point; the picture's origin goes to a whole pixel.
  const double fx = (p.alignment.x + 1) / 2, fy = (p.alignment.y + 1) / 2;
  const double ox = std::round(x + fx * dw - (r.srcX + fx * r.srcW));
  const double oy = std::round(y + fy * dh - (r.srcY + fy * r.srcH));
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, image.surface(), ox, oy);
  // Pad: a picture a little smaller than the box still reaches its edges.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  return true;
}

}  // namespace

void paintImage(cairo_t* cr, const RasterImage& image, const Rect& box, const ImagePaint& p) {
  const double x = box.x, y = box.y, w = box.width, h = box.height;
  if (p.opacity <= 0 || w <= 0 || h <= 0) return;
  const FitRects r = fitRects(p.fit, image.width(), image.height(), w, h, p.alignment.x, p.alignment.y);
  if (r.srcW <= 0 || r.srcH <= 0 || r.dstW <= 0 || r.dstH <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  const Rect dst{x + r.dstX, y + r.dstY, r.dstW, r.dstH};
  cairo_rectangle(cr, dst.x, dst.y, dst.width, dst.height);
  cairo_clip(cr);
  if (!p.wholePixels || !paintWholePixels(cr, image, dst, r, p)) {
    const double sx = r.dstW / r.srcW, sy = r.dstH / r.srcH;
    cairo_translate(cr, dst.x - r.srcX * sx, dst.y - r.srcY * sy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Pad: the edge pixels are not blended with transparency outside the picture.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, !p.smooth                ? CAIRO_FILTER_NEAREST
                                      : (sx < 0.5 || sy < 0.5) ? CAIRO_FILTER_GOOD
                                                               : CAIRO_FILTER_BILINEAR);
  }
  if (p.opacity >= 1) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, p.opacity);
  }
  cairo_restore(cr);
}

namespace {
class PictureDecoration final : public DecorationImage {
 public:
  PictureDecoration(ImageRef image, ImagePaint paint) : _image(std::move(image)), _paint(paint) {}
  void paint(cairo_t* cr, const Rect& rect) const override {
    if (_image) paintImage(cr, *_image, rect, _paint);
  }

 private:
  ImageRef _image;
  ImagePaint _paint;
};
}  // namespace

std::shared_ptr<const DecorationImage> imageDecoration(ImageRef image, ImagePaint paint) {
  return std::make_shared<PictureDecoration>(std::move(image), paint);
}

}  // namespace ui
