// A layer laid under a scale (a dialog growing in as it fades) sampled and blended in one pass:
// each row of the layer pair is blended once down, then across for every device pixel, with
// the weights and rounding of pixman's bilinear filter and its OVER with a solid mask. Pixman
// blends down again for every device pixel, eight loads a pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "../core/compose/cpu_features.h"
#include "fade_over_clear.h"
#include "fade_parts.h"

namespace ui::detail {

using namespace hand;

namespace {

int scaled = 0;

// Where a device pixel samples the layer along an axis: the first of the two layer pixels it
// blends (-1 is the clear beyond the layer's edge) and the second's weight in 128ths.
struct Tap {
  int at;
  std::uint32_t weight;
};

// The tap of device pixel i along an axis on which the layer's pixel 0 lands at origin
// under scale, as pixman takes them: the pixel centre in the layer, less half a pixel, in 16.16.
Tap tapAt(double scale, double origin, int i) {
  const std::int64_t u = std::llround(((i + 0.5 - origin) / scale - 0.5) * 65536.0);
  return {int(u >> 16), std::uint32_t(u & 0xFFFF) >> 9};
}

std::vector<Tap> tapsOf(double scale, double origin, int from, int to) {
  std::vector<Tap> taps;
  taps.reserve(std::size_t(std::max(0, to - from)));
  for (int i = from; i < to; ++i) taps.push_back(tapAt(scale, origin, i));
  return taps;
}

// The device pixels along an axis that take anything of a layer n pixels long.
void trimToLayer(const std::vector<Tap>& taps, int n, int& from, int& to) {
  const auto reaches = [n](const Tap& t) { return t.at >= 0 ? t.at < n : t.at == -1 && t.weight > 0; };
  int lo = 0, hi = int(taps.size());
  while (lo < hi && !reaches(taps[std::size_t(lo)])) ++lo;
  while (hi > lo && !reaches(taps[std::size_t(hi - 1)])) --hi;
  to = from + hi, from += lo;
}

// One layer row pair blended down, a 16-bit lane a channel: pixels [first, last] of top·wTop +
// bottom·wBottom into down (whose pixels -1 and n stay clear).
void blendDown(std::uint16_t* down, const std::uint32_t* top, const std::uint32_t* bottom, int first, int last,
               std::uint32_t wTop, std::uint32_t wBottom, bool vectors);

// One device row: the taps' pixels blended across from down, at coverage m over out; weights
// holds each tap's two weights, a 16-bit half each.
void blendAcross(std::uint32_t* out, const std::uint16_t* down, const Tap* taps, const std::int32_t* weights, int n,
                 std::uint32_t m, bool vectors);

#if defined(__x86_64__)
__attribute__((target("avx2"))) int blendDownWide(std::uint16_t* down, const std::uint32_t* top,
                                                  const std::uint32_t* bottom, int first, int last,
                                                  std::uint32_t wTop, std::uint32_t wBottom) {
  const __m256i a = _mm256_set1_epi16(std::int16_t(wTop)), b = _mm256_set1_epi16(std::int16_t(wBottom));
  int c = first;
  for (; c + 4 <= last + 1; c += 4) {
    const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c)));
    const __m256i u = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(down + 4 * c),
                        _mm256_add_epi16(_mm256_mullo_epi16(t, a), _mm256_mullo_epi16(u, b)));
  }
  return c;
}

// The two pixels two taps blend (side by side in down), a tap to a half.
__attribute__((target("avx2"))) inline __m256i tapPair(const std::uint16_t* down, const Tap* t) {
  const auto at = [down](const Tap& tap) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + 4 * std::ptrdiff_t(tap.at)));
  };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(at(t[0])), at(t[1]), 1);
}


// Four device pixels a step: each tap's two pixels (side by side in down) interleaved by channel,
// weighed across, then laid at coverage m over what out holds. Answers where it stopped.
__attribute__((target("avx2"))) int blendAcrossWide(std::uint32_t* out, const std::uint16_t* down, const Tap* taps,
                                                    const std::int32_t* weights, int n, std::uint32_t m) {
  // Four taps' weights, the first two's over the pixel pairs of one step's first half, the last
  // two's over its second's, each in the four channel lanes of its tap.
  const __m256i firstTwo = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), lastTwo = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
  const __m256i pairs = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10,
                                         11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
  const __m256i mm = _mm256_set1_epi16(std::int16_t(m)), full = _mm256_set1_epi16(0xFF);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const Tap* t = taps + i;
    const __m256i w = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i)));
    const __m256i sp = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_shuffle_epi8(tapPair(down, t), pairs), _mm256_permutevar8x32_epi32(w, firstTwo)), 14);
    const __m256i sq = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_shuffle_epi8(tapPair(down, t + 2), pairs), _mm256_permutevar8x32_epi32(w, lastTwo)),
        14);
    __m256i s = _mm256_packs_epi32(sp, sq);  // pixels 0 and 2 | 1 and 3
    if (_mm256_testz_si256(s, s)) continue;  // clear: what lies under stays
    const __m128i d = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), 0xD8);
    const __m256i under = _mm256_cvtepu8_epi16(d);
    s = mulUn8Wide(s, mm);
    const __m256i rest = _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF), full);
    const __m256i laid = _mm256_packus_epi16(_mm256_add_epi16(s, mulUn8Wide(under, rest)), _mm256_setzero_si256());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(laid, inOrder)));
  }
  return i;
}
#endif

void blendDown(std::uint16_t* down, const std::uint32_t* top, const std::uint32_t* bottom, int first, int last,
               std::uint32_t wTop, std::uint32_t wBottom, bool vectors) {
  int c = first;
#if defined(__x86_64__)
  if (vectors) c = blendDownWide(down, top, bottom, first, last, wTop, wBottom);
#endif
  for (; c <= last; ++c) {
    for (int k = 0; k < 4; ++k)
      down[4 * c + k] = std::uint16_t(((top[c] >> (8 * k)) & 0xFF) * wTop + ((bottom[c] >> (8 * k)) & 0xFF) * wBottom);
  }
}

void blendAcross(std::uint32_t* out, const std::uint16_t* down, const Tap* taps, const std::int32_t* weights, int n,
                 std::uint32_t m, bool vectors) {
  int i = 0;
#if defined(__x86_64__)
  if (vectors) i = blendAcrossWide(out, down, taps, weights, n, m);
#endif
  for (; i < n; ++i) {
    const std::uint16_t* p = down + 4 * std::ptrdiff_t(taps[i].at);
    const std::uint32_t w = taps[i].weight;
    std::uint32_t s[4];
    for (int k = 0; k < 4; ++k) s[k] = mulUn8((p[k] * (128 - w) + p[4 + k] * w) >> 14, m);
    if (!(s[0] | s[1] | s[2] | s[3])) continue;
    std::uint32_t px = 0;
    for (int k = 0; k < 4; ++k)
      px |= std::min<std::uint32_t>(s[k] + mulUn8((out[i] >> (8 * k)) & 0xFF, 255 - s[3]), 255) << (8 * k);
    out[i] = px;
  }
}

}  // namespace

namespace hand {

// The layer's pixels and its landing: pixel 0 at (x0, y0), each sx by sy device pixels; the taps
// of the columns last laid, and a row blended down.
struct ScaledLayer {
  const std::uint32_t* pixels;
  int stride, w, h;  // stride in pixels
  double sx, sy, x0, y0;
  std::uint32_t cover;
  std::vector<Tap> across;
  std::vector<std::int32_t> weights;  // the taps', as blendAcross takes them
  int from = 0, to = 0, tapsFrom = 0, tapsTo = 0;  // the columns asked for, and those the layer reaches
  std::vector<std::uint16_t> down;
};

ScaledLayerPtr scaledLayer(cairo_t* cr, cairo_surface_t* layer, double alpha) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (!byHand() || !hasAvx2() || alpha <= 0 || alpha > 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
      !argb32(layer) || !argb32(target))
    return nullptr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Cairo's default filter samples as the bilinear one down to three quarters; a turn is left
  // to it.
  constexpr double kBilinearDown = 0.76;
  if (m.xy != 0 || m.yx != 0 || m.xx < kBilinearDown || m.yy < kBilinearDown) return nullptr;
  // Unscaled it is copied or faded whole (fadeOver).
  if (std::abs(m.xx - 1) < 1e-9 && std::abs(m.yy - 1) < 1e-9) return nullptr;
  double ox = 0, oy = 0, lx = 0, ly = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_offset(layer, &lx, &ly);
  if (ox != 0 || oy != 0 || lx != 0 || ly != 0) return nullptr;
  cairo_surface_flush(layer);
  const int w = cairo_image_surface_get_width(layer);
  ScaledLayerPtr l(new ScaledLayer{
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(layer)),
      cairo_image_surface_get_stride(layer) / 4, w, cairo_image_surface_get_height(layer), m.xx, m.yy, m.x0, m.y0,
      alpha >= 1 ? 255 : coverageOf(alpha), {}, {}, 0, 0, 0, 0, {}});
  l->down.assign(4 * std::size_t(w + 2) + 16, 0);
  return l;
}

void ScaledLayerDeleter::operator()(ScaledLayer* l) const { delete l; }

void layScaledRow(ScaledLayer& l, std::uint32_t* row, int y, int x0, int x1) {
  if (x0 != l.from || x1 != l.to || l.across.empty()) {
    l.across = tapsOf(l.sx, l.x0, x0, x1);
    l.from = l.tapsFrom = x0, l.to = l.tapsTo = x1;
    trimToLayer(l.across, l.w, l.tapsFrom, l.tapsTo);
    l.weights.clear();
    for (const Tap& t : l.across) l.weights.push_back(std::int32_t((128 - t.weight) | t.weight << 16));
  }
  if (l.tapsFrom >= l.tapsTo) return;
  const Tap t = tapAt(l.sy, l.y0, y);
  // Beyond the layer's top and bottom edges lies clear.
  const std::uint32_t wTop = t.at >= 0 && t.at < l.h ? 128 - t.weight : 0;
  const std::uint32_t wBottom = t.at + 1 >= 0 && t.at + 1 < l.h ? t.weight : 0;
  if (!wTop && !wBottom) return;
  const Tap* taps = l.across.data() + (l.tapsFrom - x0);
  const int first = std::max(0, taps[0].at), last = std::min(l.w - 1, taps[l.tapsTo - l.tapsFrom - 1].at + 1);
  const std::uint32_t* top = l.pixels + std::ptrdiff_t(std::clamp(t.at, 0, l.h - 1)) * l.stride;
  const std::uint32_t* bottom = l.pixels + std::ptrdiff_t(std::clamp(t.at + 1, 0, l.h - 1)) * l.stride;
  const bool vectors = eightAStep();
  std::uint16_t* down = l.down.data() + 4;  // pixel -1 stays clear
  blendDown(down, top, bottom, first, last, wTop, wBottom, vectors);
  blendAcross(row + l.tapsFrom, down, taps, l.weights.data() + (l.tapsFrom - x0), l.tapsTo - l.tapsFrom, l.cover,
              vectors);
}

void countScaledFade() { ++scaled; }

}  // namespace hand

bool scaledFadeOver(cairo_t* cr, cairo_surface_t* layer, double alpha) {
  const auto l = scaledLayer(cr, layer, alpha);
  if (!l) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_region_t* clip = clipRegion(cr, 0, 0);
  cairo_restore(cr);
  if (!clip && !(clip = blendWhereClipCutsIn(cr, layer, alpha))) return false;
  cairo_surface_t* target = cairo_get_group_target(cr);
  cairo_surface_flush(target);
  const cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  cairo_region_intersect_rectangle(clip, &all);
  auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
  const int stride = cairo_image_surface_get_stride(target) / 4;
  for (int i = 0, n = cairo_region_num_rectangles(clip); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(clip, i, &r);
    for (int y = r.y; y < r.y + r.height; ++y) layScaledRow(*l, out + std::ptrdiff_t(y) * stride, y, r.x, r.x + r.width);
  }
  cairo_region_destroy(clip);
  cairo_surface_mark_dirty(target);
  ++scaled;
  return true;
}

int scaledFadesOver() { return scaled; }

}  // namespace ui::detail
