#include "gradient_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "kept_surfaces.h"
#include "ui/idle_work.h"

namespace ui::detail {

namespace {

// Small gradients (chips, progress tracks) cost less to compute than to look up and keep.
constexpr long kMinPixels = 128 * 128;
constexpr int kMaxRows = 8192;
constexpr std::size_t kMaxColumns = 64;

// A gradient down the box has one colour per device row: one column of it, repeated across,
// is all of it, whatever the box's width or where its rows start across.
struct GradientKey {
  Gradient gradient;
  int rows;
  double phase;  // where the box starts inside its first device row
  double height, sy;
  bool operator==(const GradientKey&) const = default;
};

// Paints the pattern over all of cr's surface as it is, then lets both go.
void paintAndRelease(cairo_t* cr, cairo_pattern_t* p) {
  cairo_set_source(cr, p);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
}

cairo_surface_t* drawColumn(const GradientKey& k) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, k.rows);
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, 0, k.phase);
  cairo_scale(cr, 1, k.sy);
  paintAndRelease(cr, k.gradient.pattern({0, 0, 1, k.height / k.sy}));
  return s;
}

// A wide radial gradient whose last colour is clear is a disc of pixels around its centre: worked
// out once per radius, it is laid down with its centre on the nearest device pixel wherever that
// falls (a glow in a box whose height follows its content). So wide a gradient changes by well
// under a level of colour across half a pixel. A disc is bigger than the box it fills, so no
// frame makes one: the first ask works the glow out in place and leaves the disc to the loop's
// next idle turn, and the frames after lay it down. A disc made ahead that goes unused before its
// gradient is asked for at another radius marks a radius that moves (a box gliding shorter than
// wide): such a gradient's discs are made ahead only for a radius asked for again, so a radius
// that changes every frame costs no more than the gradient worked out in place.
constexpr double kMinDiscRadius = 64;
constexpr int kMaxDiscSide = 2048;
constexpr std::size_t kMaxDiscs = 4;

struct DiscKey {
  Gradient gradient;
  double radius;  // device pixels
  bool operator==(const DiscKey&) const = default;
};

int discMargin(double radius) { return int(std::ceil(radius)) + 1; }

bool fillRadialInPlace(cairo_t* cr, const Gradient& gradient, const Rect& rect);

cairo_surface_t* drawDisc(const DiscKey& k) {
  const int m = discMargin(k.radius);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * m, 2 * m);
  cairo_t* cr = cairo_create(s);
  // The gradient centred on the corner of pixel (m, m), for a box whose shortest side gives this
  // radius: worked out as in place, so a disc costs about one fill in place, not a frame's worth,
  // and lays down the pixels a fill in place gives a glow centred on a whole pixel.
  const double side = k.radius / k.gradient.radius;
  Gradient centred = k.gradient;
  centred.center = Alignment::center;
  const Rect box{m - side / 2, m - side / 2, side, side};
  cairo_rectangle(cr, 0, 0, 2 * m, 2 * m);
  if (fillRadialInPlace(cr, centred, box)) {
    cairo_destroy(cr);
    return s;
  }
  cairo_new_path(cr);
  paintAndRelease(cr, centred.pattern(box));
  return s;
}

struct GradientCache {
  KeptSurfaces<GradientKey> kept{{.maxCount = kMaxColumns}};
  KeptSurfaces<DiscKey> discs{{.maxCount = kMaxDiscs}};
  std::deque<DiscKey> asked;  // the radii asked for lately, without a disc yet
  std::deque<DiscKey> ahead;  // discs left to idle turns
  std::optional<DiscKey> unused;  // the last disc made ahead, until it is laid down
  std::vector<Gradient> moving;  // gradients whose radius moved past a disc made ahead
  int rendered = 0;
};

GradientCache& cache() {
  static GradientCache c;
  return c;
}

// Left alive past the cache: its end may come after the loop's.
base::Subscription& idleTurns() {
  static auto* sub = new base::Subscription();
  return *sub;
}

cairo_surface_t* keptDisc(const DiscKey& key) {
  return cache().discs.get(key, [&] {
    ++cache().rendered;
    return drawDisc(key);
  });
}

bool makeOneDiscAhead() {
  GradientCache& kept = cache();
  if (!kept.ahead.empty()) {
    const DiscKey key = kept.ahead.front();
    kept.ahead.pop_front();
    if (!kept.discs.find(key)) {
      keptDisc(key);
      // A radius that came back is kept even where the gradient's radius moves.
      if (std::find(kept.moving.begin(), kept.moving.end(), key.gradient) == kept.moving.end()) kept.unused = key;
      std::erase(kept.asked, key);
    }
  }
  if (!kept.ahead.empty()) return true;
  idleTurns() = {};
  return false;
}

// A disc asked for without one kept: made in an idle turn, unless its gradient's radius moves
// and this radius was not asked for before.
void askAhead(const DiscKey& key) {
  GradientCache& kept = cache();
  if (kept.unused && kept.unused->gradient == key.gradient && kept.unused->radius != key.radius) {
    kept.discs.erase(*kept.unused);
    kept.unused.reset();
    if (std::find(kept.moving.begin(), kept.moving.end(), key.gradient) == kept.moving.end()) {
      kept.moving.push_back(key.gradient);
      if (kept.moving.size() > kMaxDiscs) kept.moving.erase(kept.moving.begin());
    }
  }
  auto seen = std::find(kept.asked.begin(), kept.asked.end(), key);
  const bool again = seen != kept.asked.end();
  if (again) kept.asked.erase(seen);
  kept.asked.push_front(key);
  if (kept.asked.size() > 2 * kMaxDiscs) kept.asked.pop_back();
  if (!again && std::find(kept.moving.begin(), kept.moving.end(), key.gradient) != kept.moving.end()) return;
  if (std::find(kept.ahead.begin(), kept.ahead.end(), key) != kept.ahead.end()) return;
  kept.ahead.push_back(key);
  if (kept.ahead.size() > kMaxDiscs) kept.ahead.pop_front();
  if (!idleTurns()) idleTurns() = IdleWork::post(&makeOneDiscAhead);
}

}  // namespace

cairo_surface_t* keptGradientColumn(cairo_t* cr, const Gradient& gradient, const Rect& rect, double* top) {
  // Down the box only: pixman steps a gradient across a row in fixed point, so one that changes
  // along the row comes out a little different where the row starts elsewhere.
  if (gradient.kind != Gradient::Kind::linear || gradient.begin.x != gradient.end.x) return nullptr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return nullptr;
  double x = rect.x, y = rect.y;
  cairo_user_to_device(cr, &x, &y);
  const double w = rect.width * m.xx, h = rect.height * m.yy;
  if (w * h < double(kMinPixels) || h > kMaxRows || !std::isfinite(y)) return nullptr;
  *top = std::floor(y);
  const int rows = int(std::ceil(y + h) - *top);
  const GradientKey key{gradient, rows, y - *top, h, m.yy};
  return cache().kept.get(key, [&] {
    ++cache().rendered;
    return drawColumn(key);
  });
}

namespace {

// A wide radial gradient that ends clear, in a box neither turned nor stretched: its centre and
// radius in device pixels.
struct Glow {
  double x, y, radius;
};
std::optional<Glow> glowOf(cairo_t* cr, const Gradient& gradient, const Rect& rect) {
  if (gradient.kind != Gradient::Kind::radial || gradient.colors.empty() || gradient.radius <= 0) return {};
  if (!gradient.colors.back().isTransparent()) return {};
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return {};
  if (rect.width * m.xx * rect.height * m.yy < double(kMinPixels)) return {};
  const double radius = gradient.radius * rect.size().shortestSide() * m.xx;
  if (radius < kMinDiscRadius) return {};
  Offset c = gradient.center.within(rect.size()) + rect.topLeft();
  double x = c.x, y = c.y;
  cairo_user_to_device(cr, &x, &y);
  if (!std::isfinite(x) || !std::isfinite(y)) return {};
  return Glow{x, y, radius};
}

bool fillWithKeptDisc(cairo_t* cr, const Gradient& gradient, const Rect& rect) {
  const std::optional<Glow> glow = glowOf(cr, gradient, rect);
  if (!glow || 2 * discMargin(glow->radius) > kMaxDiscSide) return false;
  const double radius = glow->radius, px = std::round(glow->x), py = std::round(glow->y);
  const DiscKey key{gradient, radius};
  GradientCache& kept = cache();
  if (!kept.discs.find(key)) {
    askAhead(key);
    return false;
  }
  if (kept.unused == key) kept.unused.reset();
  cairo_surface_t* disc = keptDisc(key);
  const int margin = discMargin(radius);
  layDownAtDevicePixel(cr, disc, px - margin, py - margin, true);
  return true;
}

// A radial gradient that ends clear, worked out in place where no disc is kept for its radius
// (a glow whose radius follows a box's height changes it every frame): pixman's general radial
// solves a quadratic a pixel, this takes one distance, and leaves the rows and ends of rows past
// the last stop clear. The colours blend as pixman's do (unpremultiplied, then premultiplied), so
// it comes out within a level of colour of the gradient pixman works out.
bool fillRadialInPlace(cairo_t* cr, const Gradient& gradient, const Rect& rect) {
  const std::optional<Glow> glow = glowOf(cr, gradient, rect);
  if (!glow || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  const double radius = glow->radius, cx = glow->x, cy = glow->y;
  // Where the fill can reach: the path within the clip, on whole device pixels.
  double x1, y1, x2, y2, k1, l1, k2, l2;
  cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &k1, &l1, &k2, &l2);
  cairo_restore(cr);
  const int left = int(std::floor(std::max(x1, k1))), top = int(std::floor(std::max(y1, l1)));
  const int w = int(std::ceil(std::min(x2, k2))) - left, h = int(std::ceil(std::min(y2, l2))) - top;
  if (w <= 0 || h <= 0) return true;
  // The stops as pixman walks them: each colour unpremultiplied, from its offset on.
  struct Stop {
    double at, a, r, g, b;
  };
  std::vector<Stop> stops;
  const std::size_t n = gradient.colors.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Color& col = gradient.colors[i];
    const double at = i < gradient.stops.size() ? gradient.stops[i] : (n > 1 ? double(i) / double(n - 1) : 0);
    stops.push_back({at, col.opacity(), col.red() / 255.0, col.green() / 255.0, col.blue() / 255.0});
  }
  const double reach = stops.back().at * radius;  // past it, clear
  // Laid down from rows of the glow's own pixels, kept between fills (they differ in size by a
  // few rows while a box's height follows its content), one buffer for each painting thread.
  thread_local std::vector<std::uint32_t> pixels;
  pixels.resize(std::size_t(w) * std::size_t(h));
  const int stride = w * 4;
  auto* data = reinterpret_cast<unsigned char*>(pixels.data());
  const auto pixel = [&](double t) -> std::uint32_t {
    std::size_t i = 0;
    while (i + 1 < stops.size() && t >= stops[i + 1].at) ++i;
    const Stop& s0 = stops[i];
    const Stop& s1 = stops[std::min(i + 1, stops.size() - 1)];
    const double f = s1.at > s0.at ? std::clamp((t - s0.at) / (s1.at - s0.at), 0.0, 1.0) : (t < s0.at ? 0 : 1);
    const double a = s0.a + (s1.a - s0.a) * f;
    auto ch = [&](double v0, double v1) { return std::uint32_t((v0 + (v1 - v0) * f) * a * 255 + 0.5); };
    return std::uint32_t(a * 255 + 0.5) << 24 | ch(s0.r, s1.r) << 16 | ch(s0.g, s1.g) << 8 | ch(s0.b, s1.b);
  };
  // One colour per step of distance, so fine that neighbouring steps differ by a small part of a
  // level: a pixel is a distance and a lookup.
  constexpr int kSteps = 8192;
  std::vector<std::uint32_t> ramp(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) ramp[std::size_t(i)] = pixel(stops.back().at * (double(i) + 0.5) / kSteps);
  ramp[kSteps] = 0;
  const float perStep = float(kSteps / reach);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    const double dy = top + y + 0.5 - cy;
    if (std::abs(dy) >= reach) {
      std::fill(row, row + w, 0u);
      continue;
    }
    const double half = std::sqrt(reach * reach - dy * dy);
    const int from = std::clamp(int(std::floor(cx - half - left)), 0, w);
    const int to = std::clamp(int(std::ceil(cx + half - left)) + 1, from, w);
    std::fill(row, row + from, 0u);
    std::fill(row + to, row + w, 0u);
    const float dy2 = float(dy * dy), x0 = float(left + 0.5 - cx);
    for (int x = from; x < to; ++x) {
      const float dx = x0 + float(x);
      const int step = std::min(kSteps, int(std::sqrt(dx * dx + dy2) * perStep));
      row[x] = ramp[std::size_t(step)];
    }
  }
  cairo_surface_t* img = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride);
  layDownAtDevicePixel(cr, img, left, top, true);
  cairo_surface_destroy(img);
  return true;
}

}  // namespace

bool fillWithKeptGradient(cairo_t* cr, const Gradient& gradient, const Rect& rect) {
  if (fillWithKeptDisc(cr, gradient, rect)) return true;
  if (fillRadialInPlace(cr, gradient, rect)) return true;
  double top = 0;
  cairo_surface_t* column = keptGradientColumn(cr, gradient, rect, &top);
  if (!column) return false;
  // The path is kept in device space already: lay the column down on the device grid.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, column, 0, top);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

int keptGradientsRendered() { return cache().rendered; }
void clearKeptGradients() {
  cache().kept.clear();
  cache().discs.clear();
  cache().asked.clear();
  cache().ahead.clear();
  cache().unused.reset();
  cache().moving.clear();
  idleTurns() = {};
}

}  // namespace ui::detail
