// Where a lazy list's items lie: built and measured as the view reaches them, built ahead past
// both ends between frames, and kept where they are in view as the rows above them change.
#include "lazy_parts.h"

#include "../core/compose/device_pixels.h"

namespace ui::detail {

void RenderLazy::performLayout() {
  const Size s = constraints().biggest();
  setSize(s);
  ScrollController* c = _p.controller;
  const ScrollAxis ax = _p.axis;
  const Insets& pad = _p.padding;
  const double vp = mainOf(ax, s);
  const double padStart = vertical(ax) ? pad.top : pad.left;
  const double padEnd = vertical(ax) ? pad.bottom : pad.right;
  const double crossStart = vertical(ax) ? pad.left : pad.top;
  const double cross = std::max(0.0, crossOf(ax, s) - (vertical(ax) ? pad.horizontal() : pad.vertical()));

  int cols = 1;
  if (_p.grid) {
    if (_p.crossAxisCount > 0) {
      cols = _p.crossAxisCount;
    } else if (_p.maxCrossAxisExtent > 0) {
      cols = std::max(1, int(std::ceil((cross + _p.crossAxisSpacing) / (_p.maxCrossAxisExtent + _p.crossAxisSpacing))));
    }
  }
  const double cellCross = std::max(0.0, (cross - _p.crossAxisSpacing * (cols - 1)) / cols);
  std::optional<double> fixed = _p.itemExtent;
  if (!fixed && _p.viewportFraction) fixed = vp * *_p.viewportFraction;
  if (!fixed && _p.grid) fixed = cellCross / std::max(1e-6, _p.childAspectRatio);
  const bool endless = !_p.itemCount;
  const long count = endless ? 0 : std::max(0, *_p.itemCount);

  // Headers first: they are always built, and the content starts after them.
  _owner->ensureHeaders();
  double pinnedExtent = 0, headerExtent = 0;
  if (RenderBox* b = builtBox(kPinnedIndex)) {
    b->layout(itemConstraints(ax, crossOf(ax, s), std::nullopt));
    pinnedExtent = mainOf(ax, b->size());
  }
  if (RenderBox* b = builtBox(kHeaderIndex)) {
    b->layout(itemConstraints(ax, cross, std::nullopt));
    headerExtent = mainOf(ax, b->size());
  }
  const double start = pinnedExtent + padStart + headerExtent;

  if (!_initialDone) {
    _initialDone = true;
    if (_p.initialItem > 0 && c->offset() == 0 && fixed) {
      const double rowExtent = *fixed + _p.mainAxisSpacing;
      c->applyDimensions(vp, 0, endless ? 1e15 : std::max(0.0, start + count * rowExtent + padEnd - vp));
      c->jumpTo(start - pinnedExtent + (_p.initialItem / cols) * rowExtent);
    } else if (_p.initialItem > 0 && c->offset() == 0 && !fixed && !_p.grid && count > 0) {
      // Measured items: those before it are measured once, to find where it starts.
      if (long(_extents.size()) != count) _extents.assign(std::size_t(count), std::nan(""));
      const long before = std::min<long>(_p.initialItem, count - 1);
      double at = start - pinnedExtent;
      for (long k = 0; k < before; ++k) {
        if (std::isnan(_extents[std::size_t(k)])) measureItem(int(k), cross);
        at += (std::isnan(_extents[std::size_t(k)]) ? 0.0 : _extents[std::size_t(k)]) + _p.mainAxisSpacing;
      }
      // And those that fill the view after it, so that near the end the extent is not guessed.
      double filled = 0;
      for (long k = before; k < count && filled < vp; ++k) {
        if (std::isnan(_extents[std::size_t(k)])) measureItem(int(k), cross);
        filled += (std::isnan(_extents[std::size_t(k)]) ? 0.0 : _extents[std::size_t(k)]) + _p.mainAxisSpacing;
      }
      const auto [known, nKnown, estimate] = measuredExtents(_extents);
      const double total = start + known + estimate * double(count - nKnown) +
                           std::max(0.0, _p.mainAxisSpacing * double(count - 1)) + padEnd;
      c->applyDimensions(vp, 0, std::max(0.0, total - vp));
      c->jumpTo(at);
    }
  }

  // Which way the list moved last: its items are built ahead that way first.
  if (_lastOffset && c->offset() != *_lastOffset) _towardHead = c->offset() < *_lastOffset;
  const bool towardHead = _towardHead;
  int first = 0, last = -1;
  std::vector<double> positions;  // main position of each built item (content coordinates)
  double total = 0;
  if (fixed) {
    const double rowExtent = *fixed + _p.mainAxisSpacing;
    const long rows = endless ? 0 : (count + cols - 1) / cols;
    total = endless ? 1e15 : start + std::max(0.0, rows * rowExtent - _p.mainAxisSpacing) + padEnd;
    c->applyDimensions(vp, 0, std::max(0.0, total - vp));
    const double o = c->offset();
    const double lo = o - _p.cacheExtent - start + pinnedExtent, hi = o + vp + _p.cacheExtent - start;
    long firstRow = std::max(0L, long(std::floor(lo / rowExtent)));
    long lastRow = long(std::ceil(hi / rowExtent)) - 1;
    if (!endless) lastRow = std::min(lastRow, rows - 1);
    // Items built ahead between frames stay while they lie within the ahead extent.
    const double aheadExtent = std::max(_p.buildAheadExtent, _p.buildAheadItems * rowExtent);
    _aheadLimit = hi + start + aheadExtent;
    _behindLimit = lo + start - aheadExtent;
    LazyElement::Ahead aheadNext, behindNext;
    if (buildsAhead() && rowExtent > 0) {
      long j = std::max(lastRow + 1, firstRow);
      for (; j < rows && start + j * rowExtent < _aheadLimit && _owner->isBuilt(int(j)); ++j) lastRow = j;
      if (j < rows && start + j * rowExtent < _aheadLimit) aheadNext = {int(j), start + j * rowExtent};
      // Those left behind stay as long (the way back is as ready as the way on); a list (not a
      // pager) builds them too.
      long k = firstRow - 1;
      for (; k >= 0 && start + (k + 1) * rowExtent > _behindLimit && _owner->isBuilt(int(k)); --k) firstRow = k;
      if (_p.buildAheadExtent > 0 && k >= 0 && start + (k + 1) * rowExtent > _behindLimit)
        behindNext = {int(k), start + (k + 1) * rowExtent};
    }
    if (lastRow >= firstRow && rowExtent > 0) {
      first = int(firstRow * cols);
      last = int(std::min<long>(endless ? (lastRow + 1) * cols - 1 : count - 1, (lastRow + 1) * cols - 1));
    }
    if (rowExtent > 0) {
      const long inFirst = std::max(0L, long(std::floor((o - start + pinnedExtent) / rowExtent)));
      const long inLast = long(std::ceil((o + vp - start) / rowExtent)) - 1;
      _owner->setInView(int(inFirst * cols), int((inLast + 1) * cols - 1));
    }
    // Before the range is built: what the hold kept from its items is theirs again.
    endHoldOnScroll();
    // Items left outside the range stay until an idle turn, placed where their index puts them.
    _owner->ensureRange(first, last, true);
    if (buildsAhead()) _owner->buildAheadWhenIdle(aheadNext, behindNext, towardHead);
  } else {
    // Measured items: known extents, and the mean of those for the rest. A second pass corrects
    // the range once the newly built items are measured.
    if (long(_extents.size()) != count) {
      _extents.assign(std::size_t(count), std::nan(""));
      _anchor = -1;
    }
    LazyElement::Ahead aheadNext, behindNext;
    for (int pass = 0; pass < 2; ++pass) {
      const auto [known, nKnown, estimate] = measuredExtents(_extents);
      auto extentOf = [&](long k) {
        return std::isnan(_extents[std::size_t(k)]) ? estimate : _extents[std::size_t(k)];
      };
      total = start + known + estimate * double(count - nKnown) +
              std::max(0.0, _p.mainAxisSpacing * double(count - 1)) + padEnd;
      // The offset follows the anchor before the new extents hold it in range.
      if (_anchor >= 0 && _anchor < count) {
        double anchorPos = 0;
        for (long k = 0; k < _anchor; ++k) anchorPos += extentOf(k) + _p.mainAxisSpacing;
        keepAnchor(anchorPos);
      }
      c->applyDimensions(vp, 0, std::max(0.0, total - vp));
      const double o = std::max(0.0, c->offset());
      const double lo = o - _p.cacheExtent + pinnedExtent, hi = o + vp + _p.cacheExtent;
      double pos = start;
      long i = 0;
      for (; i < count; ++i) {
        if (pos + extentOf(i) > lo) break;
        pos += extentOf(i) + _p.mainAxisSpacing;
      }
      // Items are built and measured one at a time until the range is full: an estimate too small
      // must not build the whole list.
      double p = pos;
      long j = i;
      for (; j < count && p < hi; ++j) {
        if (std::isnan(_extents[std::size_t(j)])) measureItem(int(j), cross);
        p += extentOf(j) + _p.mainAxisSpacing;
      }
      // Items built ahead between frames stay while they lie within the ahead extent, past
      // either end.
      _aheadLimit = hi + _p.buildAheadExtent;
      _behindLimit = lo - _p.buildAheadExtent;
      if (buildsAhead()) {
        for (; j < count && p < _aheadLimit && _owner->isBuilt(int(j)); ++j) p += extentOf(j) + _p.mainAxisSpacing;
        aheadNext = j < count && p < _aheadLimit ? LazyElement::Ahead{int(j), p} : LazyElement::Ahead{};
        for (; i > 0 && pos - _p.mainAxisSpacing > _behindLimit && _owner->isBuilt(int(i - 1));)
          pos -= extentOf(--i) + _p.mainAxisSpacing;
        behindNext = i > 0 && pos - _p.mainAxisSpacing > _behindLimit ? LazyElement::Ahead{int(i - 1), pos}
                                                                      : LazyElement::Ahead{};
      }
      // The same range: built already, but placed anew from where the first starts now (the
      // measured items moved the estimate for those before it).
      const bool same = pass > 0 && first == int(i) && last == int(j - 1);
      first = int(i);
      last = int(j - 1);
      if (!same) _owner->ensureRange(first, last, true);
      const auto& idx = _owner->indices();
      positions.clear();
      // Items the range left, until an idle turn unmounts them, lie beyond its ends, out of view:
      // those before it stacked up to where it starts.
      double behind = 0;
      for (std::size_t k = 0; k < idx.size() && idx[k] < first; ++k) {
        RenderBox* b = idx[k] < 0 ? nullptr : _owner->boxAt(k);
        if (!b) continue;
        b->layout(itemConstraints(ax, cross, std::nullopt));
        behind += mainOf(ax, b->size()) + _p.mainAxisSpacing;
      }
      double q = pos - behind;
      for (std::size_t k = 0; k < idx.size(); ++k) {
        if (idx[k] < 0) continue;
        RenderBox* b = _owner->boxAt(k);
        if (!b) continue;
        b->layout(itemConstraints(ax, cross, std::nullopt));
        _extents[std::size_t(idx[k])] = mainOf(ax, b->size());
        positions.push_back(q);
        q += mainOf(ax, b->size()) + _p.mainAxisSpacing;
      }
      if (same) break;
    }
    {
      const auto [known, nKnown, estimate] = measuredExtents(_extents);
      total = start + known + estimate * double(count - nKnown) +
              std::max(0.0, _p.mainAxisSpacing * double(count - 1)) + padEnd;
    }
    c->applyDimensions(vp, 0, std::max(0.0, total - vp));
    if (buildsAhead()) _owner->buildAheadWhenIdle(aheadNext, behindNext, towardHead);
    // The first item in view anchors the next layout.
    _anchor = -1;
    const auto& built = _owner->indices();
    std::size_t n = 0;
    for (std::size_t k = 0; k < built.size() && n < positions.size(); ++k) {
      if (built[k] < 0 || !_owner->boxAt(k)) continue;
      const double at = positions[n++];
      if (at + _extents[std::size_t(built[k])] > c->offset() + pinnedExtent) {
        _anchor = built[k];
        _anchorPos = at - start;
        break;
      }
    }
  }

  _itemConstraints = itemConstraints(ax, _p.grid ? cellCross : cross, fixed);
  _lastOffset = c->offset();
  const double o = shownOffset(*c);
  _placedOffset = o;
  _crossStart = crossStart;
  const auto& idx = _owner->indices();
  std::size_t n = 0;
  _pinnedBox = nullptr;
  // Items move without repainting: each sits in its own layer, and the viewport repaints. One that
  // paints afresh anyway (a new item) damages its old and new places itself. A header that grew or
  // shrank by whole device pixels, under the same view (its items as they were) or over held items,
  // moves them all by as much: their pixels move with the content, as a scroll moves them, and the
  // header paints again where it changed. While the content stands where it was painted otherwise
  // (no scroll), an item that moves is placed as any box's child is: it damages only where it was
  // and where it goes.
  const double grew = _placedStart ? start - *_placedStart : 0;
  _placedStart = start;
  endHoldOnScroll();
  // Held items paint where they were until the hold ends, which repaints where the items lie: an
  // item moved meanwhile damages nothing.
  const bool held = _owner->holding();
  const bool sameView = _painted && !std::exchange(_newView, false);
  const bool whole = grew != 0 && detail::wholePixels(grew * (stage() ? stage()->devicePixelRatio() : 1));
  // By a fraction, held items in layers of their own still move by whole pixels.
  std::optional<double> heldMove;
  if (_painted && held && grew != 0 && !whole)
    heldMove = heldLayersMove(start - grew - _owner->heldStart(), start - _owner->heldStart());
  const bool slid = _painted && ((whole && (sameView || held)) || heldMove);
  if (slid) {
    movedContentBy(heldMove.value_or(grew));
    _slidSincePaint += heldMove.value_or(grew);
  }
  const bool stands = _painted && _paintedOffset == o && !_p.scrollbar && !needsPaint();
  if (held && grew != 0 && !slid) damageFrom(std::min(start, start - grew) - o);  // they move with the headers
  bool moved = false;
  auto place = [&](RenderBox& b, Offset to) {
    if (b.parentData.offset == to) return;
    if (held && &b != _pinnedBox) {
      b.parentData.offset = to;
      return;
    }
    if (stands) {
      positionChild(b, to);
      return;
    }
    b.parentData.offset = to;
    moved = moved || !b.needsPaint();
  };
  const auto placing = std::chrono::steady_clock::now();
  for (std::size_t k = 0; k < idx.size(); ++k) {
    RenderBox* b = _owner->boxAt(k);
    if (!b) continue;
    const int i = idx[k];
    if (i == kPinnedIndex) {
      _pinnedBox = b;
      place(*b, {});
      continue;
    }
    if (i == kHeaderIndex) {
      place(*b, at(ax, pinnedExtent + padStart - o, crossStart));
      continue;
    }
    if (fixed) b->layout(itemConstraints(ax, _p.grid ? cellCross : cross, *fixed));
    const double mainPos = fixed                  ? start + (i / cols) * (*fixed + _p.mainAxisSpacing)
                           : n < positions.size() ? positions[n]
                                                  : 0;
    ++n;
    const double crossPos = crossStart + (i % cols) * (cellCross + _p.crossAxisSpacing);
    place(*b, at(ax, mainPos - o, _p.grid ? crossPos : crossStart));
  }
  if (_owner->hasPlaceholder() && stage()) _owner->noteBuilt(placing, false);
  if (moved || slid) markNeedsPaint();
}

bool RenderLazy::contentShift(ContentShift& out) const {
  if (!shiftSincePaint(out, _p.scrollbar, _p.axis)) return false;
  if (_pinnedBox) out.fixedChildren.push_back(_pinnedBox);
  out.movingPart = shiftingPart();
  if (out.movingPart) out.grownHeader = builtBox(kHeaderIndex);
  if (!_owner->holding()) return true;
  // Held items stand where they were painted but for the headers' growth: only that moves them.
  if (!out.movingPart) return false;
  out.shownChildren.emplace();
  for (const LazyElement::Held& h : _owner->heldShown()) out.shownChildren->push_back(h.box);
  return true;
}

namespace {

// Adds to `move` the whole device pixels that the layers of box's subtree (at y, logical pixels of
// the stage) move by when it moves by `by`; false when some pixels lie outside layers, or layers
// move by different amounts.
bool layersMove(const RenderBox& box, double y, double by, double dpr, std::optional<int>& move) {
  if (box.isRepaintBoundary()) {
    const RenderBox::LayerPlace lp = box.layerPlace();
    if (!lp.painted) return false;
    const double top = (y + lp.top) * dpr;
    const int d = int(std::round(top + by * dpr) - std::round(top));
    if (move && *move != d) return false;
    move = d;
    return true;
  }
  if (box.failed() || !box.paintsOnlyChildren() || box.clipsChildren()) return box.size().isEmpty();
  for (const RenderBox* c : box.children()) {
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    box.applyPaintTransform(*c, m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
    if (!layersMove(*c, y + m.y0, by, dpr, move)) return false;
  }
  return true;
}

}  // namespace

std::optional<double> RenderLazy::heldLayersMove(double before, double after) const {
  if (!stage() || !vertical(_p.axis)) return std::nullopt;
  const double dpr = stage()->devicePixelRatio();
  const double top = localToGlobal({}).y;
  std::optional<int> move;
  for (const LazyElement::Held& h : _owner->heldShown()) {
    if (!layersMove(*h.box, top + h.at.y + before, after - before, dpr, move)) return std::nullopt;
  }
  if (!move || *move == 0) return std::nullopt;
  return *move / dpr;
}

RenderBox* RenderLazy::builtBox(int i) const {
  const auto& idx = _owner->indices();
  for (std::size_t k = 0; k < idx.size(); ++k) {
    if (idx[k] == i) return _owner->boxAt(k);
  }
  return nullptr;
}

void RenderLazy::endHoldOnScroll() {
  if (!_owner->holding() || !_painted || _paintedOffset == shownOffset(*_p.controller)) return;
  _owner->endHold();
  markNeedsPaint();
}

void RenderLazy::measureItem(int i, double cross) {
  _owner->ensureAlso(i, i);
  const auto& idx = _owner->indices();
  for (std::size_t k = 0; k < idx.size(); ++k) {
    if (idx[k] != i) continue;
    if (RenderBox* b = _owner->boxAt(k)) {
      b->layout(itemConstraints(_p.axis, cross, std::nullopt));
      _extents[std::size_t(i)] = mainOf(_p.axis, b->size());
    }
    return;
  }
}

void RenderLazy::layOutBuilt(RenderBox& b, int i) {
  if (_itemConstraints) {
    b.layout(*_itemConstraints);
    if (!_p.itemExtent && !_p.viewportFraction && !_p.grid && i < int(_extents.size()))
      _extents[std::size_t(i)] = mainOf(_p.axis, b.size());
  }
  relayout();
}

std::optional<double> RenderLazy::placeBuiltAhead(RenderBox& b, int i, double mainPos, bool behind) {
  if (!_itemConstraints) return std::nullopt;
  b.layout(*_itemConstraints);
  const double extent = mainOf(_p.axis, b.size());
  if (i < int(_extents.size())) _extents[std::size_t(i)] = extent;
  const double from = behind ? mainPos - _p.mainAxisSpacing - extent : mainPos;
  b.parentData.offset = at(_p.axis, from - _placedOffset, _crossStart);
  if (behind) {
    if (i == 0 || from - _p.mainAxisSpacing <= _behindLimit) return std::nullopt;
    return from;
  }
  const double next = mainPos + extent + _p.mainAxisSpacing;
  if (i + 1 >= _p.itemCount.value_or(0) || next >= _aheadLimit) return std::nullopt;
  return next;
}

void RenderLazy::keepAnchor(double anchorPos) {
  const double delta = anchorPos - _anchorPos;
  _anchorPos = anchorPos;
  if (delta == 0) return;
  ScrollController* c = _p.controller;
  const double before = c->offset();
  {
    const IgnoringOwnScroll ignoring(*this);
    c->correctBy(delta);
  }
  movedContentBy(c->offset() - before);
}

void RenderLazy::recount(int count, std::optional<std::pair<int, int>> moved) {
  if (_extents.empty()) return;
  const int delta = moved ? moved->second : 0;
  if (moved && _anchor >= 0 && moved->first != _anchor) {
    // Anchored on the first kept item in view instead: where it started.
    const auto [known, nKnown, estimate] = measuredExtents(_extents);
    for (int k = _anchor; k < moved->first && k < int(_extents.size()); ++k) {
      const double e = _extents[std::size_t(k)];
      _anchorPos += (std::isnan(e) ? estimate : e) + _p.mainAxisSpacing;
    }
    _anchor = moved->first;
  }
  std::vector<double> extents(std::size_t(std::max(0, count)), std::nan(""));
  for (int j = std::max(0, delta); j < count && j - delta < int(_extents.size()); ++j)
    extents[std::size_t(j)] = _extents[std::size_t(j - delta)];
  _extents = std::move(extents);
  if (_anchor >= 0) _anchor += delta;
  if (_anchor >= count) _anchor = -1;
}

std::optional<Rect> RenderLazy::shiftingPart() const {
  if (!_painted || !_followed || !_placedStart || !_paintedStart) return std::nullopt;
  const double moved = *_placedStart - *_paintedStart;
  if (moved == 0 || _slidSincePaint == 0 || std::abs(_paintedOffset - shownOffset(*_followed) - _slidSincePaint) > 1e-6)
    return std::nullopt;
  const double from = std::min(*_placedStart, *_paintedStart) - _placedOffset;
  const Size s = size();
  if (from <= 0 || from >= mainOf(_p.axis, s)) return std::nullopt;
  return vertical(_p.axis) ? Rect{0, from, s.width, s.height - from} : Rect{from, 0, s.width - from, s.height};
}

void RenderLazy::paint(PaintContext& cx, Offset offset) {
  notePainted(_p.scrollbar, _p.axis);
  _paintedStart = _placedStart;
  _slidSincePaint = 0;
  paintClipped(cx, offset, _p.scrollbar, _p.axis, [&] {
    const Rect visible = Rect::fromOffsetSize(offset, size());
    if (_owner->holding()) {
      paintHeld(cx, offset, visible);
      return;
    }
    for (RenderBox* c : children()) {
      if (c != _pinnedBox) cx.paintChildIn(*c, offset + c->parentData.offset, visible);
    }
    if (_pinnedBox) cx.paintChild(*_pinnedBox, offset + _pinnedBox->parentData.offset);
  });
}

void RenderLazy::damageFrom(double from) {
  if (!stage()) return;
  const Rect g = globalRect();
  const double main = mainOf(_p.axis, g.size()), start = std::clamp(from, 0.0, main);
  const Rect part = vertical(_p.axis) ? Rect{g.x, g.y + start, g.width, g.height - start}
                                      : Rect{g.x + start, g.y, g.width - start, g.height};
  const double dpr = stage()->devicePixelRatio();
  // As pixels that go: a layer around the grid (a page's) repaints there too, not only the stage.
  stage()->addGoingDamage(*this, {part.x * dpr, part.y * dpr, part.width * dpr, part.height * dpr});
}

// The headers as they are and the held items where they were, moved as far as the headers grew or
// shrank; the new items' layers are painted between frames meanwhile.
void RenderLazy::paintHeld(PaintContext& cx, Offset offset, const Rect& visible) {
  const Offset grew = at(_p.axis, _placedStart.value_or(_owner->heldStart()) - _owner->heldStart(), 0);
  const auto& idx = _owner->indices();
  for (std::size_t k = 0; k < idx.size(); ++k) {
    RenderBox* b = _owner->boxAt(k);
    if (b && idx[k] == kHeaderIndex) cx.paintChildIn(*b, offset + b->parentData.offset, visible);
  }
  for (const LazyElement::Held& h : _owner->heldShown()) cx.paintChildIn(*h.box, offset + h.at + grew, visible);
  if (_pinnedBox) cx.paintChild(*_pinnedBox, offset + _pinnedBox->parentData.offset);
  if (stage()) stage()->noteLeftUnpainted(*this);
}

bool RenderLazy::childHasSemantics(const RenderBox& child) const { return _owner->boxReachable(child); }

bool RenderLazy::hitTestChildren(HitTestResult& result, Offset position) {
  auto test = [&](RenderBox* c) {
    Offset local{position.x - c->parentData.offset.x, position.y - c->parentData.offset.y};
    return c->hitTest(result, local);
  };
  if (_pinnedBox && test(_pinnedBox)) return true;
  // While held, the items shown are pixels alone: only the headers take taps.
  const auto& idx = _owner->indices();
  for (std::size_t k = idx.size(); k-- > 0;) {
    RenderBox* b = _owner->boxAt(k);
    if (!b || b == _pinnedBox || (idx[k] >= 0 && _owner->holding())) continue;
    if (test(b)) return true;
  }
  return false;
}

}  // namespace ui::detail
