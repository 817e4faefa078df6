// Box shadows: a blurred mask of the shape, made once per size, corners and blur and kept, then
// laid down in the shadow's colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "kept_surfaces.h"
#include "shadow_masks.h"
#include "ui/decoration.h"

namespace ui {

namespace {

// One box pass along each row, every channel at once: a window's running sum, nothing beyond the
// row's ends, rounded to the nearest. The sum takes a pixel in and lets one out only where those
// lie on the row: the three stretches between (taking in, both, letting out) run without asking.
template <int C>
void boxBlurRowsOf(std::uint8_t* data, int w, int h, int stride, int radius, const std::uint8_t* mean,
                   std::vector<std::uint8_t>& line) {
  const int n = w * C;
  line.resize(std::size_t(n));
  const int lets = std::clamp(radius, 0, w), takes = std::clamp(w - radius - 1, 0, w);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = data + std::ptrdiff_t(y) * stride;
    const std::uint8_t* l = line.data();
    std::memcpy(line.data(), row, std::size_t(n));
    int sum[C] = {};
    for (int i = 0; i <= radius && i < w; ++i)
      for (int c = 0; c < C; ++c) sum[c] += l[i * C + c];
    // The sums in locals of the stretch: stores to the row could otherwise reach them.
    auto stretch = [&](int from, int to, bool out, bool in) {
      int a[C];
      for (int c = 0; c < C; ++c) a[c] = sum[c];
      for (int i = from; i < to; ++i) {
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
          row[i * C + c] = mean[a[c]];
          if (out) a[c] -= l[(i - radius) * C + c];
          if (in) a[c] += l[(i + radius + 1) * C + c];
        }
      }
      for (int c = 0; c < C; ++c) sum[c] = a[c];
    };
    if (lets <= takes) {
      stretch(0, lets, false, true);
      stretch(lets, takes, true, true);
      stretch(takes, w, true, false);
    } else {
      stretch(0, takes, false, true);
      stretch(takes, lets, false, false);
      stretch(lets, w, true, false);
    }
  }
}

void boxBlurRows(std::uint8_t* data, int w, int h, int stride, int channels, int radius, const std::uint8_t* mean,
                 std::vector<std::uint8_t>& line) {
  if (channels == 4) {
    boxBlurRowsOf<4>(data, w, h, stride, radius, mean, line);
  } else {
    boxBlurRowsOf<1>(data, w, h, stride, radius, mean, line);
  }
}

// Whole rows at once, in blocks of a fixed length the compiler turns into vector steps.
constexpr std::size_t kBlock = 16;
void addRow(int* __restrict sum, const std::uint8_t* __restrict r, std::size_t n) {
  std::size_t k = 0;
  for (; k + kBlock <= n; k += kBlock)
    for (std::size_t j = 0; j < kBlock; ++j) sum[k + j] += r[k + j];
  for (; k < n; ++k) sum[k] += r[k];
}
void subtractRow(int* __restrict sum, const std::uint8_t* __restrict r, std::size_t n) {
  std::size_t k = 0;
  for (; k + kBlock <= n; k += kBlock)
    for (std::size_t j = 0; j < kBlock; ++j) sum[k + j] -= r[k + j];
  for (; k < n; ++k) sum[k] -= r[k];
}
// The rounded mean as a multiply and a shift: exact for windows up to 241 (checked against the
// table in the blur's tests).
void meanRow(std::uint8_t* __restrict row, const int* __restrict sum, std::size_t n, std::uint32_t half,
             std::uint32_t scale) {
  std::size_t k = 0;
  for (; k + kBlock <= n; k += kBlock)
    for (std::size_t j = 0; j < kBlock; ++j)
      row[k + j] = std::uint8_t(((std::uint32_t(sum[k + j]) + half) * scale) >> 24);
  for (; k < n; ++k) row[k] = std::uint8_t(((std::uint32_t(sum[k]) + half) * scale) >> 24);
}

// The same pass down the columns, a row at a time (the rows lie apart in memory; a column does
// not): the rows the window has left are kept as they were in a ring.
void boxBlurColumns(std::uint8_t* data, int w, int h, int stride, int channels, int radius, const std::uint8_t* mean,
                    std::vector<int>& sums, std::vector<std::uint8_t>& ring) {
  const std::size_t n = std::size_t(w * channels);
  const int slots = radius + 1;
  const int window = 2 * radius + 1;
  const std::uint32_t scale = (std::uint32_t(1) << 24) / std::uint32_t(window) + 1, half = std::uint32_t(window / 2);
  sums.assign(n, 0);
  ring.resize(n * std::size_t(slots));
  auto rowAt = [&](int y) { return data + std::ptrdiff_t(y) * stride; };
  for (int y = 0; y <= radius && y < h; ++y) addRow(sums.data(), rowAt(y), n);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = rowAt(y);
    std::uint8_t* kept = ring.data() + n * std::size_t(y % slots);
    std::memcpy(kept, row, n);
    if (window <= 241) {
      meanRow(row, sums.data(), n, half, scale);
    } else {
      for (std::size_t k = 0; k < n; ++k) row[k] = mean[sums[k]];
    }
    if (const int out = y - radius; out >= 0) subtractRow(sums.data(), ring.data() + n * std::size_t(out % slots), n);
    if (const int in = y + radius + 1; in < h) addRow(sums.data(), rowAt(in), n);
  }
}

struct ShadowKey {
  int w, h;
  double tl, tr, br, bl, sigma;
  bool operator==(const ShadowKey&) const = default;
};

int shadowMasksMadeCount = 0;
long long shadowPixelsBlurredCount = 0;

// A rounded rectangle blurred afresh, with pad blank pixels around it before the blur.
cairo_surface_t* blurredRoundedRect(const ShadowKey& k, int pad) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, k.w + 2 * pad, k.h + 2 * pad);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  roundedRectPath(cr, {double(pad), double(pad), double(k.w), double(k.h)}, Radius(k.tl, k.tr, k.br, k.bl));
  cairo_fill(cr);
  cairo_destroy(cr);
  blurSurface(s, k.sigma);
  shadowPixelsBlurredCount += (k.w + 2LL * pad) * (k.h + 2LL * pad);
  return s;
}

// Blurred masks of rounded rectangles, reused between frames (cards share them). Every column
// (row) farther than the corners and the blur's reach from both ends of the shape comes out the
// same, so a long shape is blurred as a short one whose middle column (row) is then repeated: the
// same pixels, and cards of other lengths share the short one.
cairo_surface_t* shadowMask(const ShadowKey& k, int pad) {
  static detail::KeptSurfaces<ShadowKey> shorts({.maxCount = 64});
  static detail::KeptSurfaces<ShadowKey> masks({.maxCount = 128});
  return masks.get(k, [&] {
    ++shadowMasksMadeCount;
    const int reach = 3 * detail::blurBoxRadius(k.sigma);
    const int left = int(std::ceil(std::max(k.tl, k.bl))), right = int(std::ceil(std::max(k.tr, k.br)));
    const int top = int(std::ceil(std::max(k.tl, k.tr))), bottom = int(std::ceil(std::max(k.bl, k.br)));
    ShadowKey sk = k;
    sk.w = std::min(k.w, left + right + 2 * reach + 1);
    sk.h = std::min(k.h, top + bottom + 2 * reach + 1);
    if (sk == k) return blurredRoundedRect(k, pad);
    cairo_surface_t* small = shorts.get(sk, [&] { return blurredRoundedRect(sk, pad); });
    // The middle column and row of the short mask, and how many more of them the long one has.
    const int mx = pad + left + reach, my = pad + top + reach, extraX = k.w - sk.w, extraY = k.h - sk.h;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, k.w + 2 * pad, k.h + 2 * pad);
    cairo_surface_flush(small);
    const std::uint8_t* from = cairo_image_surface_get_data(small);
    std::uint8_t* to = cairo_image_surface_get_data(s);
    const int fromStride = cairo_image_surface_get_stride(small), toStride = cairo_image_surface_get_stride(s);
    const int width = k.w + 2 * pad, shortWidth = sk.w + 2 * pad;
    for (int y = 0; y < k.h + 2 * pad; ++y) {
      const int sy = y < my ? y : (y >= my + extraY ? y - extraY : my);
      const std::uint8_t* row = from + std::size_t(sy) * std::size_t(fromStride);
      std::uint8_t* out = to + std::size_t(y) * std::size_t(toStride);
      if (extraX == 0) {
        std::memcpy(out, row, std::size_t(width));
        continue;
      }
      std::memcpy(out, row, std::size_t(mx));
      std::memset(out + mx, row[mx], std::size_t(extraX));
      std::memcpy(out + mx + extraX, row + mx, std::size_t(shortWidth - mx));
    }
    cairo_surface_mark_dirty(s);
    return s;
  });
}

struct TintedKey {
  ShadowKey shadow;
  Color color;
  bool operator==(const TintedKey&) const = default;
};

// The same masks already in their colour (premultiplied), for the common untransformed case:
// blending a ready image is about twice as fast as blending a colour through a mask. Four bytes
// a pixel: bounded by size, as a large dialog's shadow is megabytes.
detail::KeptSurfaces<TintedKey>& tintedShadows() {
  static detail::KeptSurfaces<TintedKey> tinted({.maxBytes = 16u << 20});
  return tinted;
}

cairo_surface_t* tintedShadow(const ShadowKey& k, int pad, Color color) {
  return tintedShadows().get({k, color}, [&] {
    cairo_surface_t* mask = shadowMask(k, pad);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(mask),
                                                    cairo_image_surface_get_height(mask));
    cairo_t* cr = cairo_create(s);
    setSourceColor(cr, color);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_destroy(cr);
    return s;
  });
}

}  // namespace

int detail::shadowMasksMade() { return shadowMasksMadeCount; }
long long detail::shadowPixelsBlurred() { return shadowPixelsBlurredCount; }

std::vector<std::uint8_t> detail::shadowMaskPixels(int w, int h, const Radius& r, double sigma, int pad, bool afresh) {
  const ShadowKey k{w, h, r.topLeft, r.topRight, r.bottomRight, r.bottomLeft, sigma};
  cairo_surface_t* s = afresh ? blurredRoundedRect(k, pad) : shadowMask(k, pad);
  cairo_surface_flush(s);
  const std::uint8_t* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s), width = cairo_image_surface_get_width(s);
  std::vector<std::uint8_t> out;
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
    out.insert(out.end(), d + y * stride, d + y * stride + width);
  if (afresh) cairo_surface_destroy(s);
  return out;
}

int detail::blurBoxRadius(double sigma) {
  return std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

void blurSurface(cairo_surface_t* surface, double sigma) {
  if (sigma <= 0.3) return;
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint8_t* data = cairo_image_surface_get_data(surface);
  const int channels = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8 ? 1 : 4;
  // Three box passes approximate a Gaussian of this sigma.
  const int radius = detail::blurBoxRadius(sigma);
  const int window = 2 * radius + 1;
  std::vector<std::uint8_t> mean(std::size_t(255 * window + 1));
  for (std::size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = std::uint8_t((int(sum) + window / 2) / window);
  std::vector<std::uint8_t> line, ring;
  std::vector<int> sums;
  for (int pass = 0; pass < 3; ++pass) {
    boxBlurRows(data, w, h, stride, channels, radius, mean.data(), line);
    boxBlurColumns(data, w, h, stride, channels, radius, mean.data(), sums, ring);
  }
  cairo_surface_mark_dirty(surface);
}

namespace {

// Where a blurred shadow lies and the mask it takes; none when it has no blur or paints nothing.
struct ShadowPlace {
  Rect r;
  ShadowKey key;
  int pad;
};

std::optional<ShadowPlace> placeShadow(const Rect& rect, const Radius& radius, const BoxShadow& s, double dpr) {
  const Rect r = rect.translate(s.offset).inflate(s.spread);
  if (r.isEmpty() || s.color.isTransparent() || s.blur <= 0) return std::nullopt;
  const Radius rr = radius.inflate(s.spread);
  // The mask is made in device pixels: sigma follows the usual blur-radius convention.
  const double sigma = (s.blur * 0.57735 + 0.5) * dpr;
  const int w = int(std::lround(r.width * dpr)), h = int(std::lround(r.height * dpr));
  if (w <= 0 || h <= 0) return std::nullopt;
  return ShadowPlace{r,
                     {w, h, rr.topLeft * dpr, rr.topRight * dpr, rr.bottomRight * dpr, rr.bottomLeft * dpr, sigma},
                     int(std::ceil(sigma * 3))};
}

}  // namespace

bool detail::boxShadowMade(const Rect& rect, const Radius& radius, const BoxShadow& s, double dpr) {
  const std::optional<ShadowPlace> at = placeShadow(rect, radius, s, dpr);
  return !at || tintedShadows().find({at->key, s.color});
}

void detail::makeBoxShadow(const Rect& rect, const Radius& radius, const BoxShadow& s, double dpr) {
  if (const std::optional<ShadowPlace> at = placeShadow(rect, radius, s, dpr)) tintedShadow(at->key, at->pad, s.color);
}

void paintBoxShadow(cairo_t* cr, const Rect& rect, const Radius& radius, const BoxShadow& s, double dpr,
                    const Rect& covered) {
  if (s.blur <= 0) {
    const Rect r = rect.translate(s.offset).inflate(s.spread);
    if (r.isEmpty() || s.color.isTransparent()) return;
    setSourceColor(cr, s.color);
    roundedRectPath(cr, r, radius.inflate(s.spread));
    cairo_fill(cr);
    return;
  }
  const std::optional<ShadowPlace> at = placeShadow(rect, radius, s, dpr);
  if (!at) return;
  const Rect& r = at->r;
  const ShadowKey& key = at->key;
  const int pad = at->pad;
  cairo_save(cr);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy == 0 && m.yx == 0 && std::abs(m.xx - dpr) < 1e-9 && std::abs(m.yy - dpr) < 1e-9) {
    // Plain placement: the tinted mask, untransformed at whole device pixels (the fast path).
    cairo_surface_t* tinted = tintedShadow(key, pad, s.color);
    double x = r.x, y = r.y;
    cairo_user_to_device(cr, &x, &y);
    const double mx = std::round(x) - pad, my = std::round(y) - pad;
    const double mw = cairo_image_surface_get_width(tinted), mh = cairo_image_surface_get_height(tinted);
    // Most of a card's shadow lies under the card: blend only the whole pixels around what it covers.
    double x0 = covered.x, y0 = covered.y, x1 = covered.right(), y1 = covered.bottom();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const double ix0 = std::max(mx, std::ceil(x0)), iy0 = std::max(my, std::ceil(y0));
    const double ix1 = std::min(mx + mw, std::floor(x1)), iy1 = std::min(my + mh, std::floor(y1));
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    if (!covered.isEmpty() && ix1 > ix0 && iy1 > iy0) {
      // The bands above, below, left and right of the covered part.
      cairo_rectangle(cr, mx, my, mw, iy0 - my);
      cairo_rectangle(cr, mx, iy1, mw, my + mh - iy1);
      cairo_rectangle(cr, mx, iy0, ix0 - mx, iy1 - iy0);
      cairo_rectangle(cr, ix1, iy0, mx + mw - ix1, iy1 - iy0);
    } else {
      cairo_rectangle(cr, mx, my, mw, mh);
    }
    cairo_set_source_surface(cr, tinted, mx, my);
    cairo_fill(cr);
  } else {
    cairo_surface_t* mask = shadowMask(key, pad);
    setSourceColor(cr, s.color);
    cairo_translate(cr, r.x, r.y);
    cairo_scale(cr, 1 / dpr, 1 / dpr);
    cairo_mask_surface(cr, mask, -pad, -pad);
  }
  cairo_restore(cr);
}

}  // namespace ui
