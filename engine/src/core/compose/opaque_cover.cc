#include "opaque_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/render_box.h"

namespace ui::detail {

namespace {

// Boxes looked at before giving up: a long list would cost more than the clear it saves.
constexpr int kMaxVisits = 4096;
// Boxes looked at once the damage is wholly covered, for a later cover over most of it (a sheet
// over the page's background).
constexpr int kVisitsAfterWhole = 512;

// The whole device pixels inside r (logical pixels).
std::optional<cairo_rectangle_int_t> wholePixelsIn(const Rect& r, double dpr) {
  const int l = int(std::ceil(r.x * dpr - 1e-6)), t = int(std::ceil(r.y * dpr - 1e-6));
  const int rr = int(std::floor(r.right() * dpr + 1e-6)), b = int(std::floor(r.bottom() * dpr + 1e-6));
  if (rr <= l || b <= t) return std::nullopt;
  return cairo_rectangle_int_t{l, t, rr - l, b - t};
}

struct Search {
  double dpr;
  std::vector<cairo_rectangle_int_t> covers;
  std::vector<const RenderBox*> coverBoxes;  // the box of each of covers
  int visits = 0;
  int maxVisits = kMaxVisits;
  std::vector<Rect> logical;  // the covers unsnapped, when asked for
  // When set, the rectangles no cover found so far holds; once none is left, the search goes on
  // for kVisitsAfterWhole boxes more.
  std::optional<std::vector<cairo_rectangle_int_t>> open;
  // When set, only boxes laid out over it are looked at: what lies elsewhere covers nothing wanted.
  std::optional<Rect> within;

  void addCover(const RenderBox& box, const Rect& r) {
    if (r.isEmpty()) return;
    if (const auto whole = wholePixelsIn(r, dpr)) {
      covers.push_back(*whole);
      coverBoxes.push_back(&box);
      if (open && !open->empty()) {
        std::erase_if(*open, [&](const cairo_rectangle_int_t& o) { return holds(*whole, o); });
        if (open->empty()) maxVisits = std::min(maxVisits, visits + kVisitsAfterWhole);
      }
    }
    logical.push_back(r);
  }

  void visit(const RenderBox& box, Offset at, const std::optional<Rect>& clip) {
    if (within && !Rect::fromOffsetSize(at, box.size()).overlaps(*within)) return;
    // A box hidden by its opacity paints nothing, its children neither.
    if (++visits > maxVisits || box.failed() || box.layerOpacity() <= 0) return;
    if (const Rect own = box.opaqueRect(); !own.isEmpty()) {
      const Rect placed = own.translate(at);
      addCover(box, clip ? placed.intersect(*clip) : placed);
    }
    if (box.isRepaintBoundary() || !box.passesChildrenThrough()) return;
    visitChildren(box, at, clip);
  }

  void visitChildren(const RenderBox& box, Offset at, const std::optional<Rect>& clip) {
    std::optional<Rect> inner = clip;
    if (box.clipsChildren()) {
      const Rect bounds = box.clipInterior().translate(at);
      inner = clip ? clip->intersect(bounds) : bounds;
    }
    for (const RenderBox* c : box.children()) {
      cairo_matrix_t m;
      cairo_matrix_init_identity(&m);
      box.applyPaintTransform(*c, m);
      if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) continue;
      visit(*c, at + Offset{m.x0, m.y0}, inner);
    }
  }

  static bool holds(const cairo_rectangle_int_t& c, const cairo_rectangle_int_t& r) {
    return r.x >= c.x && r.y >= c.y && r.x + r.width <= c.x + c.width && r.y + r.height <= c.y + c.height;
  }
  bool contains(const cairo_rectangle_int_t& r) const {
    return std::any_of(covers.begin(), covers.end(), [&](const cairo_rectangle_int_t& c) { return holds(c, r); });
  }
};

}  // namespace

RegionCover coverOf(const RenderBox& root, const cairo_region_t* region, double devicePixelRatio) {
  const int n = cairo_region_num_rectangles(region);
  if (n == 0) return {};
  // Every cover found holds, even where the search gave up before the end of the tree.
  Search search{devicePixelRatio, {}};
  search.open.emplace(std::size_t(n));
  for (int i = 0; i < n; ++i) cairo_region_get_rectangle(region, i, &(*search.open)[std::size_t(i)]);
  cairo_rectangle_int_t e;
  cairo_region_get_extents(region, &e);
  search.within =
      Rect{e.x / devicePixelRatio, e.y / devicePixelRatio, e.width / devicePixelRatio, e.height / devicePixelRatio};
  search.visit(root, {}, std::nullopt);
  if (search.covers.empty()) return {};
  RegionCover cover;
  cover.whole = true;
  for (int i = 0; i < n && cover.whole; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cover.whole = search.contains(r);
  }
  const std::int64_t all = regionArea(region);
  auto holdsMost = [&](std::size_t i) {
    cairo_region_t* under = cairo_region_copy(region);
    cairo_region_intersect_rectangle(under, &search.covers[i]);
    const bool most = 2 * regionArea(under) >= all;
    cairo_region_destroy(under);
    return most;
  };
  auto within = [](const RenderBox* box, const RenderBox* ancestor) {
    for (const RenderBox* p = box->parent(); p; p = p->parent()) {
      if (p == ancestor) return true;
    }
    return false;
  };
  // The last such box, or the outermost of its ancestors that is one too (a sheet, not the card
  // on it): less of the damage is left beside it.
  for (std::size_t i = search.covers.size(); i-- > 0;) {
    const bool around = cover.top && within(cover.top, search.coverBoxes[i]);
    if ((cover.top && !around) || !holdsMost(i)) continue;
    cover.top = search.coverBoxes[i];
    cover.topPixels = search.covers[i];
  }
  return cover;
}

std::vector<const RenderBox*> paintedBefore(const RenderBox& cover) {
  std::vector<const RenderBox*> before;
  for (const RenderBox* c = &cover; c->parent(); c = c->parent()) {
    for (const RenderBox* s : c->parent()->children()) {
      if (s == c) break;
      before.push_back(s);
    }
  }
  return before;
}

std::int64_t regionArea(const cairo_region_t* region) {
  std::int64_t sum = 0;
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    sum += std::int64_t(r.width) * r.height;
  }
  return sum;
}

bool coversLayer(const RenderBox& boundary, const Rect& bounds, double devicePixelRatio) {
  // The layer's pixel grid must be the boundary's own for whole pixels to mean the same.
  const double x = bounds.x * devicePixelRatio, y = bounds.y * devicePixelRatio;
  if (std::abs(x - std::round(x)) > 1e-6 || std::abs(y - std::round(y)) > 1e-6) return false;
  if (boundary.failed() || !boundary.layerHoldsOnlyChildren()) return false;
  Search search{devicePixelRatio, {}};
  search.visitChildren(boundary, {}, std::nullopt);
  if (search.visits > kMaxVisits) return false;
  const cairo_rectangle_int_t layer{int(std::round(x)), int(std::round(y)),
                                    std::max(1, int(std::ceil(bounds.width * devicePixelRatio))),
                                    std::max(1, int(std::ceil(bounds.height * devicePixelRatio)))};
  return search.contains(layer);
}

std::vector<Rect> opaqueChildCovers(const RenderBox& box, int maxVisits, const std::optional<Rect>& within) {
  Search search{1, {}};
  search.maxVisits = maxVisits;
  search.within = within;
  if (box.failed()) return {};
  search.visitChildren(box, {}, std::nullopt);
  return std::move(search.logical);
}

}  // namespace ui::detail
