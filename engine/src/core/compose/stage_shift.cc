// Moving a viewport's old pixels by its scroll instead of repainting them: when that gives what a
// repaint would, and what must be painted again around the moved pixels.
#include <algorithm>
#include <cmath>

#include "../../paint/flat_rows.h"
#include "../tree/layer_bounds.h"
#include "device_pixels.h"
#include "ui/stage.h"

namespace ui {

using detail::toIntRect;
using detail::wholePixels;

namespace {

// From box's space to the stage's logical pixels, when that is a plain translation.
std::optional<Offset> translationToStage(const RenderBox& box) {
  std::vector<const RenderBox*> chain;
  for (const RenderBox* b = &box; b; b = b->parent()) chain.push_back(b);
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  for (std::size_t i = chain.size() - 1; i > 0; --i) chain[i]->applyPaintTransform(*chain[i - 1], m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return std::nullopt;
  return Offset{m.x0, m.y0};
}

bool overlapsInt(const Rect& r, const cairo_rectangle_int_t& v) {
  if (r.isEmpty()) return false;
  return r.right() > v.x - 1 && r.x < v.x + v.width + 1 && r.bottom() > v.y - 1 && r.y < v.y + v.height + 1;
}

}  // namespace

// ---- shifting a viewport that lies between device pixels

namespace {

bool sameRect(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) <= 1e-6 && std::abs(a.y - b.y) <= 1e-6 && std::abs(a.width - b.width) <= 1e-6 &&
         std::abs(a.height - b.height) <= 1e-6;
}

bool within(const Rect& r, const Rect& v) {
  constexpr double e = 1e-6;
  return r.x >= v.x - e && r.y >= v.y - e && r.right() <= v.right() + e && r.bottom() <= v.bottom() + e;
}

// The device pixels a viewport at exact (device pixels) paints on, and those whose old values a
// shift by (dx, dy) can move. An edge along the motion that cuts a pixel would carry its blend into
// the middle: the pixels moved stop short of it, and it is repainted. Across the motion an edge
// may cut a row (or column): that pixel's share of the content moves along it over the same flat
// background, as a repaint would give.
struct Shiftable {
  cairo_rectangle_int_t all, moved;
};
std::optional<Shiftable> shiftableRect(const Rect& exact, int dx, int dy) {
  const cairo_rectangle_int_t v = toIntRect(exact);
  if (v.width <= 0 || v.height <= 0) return std::nullopt;
  cairo_rectangle_int_t m = v;
  constexpr double e = 1e-6;
  if (dx != 0) {
    m.x = int(std::ceil(exact.x - e));
    m.width = int(std::floor(exact.right() + e)) - m.x;
  }
  if (dy != 0) {
    m.y = int(std::ceil(exact.y - e));
    m.height = int(std::floor(exact.bottom() + e)) - m.y;
  }
  if (m.width <= 0 || m.height <= 0) return std::nullopt;
  return Shiftable{v, m};
}

}  // namespace

// Where a child's subtree paints now (device pixels), as it painted last in its own space.
std::optional<Rect> Stage::boundsNow(const RenderBox& box, double dpr) {
  const auto at = translationToStage(box);
  if (!at) return std::nullopt;
  const Rect lb = box._localSubtreeBounds.translate(*at);
  const Rect now{lb.x * dpr, lb.y * dpr, lb.width * dpr, lb.height * dpr};
  if (!box._layer) return now;
  // A layer lands on whole pixels (PaintContext::layerLanding): compare where it lands.
  const double px = (at->x + box._layerRect.x) * dpr, py = (at->y + box._layerRect.y) * dpr;
  return now.translate({std::round(px) - px, std::round(py) - py});
}

// A sibling keeps off the moved pixels when it painted off them and paints off them now. Layout is
// done, so one that changed (or never painted, as items built ahead of a list's edge) paints where
// it lies now.
bool Stage::staysClearOf(RenderBox& sibling, const cairo_rectangle_int_t& v, Offset above) {
  if (sibling._everPainted && overlapsInt(sibling.recordedBoundsUnder(above), v)) return false;
  if (sibling._everPainted && !sibling._subtreeNeedsPaint) return true;
  return !overlapsInt(sibling.deviceBoundsNow(), v);
}

namespace {

// Paints no more than this deep into the viewport, before and now (device pixels).
constexpr double kEdgeDepth = 4;

bool thinOverlap(const Rect& r, const cairo_rectangle_int_t& v) {
  if (r.isEmpty()) return true;
  const double w = std::min(r.right(), double(v.x + v.width)) - std::max(r.x, double(v.x));
  const double h = std::min(r.bottom(), double(v.y + v.height)) - std::max(r.y, double(v.y));
  return w <= 0 || h <= 0 || w <= kEdgeDepth || h <= kEdgeDepth;
}

// The box's own paint, under its children, is one opaque colour all over area (its coordinates).
bool coversOpaquely(const RenderBox& box, const Rect& area) {
  const Rect o = box.opaqueRect();
  constexpr double e = 1e-6;
  return !o.isEmpty() && box.passesChildrenThrough() && area.x >= o.x - e && area.y >= o.y - e &&
         area.right() <= o.right() + e && area.bottom() <= o.bottom() + e;
}

// What a box's border paints over its children (its coordinates).
std::vector<Rect> borderBands(const RenderBox& box) {
  const Decoration* d = detail::decorationOf(box);
  if (!d || d->border.isNone()) return {};
  const Insets w = d->border.widths();
  const Size s = box.size();
  return {{0, 0, s.width, w.top},
          {0, s.height - w.bottom, s.width, w.bottom},
          {0, 0, w.left, s.height},
          {s.width - w.right, 0, w.right, s.height}};
}

}  // namespace

// Moving the old pixels gives what a repaint would only when nothing else paints there: the
// viewport sits on the stage's plain background through boxes that paint only their children,
// no sibling on the way overlaps it, and it lands on whole device pixels and moves by them.
RenderBox* Stage::findShift(int w, int h) {
  if (!_backdropReaders.empty()) return nullptr;
  RenderBox* root = rootBox();
  const double dpr = _media.devicePixelRatio;
  for (RenderBox* box : _paintDirty) {
    RenderBox::ContentShift cs;
    if (!box->stage() || !box->_everPainted || box->_failed || box->isRepaintBoundary() || !box->contentShift(cs))
      continue;
    const auto dx = wholePixels(cs.delta.x * dpr), dy = wholePixels(cs.delta.y * dpr);
    if (!dx || !dy || (*dx == 0 && *dy == 0)) continue;
    const auto at = translationToStage(*box);
    if (!at) continue;
    const Rect exact{at->x * dpr, at->y * dpr, box->size().width * dpr, box->size().height * dpr};
    // Only the part past a header that grew or shrank in place moves: the rest stands. Within the
    // header, from its first part that moved with the content on.
    std::optional<Rect> part = cs.movingPart;
    double bandY = 0;  // device row where the header's moved parts start, when banded
    bool banded = false;
    if (part && cs.grownHeader && *dx == 0) {
      const Offset under = box->ancestorsShift() + box->_boundsShift + cs.grownHeader->_boundsShift;
      const std::optional<double> t = bandTop(*cs.grownHeader, *dy, under, dpr);
      const double top = t ? (*t - exact.y) / dpr : 0;
      banded = t && top > 0 && top < part->y;
      if (banded) {
        bandY = *t;
        *part = Rect::fromLTRB(part->x, top, part->right(), part->bottom());
      }
    }
    const Rect moving =
        part ? Rect{exact.x + part->x * dpr, exact.y + part->y * dpr, part->width * dpr, part->height * dpr}.intersect(
                   exact)
             : exact;
    const std::optional<Shiftable> shiftable = shiftableRect(moving, *dx, *dy);
    // It paints where it did (same place and size).
    if (!shiftable || !sameRect(box->recordedBounds(), exact)) continue;
    const cairo_rectangle_int_t v = shiftable->all;
    const Rect vp{double(v.x), double(v.y), double(v.width), double(v.height)};
    bool ok = true;
    // Above a box whose own opaque paint lies under all of the viewport, what paints before it
    // is hidden. A sibling whose pixels only touch the viewport's edge (antialiased margins of a
    // header) is repainted where they were moved to and where it paints.
    bool covered = false;
    std::vector<std::pair<RenderBox*, Offset>> edging;
    std::vector<Rect> overPainted;
    auto touchesEdgeOnly = [](RenderBox& sibling, const cairo_rectangle_int_t& v, Offset above) {
      if (sibling._everPainted && !thinOverlap(sibling.recordedBoundsUnder(above), v)) return false;
      return thinOverlap(sibling.deviceBoundsNow(), v);
    };
    RenderBox* c = box;
    for (RenderBox* p = box->parent(); p && ok; c = p, p = p->parent()) {
      const Offset underP = p->ancestorsShift() + p->_boundsShift;
      const auto pAt = translationToStage(*p);
      const Rect area = pAt ? Rect{vp.x / dpr - pAt->x, vp.y / dpr - pAt->y, vp.width / dpr, vp.height / dpr} : Rect{};
      if (_paintDirty.count(p) || p->_failed || !pAt || !p->paintsFlatUnder(area) || p->isRepaintBoundary()) ok = false;
      // A clip around the whole viewport leaves its pixels alone.
      if (ok && p->clipsChildren()) {
        const Rect pb = p->paintBounds().translate(*pAt);
        ok = pb.x * dpr <= exact.x + 1e-6 && pb.y * dpr <= exact.y + 1e-6 && pb.right() * dpr >= exact.right() - 1e-6 &&
             pb.bottom() * dpr >= exact.bottom() - 1e-6;
      }
      bool before = true;  // children paint in their order
      for (RenderBox* s : p->children()) {
        if (s == c) before = false;
        if (!ok || s == c || detail::paintsNothing(*s) || (before && covered)) continue;
        if (staysClearOf(*s, v, underP)) continue;
        if (touchesEdgeOnly(*s, v, underP)) {
          edging.push_back({s, underP});
        } else {
          ok = false;
        }
      }
      // A border over the viewport's edge is painted again where it lies.
      for (const Rect& band : borderBands(*p)) {
        if (!ok || band.isEmpty()) continue;
        const Rect over = band.intersect(area);
        if (over.isEmpty()) continue;
        const Rect px{(over.x + pAt->x) * dpr - 1, (over.y + pAt->y) * dpr - 1, over.width * dpr + 2,
                      over.height * dpr + 2};
        if (px.width > kEdgeDepth + 2 && px.height > kEdgeDepth + 2) ok = false;
        overPainted.push_back(px);
      }
      if (ok && coversOpaquely(*p, area)) covered = true;
    }
    if (!ok || c != root) continue;
    // Only the part on the surface has pixels to move.
    const cairo_rectangle_int_t mv = shiftable->moved;
    cairo_rectangle_int_t sv = mv;
    sv.x = std::max(mv.x, 0), sv.y = std::max(mv.y, 0);
    sv.width = std::min(mv.x + mv.width, w) - sv.x, sv.height = std::min(mv.y + mv.height, h) - sv.y;
    if (sv.width <= 0 || sv.height <= 0) continue;
    Shift sh;
    sh.dx = *dx, sh.dy = *dy;
    // Pixels at p come from p - (dx, dy), which must lie on the viewport too.
    const int l = std::max(sv.x, sv.x + sh.dx), t = std::max(sv.y, sv.y + sh.dy);
    const int r = std::min(sv.x + sv.width, sv.x + sv.width + sh.dx),
              b = std::min(sv.y + sv.height, sv.y + sv.height + sh.dy);
    sh.dest = {l, t, std::max(0, r - l), std::max(0, b - t)};
    _shift = sh;
    _stats.shifted = true;
    // The cut pixels at its edges along the motion.
    if (mv.y > v.y) addDamageAfterShift(Rect{double(v.x), double(v.y), double(v.width), double(mv.y - v.y)});
    if (mv.y + mv.height < v.y + v.height) {
      const int top = mv.y + mv.height;
      addDamageAfterShift(Rect{double(v.x), double(top), double(v.width), double(v.y + v.height - top)});
    }
    if (mv.x > v.x) addDamageAfterShift(Rect{double(v.x), double(v.y), double(mv.x - v.x), double(v.height)});
    if (mv.x + mv.width < v.x + v.width) {
      const int left = mv.x + mv.width;
      addDamageAfterShift(Rect{double(left), double(v.y), double(v.x + v.width - left), double(v.height)});
    }
    // Only its pixels on the viewport move, with a pixel round them for their blends: a heading
    // over a list is repainted along the list's edge alone.
    cairo_rectangle_int_t reach = v;
    reach.x -= 1, reach.y -= 1, reach.width += 2, reach.height += 2;
    const Rect near{double(reach.x), double(reach.y), double(reach.width), double(reach.height)};
    for (auto& [s, above] : edging) {
      if (s->_everPainted) addDamage(s->recordedBoundsUnder(above).intersect(near));
      addDamageAfterShift(s->deviceBoundsNow().intersect(near));
    }
    for (const Rect& r : overPainted) {
      addDamage(r);
      addDamageAfterShift(r);
    }

    const Offset underBox = box->ancestorsShift() + box->_boundsShift;
    // What does not move with the content: its old and new places.
    for (RenderBox* f : cs.fixedChildren) {
      if (f->_everPainted) addDamage(f->recordedBoundsUnder(underBox));
      addDamageAfterShift(f->deviceBoundsNow());
    }
    for (const Rect& fr : cs.fixedRects) {
      addDamage(Rect{exact.x + fr.x * dpr, exact.y + fr.y * dpr, fr.width * dpr, fr.height * dpr});
    }
    // Children that did not move with the content: where they were, where those pixels went, and now.
    for (RenderBox* ch : box->children()) {
      if (std::find(cs.fixedChildren.begin(), cs.fixedChildren.end(), ch) != cs.fixedChildren.end()) continue;
      if (banded && ch == cs.grownHeader) {
        shiftBand(*ch, bandY, sh.dy, underBox + ch->_boundsShift);
        continue;
      }
      if (cs.shownChildren && ch != cs.grownHeader) {
        const auto& shown = *cs.shownChildren;
        if (std::find(shown.begin(), shown.end(), ch) != shown.end())
          moveRecordedBounds(*ch, {double(sh.dx), double(sh.dy)});
        continue;
      }
      if (!ch->_everPainted) {
        addDamageAfterShift(ch->damageNow());
        continue;
      }
      const Rect last = ch->recordedBoundsUnder(underBox);
      const Rect moved = last.translate({double(sh.dx), double(sh.dy)});
      const std::optional<Rect> placed = boundsNow(*ch, dpr);
      const bool chAt = placed.has_value();
      const Rect now = placed.value_or(Rect{});
      // Moved with the content, from pixels that moved (all of them, when only a part moves).
      const bool went = chAt && sameRect(now, moved) && (!part || within(last.intersect(exact), vp));
      if (!went && part && chAt && sameRect(now, last)) {
        // It stands where it was beside the part that moves: only its pixels that moved with the
        // part, where they went, and what of it the part covers now.
        const cairo_rectangle_int_t& d = sh.dest;
        const Rect from = Rect{double(d.x - sh.dx), double(d.y - sh.dy), double(d.width), double(d.height)}.inflate(1);
        addDamageAfterShift(
            last.intersect(ch->recordedClip()).intersect(from).translate({double(sh.dx), double(sh.dy)}));
        addDamageAfterShift(ch->damageNow().intersect(vp.inflate(1)));
      } else if (!went) {
        // Only what the viewport's clip let show, as with any box's damage.
        const Rect shown = last.intersect(ch->recordedClip());
        addDamage(shown);
        addDamageAfterShift(shown.translate({double(sh.dx), double(sh.dy)}));
        addDamageAfterShift(ch->damageNow());
      } else {
        // Its pixels go there with the rest; a box left out of this paint must not damage,
        // later, where it no longer is.
        moveRecordedBounds(*ch, {double(sh.dx), double(sh.dy)});
      }
    }
    return box;
  }
  return nullptr;
}

// Its pixels moved by dy with the content, and it is owed no paint but for that move.
bool Stage::movedWith(const RenderBox& box, const Rect& last, const Rect& now, int dy) {
  return (!box.needsPaint() || box._movedOnly) && sameRect(last.translate({0, double(dy)}), now);
}

namespace {

// Its children lie where they paint: the band may pass through it.
bool opensToChildren(const RenderBox& box) {
  return box.paintsOnlyChildren() && !box.clipsChildren() && !box.isRepaintBoundary() && !box.failed();
}

}  // namespace

std::optional<double> Stage::bandTop(RenderBox& header, int dy, Offset under, double dpr) {
  std::optional<double> top;
  for (RenderBox* c : header.children()) {
    const std::optional<Rect> now = boundsNow(*c, dpr);
    if (!c->_everPainted || !now) continue;
    const Rect last = c->recordedBoundsUnder(under);
    std::optional<double> t;
    if (movedWith(*c, last, *now, dy)) {
      t = last.y;
    } else if (c->_subtreeNeedsPaint && opensToChildren(*c)) {
      t = bandTop(*c, dy, under + c->_boundsShift, dpr);
    }
    if (t && (!top || *t < *top)) top = t;
  }
  return top;
}

void Stage::shiftBand(RenderBox& header, double y0, int dy, Offset under) {
  constexpr double e = 1e-6;
  const double dpr = _media.devicePixelRatio;
  for (RenderBox* c : header.children()) {
    if (!c->_everPainted) {
      addDamageAfterShift(c->damageNow());
      continue;
    }
    const Rect last = c->recordedBoundsUnder(under);
    // Its pixels lay above the band: a change there damages as any box's does.
    if (last.isEmpty() || last.bottom() <= y0 + e) continue;
    const std::optional<Rect> now = boundsNow(*c, dpr);
    if (now && movedWith(*c, last, *now, dy)) {
      moveRecordedBounds(*c, {0, double(dy)});
      _wentWithShift.insert(c);
      continue;
    }
    if (now && opensToChildren(*c)) {
      shiftBand(*c, y0, dy, under + c->_boundsShift);
      continue;
    }
    const Rect shown = last.intersect(c->recordedClip());
    addDamage(shown);
    addDamageAfterShift(shown.translate({0, double(dy)}));
    addDamageAfterShift(c->damageNow());
  }
}

// The box's own bounds now; its descendants' when they are read (RenderBox::recordedBounds).
void Stage::moveRecordedBounds(RenderBox& box, Offset by) {
  if (box._everPainted) box._lastDeviceBounds = box._lastDeviceBounds.translate(by);
  box._boundsShift += by;
}
}  // namespace ui
