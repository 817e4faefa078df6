#include "fade_over_clear.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "../core/compose/cpu_features.h"
#include "../core/compose/opaque_cover.h"
#include "fade_parts.h"
#include "ui/decoration.h"

namespace ui::detail {

using namespace hand;

namespace {

struct OwedClear {
  cairo_surface_t* surface = nullptr;
  const cairo_region_t* region = nullptr;
  Color background;
  // A layer laid down whole over the clear, held back a moment: a tint filled over all of it
  // next goes down in the same pass.
  cairo_surface_t* layer = nullptr;
  int x = 0, y = 0;
  // A tint filled over all of it, held back too: a layer laid under a scale next joins the pass.
  std::optional<std::uint32_t> tint;  // premultiplied, as cairo writes it
};

std::optional<OwedClear> owed;
int fades = 0, overs = 0, tints = 0, scaledInLayDown = 0;
std::int64_t owedPixels = 0;
bool fusing = true, wide = true;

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

// Eight pixels a step, as overRow's: eight clear ones are skipped unread beneath.
__attribute__((target("avx2"))) int overRowWide(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t m) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(0xFF);
  const __m256i mm = _mm256_set1_epi16(std::int16_t(m));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    if (_mm256_testz_si256(v, v)) continue;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
    const __m256i lo = mulUn8Wide(_mm256_unpacklo_epi8(v, zero), mm);
    const __m256i hi = mulUn8Wide(_mm256_unpackhi_epi8(v, zero), mm);
    // 255 − each pixel's alpha, in all four of its lanes.
    const __m256i restLo = _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF), full);
    const __m256i restHi = _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF), full);
    const __m256i under = mulUn8Wide(_mm256_unpacklo_epi8(d, zero), restLo);
    const __m256i underHi = mulUn8Wide(_mm256_unpackhi_epi8(d, zero), restHi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_packus_epi16(_mm256_add_epi16(lo, under), _mm256_add_epi16(hi, underHi)));
  }
  return i;
}
#endif


// One row: the layer's pixels at coverage m over out's, as pixman's OVER with a solid mask gives
// them (s·m, then d·(255 − a·m) added, each rounded, saturated). Under the layer's clear pixels
// out is left as it is, as the blend would leave it.
void overRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t m) {
  int i = 0;
#if defined(__x86_64__)
  if (wide && hasAvx2()) i = overRowWide(out, in, n, m);
#endif
  for (; i < n; ++i) {
    if (!in[i]) continue;
    const std::uint32_t rest = 255 - mulUn8(in[i] >> 24, m);
    std::uint32_t px = 0;
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t v = mulUn8((in[i] >> (8 * c)) & 0xFF, m) + mulUn8((out[i] >> (8 * c)) & 0xFF, rest);
      px |= std::min<std::uint32_t>(v, 255) << (8 * c);
    }
    out[i] = px;
  }
}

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

// A solid colour filled over what a row holds, as pixman's OVER gives it (s + d·(255 − s.alpha)).
struct Tint {
  std::uint32_t color = 0;  // premultiplied, as cairo writes it
  std::uint32_t rest = 255;
};

inline std::uint32_t tinted(std::uint32_t px, const Tint& t) {
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const std::uint32_t v = ((t.color >> (8 * c)) & 0xFF) + mulUn8((px >> (8 * c)) & 0xFF, t.rest);
    out |= std::min<std::uint32_t>(v, 255) << (8 * c);
  }
  return out;
}

#if defined(__x86_64__)
// The four channels of a pixel, a lane each, in both halves.
__attribute__((target("avx2"))) inline __m256i channelsWide(std::uint32_t px) {
  return _mm256_set1_epi64x(std::int64_t(px & 0xFF) | std::int64_t((px >> 8) & 0xFF) << 16 |
                            std::int64_t((px >> 16) & 0xFF) << 32 | std::int64_t(px >> 24) << 48);
}

// p (a pixel's channels, a lane each) with what lies under it: under·(255 − p.alpha) added.
__attribute__((target("avx2"))) inline __m256i overWide(__m256i p, __m256i under) {
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF);
  return _mm256_add_epi16(p, mulUn8Wide(under, _mm256_sub_epi16(_mm256_set1_epi16(0xFF), a)));
}

// Eight pixels a step, as layRow's tinted one: the same arithmetic, so the same pixels. Answers
// where it stopped.
__attribute__((target("avx2"))) int tintRowWide(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t bg,
                                                const Tint& tint, std::uint32_t clearTinted) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i under = channelsWide(bg), color = channelsWide(tint.color);
  const __m256i rest = _mm256_set1_epi16(std::int16_t(tint.rest));
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  const __m256i clear = _mm256_set1_epi32(std::int32_t(clearTinted));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    if (_mm256_testz_si256(v, v)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), clear);
      continue;
    }
    // Opaque pixels stand as they are under the tint; others go over the background first.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), alpha)) != -1)
      v = _mm256_packus_epi16(overWide(_mm256_unpacklo_epi8(v, zero), under),
                              overWide(_mm256_unpackhi_epi8(v, zero), under));
    const __m256i lo = _mm256_add_epi16(color, mulUn8Wide(_mm256_unpacklo_epi8(v, zero), rest));
    const __m256i hi = _mm256_add_epi16(color, mulUn8Wide(_mm256_unpackhi_epi8(v, zero), rest));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

// One row: the layer's pixels, translucent or not, laid over the background's pixel as pixman's
// OVER lays them (s + (255 − s.alpha)·bg per channel, rounded, saturated), then the tint over them.
template <bool kTinted>
void layRow(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t bg, const Tint& tint) {
  int i = 0;
#if defined(__x86_64__)
  if (kTinted && wide && hasAvx2()) i = tintRowWide(out, in, n, bg, tint, tinted(bg, tint));
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), div = _mm_set1_epi16(0x0101);
  const __m128i full = _mm_set1_epi16(0xFF);
  const __m128i under = _mm_unpacklo_epi8(_mm_set1_epi32(std::int32_t(bg)), zero);
  const __m128i tintColor = _mm_unpacklo_epi8(_mm_set1_epi32(std::int32_t(tint.color)), zero);
  const __m128i tintRest = _mm_set1_epi16(std::int16_t(tint.rest));
  auto over = [&](__m128i s) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i b = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(under, _mm_sub_epi16(full, a)), half), div);
    return _mm_add_epi16(s, b);
  };
  auto tint16 = [&](__m128i p) {
    return _mm_add_epi16(tintColor, _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(p, tintRest), half), div));
  };
  const __m128i alpha = _mm_set1_epi32(std::int32_t(0xFF000000u));
  const __m128i clear = _mm_set1_epi32(std::int32_t(kTinted ? tinted(bg, tint) : bg));
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i px;
    // Opaque pixels stand as they are, empty ones leave the background: most of a page is one or
    // the other.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha)) == 0xFFFF) {
      px = kTinted ? _mm_packus_epi16(tint16(_mm_unpacklo_epi8(v, zero)), tint16(_mm_unpackhi_epi8(v, zero))) : v;
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xFFFF) {
      px = clear;
    } else {
      __m128i lo = over(_mm_unpacklo_epi8(v, zero)), hi = over(_mm_unpackhi_epi8(v, zero));
      if (kTinted) {
        // Saturated to a byte first, as the lay-down writes it.
        const __m128i laid = _mm_packus_epi16(lo, hi);
        lo = tint16(_mm_unpacklo_epi8(laid, zero));
        hi = tint16(_mm_unpackhi_epi8(laid, zero));
      }
      px = _mm_packus_epi16(lo, hi);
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
    out[i] = kTinted ? tinted(px, tint) : px;
  }
}

// Where cr lays a layer's pixel (0, 0), when it lays them unscaled on whole device pixels.
std::optional<std::pair<int, int>> wholeLanding(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const auto x = wholePixel(m.x0), y = wholePixel(m.y0);
  // A scale and its inverse (device pixels of a layer at 1.5) leave a trace of rounding.
  const auto one = [](double v) { return std::abs(v - 1) < 1e-9; };
  if (!one(m.xx) || !one(m.yy) || m.xy != 0 || m.yx != 0 || !x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

}  // namespace

namespace hand {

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

bool argb32(cairo_surface_t* s) {
  return cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
         cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
}

// The coverage cairo gives this opacity.
std::uint32_t coverageOf(double alpha) {
  return probe([alpha](cairo_t* p) {
           cairo_set_source_rgb(p, 1, 1, 1);
           cairo_paint_with_alpha(p, alpha);
         }) >>
         24;
}

// Where a clip cuts into pixels (a curved card's corners, a box cut at a height between device
// pixels) the layer is blended through it as cairo does; the device pixels it lets through whole
// are answered (null, nothing done, when its coverage cannot be read). Read from a paint through
// the clip, which costs less than cairo's blend through the clip's mask.
cairo_region_t* blendWhereClipCutsIn(cairo_t* cr, cairo_surface_t* layer, double alpha) {
  cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_paint(cr);
  cairo_pattern_t* group = cairo_pop_group(cr);
  cairo_surface_t* cover = nullptr;
  if (cairo_pattern_get_surface(group, &cover) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(cover) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(cover) != CAIRO_FORMAT_A8) {
    cairo_pattern_destroy(group);
    return nullptr;
  }
  cairo_surface_flush(cover);
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(cover, &ox, &oy);
  const int w = cairo_image_surface_get_width(cover), h = cairo_image_surface_get_height(cover);
  const int stride = cairo_image_surface_get_stride(cover), dx = -int(std::lround(ox)), dy = -int(std::lround(oy));
  const unsigned char* data = cairo_image_surface_get_data(cover);
  std::vector<cairo_rectangle_int_t> whole, cut;
  for (int row = 0; row < h; ++row) {
    const unsigned char* c = data + std::ptrdiff_t(row) * stride;
    for (int i = 0; i < w;) {
      const unsigned char v = c[i];
      int j = i + 1;
      if (v == 0 || v == 255) {
        // Runs of no and of whole coverage, a word at a time.
        const std::uint64_t all = v ? ~std::uint64_t(0) : 0;
        for (std::uint64_t word; j + 8 <= w && (std::memcpy(&word, c + j, 8), word == all);) j += 8;
        while (j < w && c[j] == v) ++j;
      } else {
        while (j < w && c[j] != 0 && c[j] != 255) ++j;
      }
      if (v == 255) whole.push_back({i + dx, row + dy, j - i, 1});
      if (v != 255 && v != 0) cut.push_back({i + dx, row + dy, j - i, 1});
      i = j;
    }
  }
  cairo_pattern_destroy(group);
  if (!cut.empty()) {
    // A cut edge down a column is one rectangle, not one a row: the clip through them costs less.
    cairo_region_t* cuts = cairo_region_create_rectangles(cut.data(), int(cut.size()));
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    for (int i = 0, n = cairo_region_num_rectangles(cuts); i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(cuts, i, &r);
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_region_destroy(cuts);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
  }
  return cairo_region_create_rectangles(whole.data(), int(whole.size()));
}

}  // namespace hand

namespace {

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

// Whether cr's clip lets through exactly the owed region, in whole device pixels.
bool clipsToOwedRegion(cairo_t* cr) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_region_t* clip = clipRegion(cr, 0, 0);
  cairo_restore(cr);
  if (!clip) return false;
  cairo_region_intersect(clip, owed->region);
  const bool all = cairo_region_equal(clip, owed->region);
  cairo_region_destroy(clip);
  return all;
}

}  // namespace

void oweClear(cairo_surface_t* surface, const cairo_region_t* region, Color background) {
  owed = OwedClear{surface, region, background};
  owedPixels += regionArea(region);
}

namespace {

// The pixel cairo writes clearing to colour.
std::uint32_t clearPixel(Color colour) {
  return probe([colour](cairo_t* p) {
    cairo_set_operator(p, CAIRO_OPERATOR_SOURCE);
    setSourceColor(p, colour);
    cairo_paint(p);
  });
}

// One pass over the owed region: each row from the layer (at cover, or laid whole) over the
// clear's pixel, then the tint over it, then a layer laid under a scale over them while the row
// is at hand.
void layOwed(const OwedClear& o, cairo_surface_t* layer, std::uint32_t cover, hand::ScaledLayer* over = nullptr) {
  const std::uint32_t bg = clearPixel(o.background);
  const std::optional<Tint> tint = o.tint ? std::optional(Tint{*o.tint, 255 - (*o.tint >> 24)}) : std::nullopt;
  cairo_surface_flush(layer);
  cairo_surface_flush(o.surface);
  const auto* from = cairo_image_surface_get_data(layer);
  auto* to = cairo_image_surface_get_data(o.surface);
  const int fromStride = cairo_image_surface_get_stride(layer), toStride = cairo_image_surface_get_stride(o.surface);
  for (int i = 0, n = cairo_region_num_rectangles(o.region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(o.region, i, &r);
    for (int row = r.y; row < r.y + r.height; ++row) {
      const auto* in =
          reinterpret_cast<const std::uint32_t*>(from + std::ptrdiff_t(row - o.y) * fromStride) + (r.x - o.x);
      auto* out = reinterpret_cast<std::uint32_t*>(to + std::ptrdiff_t(row) * toStride) + r.x;
      if (tint) {
        layRow<true>(out, in, r.width, bg, *tint);
      } else if (cover >= 255) {
        layRow<false>(out, in, r.width, bg, {});
      } else {
        fadeRow(out, in, r.width, cover, bg);
      }
      if (over) layScaledRow(*over, out - r.x, row, r.x, r.x + r.width);
    }
  }
  cairo_surface_mark_dirty(o.surface);
}

}  // namespace

void settleOwedClear() {
  if (!owed) return;
  const OwedClear o = *std::exchange(owed, std::nullopt);
  if (o.layer) {
    layOwed(o, o.layer, 255);
    cairo_surface_destroy(o.layer);
    return;
  }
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

bool owesLayDown() { return owed && owed->layer && !owed->tint; }

bool fadeOverOwedClear(cairo_t* cr, cairo_surface_t* layer, double alpha,
                       const std::function<bool(const cairo_rectangle_int_t& part)>& opaque) {
  if (!fusing || !owed || owed->layer || alpha <= 0 || alpha > 1 || cairo_get_group_target(cr) != owed->surface)
    return false;
  if (cairo_image_surface_get_format(layer) != CAIRO_FORMAT_ARGB32 ||
      cairo_image_surface_get_format(owed->surface) != CAIRO_FORMAT_ARGB32)
    return false;
  const auto at = wholeLanding(cr);
  if (!at) return false;
  const auto [x, y] = *at;
  const int w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
  if (!coversOwedRegion(cr, x, y, w, h)) return false;
  // Laid down whole, any pixel of it goes over the clear as cairo lays it (when the paint next
  // asks, so a tint over all of it joins the pass); faded, only opaque ones.
  if (alpha >= 1) {
    owed->layer = cairo_surface_reference(layer);
    owed->x = x, owed->y = y;
    ++fades;
    return true;
  }
  cairo_rectangle_int_t part;
  cairo_region_get_extents(owed->region, &part);
  part.x -= x, part.y -= y;
  if (!opaque(part)) return false;
  ++fades;
  layOwed({owed->surface, owed->region, owed->background, nullptr, x, y}, layer, coverageOf(alpha));
  owed.reset();
  return true;
}

bool tintOwedLayDown(cairo_t* cr, const Rect& rect, Color tint) {
  if (!owesLayDown() || cairo_get_group_target(cr) != owed->surface || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
    return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
  // The fill covers every pixel the owed region holds whole, and the clip cuts none of them out.
  cairo_rectangle_int_t e;
  cairo_region_get_extents(owed->region, &e);
  const double x0 = m.xx * rect.x + m.x0, y0 = m.yy * rect.y + m.y0;
  const double x1 = m.xx * rect.right() + m.x0, y1 = m.yy * rect.bottom() + m.y0;
  constexpr double kSlack = 1e-6;
  if (x0 > e.x + kSlack || y0 > e.y + kSlack || x1 < e.x + e.width - kSlack || y1 < e.y + e.height - kSlack)
    return false;
  if (!clipsToOwedRegion(cr)) return false;
  owed->tint = probe([tint](cairo_t* p) {
    setSourceColor(p, tint);
    cairo_paint(p);
  });
  ++tints;
  return true;
}

bool scaledOverOwedLayDown(cairo_t* cr, cairo_surface_t* layer, double alpha) {
  if (!owed || !owed->layer || cairo_get_group_target(cr) != owed->surface) return false;
  const hand::ScaledLayerPtr scaled = hand::scaledLayer(cr, layer, alpha);
  if (!scaled || !clipsToOwedRegion(cr)) return false;
  const OwedClear o = *std::exchange(owed, std::nullopt);
  layOwed(o, o.layer, 255, scaled.get());
  cairo_surface_destroy(o.layer);
  hand::countScaledFade();
  ++scaledInLayDown;
  return true;
}

bool fadeOver(cairo_t* cr, cairo_surface_t* layer, double alpha) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (!fusing || alpha <= 0 || alpha >= 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || !argb32(layer) ||
      !argb32(target))
    return false;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  const auto at = wholeLanding(cr);
  if (ox != 0 || oy != 0 || !at) return false;
  const auto [x, y] = *at;
  cairo_region_t* clip = clipRegion(cr, x, y);
  if (!clip && !(clip = blendWhereClipCutsIn(cr, layer, alpha))) return false;
  const cairo_rectangle_int_t laid{x, y, cairo_image_surface_get_width(layer), cairo_image_surface_get_height(layer)};
  const cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  cairo_region_intersect_rectangle(clip, &laid);
  cairo_region_intersect_rectangle(clip, &all);
  const std::uint32_t cover = coverageOf(alpha);
  cairo_surface_flush(layer);
  cairo_surface_flush(target);
  const auto* from = cairo_image_surface_get_data(layer);
  auto* to = cairo_image_surface_get_data(target);
  const int fromStride = cairo_image_surface_get_stride(layer), toStride = cairo_image_surface_get_stride(target);
  for (int i = 0, n = cairo_region_num_rectangles(clip); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(clip, i, &r);
    for (int row = r.y; row < r.y + r.height; ++row) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(from + std::ptrdiff_t(row - y) * fromStride) + (r.x - x);
      auto* out = reinterpret_cast<std::uint32_t*>(to + std::ptrdiff_t(row) * toStride) + r.x;
      overRow(out, in, r.width, cover);
    }
  }
  cairo_region_destroy(clip);
  cairo_surface_mark_dirty(target);
  ++overs;
  return true;
}

long long pixelsOwedClear() { return owedPixels; }
int fadesOverClear() { return fades; }
int fadesOver() { return overs; }
int tintsOverLayDown() { return tints; }
int scaledFadesInLayDown() { return scaledInLayDown; }
void fuseFades(bool on) { fusing = on; }
void fadeWide(bool on) { wide = on; }
bool hand::byHand() { return fusing; }
bool hand::eightAStep() { return wide; }

}  // namespace ui::detail
