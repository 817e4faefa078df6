#include "ui/image/texture_view.h"

#include <cmath>

#include "ui/render_view.h"

namespace ui {

namespace {

struct RenderTexture final : RenderBox {
  struct Props {
    PixelBufferRef buffer;
    TextureOptions o;
    bool operator==(const Props& p) const {
      return buffer == p.buffer && o.width == p.o.width && o.height == p.o.height && o.fit == p.o.fit &&
             o.alignment == p.o.alignment && o.smooth == p.o.smooth;
    }
  };
  explicit RenderTexture(const Props& p) { setProps(p); }
  void setProps(const Props& p) {
    if (_p == p && _sub) return;
    const bool newBuffer = p.buffer != _p.buffer || !_sub;
    _p = p;
    if (newBuffer) {
      _sub.reset();
      if (_p.buffer) _sub = _p.buffer->listen([this] { onFrame(); });
    }
    markNeedsLayout();
  }
  void onFrame() {
    const Size s = frameSize();
    if (!(s == _laidOutFrame)) {
      markNeedsLayout();
    } else {
      markNeedsPaint();
    }
  }
  Size frameSize() const { return _p.buffer ? Size{double(_p.buffer->width()), double(_p.buffer->height())} : Size{}; }
  void performLayout() override {
    _laidOutFrame = frameSize();
    const Constraints c = constraints().tighten(_p.o.width, _p.o.height);
    if (c.isTight()) {
      setSize(c.smallest());
      return;
    }
    if (_laidOutFrame.isEmpty()) {
      // No frame yet: hold the space the player will take, when there is a bound.
      const bool bounded = c.hasBoundedWidth() && c.hasBoundedHeight();
      setSize(bounded ? c.biggest() : c.smallest());
      return;
    }
    setSize(c.constrainWithAspect(_laidOutFrame));
  }
  void paint(PaintContext& cx, Offset offset) override {
    if (!_p.buffer) return;
    const Rect box = Rect::fromOffsetSize(offset, size());
    const double dpr = cx.devicePixelRatio();
    _p.buffer->setShownSize(int(std::lround(box.width * dpr)), int(std::lround(box.height * dpr)));
    cairo_t* cr = cx.cr();
    _p.buffer->read([&](cairo_surface_t* frame) {
      if (!frame) return;
      const int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
      const FitRects r = fitRects(_p.o.fit, w, h, box.width, box.height, _p.o.alignment.x, _p.o.alignment.y);
      if (r.srcW <= 0 || r.dstW <= 0) return;
      cairo_save(cr);
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
      cairo_clip(cr);
      cairo_rectangle(cr, box.x + r.dstX, box.y + r.dstY, r.dstW, r.dstH);
      cairo_clip(cr);
      if (!paintUnscaled(cr, frame, r, box)) {
        const double sx = r.dstW / r.srcW, sy = r.dstH / r.srcH;
        cairo_translate(cr, box.x + r.dstX - r.srcX * sx, box.y + r.dstY - r.srcY * sy);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, frame, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), _p.o.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
      }
      cairo_restore(cr);
    });
  }

  // A whole frame drawn at the size it lands at (within a device pixel) is
  // copied pixel for pixel: resampling it would cost much and only blur it.
  static bool paintUnscaled(cairo_t* cr, cairo_surface_t* frame, const FitRects& r, const Rect& box) {
    const int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || r.srcX != 0 || r.srcY != 0 || r.srcW != w || r.srcH != h) return false;
    double x = box.x + r.dstX, y = box.y + r.dstY, dw = r.dstW, dh = r.dstH;
    cairo_user_to_device(cr, &x, &y);
    cairo_user_to_device_distance(cr, &dw, &dh);
    if (std::abs(dw - w) > 1 || std::abs(dh - h) > 1) return false;
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, frame, std::round(x), std::round(y));
    cairo_paint(cr);
    return true;
  }

  Props _p;
  base::Subscription _sub;
  Size _laidOutFrame;
};

}  // namespace

Ref TextureView(PixelBufferRef buffer, TextureOptions o) {
  return make<RenderView<RenderTexture>>(RenderTexture::Props{std::move(buffer), o});
}

}  // namespace ui
