#include "fade_over_clear.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "../core/compose/cpu_features.h"
#include "ui/decoration.h"

namespace ui::detail {

namespace {

struct OwedClear {
  cairo_surface_t* surface = nullptr;
  const cairo_region_t* region = nullptr;
  Color background;
};

std::optional<OwedClear> owed;
int fades = 0;
bool fusing = true;

std::optional<int> wholePixel(double v) {
  const double r = std::round(v);
  if (std::abs(v - r) > 1e-6) return std::nullopt;
  return int(r);
}

// What cairo writes for one pixel painted with cr's source (so the blend below matches it).
std::uint32_t probe(const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::uint32_t px;
  std::memcpy(&px, cairo_image_surface_get_data(s), 4);
  cairo_surface_destroy(s);
  return px;
}

// x·a/255, rounded as pixman rounds it.
inline std::uint32_t mulUn8(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

#if defined(__x86_64__)
// Eight pixels a step where the processor has 256-bit integer vectors: the same arithmetic as
// fadeRow's, so the same pixels. Answers where it stopped.
__attribute__((target("avx2"))) int fadeRowWide(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t m,
                                                const std::uint32_t under[4]) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80), div = _mm256_set1_epi16(0x0101);
  const __m256i mm = _mm256_set1_epi16(std::int16_t(m));
  const __m256i add = _mm256_set1_epi64x(std::int64_t(under[0]) | std::int64_t(under[1]) << 16 |
                                         std::int64_t(under[2]) << 32 | std::int64_t(under[3]) << 48);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i lo =
        _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), mm), half), div);
    __m256i hi =
        _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), mm), half), div);
    lo = _mm256_add_epi16(lo, add);
    hi = _mm256_add_epi16(hi, add);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

bool wide = true;

// One row: the layer's opaque pixels at coverage m over the background's pixel, as pixman's OVER
// with a solid mask gives them (m·s + (255 − m)·bg per channel, each rounded, saturated).
void fadeRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t m, std::uint32_t bg) {
  std::uint32_t under[4];
  for (int c = 0; c < 4; ++c) under[c] = mulUn8((bg >> (8 * c)) & 0xFF, 255 - m);
  int i = 0;
#if defined(__x86_64__)
  if (wide && hasAvx2()) i = fadeRowWide(out, in, n, m, under);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), div = _mm_set1_epi16(0x0101);
  const __m128i mm = _mm_set1_epi16(std::int16_t(m));
  const __m128i add =
      _mm_set_epi16(std::int16_t(under[3]), std::int16_t(under[2]), std::int16_t(under[1]), std::int16_t(under[0]),
                    std::int16_t(under[3]), std::int16_t(under[2]), std::int16_t(under[1]), std::int16_t(under[0]));
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i lo = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mm), half), div);
    __m128i hi = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mm), half), div);
    lo = _mm_add_epi16(lo, add);
    hi = _mm_add_epi16(hi, add);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    std::uint32_t px = 0;
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t v = mulUn8((in[i] >> (8 * c)) & 0xFF, m) + under[c];
      px |= std::min<std::uint32_t>(v, 255) << (8 * c);
    }
    out[i] = px;
  }
}

// One row: the layer's pixels, translucent or not, laid over the background's pixel as pixman's
// OVER lays them (s + (255 − s.alpha)·bg per channel, rounded, saturated).
void layRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t bg) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), div = _mm_set1_epi16(0x0101);
  const __m128i full = _mm_set1_epi16(0xFF);
  const __m128i under = _mm_unpacklo_epi8(_mm_set1_epi32(std::int32_t(bg)), zero);
  auto over = [&](__m128i s) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i b = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(under, _mm_sub_epi16(full, a)), half), div);
    return _mm_add_epi16(s, b);
  };
  const __m128i alpha = _mm_set1_epi32(std::int32_t(0xFF000000u)), clear = _mm_set1_epi32(std::int32_t(bg));
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i px;
    // Opaque pixels stand as they are, empty ones leave the background: most of a page is one or
    // the other.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha)) == 0xFFFF) {
      px = v;
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xFFFF) {
      px = clear;
    } else {
      px = _mm_packus_epi16(over(_mm_unpacklo_epi8(v, zero)), over(_mm_unpackhi_epi8(v, zero)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), px);
  }
#endif
  for (; i < n; ++i) {
    const std::uint32_t a = in[i] >> 24;
    std::uint32_t px = 0;
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t v = ((in[i] >> (8 * c)) & 0xFF) + mulUn8((bg >> (8 * c)) & 0xFF, 255 - a);
      px |= std::min<std::uint32_t>(v, 255) << (8 * c);
    }
    out[i] = px;
  }
}

// The device rectangles cr's clip lets through, when it is made of whole pixels.
cairo_region_t* clipRegion(cairo_t* cr, int dx, int dy) {
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_region_t* region = nullptr;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    region = cairo_region_create();
    for (int i = 0; i < list->num_rectangles && region; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      const auto x = wholePixel(r.x), y = wholePixel(r.y), w = wholePixel(r.width), h = wholePixel(r.height);
      if (!x || !y || !w || !h) {
        cairo_region_destroy(region);
        region = nullptr;
        break;
      }
      const cairo_rectangle_int_t part{*x + dx, *y + dy, *w, *h};
      cairo_region_union_rectangle(region, &part);
    }
  }
  cairo_rectangle_list_destroy(list);
  return region;
}

// Whether cr (identity scale, landing at x, y) lets through exactly the owed region, all of it
// inside the layer.
bool coversOwedRegion(cairo_t* cr, int x, int y, int w, int h) {
  cairo_rectangle_int_t e;
  cairo_region_get_extents(owed->region, &e);
  if (e.x < x || e.y < y || e.x + e.width > x + w || e.y + e.height > y + h) return false;
  cairo_region_t* clip = clipRegion(cr, x, y);
  if (!clip) return false;
  cairo_region_intersect(clip, owed->region);
  const bool all = cairo_region_equal(clip, owed->region);
  cairo_region_destroy(clip);
  return all;
}

}  // namespace

void oweClear(cairo_surface_t* surface, const cairo_region_t* region, Color background) {
  owed = OwedClear{surface, region, background};
}

void settleOwedClear() {
  if (!owed) return;
  const OwedClear o = *std::exchange(owed, std::nullopt);
  cairo_t* cr = cairo_create(o.surface);
  for (int i = 0, n = cairo_region_num_rectangles(o.region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(o.region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setSourceColor(cr, o.background);
  cairo_paint(cr);
  cairo_destroy(cr);
}

bool fadeOverOwedClear(cairo_t* cr, cairo_surface_t* layer, double alpha,
                       const std::function<bool(const cairo_rectangle_int_t& part)>& opaque) {
  if (!fusing || !owed || alpha <= 0 || alpha > 1 || cairo_get_group_target(cr) != owed->surface) return false;
  if (cairo_image_surface_get_format(layer) != CAIRO_FORMAT_ARGB32 ||
      cairo_image_surface_get_format(owed->surface) != CAIRO_FORMAT_ARGB32)
    return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const auto x = wholePixel(m.x0), y = wholePixel(m.y0);
  // A scale and its inverse (device pixels of a layer at 1.5) leave a trace of rounding.
  const auto one = [](double v) { return std::abs(v - 1) < 1e-9; };
  if (!one(m.xx) || !one(m.yy) || m.xy != 0 || m.yx != 0 || !x || !y) return false;
  const int w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
  if (!coversOwedRegion(cr, *x, *y, w, h)) return false;
  // Laid down whole, any pixel of it goes over the clear as cairo lays it; faded, only opaque ones.
  const bool whole = alpha >= 1;
  cairo_rectangle_int_t part;
  cairo_region_get_extents(owed->region, &part);
  part.x -= *x, part.y -= *y;
  if (!whole && !opaque(part)) return false;
  // The coverage cairo gives this opacity, and the pixel its clear writes.
  const std::uint32_t cover = probe([alpha](cairo_t* p) {
                                cairo_set_source_rgb(p, 1, 1, 1);
                                cairo_paint_with_alpha(p, alpha);
                              }) >>
                              24;
  const Color background = owed->background;
  const std::uint32_t bg = probe([background](cairo_t* p) {
    cairo_set_operator(p, CAIRO_OPERATOR_SOURCE);
    setSourceColor(p, background);
    cairo_paint(p);
  });
  cairo_surface_flush(layer);
  cairo_surface_flush(owed->surface);
  const auto* from = cairo_image_surface_get_data(layer);
  auto* to = cairo_image_surface_get_data(owed->surface);
  const int fromStride = cairo_image_surface_get_stride(layer),
            toStride = cairo_image_surface_get_stride(owed->surface);
  for (int i = 0, n = cairo_region_num_rectangles(owed->region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(owed->region, i, &r);
    for (int row = r.y; row < r.y + r.height; ++row) {
      const auto* in =
          reinterpret_cast<const std::uint32_t*>(from + std::ptrdiff_t(row - *y) * fromStride) + (r.x - *x);
      auto* out = reinterpret_cast<std::uint32_t*>(to + std::ptrdiff_t(row) * toStride) + r.x;
      if (whole) {
        layRow(out, in, r.width, bg);
      } else {
        fadeRow(out, in, r.width, cover, bg);
      }
    }
  }
  cairo_surface_mark_dirty(owed->surface);
  owed.reset();
  ++fades;
  return true;
}

int fadesOverClear() { return fades; }
void fuseFades(bool on) { fusing = on; }
void fadeWide(bool on) { wide = on; }

}  // namespace ui::detail
