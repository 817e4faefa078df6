#include "ui/image/texture_view.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/render_view.h"

namespace ui {

namespace {

struct RenderTexture final : RenderBox {
  struct Props {
    PixelBufferRef buffer;
    TextureOptions o;
    bool operator==(const Props& p) const {
      return buffer == p.buffer && o.width == p.o.width && o.height == p.o.height && o.fit == p.o.fit &&
             o.alignment == p.o.alignment && o.smooth == p.o.smooth && o.bars == p.o.bars;
    }
  };
  explicit RenderTexture(const Props& p) { setProps(p); }
  ~RenderTexture() override {
    if (_shownIn) _shownIn->forgetShownSize(this);
  }
  void setProps(const Props& p) {
    if (_p == p && _sub) return;
    const bool newBuffer = p.buffer != _p.buffer || !_sub;
    _p = p;
    if (newBuffer) {
      if (_shownIn) _shownIn->forgetShownSize(this);
      _shownIn = _p.buffer;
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
      markPlaneChanged();
    }
  }
  // Opaque bars fill what an opaque picture leaves of the box (all of it before the first frame).
  Rect opaqueRect() const override {
    if (!_p.buffer || !_p.buffer->opaque() || _p.o.bars.alpha() != 255) return {};
    return Rect::fromOffsetSize({}, size());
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
    _p.buffer->setShownSize(int(std::lround(box.width * dpr)), int(std::lround(box.height * dpr)), this);
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    bool planed = false;
    _p.buffer->read([&](cairo_surface_t* frame) {
      std::optional<FitRects> r;
      if (frame) {
        r = fitRects(_p.o.fit, cairo_image_surface_get_width(frame), cairo_image_surface_get_height(frame), box.width,
                     box.height, _p.o.alignment.x, _p.o.alignment.y);
        if (r->srcW <= 0 || r->dstW <= 0) r.reset();
      }
      if (!r) {
        paintBars(cr, box, nullptr);
        return;
      }
      const std::optional<Rect> exact = unscaledPlace(cr, frame, *r, box);
      // In device pixels: where the picture covers every pixel.
      Rect covered = exact ? *exact : devicePixelsWithin(cr, box.x + r->dstX, box.y + r->dstY, r->dstW, r->dstH);
      paintBars(cr, box, &covered);
      // Shown pixel for pixel, an opaque picture goes under what paints over it without a copy here.
      if (exact && _p.buffer->opaque()) {
        planed = cx.offerPlane(*this, *exact, [buffer = _p.buffer](const auto& fn) { buffer->read(fn); });
        if (planed) return;
      }
      if (exact) {
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, exact->x, exact->y, exact->width, exact->height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, frame, exact->x, exact->y);
      } else {
        cairo_rectangle(cr, box.x + r->dstX, box.y + r->dstY, r->dstW, r->dstH);
        cairo_clip(cr);
        const double sx = r->dstW / r->srcW, sy = r->dstH / r->srcH;
        cairo_translate(cr, box.x + r->dstX - r->srcX * sx, box.y + r->dstY - r->srcY * sy);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, frame, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), _p.o.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
      }
      cairo_paint(cr);
    });
    cairo_restore(cr);
    if (!planed) cx.offerPlane(*this, std::nullopt);
  }

  // A whole frame drawn at the size it lands at (within a device pixel) is
  // copied pixel for pixel: resampling it would cost much and only blur it.
  // Its place in device pixels, or none when it has to be scaled.
  static std::optional<Rect> unscaledPlace(cairo_t* cr, cairo_surface_t* frame, const FitRects& r, const Rect& box) {
    const int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || r.srcX != 0 || r.srcY != 0 || r.srcW != w || r.srcH != h) return std::nullopt;
    double x = box.x + r.dstX, y = box.y + r.dstY, dw = r.dstW, dh = r.dstH;
    cairo_user_to_device(cr, &x, &y);
    cairo_user_to_device_distance(cr, &dw, &dh);
    if (std::abs(dw - w) > 1 || std::abs(dh - h) > 1) return std::nullopt;
    return Rect{std::round(x), std::round(y), double(w), double(h)};
  }

  // The whole device pixels inside a rectangle given in user space.
  static Rect devicePixelsWithin(cairo_t* cr, double x, double y, double w, double h) {
    double x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const double l = std::ceil(std::min(x0, x1)), t = std::ceil(std::min(y0, y1));
    const double r = std::floor(std::max(x0, x1)), b = std::floor(std::max(y0, y1));
    return {l, t, std::max(0.0, r - l), std::max(0.0, b - t)};
  }

  // The box outside the picture (all of it before the first frame), in the bars' colour.
  void paintBars(cairo_t* cr, const Rect& box, const Rect* picture) const {
    if (_p.o.bars.isTransparent()) return;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    if (picture) {
      cairo_save(cr);
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, picture->x, picture->y, picture->width, picture->height);
      cairo_restore(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    const Color c = _p.o.bars;
    cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
    cairo_fill(cr);
    cairo_restore(cr);
  }

  Props _p;
  // The buffer this view told its size to.
  PixelBufferRef _shownIn;
  base::Subscription _sub;
  Size _laidOutFrame;
};

}  // namespace

Ref TextureView(PixelBufferRef buffer, TextureOptions o) {
  return make<RenderView<RenderTexture>>(RenderTexture::Props{std::move(buffer), o});
}

}  // namespace ui
