// Backdrop blur: the pixels behind a box, blurred, inside its shape. The reader keeps what it read
// and its blur, so a repaint that covers only part of it reads the rest from its copy and blurs
// again only what the change reaches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "outline_cache.h"
#include "shadow_masks.h"
#include "ui/decoration.h"
#include "ui/render_view.h"
#include "ui/stage.h"

namespace ui {

namespace {

// Where a reader's copy lies in its target's device pixels (the area and its pad).
struct Grab {
  int x = 0, y = 0, w = 0, h = 0;
  double sigma = 0;
  bool fromStage = false;  // read from the stage's pixels, which keep last frame's outside a repaint
  bool operator==(const Grab&) const = default;
  // Blurred alike (the pixels a pad away from a copy's edges do not depend on where it ends).
  bool holds(const Grab& g) const {
    return sigma == g.sigma && fromStage == g.fromStage && g.x >= x && g.y >= y && g.x + g.w <= x + w &&
           g.y + g.h <= y + h;
  }
};

std::int64_t pixelsBlurred = 0;
std::int64_t pixelsThroughCurves = 0;
bool splitCopies = true;

cairo_rectangle_int_t inflated(cairo_rectangle_int_t r, int by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

cairo_rectangle_int_t intersected(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
  const int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  const int r = std::min(a.x + a.width, b.x + b.width), bo = std::min(a.y + a.height, b.y + b.height);
  return {l, t, std::max(0, r - l), std::max(0, bo - t)};
}

std::uint32_t* row(cairo_surface_t* s, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                          std::ptrdiff_t(y) * cairo_image_surface_get_stride(s));
}

// Changed pixels of a kept copy, gathered into parts that lie more than `gap` apart.
struct ChangedParts {
  int gap;
  std::vector<cairo_rectangle_int_t> parts;
  void add(cairo_rectangle_int_t r) {
    for (auto it = parts.begin(); it != parts.end();) {
      const cairo_rectangle_int_t& p = *it;
      const bool near = r.x - gap < p.x + p.width && p.x - gap < r.x + r.width && r.y - gap < p.y + p.height &&
                        p.y - gap < r.y + r.height;
      if (!near) {
        ++it;
        continue;
      }
      const int l = std::min(r.x, p.x), t = std::min(r.y, p.y);
      r = {l, t, std::max(r.x + r.width, p.x + p.width) - l, std::max(r.y + r.height, p.y + p.height) - t};
      parts.erase(it);
      it = parts.begin();  // the grown part may now reach others
    }
    parts.push_back(r);
  }
};

// Takes the n pixels of `from` into `to` (a row of the copy at x, y), adding their changed runs.
void takeRow(std::uint32_t* to, const std::uint32_t* from, int n, int x, int y, ChangedParts& changed) {
  int run = -1, lastChanged = -1;
  for (int i = 0; i <= n; ++i) {
    if (i < n && to[i] != from[i]) {
      to[i] = from[i];
      if (run < 0) run = i;
      lastChanged = i;
    } else if (run >= 0 && (i == n || i - lastChanged > changed.gap)) {
      changed.add({x + run, y, lastChanged + 1 - run, 1});
      run = -1;
    }
  }
}

struct RenderBackdrop final : RenderBox {
  struct Props {
    double sigma = 0;
    Radius radius;
    bool roomToGrow = false;
    Color tint = Color::transparent;
    bool operator==(const Props&) const = default;
  };
  explicit RenderBackdrop(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (p.tint != _p.tint) forget();  // the kept blur holds the tint
    if (assignChanged(_p, p)) markNeedsPaint();
  }
  void paint(PaintContext& cx, Offset offset) override {
    cairo_t* cr = cx.cr();
    cairo_surface_t* target = cairo_get_group_target(cr);
    const bool image = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
    // Straight into the stage's pixels, what lies outside the repaint is last frame's picture.
    const cairo_region_t* repaint = target == cairo_get_target(cr) ? cx.stageRepaint() : nullptr;
    if (stage()) {
      stage()->noteBackdropReader(this, std::ceil(_p.sigma * cx.devicePixelRatio() * 3),
                                  repaint && image && _p.sigma > 0);
    }
    const Rect r = Rect::fromOffsetSize(offset, size());
    if (!(_p.sigma > 0 && image) && !_p.tint.isTransparent()) {
      roundedRectPath(cr, r, _p.radius);
      setSourceColor(cr, _p.tint);
      cairo_fill(cr);
    }
    if (_p.sigma > 0 && image) {
      double x = r.x, y = r.y, xr = r.right(), yb = r.bottom();
      cairo_user_to_device(cr, &x, &y);
      cairo_user_to_device(cr, &xr, &yb);
      double gx, gy;
      cairo_surface_get_device_offset(target, &gx, &gy);
      const int ix = int(std::floor(std::min(x, xr) + gx)), iy = int(std::floor(std::min(y, yb) + gy));
      const int iw = int(std::ceil(std::abs(xr - x))), ih = int(std::ceil(std::abs(yb - y)));
      const double sigma = _p.sigma * cx.devicePixelRatio();
      const int pad = int(std::ceil(sigma * 3));
      if (iw > 0 && ih > 0) {
        const Grab g{ix - pad, iy - pad, iw + 2 * pad, ih + 2 * pad, sigma, repaint != nullptr};
        cairo_surface_t* blurred = nullptr;
        if (repaint && image && _source && _grab.holds(g)) {
          // Outside the repaint the stage's pixels stood since the area was last read.
          const bool readBefore = repaint && _read == g;
          if (readBefore && stage() && stage()->backdropStands(this)) {
            blurred = _blurred;  // only what paints after it changed: nothing to read
          } else if (readBefore && !covers(repaint, target, g)) {
            blurred = refreshed(target, repaint);
          } else {
            const cairo_rectangle_int_t area{g.x, g.y, g.w, g.h};
            cairo_region_t* all = cairo_region_create_rectangle(&area);
            blurred = refreshed(target, all);
            cairo_region_destroy(all);
          }
        } else {
          const Grab keep = _p.roomToGrow && repaint ? withRoom(g, pad, target, cx.devicePixelRatio()) : g;
          blurred = blurredCopy(grab(target, keep), keep);
        }
        _read = g;
        layBlurred(cr, r, blurred, _grab.x - gx, _grab.y - gy);
      }
    }
    RenderBox::paint(cx, offset);
  }
  // Its tint is painted, as a box's colour is.
  bool hitTestSelf(Offset) override { return !_p.tint.isTransparent(); }
  // A frame where what it blurred stands lays that copy, read nothing new: where the copy is opaque,
  // what lies behind need not be painted (between its corners' rows).
  Rect opaqueRect() const override {
    if (!_blurred || !_opaque || !stage() || !stage()->backdropStands(this)) return {};
    const Radius& r = _p.radius;
    const double top = std::max(r.topLeft, r.topRight), bottom = std::max(r.bottomLeft, r.bottomRight);
    if (top + bottom >= size().height) return {};
    return Rect{0, top, size().width, size().height - top - bottom};
  }
  ~RenderBackdrop() override { forget(); }

 private:
  // The blur laid into the shape. On whole device pixels the straight middle is copied as plain
  // boxes and only the corners go through the curve's coverage: a clip of the whole shape would
  // be rasterised afresh every frame.
  void layBlurred(cairo_t* cr, const Rect& r, cairo_surface_t* blurred, double sx, double sy) const {
    cairo_save(cr);
    const Corners c = cornersOnPixels(cr, r);
    if (!c.onPixels) {
      roundedRectPath(cr, r, _p.radius);
      cairo_clip(cr);
    }
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, blurred, sx, sy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (!c.onPixels) {
      cairo_paint(cr);
      cairo_restore(cr);
      return;
    }
    const cairo_rectangle_int_t whole = c.box;
    cairo_region_t* straight = cairo_region_create_rectangle(&whole);
    for (const cairo_rectangle_int_t& corner : c.squares) cairo_region_subtract_rectangle(straight, &corner);
    for (int i = 0, n = cairo_region_num_rectangles(straight); i < n; ++i) {
      cairo_rectangle_int_t b;
      cairo_region_get_rectangle(straight, i, &b);
      cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    }
    cairo_region_destroy(straight);
    cairo_fill(cr);
    // Each pixel once (corners fitted to a short side meet): through a clip, SOURCE blends.
    cairo_region_t* done = cairo_region_create();
    for (const cairo_rectangle_int_t& corner : c.squares) {
      cairo_region_t* piece = cairo_region_create_rectangle(&corner);
      cairo_region_subtract(piece, done);
      cairo_region_union_rectangle(done, &corner);
      if (!cairo_region_is_empty(piece)) {
        cairo_save(cr);
        cairo_set_matrix(cr, &user);
        roundedRectPath(cr, r, _p.radius);
        cairo_clip(cr);
        cairo_identity_matrix(cr);
        for (int i = 0, n = cairo_region_num_rectangles(piece); i < n; ++i) {
          cairo_rectangle_int_t b;
          cairo_region_get_rectangle(piece, i, &b);
          cairo_rectangle(cr, b.x, b.y, b.width, b.height);
          pixelsThroughCurves += std::int64_t(b.width) * b.height;
        }
        cairo_clip(cr);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      cairo_region_destroy(piece);
    }
    cairo_region_destroy(done);
    cairo_restore(cr);
  }
  struct Corners {
    bool onPixels = false;
    cairo_rectangle_int_t box{};
    cairo_rectangle_int_t squares[4]{};  // device pixels that hold each corner's curve
  };
  // The shape's box and its corners' squares in cr's device pixels, when a plain scale puts its
  // sides on whole pixels.
  Corners cornersOnPixels(cairo_t* cr, const Rect& r) const {
    Corners c;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!splitCopies || m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return c;
    double x = r.x, y = r.y, xr = r.right(), yb = r.bottom();
    cairo_user_to_device(cr, &x, &y);
    cairo_user_to_device(cr, &xr, &yb);
    auto whole = [](double v, int& out) {
      out = int(std::lround(v));
      return std::abs(v - out) < 1e-6;
    };
    int l, t, rr, b;
    if (!whole(x, l) || !whole(y, t) || !whole(xr, rr) || !whole(yb, b) || rr <= l || b <= t) return c;
    const Radius& rad = _p.radius;
    const double k = detail::cornerFit(r.width, r.height, rad);
    auto side = [&](double v) { return std::min(int(std::ceil(v * k * m.xx)), std::min(rr - l, b - t)); };
    const int tl = side(rad.topLeft), tr = side(rad.topRight), br = side(rad.bottomRight), bl = side(rad.bottomLeft);
    c.onPixels = true;
    c.box = {l, t, rr - l, b - t};
    c.squares[0] = {l, t, tl, tl};
    c.squares[1] = {rr - tr, t, tr, tr};
    c.squares[2] = {rr - br, b - br, br, br};
    c.squares[3] = {l, b - bl, bl, bl};
    return c;
  }
  void forget() {
    if (_source) cairo_surface_destroy(_source);
    if (_blurred) cairo_surface_destroy(_blurred);
    _source = _blurred = nullptr;
    _grab = _read = {};
    _opaque = false;
  }
  // The grab of g grown over the room the constraints leave below and to the right, within the
  // target (and its pad).
  Grab withRoom(const Grab& g, int pad, cairo_surface_t* target, double dpr) const {
    const Constraints& k = constraints();
    Grab out = g;
    if (std::isfinite(k.maxWidth) && k.maxWidth > size().width)
      out.w = std::max(g.w, std::min(int(std::ceil(k.maxWidth * dpr)) + 1 + 2 * pad,
                                     cairo_image_surface_get_width(target) + pad - g.x));
    if (std::isfinite(k.maxHeight) && k.maxHeight > size().height)
      out.h = std::max(g.h, std::min(int(std::ceil(k.maxHeight * dpr)) + 1 + 2 * pad,
                                     cairo_image_surface_get_height(target) + pad - g.y));
    return out;
  }
  static cairo_surface_t* grab(cairo_surface_t* target, const Grab& g) {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.w, g.h);
    cairo_t* ccr = cairo_create(copy);
    cairo_set_source_surface(ccr, target, -g.x, -g.y);
    cairo_pattern_set_extend(cairo_get_source(ccr), CAIRO_EXTEND_PAD);
    cairo_paint(ccr);
    cairo_destroy(ccr);
    return copy;
  }
  // The repaint takes in every pixel the copy reads (the pad beyond the surface's edges repeats
  // them).
  static bool covers(const cairo_region_t* repaint, cairo_surface_t* target, const Grab& g) {
    const cairo_rectangle_int_t on = intersected(
        {g.x, g.y, g.w, g.h}, {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)});
    return on.width <= 0 || on.height <= 0 || cairo_region_contains_rectangle(repaint, &on) == CAIRO_REGION_OVERLAP_IN;
  }
  // The blur of the pixels behind, taking `copy`. A backdrop that did not change since the last
  // paint (the page behind an open panel, while the panel's own content moves) is not blurred
  // again: comparing the pixels costs a small part of blurring them.
  cairo_surface_t* blurredCopy(cairo_surface_t* copy, const Grab& g) {
    cairo_surface_flush(copy);
    const int stride = cairo_image_surface_get_stride(copy);
    if (_source && _grab == g && cairo_image_surface_get_stride(_source) == stride &&
        std::memcmp(cairo_image_surface_get_data(_source), cairo_image_surface_get_data(copy),
                    std::size_t(stride) * std::size_t(g.h)) == 0) {
      cairo_surface_destroy(copy);
      return _blurred;
    }
    forget();
    _source = copy;
    _grab = g;
    _blurred = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.w, g.h);
    cairo_surface_flush(_blurred);
    std::memcpy(cairo_image_surface_get_data(_blurred), cairo_image_surface_get_data(copy),
                std::size_t(stride) * std::size_t(g.h));
    cairo_surface_mark_dirty(_blurred);
    blurSurface(_blurred, g.sigma);
    pixelsBlurred += std::int64_t(g.w) * g.h;
    tintKept({0, 0, g.w, g.h});
    _opaque = opaqueWithin({0, 0, g.w, g.h});
    return _blurred;
  }
  // Takes the repainted pixels into the kept copy and blurs again around those that changed.
  cairo_surface_t* refreshed(cairo_surface_t* target, const cairo_region_t* repaint) {
    cairo_surface_flush(target);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    const cairo_rectangle_int_t whole{_grab.x, _grab.y, _grab.w, _grab.h};
    cairo_region_t* fresh = cairo_region_create();
    for (int i = 0, n = cairo_region_num_rectangles(repaint); i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(repaint, i, &r);
      r = intersected(r, {0, 0, tw, th});
      if (r.width <= 0 || r.height <= 0) continue;
      // Pixels on the surface's edge are drawn out over the pad beyond it.
      int l = r.x, t = r.y, rr = r.x + r.width, b = r.y + r.height;
      if (l == 0) l = std::min(l, whole.x);
      if (t == 0) t = std::min(t, whole.y);
      if (rr == tw) rr = std::max(rr, whole.x + whole.width);
      if (b == th) b = std::max(b, whole.y + whole.height);
      const cairo_rectangle_int_t e{l, t, rr - l, b - t};
      cairo_region_union_rectangle(fresh, &e);
    }
    cairo_region_intersect_rectangle(fresh, &whole);
    cairo_surface_flush(_source);
    // Runs of changed pixels closer than this blur again as one part: apart, their parts would
    // blur much the same pixels twice.
    const int gap = 4 * 3 * detail::blurBoxRadius(_grab.sigma);
    ChangedParts changed{gap};
    for (int i = 0, n = cairo_region_num_rectangles(fresh); i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(fresh, i, &r);
      for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t* from = row(target, std::clamp(y, 0, th - 1));
        std::uint32_t* to = row(_source, y - whole.y);  // at the target's x - whole.x
        // Beyond the surface's sides its edge pixels, drawn out; on it, its own.
        auto pad = [&](int from0, int to1, std::uint32_t px) {
          int first = whole.x + whole.width, last = whole.x - 1;
          for (int x = from0; x < to1; ++x) {
            if (to[x - whole.x] == px) continue;
            to[x - whole.x] = px;
            first = std::min(first, x), last = std::max(last, x);
          }
          if (first <= last) changed.add({first - whole.x, y - whole.y, last + 1 - first, 1});
        };
        pad(r.x, std::min(r.x + r.width, 0), from[0]);
        pad(std::max(r.x, tw), r.x + r.width, from[tw - 1]);
        const int l = std::max(r.x, 0), rr = std::min(r.x + r.width, tw);
        if (l < rr && std::memcmp(to + (l - whole.x), from + l, std::size_t(rr - l) * 4) != 0)
          takeRow(to + (l - whole.x), from + l, rr - l, l - whole.x, y - whole.y, changed);
      }
    }
    cairo_region_destroy(fresh);
    cairo_surface_mark_dirty(_source);
    for (const cairo_rectangle_int_t& part : changed.parts) reblur(part);
    return _blurred;
  }
  // Blurs again the pixels that take from changed ones (the copy's pixels). Three box passes each
  // way reach three box widths; the part blurred is as much wider again, so its own edges, which
  // read nothing beyond, do not reach what is kept of it.
  void reblur(const cairo_rectangle_int_t& changed) {
    const cairo_rectangle_int_t all{0, 0, _grab.w, _grab.h};
    const int reach = 3 * detail::blurBoxRadius(_grab.sigma);
    const cairo_rectangle_int_t out = intersected(inflated(changed, reach), all);
    const cairo_rectangle_int_t work = intersected(inflated(out, reach), all);
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, work.width, work.height);
    cairo_surface_flush(part);
    for (int y = 0; y < work.height; ++y) {
      std::memcpy(row(part, y), row(_source, work.y + y) + work.x, std::size_t(work.width) * 4);
    }
    cairo_surface_mark_dirty(part);
    blurSurface(part, _grab.sigma);
    pixelsBlurred += std::int64_t(work.width) * work.height;
    cairo_surface_flush(part);
    cairo_surface_flush(_blurred);
    for (int y = out.y; y < out.y + out.height; ++y) {
      std::memcpy(row(_blurred, y) + out.x, row(part, y - work.y) + (out.x - work.x), std::size_t(out.width) * 4);
    }
    cairo_surface_mark_dirty(_blurred);
    cairo_surface_destroy(part);
    tintKept(out);
    _opaque = _opaque && opaqueWithin(out);
  }
  // Only pixels a pad inside the copy's edges are laid: those nearer read nothing beyond the copy.
  bool opaqueWithin(cairo_rectangle_int_t area) {
    const int pad = int(std::ceil(_grab.sigma * 3));
    area = intersected(area, {pad, pad, _grab.w - 2 * pad, _grab.h - 2 * pad});
    cairo_surface_flush(_blurred);
    for (int y = area.y; y < area.y + area.height; ++y) {
      const std::uint32_t* px = row(_blurred, y) + area.x;
      for (int x = 0; x < area.width; ++x) {
        if ((px[x] >> 24) != 0xFF) return false;
      }
    }
    return true;
  }
  // The tint laid over the kept blur once, not over the window each frame.
  void tintKept(const cairo_rectangle_int_t& area) {
    if (_p.tint.isTransparent()) return;
    cairo_t* cr = cairo_create(_blurred);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    setSourceColor(cr, _p.tint);
    cairo_fill(cr);
    cairo_destroy(cr);
  }

  Props _p;
  cairo_surface_t* _source = nullptr;   // what lay behind, as last read
  cairo_surface_t* _blurred = nullptr;  // its blur
  Grab _grab;                           // what the copy holds
  Grab _read;                           // the part read at the last paint
  bool _opaque = false;                 // no pixel of the kept blur lets anything through
};

}  // namespace

std::int64_t detail::backdropPixelsBlurred() { return pixelsBlurred; }
std::int64_t detail::backdropPixelsThroughCurves() { return pixelsThroughCurves; }
void detail::splitBackdropCopies(bool on) { splitCopies = on; }

Ref BackdropBlur(double sigma, Ref child, Radius radius, bool roomToGrow, Color tint) {
  return make<RenderView<RenderBackdrop>>(RenderBackdrop::Props{sigma, radius, roomToGrow, tint},
                                          child ? Refs{std::move(child)} : Refs{});
}

}  // namespace ui
