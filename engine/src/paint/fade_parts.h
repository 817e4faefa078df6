#pragma once
// What the layers laid down by hand share (fade_over_clear.cc, scaled_fade.cc): pixman's rounding,
// the clip in whole device pixels, and the switches tests turn. Main loop only.
#include <cairo.h>

#include <cstdint>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ui::detail::hand {

// x·a/255, rounded as pixman rounds it.
inline std::uint32_t mulUn8(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i mulUn8Wide(__m256i x, __m256i a) {
  return _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80)),
                            _mm256_set1_epi16(0x0101));
}
#endif

// Whether layers are laid by hand at all (fuseFades), and eight pixels a step (fadeWide).
bool byHand();
bool eightAStep();

// The device rectangles cr's clip lets through (offset by dx, dy), when it is made of whole
// pixels; null otherwise.
cairo_region_t* clipRegion(cairo_t* cr, int dx, int dy);
bool argb32(cairo_surface_t* s);
// The coverage cairo gives this opacity.
std::uint32_t coverageOf(double alpha);
// Where the clip cuts into pixels, the layer blended through it by cairo; the device pixels it
// lets through whole (null, nothing done, when its coverage cannot be read).
cairo_region_t* blendWhereClipCutsIn(cairo_t* cr, cairo_surface_t* layer, double alpha);

// A layer cr lays under a scale, laid a device row at a time (scaled_fade.cc); null where
// scaledFadeOver would not lay it.
struct ScaledLayer;
struct ScaledLayerDeleter {
  void operator()(ScaledLayer* l) const;
};
using ScaledLayerPtr = std::unique_ptr<ScaledLayer, ScaledLayerDeleter>;
ScaledLayerPtr scaledLayer(cairo_t* cr, cairo_surface_t* layer, double alpha);
// Lays its part of device row y, columns [x0, x1), over row (the target's row y, from its first
// pixel).
void layScaledRow(ScaledLayer& l, std::uint32_t* row, int y, int x0, int x1);
void countScaledFade();

}  // namespace ui::detail::hand
