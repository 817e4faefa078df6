// The boxes that read what is painted behind them (backdrop blur): what damage under one makes
// it read and paint again, in paint order.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "device_pixels.h"
#include "ui/stage.h"

namespace ui {

using detail::toIntRect;

void Stage::noteBackdropReader(RenderBox* box, double reach, bool keepsBackdrop) {
  _backdropReaders[box] = {reach, keepsBackdrop, _readersPainted++};
}

// A reader that keeps what it read repaints what blurs anew: its reach around the damage behind
// it, within its area; where none lies within its reach, what it blurred last stands. One that
// reads all anew (it moved, or its own paint changed) repaints its whole area and what it reads.
// Readers go in paint order, as each reads what those before it painted (what one adds lies
// behind those after it).
void Stage::growDamageUnderReaders() {
  _backdropStands.clear();
  if (_fullDamage || _backdropReaders.empty()) return;
  std::vector<std::pair<std::int64_t, RenderBox*>> inOrder;
  for (auto& [box, reader] : _backdropReaders) {
    if (box->_everPainted) inOrder.push_back({reader.order, box});
  }
  std::sort(inOrder.begin(), inOrder.end());
  // What no box is known to have caused lies behind every reader, as what other readers add does.
  cairo_region_t* unknown = cairo_region_copy(_pending);
  for (const DamageSource& d : _damageSources) cairo_region_subtract_rectangle(unknown, &d.rect);
  std::map<RenderBox*, cairo_region_t*> addedBy;
  auto reach = [&](RenderBox* box) { return toIntRect(box->recordedBounds().inflate(_backdropReaders[box].reach)); };
  auto touched = [&](RenderBox* box) {
    const cairo_rectangle_int_t ri = reach(box);
    return cairo_region_contains_rectangle(_pending, &ri) != CAIRO_REGION_OVERLAP_OUT;
  };
  auto take = [&](RenderBox* box) {
    const BackdropReader& reader = _backdropReaders[box];
    const Rect was = box->recordedBounds();
    const cairo_rectangle_int_t ri = reach(box);
    cairo_region_t* added = nullptr;
    if (reader.keeps && !box->_needsPaint && was == box->deviceBoundsNow()) {
      cairo_region_t* behind = cairo_region_copy(unknown);
      for (auto& [other, region] : addedBy) {
        if (other != box) cairo_region_union(behind, region);
      }
      for (const DamageSource& d : _damageSources) {
        if (std::find(d.after.begin(), d.after.end(), box) == d.after.end())
          cairo_region_union_rectangle(behind, &d.rect);
      }
      if (cairo_region_contains_rectangle(behind, &ri) == CAIRO_REGION_OVERLAP_OUT) {
        _backdropStands.insert(box);
      } else {
        _backdropStands.erase(box);
      }
      added = grownWithin(behind, toIntRect(was), int(std::ceil(reader.reach)));
      cairo_region_destroy(behind);
    } else {
      // What it reads where it lies now too: the stage's pixels there may hold more than what is behind.
      const cairo_rectangle_int_t now = toIntRect(box->deviceBoundsNow().inflate(reader.reach));
      added = cairo_region_create_rectangle(&ri);
      cairo_region_union_rectangle(added, &now);
    }
    cairo_region_union(_pending, added);
    cairo_region_t*& mine = addedBy[box];
    if (!mine) {
      mine = added;
    } else {
      cairo_region_union(mine, added);
      cairo_region_destroy(added);
    }
  };
  bool staleTouched = false;
  for (auto& [order, box] : inOrder) {
    if (order < _readersPaintBase) continue;
    if (touched(box)) take(box);
  }
  for (auto& [order, box] : inOrder) staleTouched = staleTouched || (order < _readersPaintBase && touched(box));
  // A reader the last paint did not reach has no place in that order: each takes what any adds
  // as lying behind it, until none adds more.
  for (bool grew = staleTouched; grew;) {
    cairo_region_t* before = cairo_region_copy(_pending);
    for (auto& [order, box] : inOrder) {
      if (touched(box)) take(box);
    }
    grew = !cairo_region_equal(before, _pending);
    cairo_region_destroy(before);
  }
  cairo_region_destroy(unknown);
  for (auto& [box, region] : addedBy) cairo_region_destroy(region);
}

// As the last paint went: box (or the nearest of its parents that paint reached) began after the
// reader and does not hold it, or it lies within the reader, whose own content paints after it reads.
bool Stage::paintsAfterReading(const RenderBox& box, const RenderBox& reader) const {
  if (reader._paintSeq < _paintSeqBase) return false;
  for (const RenderBox* p = &box; p; p = p->parent()) {
    if (p == &reader) return p != &box;
    if (p->_paintSeq >= _paintSeqBase) return p->_paintSeq > reader._paintSeq;
  }
  return false;
}

void Stage::noteDamageSource(RenderBox& box, const Rect& r) {
  if (_backdropReaders.empty() || r.isEmpty()) return;
  DamageSource d{damageRect(r), {}};
  for (auto& [reader, _] : _backdropReaders) {
    if (paintsAfterReading(box, *reader)) d.after.push_back(reader);
  }
  _damageSources.push_back(std::move(d));
}

// The damage within reach of area, grown by reach and kept within area (the caller owns it).
cairo_region_t* Stage::grownWithin(const cairo_region_t* damage, const cairo_rectangle_int_t& area, int reach) {
  cairo_rectangle_int_t around = area;
  around.x -= reach, around.y -= reach, around.width += 2 * reach, around.height += 2 * reach;
  cairo_region_t* under = cairo_region_copy(damage);
  cairo_region_intersect_rectangle(under, &around);
  cairo_region_t* grown = cairo_region_create();
  for (int i = 0, n = cairo_region_num_rectangles(under); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(under, i, &r);
    r.x -= reach, r.y -= reach, r.width += 2 * reach, r.height += 2 * reach;
    cairo_region_union_rectangle(grown, &r);
  }
  cairo_region_intersect_rectangle(grown, &area);
  cairo_region_destroy(under);
  return grown;
}

}  // namespace ui
