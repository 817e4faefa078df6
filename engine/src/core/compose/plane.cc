#include "plane.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <utility>

#include "cpu_features.h"
#include "layer_pool.h"
#include "opaque_cover.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define BL_PLANE_AVX2 1
#endif

namespace ui::detail {

namespace {

constexpr int kTile = 64;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// c * k / 255 per colour channel, rounded as pixman rounds, so a blend here matches its OVER.
inline std::uint32_t scaled(std::uint32_t p, std::uint32_t k) {
  std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t g = ((p >> 8) & 0xFFu) * k + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return rb | (g << 8);
}

// over + picture * (255 - over's alpha), saturated per channel (over is premultiplied).
inline std::uint32_t blended(std::uint32_t over, std::uint32_t picture) {
  const std::uint32_t s = scaled(picture, 255 - (over >> 24));
  std::uint32_t out = kOpaque;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = ((over >> shift) & 0xFFu) + ((s >> shift) & 0xFFu);
    out |= std::min<std::uint32_t>(c, 255) << shift;
  }
  return out;
}

// A colour over the picture in one pass, without unpacking the picture: each channel is held in
// the high byte of a 16-bit lane (the other byte zero), one high multiply by a factor scales it by
// k / 255, and a saturating add of the colour's channel (in the high byte) and a bias leaves the
// sum, rounded as scaled() rounds, in the high byte. The factor and bias for each k are found at
// compile time by checking every channel value.
constexpr std::uint32_t kHighBytes = 0xFF00FF00u;

struct Factor {
  std::uint16_t factor = 0, bias = 0;
  bool exact = false;
};

constexpr Factor factorFor(int k) {
  for (int e : {0, -1, 1, -2, 2, -3, 3, -4, 4}) {
    const int f = 257 * k + e;
    if (f < 0 || f > 0xFFFF) continue;
    int lo = 0, hi = 255;
    for (int c = 0; c < 256; ++c) {
      const int t = c * k + 128, want = (t + (t >> 8)) >> 8,
                got = int((std::uint32_t(c) * 256u * std::uint32_t(f)) >> 16);
      lo = std::max(lo, 256 * want - got);
      hi = std::min(hi, 256 * want + 255 - got);
    }
    if (lo <= hi) return {std::uint16_t(f), std::uint16_t(lo), true};
  }
  return {};
}

constexpr auto kFactors = [] {
  std::array<Factor, 255> factors{};
  for (int k = 0; k < 255; ++k) factors[std::size_t(k)] = factorFor(k);
  return factors;
}();
static_assert(std::all_of(kFactors.begin(), kFactors.end(), [](const Factor& f) { return f.exact; }));

// The colour's lanes for k < 255: blue and red (one vector), green and alpha (the other; an alpha
// lane that saturates leaves the pixel opaque).
struct UniformLanes {
  std::uint32_t rb, ga;
  std::uint16_t factor;
};

UniformLanes lanesOf(std::uint32_t over, std::uint32_t k) {
  const Factor f = kFactors[k];
  auto lane = [&](int shift) { return (((over >> shift) & 0xFFu) << 8) + f.bias; };
  return {lane(0) | lane(16) << 16, lane(8) | 0xFFFF0000u, f.factor};
}

#if defined(__SSE2__)
int uniformOver4(const UniformLanes& lanes, const std::uint32_t* picture, std::uint32_t* out, int n) {
  const __m128i factor = _mm_set1_epi16(short(lanes.factor)), high = _mm_set1_epi32(int(kHighBytes));
  const __m128i rb = _mm_set1_epi32(int(lanes.rb)), ga = _mm_set1_epi32(int(lanes.ga));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
    const __m128i br = _mm_adds_epu16(_mm_mulhi_epu16(_mm_slli_epi16(p, 8), factor), rb);
    const __m128i gx = _mm_adds_epu16(_mm_mulhi_epu16(_mm_and_si128(p, high), factor), ga);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_srli_epi16(br, 8), _mm_and_si128(gx, high)));
  }
  return i;
}
#endif

#if defined(__SSE2__)
// Two pixels' channels (16-bit lanes) times k / 255, rounded as pixman does.
inline __m128i times(__m128i channels, __m128i k) {
  const __m128i t = _mm_adds_epu16(_mm_mullo_epi16(channels, k), _mm_set1_epi16(0x80));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}

// Four pixels: over + picture * inverse, inverse in 16-bit lanes per pixel (low pair, high pair).
inline __m128i over4(__m128i over, __m128i picture, __m128i inverseLo, __m128i inverseHi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = times(_mm_unpacklo_epi8(picture, zero), inverseLo);
  const __m128i hi = times(_mm_unpackhi_epi8(picture, zero), inverseHi);
  return _mm_or_si128(_mm_adds_epu8(over, _mm_packus_epi16(lo, hi)), _mm_set1_epi32(int(kOpaque)));
}
#endif

#if defined(BL_PLANE_AVX2)
// The same sums eight pixels at a time, where the processor has AVX2 (asked once): each returns
// how many pixels it did, the rest are left to the four-pixel loops. With `stream`, out is on a
// 32-byte boundary and is written past the caches (see streams()).
const bool kAvx2 = hasAvx2();

__attribute__((target("avx2"))) inline void store8(std::uint32_t* out, __m256i v, bool stream) {
  if (stream) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), v);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  }
}

__attribute__((target("avx2"))) inline __m256i times8(__m256i channels, __m256i k) {
  const __m256i t = _mm256_adds_epu16(_mm256_mullo_epi16(channels, k), _mm256_set1_epi16(0x80));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

__attribute__((target("avx2"))) inline __m256i over8(__m256i over, __m256i picture, __m256i inverseLo,
                                                     __m256i inverseHi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = times8(_mm256_unpacklo_epi8(picture, zero), inverseLo);
  const __m256i hi = times8(_mm256_unpackhi_epi8(picture, zero), inverseHi);
  return _mm256_or_si256(_mm256_adds_epu8(over, _mm256_packus_epi16(lo, hi)), _mm256_set1_epi32(int(kOpaque)));
}

__attribute__((target("avx2"))) int copyOpaque8(const std::uint32_t* picture, std::uint32_t* out, int n, bool stream) {
  const __m256i alpha = _mm256_set1_epi32(int(kOpaque));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
    store8(out + i, _mm256_or_si256(p, alpha), stream);
  }
  return i;
}

__attribute__((target("avx2"))) int uniformOver8(const UniformLanes& lanes, const std::uint32_t* picture,
                                                 std::uint32_t* out, int n, bool stream) {
  const __m256i factor = _mm256_set1_epi16(short(lanes.factor)), high = _mm256_set1_epi32(int(kHighBytes));
  const __m256i rb = _mm256_set1_epi32(int(lanes.rb)), ga = _mm256_set1_epi32(int(lanes.ga));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // The multiplies hold the loads back enough that the processor's own prefetch falls behind:
    // a kilobyte ahead brings a shaded row in at the pace of a plain copy.
    _mm_prefetch(reinterpret_cast<const char*>(picture + i + 256), _MM_HINT_T0);
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
    const __m256i br = _mm256_adds_epu16(_mm256_mulhi_epu16(_mm256_slli_epi16(p, 8), factor), rb);
    const __m256i gx = _mm256_adds_epu16(_mm256_mulhi_epu16(_mm256_and_si256(p, high), factor), ga);
    store8(out + i, _mm256_or_si256(_mm256_srli_epi16(br, 8), _mm256_and_si256(gx, high)), stream);
  }
  return i;
}

__attribute__((target("avx2"))) int mixedOver8(const std::uint32_t* over, const std::uint32_t* picture,
                                               std::uint32_t* out, int n, bool stream) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
    __m256i inverse = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(o, 24));
    inverse = _mm256_or_si256(inverse, _mm256_slli_epi32(inverse, 16));
    store8(out + i, over8(o, p, _mm256_unpacklo_epi32(inverse, inverse), _mm256_unpackhi_epi32(inverse, inverse)),
           stream);
  }
  return i;
}
#endif

// Runs a row kernel over out[0, n): narrow(from, to) does pixels four and one at a time, wide(from,
// to, stream) eight at a time where the processor can and answers how many it did. Streamed, the
// pixels before out's first 32-byte boundary go the narrow way, as streamed stores need it.
template <typename Narrow, typename Wide>
void overRow(std::uint32_t* out, int n, bool stream, Narrow&& narrow, Wide&& wide) {
  int i = 0;
#if defined(BL_PLANE_AVX2)
  if (kAvx2) {
    if (stream) {
      i = std::min(n, int((32 - (reinterpret_cast<std::uintptr_t>(out) & 31)) & 31) / 4);
      narrow(0, i);
    }
    i += wide(i, n, stream);
  }
#else
  (void)stream, (void)wide;
#endif
  narrow(i, n);
}

void copyOpaque(const std::uint32_t* picture, std::uint32_t* out, int n, bool stream) {
  auto narrow = [&](int i, int end) {
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(kOpaque));
    for (; i + 4 <= end; i += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(p, alpha));
    }
#endif
    for (; i < end; ++i) out[i] = picture[i] | kOpaque;
  };
  overRow(out, n, stream, narrow, [&](int i, int end, bool s) {
#if defined(BL_PLANE_AVX2)
    return copyOpaque8(picture + i, out + i, end - i, s);
#else
    return 0;
#endif
  });
}

// One colour over the picture: a scale of each picture pixel, fused with its copy.
void uniformOver(std::uint32_t over, const std::uint32_t* picture, std::uint32_t* out, int n, bool stream) {
  if (over == 0) return copyOpaque(picture, out, n, stream);  // a shade faded out entirely
  const std::uint32_t k = 255 - (over >> 24);
  if (k == 255) {
    for (int i = 0; i < n; ++i) out[i] = blended(over, picture[i]);
    return;
  }
  const UniformLanes lanes = lanesOf(over, k);
  auto narrow = [&](int i, int end) {
#if defined(__SSE2__)
    i += uniformOver4(lanes, picture + i, out + i, end - i);
#endif
    for (; i < end; ++i) out[i] = blended(over, picture[i]);
  };
  overRow(out, n, stream, narrow, [&](int i, int end, bool s) {
#if defined(BL_PLANE_AVX2)
    return uniformOver8(lanes, picture + i, out + i, end - i, s);
#else
    return 0;
#endif
  });
}

void mixedOver(const std::uint32_t* over, const std::uint32_t* picture, std::uint32_t* out, int n, bool stream) {
  auto narrow = [&](int i, int end) {
#if defined(__SSE2__)
    for (; i + 4 <= end; i += 4) {
      const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
      __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(o, 24));
      inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       over4(o, p, _mm_unpacklo_epi32(inverse, inverse), _mm_unpackhi_epi32(inverse, inverse)));
    }
#endif
    for (; i < end; ++i) out[i] = blended(over[i], picture[i]);
  };
  overRow(out, n, stream, narrow, [&](int i, int end, bool s) {
#if defined(BL_PLANE_AVX2)
    return mixedOver8(over + i, picture + i, out + i, end - i, s);
#else
    return 0;
#endif
  });
}

// All four channels times k / 255, as pixman lays a layer with an opacity.
inline std::uint32_t scaled4(std::uint32_t p, std::uint32_t k) {
  std::uint32_t a = (p >> 24) * k + 0x80u;
  a = ((a + (a >> 8)) >> 8) & 0xFFu;
  return scaled(p, k) | (a << 24);
}

void scaleRow(const std::uint32_t* over, std::uint32_t k, std::uint32_t* out, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), kk = _mm_set1_epi16(short(k));
  for (; i + 4 <= n; i += 4) {
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
    const __m128i lo = times(_mm_unpacklo_epi8(o, zero), kk), hi = times(_mm_unpackhi_epi8(o, zero), kk);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = scaled4(over[i], k);
}

std::uint32_t* rowOf(cairo_surface_t* s, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                          std::size_t(y) * std::size_t(cairo_image_surface_get_stride(s)));
}

// The parts of `within` (all of rect when null) inside rect.
cairo_region_t* partsIn(const cairo_rectangle_int_t& rect, const cairo_region_t* within) {
  cairo_region_t* r = cairo_region_create_rectangle(&rect);
  if (within) cairo_region_intersect(r, within);
  return r;
}

}  // namespace

Plane::Plane(RenderBox* box, const cairo_rectangle_int_t& rect, PlaneReader reader)
    : _box(box),
      _rect(rect),
      _reader(std::move(reader)),
      _overlay(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rect.width, rect.height)),
      _tilesPerRow((rect.width + kTile - 1) / kTile),
      _tiles(std::size_t(_tilesPerRow) * std::size_t(rect.height)),
      _stale(cairo_region_create()),
      _inStage(cairo_region_create()),
      _catchingUp(true) {}

void Plane::moveTo(int x, int y) {
  _rect.x = x, _rect.y = y;
  _alpha = 255;
  _adopted = nullptr;
  knownEverywhere();
  _catchingUp = true;
}

// None of the overlay is stale or left in the stage's pixels.
void Plane::knownEverywhere() {
  cairo_region_destroy(_stale);
  _stale = cairo_region_create();
  cairo_region_destroy(_inStage);
  _inStage = cairo_region_create();
}

Plane::~Plane() {
  cairo_surface_destroy(_overlay);
  cairo_region_destroy(_stale);
  cairo_region_destroy(_inStage);
}

Plane::Tile Plane::tileOf(const std::uint32_t* over, int n) {
  const std::uint32_t first = over[0];
  bool same = true, opaque = true;
  int x = 0;
#if defined(__SSE2__)
  const __m128i f = _mm_set1_epi32(int(first));
  __m128i equal = _mm_cmpeq_epi32(f, f), all = equal;
  for (; x + 4 <= n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + x));
    equal = _mm_and_si128(equal, _mm_cmpeq_epi32(v, f));
    all = _mm_and_si128(all, v);
  }
  same = _mm_movemask_epi8(equal) == 0xFFFF;
  // Every alpha byte is 255 when their AND is.
  opaque = (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_cmpeq_epi32(f, f))) & 0x8888) == 0x8888;
#endif
  for (; x < n; ++x) {
    same &= over[x] == first;
    opaque &= over[x] >= kOpaque;
  }
  return {same ? (first == 0 ? Kind::clear : Kind::uniform) : opaque ? Kind::opaque : Kind::mixed, first};
}

void Plane::classify(int row, int x0, int x1) {
  const std::uint32_t* over = rowOf(_overlay, row);
  for (int t = x0 / kTile; t * kTile < x1; ++t) {
    const int a = t * kTile;
    _tiles[std::size_t(row) * std::size_t(_tilesPerRow) + std::size_t(t)] =
        tileOf(over + a, std::min(_rect.width, a + kTile) - a);
  }
}

void Plane::blend(const Tile& tile, const std::uint32_t* over, const std::uint32_t* picture, std::uint32_t* out, int n,
                  bool stream) {
  switch (tile.kind) {
    case Kind::clear:
      copyOpaque(picture, out, n, stream);
      break;
    case Kind::uniform:
      uniformOver(tile.value, picture, out, n, stream);
      break;
    case Kind::opaque:
      // Every pixel's alpha is 255 already: the copy that sets it changes nothing, and can stream.
      if (over != out) copyOpaque(over, out, n, stream);
      break;
    case Kind::mixed:
      mixedOver(over, picture, out, n, stream);
      break;
  }
}

// Neighbouring tiles of one kind (and one colour) are laid as one span: a row of a shade is one
// long pass rather than a call per tile.
void Plane::composeSpan(int row, int x0, int x1, const std::uint32_t* picture, std::uint32_t* out, bool stream) const {
  const std::uint32_t* over = rowOf(_overlay, row);
  const Tile* tiles = _tiles.data() + std::size_t(row) * std::size_t(_tilesPerRow);
  std::uint32_t faded[kTile];
  for (int t = x0 / kTile; t * kTile < x1;) {
    Tile tile = tiles[t];
    // A faded tile of many colours is faded into a row of its own, one tile at a time.
    const bool fadedPixels = _alpha != 255 && (tile.kind == Kind::opaque || tile.kind == Kind::mixed);
    int end = t + 1;
    while (!fadedPixels && end * kTile < x1 && tiles[end].kind == tile.kind &&
           (tile.kind != Kind::uniform || tiles[end].value == tile.value))
      ++end;
    const int a = std::max(x0, t * kTile), n = std::min(x1, end * kTile) - a;
    const std::uint32_t* o = over + a;
    if (_alpha != 255 && tile.kind == Kind::uniform) tile.value = scaled4(tile.value, _alpha);
    if (fadedPixels) {
      scaleRow(o, _alpha, faded, n);
      o = faded;
      tile.kind = Kind::mixed;
    }
    blend(tile, o, picture + a, out + a, n, stream);
    t = end;
  }
}

// An overlay not classified in tiles (over may be out): each span is looked at as it is blended.
void Plane::composeFrom(int x0, int x1, const std::uint32_t* over, const std::uint32_t* picture, std::uint32_t* out,
                        bool stream) {
  for (int a = x0; a < x1; a += kTile) {
    const int n = std::min(x1, a + kTile) - a;
    blend(tileOf(over + a, n), over + a, picture + a, out + a, n, stream);
  }
}

namespace {

// A compose that writes far more than the caches hold (a whole new picture) writes past them: its
// pixels would not stay there anyway, and the caches then need not fetch the old ones before they
// are overwritten, a third of the memory traffic of a copy. Smaller ones (a moving thumb) stay
// cached for whoever reads them next.
constexpr std::int64_t kStreamPixels = std::int64_t(1) << 19;  // 2 MB

bool streams(std::int64_t pixels) {
#if defined(BL_PLANE_AVX2)
  return kAvx2 && pixels >= kStreamPixels;
#else
  (void)pixels;
  return false;
#endif
}

// Streamed stores are not ordered with the ones after them: they land before anyone reads the pixels.
void streamed() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Runs fn(y, x0, x1) for each row span of region, in device pixels.
template <typename Fn>
void forEachSpan(const cairo_region_t* region, Fn&& fn) {
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    for (int y = r.y; y < r.y + r.height; ++y) fn(y, r.x, r.x + r.width);
  }
}

}  // namespace

bool Plane::repaintStale(cairo_region_t* paintRegion) {
  if (cairo_region_is_empty(_stale)) return false;
  cairo_region_t* over = partsIn(_rect, paintRegion);
  _catchingUp = 2 * regionArea(over) < std::int64_t(_rect.width) * _rect.height;
  cairo_region_destroy(over);
  cairo_region_union(paintRegion, _stale);
  return true;
}

namespace {

// Runs fn(row, pictureRow) with the picture's rows read under the producer's lock; a row of a
// picture smaller than the plane is padded with black.
template <typename Fn>
void withPictureRows(const PlaneReader& reader, int width, Fn&& fn) {
  reader([&](cairo_surface_t* picture) {
    const int pw = picture ? cairo_image_surface_get_width(picture) : 0;
    const int ph = picture ? cairo_image_surface_get_height(picture) : 0;
    std::vector<std::uint32_t> padded;
    auto pictureRow = [&](int row) -> const std::uint32_t* {
      if (row < ph && pw >= width) return rowOf(picture, row);
      padded.assign(std::size_t(width), 0);
      if (row < ph) std::copy(rowOf(picture, row), rowOf(picture, row) + pw, padded.begin());
      return padded.data();
    };
    fn(pictureRow);
  });
}

}  // namespace

// Row by row, so each overlay row is laid over the picture while it is still in the cache.
void Plane::update(cairo_surface_t* stage, const cairo_region_t* painted, bool pictureChanged) {
  ownOverlay();
  cairo_region_t* taken = painted ? partsIn(_rect, painted) : cairo_region_create();
  if (!cairo_region_is_empty(taken)) bakeAlpha(taken);
  const bool keep = std::exchange(_catchingUp, false) || 2 * regionArea(taken) < std::int64_t(_rect.width) * _rect.height;
  cairo_region_subtract(_stale, taken);
  // A frame that paints little takes what was left in the stage's pixels into the overlay.
  cairo_region_t* moved = cairo_region_create();
  if (keep) {
    cairo_region_subtract(_inStage, taken);
    std::swap(moved, _inStage);
  } else {
    cairo_region_union(_inStage, taken);
  }
  // With the overlay known everywhere, the stage's composite lays the picture in.
  const bool defer = cairo_region_is_empty(_stale);
  if (!defer && !keep) {  // blended in place below: its overlay is gone then
    cairo_region_union(_stale, taken);
    cairo_region_subtract(_inStage, taken);
  }
  cairo_region_t* rest = (pictureChanged || _deferred) && !defer ? partsIn(_rect, nullptr) : cairo_region_create();
  cairo_region_subtract(rest, taken);
  cairo_surface_flush(stage);
  cairo_surface_flush(_overlay);
  auto take = [&](int y, int x0, int x1) {
    const int row = y - _rect.y, a = x0 - _rect.x, b = x1 - _rect.x;
    std::memcpy(rowOf(_overlay, row) + a, rowOf(stage, y) + _rect.x + a, std::size_t(b - a) * 4);
    classify(row, a, b);
  };
  forEachSpan(moved, take);
  withPictureRows(_reader, _rect.width, [&](auto&& pictureRow) {
    forEachSpan(taken, [&](int y, int x0, int x1) {
      const int row = y - _rect.y, a = x0 - _rect.x, b = x1 - _rect.x;
      std::uint32_t* out = rowOf(stage, y) + _rect.x;
      if (keep) take(y, x0, x1);
      if (defer) return;
      if (keep) {
        composeSpan(row, a, b, pictureRow(row), out, false);
      } else {
        composeFrom(a, b, out, pictureRow(row), out, false);
      }
    });
    forEachSpan(rest, [&](int y, int x0, int x1) {
      const int row = y - _rect.y;
      composeSpan(row, x0 - _rect.x, x1 - _rect.x, pictureRow(row), rowOf(stage, y) + _rect.x, false);
    });
  });
  _deferred = defer;
  cairo_surface_mark_dirty(_overlay);
  cairo_surface_mark_dirty(stage);
  cairo_region_destroy(taken);
  cairo_region_destroy(rest);
  cairo_region_destroy(moved);
}

void Plane::adoptLayer(cairo_surface_t* layer, int x, int y, std::uint8_t alpha, bool repainted,
                       const std::vector<cairo_rectangle_int_t>* within) {
  // A lent overlay that lands elsewhere now is no longer the layer's pixels one for one.
  if (layer == _overlay && (x != _rect.x || y != _rect.y)) ownOverlay();
  const bool whole = _adopted != layer || (repainted && !within);
  if (whole || repainted) {
    if (layer != _overlay) ownOverlay();
    cairo_surface_flush(layer);
    cairo_surface_flush(_overlay);
    // Spans of the plane's rows, in its own pixels.
    auto take = [&](int row, int a, int b) {
      if (layer != _overlay) {
        std::memcpy(rowOf(_overlay, row) + a, rowOf(layer, _rect.y - y + row) + (_rect.x - x) + a,
                    std::size_t(b - a) * 4);
      }
      classify(row, a, b);
    };
    if (whole) {
      for (int row = 0; row < _rect.height; ++row) take(row, 0, _rect.width);
    } else {
      for (const cairo_rectangle_int_t& r : *within) {
        const int a = std::max(0, r.x + x - _rect.x), b = std::min(_rect.width, r.x + r.width + x - _rect.x);
        const int top = std::max(0, r.y + y - _rect.y), bottom = std::min(_rect.height, r.y + r.height + y - _rect.y);
        for (int row = top; a < b && row < bottom; ++row) take(row, a, b);
      }
    }
    cairo_surface_mark_dirty(_overlay);
    _adopted = layer;
  }
  _alpha = alpha;
  knownEverywhere();
  _catchingUp = false;
  _deferred = true;
  // The fade ends with nothing over the picture: a clear overlay is made ready for it meanwhile.
  LayerPool::instance().prepareClear(_rect.width, _rect.height);
}

// A clear surface the layer pool made ahead (asked for while a layer stood for the overlay) takes
// the overlay's place; without one, the overlay's own pixels, lately read, are zeroed.
void Plane::clearOverlay() {
  if (cairo_surface_t* fresh = LayerPool::instance().takeClear(_rect.width, _rect.height)) {
    LayerPool::instance().give(std::exchange(_overlay, fresh));
  } else {
    ownOverlayClear();
  }
  std::fill(_tiles.begin(), _tiles.end(), Tile{});
  _alpha = 255;
  _adopted = nullptr;
  knownEverywhere();
  _catchingUp = false;
  _deferred = true;
}

bool Plane::overlayStands() const {
  return !_catchingUp && _alpha == 255 && !_adopted && cairo_region_is_empty(_stale) && cairo_region_is_empty(_inStage);
}

cairo_surface_t* Plane::lendOverlay() {
  _adopted = _overlay;
  return cairo_surface_reference(_overlay);
}

void Plane::ownOverlayClear() {
  if (cairo_surface_get_reference_count(_overlay) > 1) {
    cairo_surface_destroy(_overlay);
    _overlay = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _rect.width, _rect.height);
    return;
  }
  cairo_surface_flush(_overlay);
  std::memset(cairo_image_surface_get_data(_overlay), 0,
              std::size_t(cairo_image_surface_get_stride(_overlay)) * std::size_t(_rect.height));
  cairo_surface_mark_dirty(_overlay);
}

void Plane::ownOverlay() {
  if (cairo_surface_get_reference_count(_overlay) <= 1) return;
  cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _rect.width, _rect.height);
  cairo_surface_flush(_overlay);
  std::memcpy(cairo_image_surface_get_data(own), cairo_image_surface_get_data(_overlay),
              std::size_t(cairo_image_surface_get_stride(own)) * std::size_t(_rect.height));
  cairo_surface_mark_dirty(own);
  if (_adopted == _overlay) _adopted = nullptr;
  cairo_surface_destroy(_overlay);
  _overlay = own;
}

void Plane::bakeAlpha(const cairo_region_t* kept) {
  ownOverlay();
  _adopted = nullptr;
  if (_alpha == 255) return;
  cairo_region_t* rest = partsIn(_rect, nullptr);
  if (kept) cairo_region_subtract(rest, kept);
  cairo_surface_flush(_overlay);
  forEachSpan(rest, [&](int y, int x0, int x1) {
    const int row = y - _rect.y, a = x0 - _rect.x, b = x1 - _rect.x;
    std::uint32_t* over = rowOf(_overlay, row) + a;
    scaleRow(over, _alpha, over, b - a);
    classify(row, a, b);
  });
  cairo_surface_mark_dirty(_overlay);
  cairo_region_destroy(rest);
  _alpha = 255;
}

void Plane::composeInto(cairo_surface_t* stage, std::uint8_t* out, int stride, int x0, int y0,
                        const cairo_region_t* region) const {
  cairo_region_t* fromOverlay = partsIn(_rect, region);
  cairo_region_t* fromStage = cairo_region_copy(fromOverlay);
  cairo_region_intersect(fromStage, _inStage);
  cairo_region_subtract(fromOverlay, _inStage);
  auto outRow = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(out + std::size_t(y - y0) * std::size_t(stride)) + (_rect.x - x0);
  };
  const bool stream = streams(regionArea(fromOverlay) + regionArea(fromStage));
  withPictureRows(_reader, _rect.width, [&](auto&& pictureRow) {
    forEachSpan(fromOverlay, [&](int y, int a, int b) {
      composeSpan(y - _rect.y, a - _rect.x, b - _rect.x, pictureRow(y - _rect.y), outRow(y), stream);
    });
    forEachSpan(fromStage, [&](int y, int a, int b) {
      composeFrom(a - _rect.x, b - _rect.x, rowOf(stage, y) + _rect.x, pictureRow(y - _rect.y), outRow(y), stream);
    });
  });
  if (stream) streamed();
  cairo_region_destroy(fromOverlay);
  cairo_region_destroy(fromStage);
}

void Plane::settle(cairo_surface_t* stage, const cairo_region_t* except) {
  if (!_deferred) return;
  _deferred = false;
  cairo_region_t* region = partsIn(_rect, nullptr);
  if (except) cairo_region_subtract(region, except);
  cairo_surface_flush(stage);
  composeInto(stage, cairo_image_surface_get_data(stage), cairo_image_surface_get_stride(stage), 0, 0, region);
  cairo_surface_mark_dirty(stage);
  // The overlay that was left in the stage's pixels is blended into them now.
  cairo_region_intersect(region, _inStage);
  cairo_region_union(_stale, region);
  cairo_region_subtract(_inStage, region);
  cairo_region_destroy(region);
}

}  // namespace ui::detail
