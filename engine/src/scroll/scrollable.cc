#include "ui/scroll/scrollable.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "base/async/alive.h"
#include "ui/decoration.h"
#include "ui/element.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/render_view.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

namespace {

bool vertical(ScrollAxis a) { return a == ScrollAxis::vertical; }
double mainOf(ScrollAxis a, Size s) { return vertical(a) ? s.height : s.width; }
double crossOf(ScrollAxis a, Size s) { return vertical(a) ? s.width : s.height; }
Offset at(ScrollAxis a, double main, double cross) { return vertical(a) ? Offset{cross, main} : Offset{main, cross}; }
Constraints itemConstraints(ScrollAxis a, double cross, std::optional<double> main) {
  if (vertical(a)) return {cross, cross, main.value_or(0), main.value_or(kInfinity)};
  return {main.value_or(0), main.value_or(kInfinity), cross, cross};
}

// The scrollbar's thumb along a viewport of extent vp: its length and where it starts.
struct Thumb {
  double length = 0, start = 0, travel = 0, range = 0;
};
std::optional<Thumb> thumbOf(const ScrollController& c, double vp) {
  const double range = c.maxExtent() - c.minExtent();
  if (range <= 0 || vp <= 0) return std::nullopt;
  Thumb t;
  t.range = range;
  t.length = std::max(24.0, vp * vp / (vp + range));
  t.travel = std::max(0.0, vp - t.length);
  t.start = (std::clamp(c.offset(), c.minExtent(), c.maxExtent()) - c.minExtent()) / range * t.travel;
  return t;
}

// Where the thumb is painted, local to the viewport.
std::optional<Rect> thumbRect(Size size, ScrollAxis axis, const ScrollController& c) {
  const std::optional<Thumb> thumb = thumbOf(c, mainOf(axis, size));
  if (!thumb) return std::nullopt;
  const double len = thumb->length;
  const double pos = thumb->start;
  const double thick = 6, inset = 2;
  return vertical(axis) ? Rect{size.width - thick - inset, pos, thick, len}
                        : Rect{pos, size.height - thick - inset, len, thick};
}

void paintScrollbar(cairo_t* cr, Offset offset, Size size, ScrollAxis axis, const ScrollController& c) {
  const std::optional<Rect> local = thumbRect(size, axis, c);
  if (!local) return;
  const double thick = 6;
  const Rect r = local->translate(offset);
  cairo_save(cr);
  cairo_new_sub_path(cr);
  const double rad = thick / 2;
  cairo_arc(cr, r.x + r.width - rad, r.y + rad, rad, -M_PI / 2, 0);
  cairo_arc(cr, r.x + r.width - rad, r.y + r.height - rad, rad, 0, M_PI / 2);
  cairo_arc(cr, r.x + rad, r.y + r.height - rad, rad, M_PI / 2, M_PI);
  cairo_arc(cr, r.x + rad, r.y + rad, rad, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Shared by the viewports: follows the controller and clips.
class ViewportBase : public RenderBox {
 public:
  void follow(ScrollController* c) {
    if (c == _followed) return;
    _followed = c;
    _sub = c ? c->listen([this] { markNeedsLayout(); }) : base::Subscription();
  }
  bool clipsChildren() const override { return true; }

 protected:
  void paintClipped(PaintContext& cx, Offset offset, bool scrollbar, ScrollAxis axis,
                    const std::function<void()>& children) {
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
    cairo_clip(cr);
    children();
    if (scrollbar && _followed) paintScrollbar(cr, offset, size(), axis, *_followed);
    cairo_restore(cr);
  }
  // The offset the content is placed at: on whole device pixels, so a scroll moves whole pixels
  // (which the stage can move instead of repainting) and the content looks the same at every offset.
  double shownOffset(const ScrollController& c) const {
    const double dpr = stage() ? stage()->devicePixelRatio() : 1;
    return std::round(c.offset() * dpr) / dpr;
  }
  // The scroll offset and thumb the pixels show.
  void notePainted(bool scrollbar, ScrollAxis axis) {
    _painted = _followed != nullptr;
    _paintedOffset = _followed ? shownOffset(*_followed) : 0;
    _paintedThumb = scrollbar && _followed ? thumbRect(size(), axis, *_followed) : std::nullopt;
  }
  // The content moved as a whole since it was painted; the thumb stays where it is drawn.
  bool shiftSincePaint(ContentShift& out, bool scrollbar, ScrollAxis axis) const {
    if (!_painted || !_followed) return false;
    out.delta = at(axis, _paintedOffset - shownOffset(*_followed), 0);
    if (_paintedThumb) out.fixedRects.push_back(_paintedThumb->inflate(1));
    if (scrollbar) {
      if (auto r = thumbRect(size(), axis, *_followed)) out.fixedRects.push_back(r->inflate(1));
    }
    return true;
  }
  ScrollController* _followed = nullptr;
  base::Subscription _sub;
  bool _painted = false;
  double _paintedOffset = 0;
  std::optional<Rect> _paintedThumb;
};

// ---- a viewport around one child

struct RenderScrollViewport final : ViewportBase {
  struct Props {
    ScrollController* controller = nullptr;
    ScrollAxis axis = ScrollAxis::vertical;
    Insets padding;
    bool scrollbar = false;
    bool shrinkWrap = false;
    bool operator==(const Props&) const = default;
  };
  explicit RenderScrollViewport(const Props& p) : _p(p) { follow(p.controller); }
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
    follow(p.controller);
  }
  void performLayout() override {
    Size s = constraints().biggest();
    ScrollController* c = _p.controller;
    RenderBox* ch = child();
    const Insets& pad = _p.padding;
    const double padMain = vertical(_p.axis) ? pad.vertical() : pad.horizontal();
    double content = padMain;
    if (ch) {
      const double cross = std::max(0.0, crossOf(_p.axis, s) - (vertical(_p.axis) ? pad.horizontal() : pad.vertical()));
      ch->layout(itemConstraints(_p.axis, cross, std::nullopt));
      content += mainOf(_p.axis, ch->size());
    }
    if (_p.shrinkWrap) {
      if (vertical(_p.axis))
        s.height = constraints().constrainHeight(content);
      else
        s.width = constraints().constrainWidth(content);
    }
    setSize(s);
    const double vp = mainOf(_p.axis, s);
    c->applyDimensions(vp, 0, std::max(0.0, content - vp));
    if (ch) {
      // The content moves without repainting: the viewport repaints, or the stage moves its pixels.
      const double o = shownOffset(*c);
      const Offset to = vertical(_p.axis) ? Offset{pad.left, pad.top - o} : Offset{pad.left - o, pad.top};
      if (!(ch->parentData.offset == to)) {
        ch->parentData.offset = to;
        markNeedsPaint();
      }
    }
  }
  void paint(PaintContext& cx, Offset offset) override {
    notePainted(_p.scrollbar, _p.axis);
    paintClipped(cx, offset, _p.scrollbar, _p.axis, [&] { RenderBox::paint(cx, offset); });
  }
  bool contentShift(ContentShift& out) const override { return shiftSincePaint(out, _p.scrollbar, _p.axis); }
  // Without a thumb it paints only its clipped children: a scrollable inside it can move its pixels.
  bool paintsOnlyChildren() const override { return !_p.scrollbar; }
  Props _p;
};

// ---- the lazy list and grid

class LazyElement;

struct LazyProps {
  ScrollController* controller = nullptr;
  ScrollAxis axis = ScrollAxis::vertical;
  std::optional<int> itemCount;
  std::optional<double> itemExtent;
  std::optional<double> viewportFraction;
  double cacheExtent = 250;
  Insets padding;
  int crossAxisCount = 0;
  double maxCrossAxisExtent = 0;
  double mainAxisSpacing = 0, crossAxisSpacing = 0, childAspectRatio = 1;
  bool grid = false;
  bool hasHeader = false, hasPinned = false;
  int initialItem = 0;
  bool scrollbar = false;
  bool repaintBoundaries = true;
  bool operator==(const LazyProps&) const = default;
};

class LazyView final : public View {
 public:
  LazyView(LazyProps p, ItemBuilder b, Ref header, Ref pinned, Ref placeholder = nullptr)
      : props(p),
        builder(std::move(b)),
        header(std::move(header)),
        pinned(std::move(pinned)),
        placeholder(std::move(placeholder)) {}
  const LazyProps props;
  const ItemBuilder builder;
  const Ref header, pinned, placeholder;
  std::unique_ptr<Element> createElement() const override;
};

constexpr int kPinnedIndex = -2;
constexpr int kHeaderIndex = -1;

struct RenderLazy final : ViewportBase {
  RenderLazy(const LazyProps& p, LazyElement* owner) : _p(p), _owner(owner) { follow(p.controller); }
  void setProps(const LazyProps& p) {
    if (!(p == _p)) {
      if (p.itemCount != _p.itemCount || p.itemExtent != _p.itemExtent) _extents.clear();
      _p = p;
      markNeedsLayout();
    } else {
      relayout();
    }
    follow(p.controller);
  }
  // Lays the items out again (to build what changed or waits) without repainting the viewport:
  // items that move mark it, and new or changed ones paint themselves. A scrollbar is its own pixels.
  void relayout() {
    if (_p.scrollbar) {
      markNeedsLayout();
    } else {
      markNeedsRelayout();
    }
  }
  void performLayout() override;
  // Builds item i (keeping what is built) and lays it out to learn its extent.
  void measureItem(int i, double cross);
  void paint(PaintContext& cx, Offset offset) override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;
  bool paintsOnlyChildren() const override { return !_p.scrollbar; }
  bool contentShift(ContentShift& out) const override {
    if (!shiftSincePaint(out, _p.scrollbar, _p.axis)) return false;
    if (_pinnedBox) out.fixedChildren.push_back(_pinnedBox);
    return true;
  }

  LazyProps _p;
  LazyElement* _owner;
  std::vector<double> _extents;  // measured items (NaN: not yet)
  bool _initialDone = false;
  RenderBox* _pinnedBox = nullptr;
};

class LazyElement final : public RenderElement {
 public:
  const LazyView& typed() const { return static_cast<const LazyView&>(*_view); }

  // Builds exactly the items first..last (and the headers), reusing what is built.
  void ensureRange(int first, int last) { ensure(first, last, false); }
  // Builds the headers and keeps the items as they are (the range is not known yet).
  void ensureHeaders() { ensure(0, -1, true); }
  // Builds first..last as well, keeping every item built (the range is still growing).
  void ensureAlso(int first, int last) { ensure(first, last, true); }
  // The items in view, built first when the budget cannot take them all.
  void setInView(int first, int last) { _inView = {first, last}; }

 private:
  // A placeholder's list builds new items only while the frame's budget lasts, and only while it
  // can be seen: the budget goes to what is in the window.
  bool budgetLeft() const {
    if (!typed().placeholder || !_stage || !_stage->lazyBuildBudget()) return true;
    if (_offStage) return false;
    const FrameStats& f = _stage->stats();
    return f.lazyBuilt == 0 || f.lazyBuildMs < *_stage->lazyBuildBudget();
  }
  // Where the list was placed last lies wholly outside the window.
  bool placedOffStage() const {
    if (!_box || !_stage || !typed().placeholder || !_stage->lazyBuildBudget()) return false;
    const Rect r = _box->globalRect();
    const Size s = _stage->size();
    return !r.isEmpty() && (r.right() <= 0 || r.bottom() <= 0 || r.x >= s.width || r.y >= s.height);
  }
  // Off the window, what waits is tried again once a frame has placed the list in it; looking
  // after each frame asks for no frames, so an idle window stays idle.
  void watchFromOffStage() {
    if (_watching || !_stage) return;
    _watching = true;
    _stage->scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      if (!alive) return;
      _watching = false;
      if (_waiting.empty()) return;
      if (placedOffStage()) {
        watchFromOffStage();
      } else {
        retryNextFrame();
      }
    });
  }
  // Items left as placeholders are tried again next frame.
  void retryNextFrame() {
    if (_retrying || !_stage) return;
    _retrying = true;
    _stage->scheduler().scheduleFrameCallback([this, alive = _alive.guard()](std::int64_t) {
      if (!alive) return;
      _retrying = false;
      if (_box) static_cast<RenderLazy*>(_box.get())->relayout();
    });
  }

  void ensure(int first, int last, bool keep) {
    const bool headersOnly = keep && last < first;
    const LazyView& v = typed();
    _offStage = placedOffStage();
    std::map<int, std::pair<std::unique_ptr<Element>, Ref>> have;
    for (std::size_t k = 0; k < _children.size(); ++k) have[_indices[k]] = {std::move(_children[k]), _views[k]};
    std::vector<int> want;
    if (v.props.hasPinned) want.push_back(kPinnedIndex);
    if (v.props.hasHeader) want.push_back(kHeaderIndex);
    const std::size_t items = want.size();
    if (keep) {
      // Items the list no longer has go.
      for (int i : _indices) {
        if (i >= 0 && (!v.props.itemCount || i < *v.props.itemCount)) want.push_back(i);
      }
    }
    for (int i = first; i <= last; ++i) want.push_back(i);
    std::sort(want.begin() + long(items), want.end());
    want.erase(std::unique(want.begin() + long(items), want.end()), want.end());
    // Those in view first: they are the ones a spent budget must not leave out.
    std::vector<int> order = want;
    std::stable_partition(order.begin(), order.end(),
                          [&](int i) { return i < 0 || (i >= _inView.first && i <= _inView.second); });
    std::map<int, std::pair<std::unique_ptr<Element>, Ref>> made;
    bool deferred = false;
    for (int i : order) {
      auto it = have.find(i);
      std::unique_ptr<Element> e;
      Ref view;
      if (it != have.end()) {
        e = std::move(it->second.first);
        view = it->second.second;
        have.erase(it);
      }
      const bool waiting = e && _waiting.contains(i);
      // Only the range's own pass builds what waits, those in view first.
      if (i >= 0 && (!e || waiting) && (headersOnly || !budgetLeft())) {
        e = updateChild(std::move(e), view = v.placeholder);
        _waiting.insert(i);
        if (!headersOnly) {
          deferred = true;
          if (_stage) _stage->stats().lazyDeferred++;
        }
      } else if (!e || waiting || (_rebuildAll && (!headersOnly || i < 0))) {
        const auto started = std::chrono::steady_clock::now();
        view = i == kPinnedIndex   ? v.pinned
               : i == kHeaderIndex ? v.header
               : v.builder         ? buildContained(v, [&] { return v.builder(*this, i); })
                                   : nullptr;
        if (!view) view = Nothing();
        // Each item in its own layer: scrolling moves layers instead of repainting the items.
        if (v.props.repaintBoundaries) view = RepaintBoundary(view);
        e = updateChild(std::move(e), view);
        _waiting.erase(i);
        if (_stage) {
          _stage->stats().built++;
          if (v.placeholder && i >= 0) noteBuilt(started);
        }
      }
      made[i] = {std::move(e), view};
    }
    std::vector<std::unique_ptr<Element>> kids;
    Refs views;
    std::vector<int> indices;
    for (int i : want) {
      kids.push_back(std::move(made[i].first));
      views.push_back(made[i].second);
      indices.push_back(i);
    }
    for (auto& [i, pair] : have) {
      _waiting.erase(i);
      pair.first->unmount();
    }
    if (deferred && _offStage) {
      watchFromOffStage();
    } else if (deferred) {
      retryNextFrame();
    }
    have.clear();
    if (!headersOnly) _rebuildAll = false;
    _children = std::move(kids);
    _views = std::move(views);
    _indices = std::move(indices);
    relink();
    if (_stage) _stage->flushRelinks();
  }

 public:
  RenderBox* boxAt(std::size_t k) const { return firstRenderBox(*_children[k]); }
  const std::vector<int>& indices() const { return _indices; }

 protected:
  std::unique_ptr<RenderBox> createRenderBox() override { return std::make_unique<RenderLazy>(typed().props, this); }
  void updateRenderBox(RenderBox& box) override {
    _rebuildAll = true;
    static_cast<RenderLazy&>(box).setProps(typed().props);
  }
  const Refs& childViews() const override { return _views; }
  void performRebuild() override {
    _rebuildAll = true;
    if (_box) static_cast<RenderLazy*>(_box.get())->relayout();
  }

 public:
  // Counts an item built since started (and laid out, when the list lays it out) against the budget.
  void noteBuilt(std::chrono::steady_clock::time_point started, bool item = true) {
    FrameStats& f = _stage->stats();
    if (item) f.lazyBuilt++;
    f.lazyBuildMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }
  bool hasPlaceholder() const { return typed().placeholder != nullptr; }

 private:
  Refs _views;
  std::vector<int> _indices;
  bool _rebuildAll = false;
  std::pair<int, int> _inView{0, -1};
  std::set<int> _waiting;  // items a placeholder stands for
  bool _retrying = false;
  bool _offStage = false;
  bool _watching = false;
  base::AliveFlag _alive;
};

std::unique_ptr<Element> LazyView::createElement() const { return std::make_unique<LazyElement>(); }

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
  auto headerBox = [&](int index) -> RenderBox* {
    const auto& idx = _owner->indices();
    for (std::size_t k = 0; k < idx.size(); ++k) {
      if (idx[k] == index) return _owner->boxAt(k);
    }
    return nullptr;
  };
  if (RenderBox* b = headerBox(kPinnedIndex)) {
    b->layout(itemConstraints(ax, crossOf(ax, s), std::nullopt));
    pinnedExtent = mainOf(ax, b->size());
  }
  if (RenderBox* b = headerBox(kHeaderIndex)) {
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
    }
  }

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
    if (lastRow >= firstRow && rowExtent > 0) {
      first = int(firstRow * cols);
      last = int(std::min<long>(endless ? (lastRow + 1) * cols - 1 : count - 1, (lastRow + 1) * cols - 1));
    }
    if (rowExtent > 0) {
      const long inFirst = std::max(0L, long(std::floor((o - start + pinnedExtent) / rowExtent)));
      const long inLast = long(std::ceil((o + vp - start) / rowExtent)) - 1;
      _owner->setInView(int(inFirst * cols), int((inLast + 1) * cols - 1));
    }
    _owner->ensureRange(first, last);
    for (int i = first; i <= last; ++i) positions.push_back(start + (i / cols) * rowExtent);
  } else {
    // Measured items: known extents, and the mean of those for the rest. A second pass corrects
    // the range once the newly built items are measured.
    if (long(_extents.size()) != count) _extents.assign(std::size_t(count), std::nan(""));
    for (int pass = 0; pass < 2; ++pass) {
      double known = 0;
      long nKnown = 0;
      for (double e : _extents) {
        if (!std::isnan(e)) {
          known += e;
          ++nKnown;
        }
      }
      const double estimate = nKnown ? known / double(nKnown) : 48;
      auto extentOf = [&](long k) {
        return std::isnan(_extents[std::size_t(k)]) ? estimate : _extents[std::size_t(k)];
      };
      total = start + known + estimate * double(count - nKnown) +
              std::max(0.0, _p.mainAxisSpacing * double(count - 1)) + padEnd;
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
      const bool same = first == int(i) && last == int(j - 1);
      if (pass > 0 && same) break;
      first = int(i);
      last = int(j - 1);
      _owner->ensureRange(first, last);
      const auto& idx = _owner->indices();
      positions.clear();
      double q = pos;
      for (std::size_t k = 0; k < idx.size(); ++k) {
        if (idx[k] < 0) continue;
        RenderBox* b = _owner->boxAt(k);
        if (!b) continue;
        b->layout(itemConstraints(ax, cross, std::nullopt));
        _extents[std::size_t(idx[k])] = mainOf(ax, b->size());
        positions.push_back(q);
        q += mainOf(ax, b->size()) + _p.mainAxisSpacing;
      }
    }
    {
      double known = 0;
      long nKnown = 0;
      for (double e : _extents) {
        if (!std::isnan(e)) {
          known += e;
          ++nKnown;
        }
      }
      const double estimate = nKnown ? known / double(nKnown) : 48;
      total = start + known + estimate * double(count - nKnown) +
              std::max(0.0, _p.mainAxisSpacing * double(count - 1)) + padEnd;
    }
    c->applyDimensions(vp, 0, std::max(0.0, total - vp));
  }

  const double o = shownOffset(*c);
  const auto& idx = _owner->indices();
  std::size_t n = 0;
  _pinnedBox = nullptr;
  // Items move without repainting: each sits in its own layer, and the viewport repaints. One that
  // paints afresh anyway (a new item) damages its old and new places itself.
  bool moved = false;
  auto place = [&](RenderBox& b, Offset to) {
    if (b.parentData.offset == to) return;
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
    const double mainPos = n < positions.size() ? positions[n] : 0;
    ++n;
    const double crossPos = crossStart + (i % cols) * (cellCross + _p.crossAxisSpacing);
    place(*b, at(ax, mainPos - o, _p.grid ? crossPos : crossStart));
  }
  if (_owner->hasPlaceholder() && stage()) _owner->noteBuilt(placing, false);
  if (moved) markNeedsPaint();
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

void RenderLazy::paint(PaintContext& cx, Offset offset) {
  notePainted(_p.scrollbar, _p.axis);
  paintClipped(cx, offset, _p.scrollbar, _p.axis, [&] {
    const Rect visible = Rect::fromOffsetSize(offset, size());
    for (RenderBox* c : children()) {
      if (c != _pinnedBox) cx.paintChildIn(*c, offset + c->parentData.offset, visible);
    }
    if (_pinnedBox) cx.paintChild(*_pinnedBox, offset + _pinnedBox->parentData.offset);
  });
}

bool RenderLazy::hitTestChildren(HitTestResult& result, Offset position) {
  auto test = [&](RenderBox* c) {
    Offset local{position.x - c->parentData.offset.x, position.y - c->parentData.offset.y};
    return c->hitTest(result, local);
  };
  if (_pinnedBox && test(_pinnedBox)) return true;
  for (auto it = children().rbegin(); it != children().rend(); ++it) {
    if (*it != _pinnedBox && test(*it)) return true;
  }
  return false;
}

// ---- the scrollable around a viewport

using ViewportMaker = std::function<Ref(ScrollController*)>;

struct ScrollableConfig {
  ScrollController* controller = nullptr;
  ScrollAxis axis = ScrollAxis::vertical;
  ScrollPhysics physics;
  std::string storageKey;
  double initialOffset = 0;
  bool pages = false;
  std::function<void(int)> onPageChanged;
  // A draggable thumb along the end edge (the viewport paints it).
  bool scrollbar = false;
};

class ScrollableView final : public StatefulView {
 public:
  ScrollableView(ScrollableConfig c, ViewportMaker m) : config(std::move(c)), maker(std::move(m)) {}
  std::unique_ptr<StateBase> createState() const override;
  const ScrollableConfig config;
  const ViewportMaker maker;
};

class ScrollNotificationListenerView final : public View {
 public:
  ScrollNotificationListenerView(std::function<bool(const ScrollNotification&)> fn, Ref child)
      : fn(std::move(fn)), child(std::move(child)) {}
  const std::function<bool(const ScrollNotification&)> fn;
  const Ref child;
  std::unique_ptr<Element> createElement() const override {
    return std::make_unique<ProxyElement>(
        [](const View& v) { return static_cast<const ScrollNotificationListenerView&>(v).child; });
  }
};

class ScrollableState final : public State<ScrollableView> {
 public:
  ScrollController& controller() { return *_c; }

  void initState() override { take(); }
  void didUpdateView(const ScrollableView& old) override {
    if (old.config.controller != view().config.controller) {
      _c->detach(_stage);
      take();
    }
  }
  void dispose() override {
    if (_c) {
      _c->onNotification = nullptr;
      _c->snapTarget = nullptr;
      _c->detach(_stage);
    }
    _sub = {};
  }

  Ref build(Context& cx) override {
    const ScrollableConfig& cfg = view().config;
    _stage = &cx.stage();
    _c->attach(_stage, cfg.axis, cfg.physics);
    const bool v = vertical(cfg.axis);
    Ref viewport = view().maker(_c);
    GestureOptions g;
    if (!cfg.physics.neverScrollable) {
      auto down = [this](const DragStartDetails&) { _c->hold(); };
      auto start = [this](const DragStartDetails&) {
        if (_c->canDrag()) _c->dragStart();
      };
      auto update = [this](const DragUpdateDetails& d) {
        if (_c->canDrag()) _c->dragUpdate(-d.primaryDelta);
      };
      auto end = [this](const DragEndDetails& d) { _c->dragEnd(-d.primaryVelocity); };
      auto cancel = [this] { _c->dragCancel(); };
      if (v) {
        g.onVerticalDragDown = down;
        g.onVerticalDragStart = start;
        g.onVerticalDragUpdate = update;
        g.onVerticalDragEnd = end;
        g.onVerticalDragCancel = cancel;
      } else {
        g.onHorizontalDragDown = down;
        g.onHorizontalDragStart = start;
        g.onHorizontalDragUpdate = update;
        g.onHorizontalDragEnd = end;
        g.onHorizontalDragCancel = cancel;
      }
    }
    g.behavior = HitBehavior::opaque;
    Ref body = GestureDetector(g, viewport);
    if (cfg.scrollbar) body = Stack({.fit = StackFit::expand}, {body, scrollbarStrip(v)});
    return Listener({.behavior = HitBehavior::opaque,
                     .onScroll =
                         [this, v](const PointerDetails& d) {
                           if (view().config.physics.neverScrollable) return;
                           double delta = v ? d.scrollDelta.y : d.scrollDelta.x;
                           // A plain wheel over a horizontal list moves it too; Shift turns a vertical wheel.
                           if (!v && delta == 0 && !d.precise) delta = d.scrollDelta.y;
                           if (v && d.modifiers.shift && !d.precise) delta = 0;
                           if (!v && d.modifiers.shift && !d.precise && d.scrollDelta.x == 0) delta = d.scrollDelta.y;
                           if (delta == 0) return;
                           const double target = std::clamp(_c->offset() + delta, _c->minExtent(), _c->maxExtent());
                           if (target == _c->offset()) return;  // at its end: an outer scrollable may take it
                           if (auto* r = RenderPointerListener::resolver()) {
                             r->registerHandler([c = _c, delta, alive = _alive.guard()] {
                               if (alive) c->pointerScroll(delta);
                             });
                           }
                         }},
                    body);
  }

 private:
  // The strip along the end edge where the thumb is dragged: the offset follows the thumb, and a
  // press beside the thumb first brings the thumb's middle there.
  Ref scrollbarStrip(bool v) {
    constexpr double kStrip = 12;
    auto along = [v](Offset p) { return v ? p.y : p.x; };
    auto start = [this, along](const DragStartDetails& d) {
      const auto t = thumbOf(*_c, _c->viewportExtent());
      if (!t || t->travel <= 0) return;
      _c->hold();
      const double at = along(d.local);
      if (at < t->start || at > t->start + t->length) {
        const double to = std::clamp(at - t->length / 2, 0.0, t->travel);
        _c->jumpTo(_c->minExtent() + to / t->travel * t->range);
      }
    };
    auto update = [this](const DragUpdateDetails& d) {
      const auto t = thumbOf(*_c, _c->viewportExtent());
      if (!t || t->travel <= 0) return;
      _c->jumpTo(_c->offset() + d.primaryDelta * t->range / t->travel);
    };
    GestureOptions g;
    if (v) {
      g.onVerticalDragDown = start;
      g.onVerticalDragUpdate = update;
    } else {
      g.onHorizontalDragDown = start;
      g.onHorizontalDragUpdate = update;
    }
    g.behavior = HitBehavior::opaque;
    PositionedOptions place = v ? PositionedOptions{.top = 0, .right = 0, .bottom = 0, .width = kStrip}
                                : PositionedOptions{.left = 0, .right = 0, .bottom = 0, .height = kStrip};
    return Positioned(place, GestureDetector(g, Nothing()));
  }

  void take() {
    const ScrollableConfig& cfg = view().config;
    if (cfg.controller) {
      _c = cfg.controller;
      _own.reset();
    } else {
      if (!_own) _own = std::make_unique<ScrollController>(ScrollControllerOptions{cfg.initialOffset, cfg.storageKey});
      _c = _own.get();
    }
    _c->onNotification = [this](const ScrollNotification& n) { bubble(n); };
    if (cfg.pages) {
      _c->snapTarget = [c = _c](double offset, double velocity) {
        const double vp = c->viewportExtent();
        if (vp <= 0) return offset;
        double page = offset / vp;
        if (velocity < -50)
          page -= 0.5;
        else if (velocity > 50)
          page += 0.5;
        return std::round(page) * vp;
      };
      _sub = _c->listen([this] {
        const int p = pageOf(*_c);
        if (p != _lastPage) {
          _lastPage = p;
          if (auto fn = view().config.onPageChanged; fn && _c->hasDimensions()) fn(p);
        }
      });
    } else {
      _sub = {};
    }
  }
  void bubble(const ScrollNotification& n) {
    if (!mounted()) return;
    ScrollNotification heard = n;
    heard.depth = 0;
    Element* self = dynamic_cast<Element*>(&context());
    for (Element* e = self; e; e = e->parent()) {
      if (const auto* l = dynamic_cast<const ScrollNotificationListenerView*>(e->viewRef().get())) {
        if (l->fn && l->fn(heard)) return;
      }
      if (e != self && dynamic_cast<const ScrollableView*>(e->viewRef().get())) ++heard.depth;
    }
  }

  std::unique_ptr<ScrollController> _own;
  ScrollController* _c = nullptr;
  Stage* _stage = nullptr;
  base::Subscription _sub;
  int _lastPage = -1;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> ScrollableView::createState() const { return std::make_unique<ScrollableState>(); }

Ref lazy(LazyListOptions o, bool grid) {
  LazyProps p{.axis = o.axis,
              .itemCount = o.itemCount,
              .itemExtent = o.itemExtent,
              .viewportFraction = o.viewportFraction,
              .cacheExtent = o.cacheExtent,
              .padding = o.padding,
              .crossAxisCount = o.crossAxisCount,
              .maxCrossAxisExtent = o.maxCrossAxisExtent,
              .mainAxisSpacing = o.mainAxisSpacing,
              .crossAxisSpacing = o.crossAxisSpacing,
              .childAspectRatio = o.childAspectRatio,
              .grid = grid,
              .hasHeader = o.header != nullptr,
              .hasPinned = o.pinnedHeader != nullptr,
              .initialItem = o.initialItem,
              .scrollbar = o.scrollbar,
              .repaintBoundaries = o.repaintBoundaries};
  ScrollableConfig cfg{o.controller, o.axis, o.physics, o.storageKey};
  cfg.scrollbar = o.scrollbar;
  auto builder = o.builder;
  auto header = o.header, pinned = o.pinnedHeader, placeholder = o.placeholder;
  return make<ScrollableView>(cfg, [p, builder, header, pinned, placeholder](ScrollController* c) mutable {
    LazyProps q = p;
    q.controller = c;
    return make<LazyView>(q, builder, header, pinned, placeholder);
  });
}

}  // namespace

Ref ScrollView(ScrollViewOptions o, Ref child) {
  ScrollableConfig cfg{o.controller, o.axis, o.physics, o.storageKey};
  cfg.scrollbar = o.scrollbar;
  RenderScrollViewport::Props p{nullptr, o.axis, o.padding, o.scrollbar, o.shrinkWrap};
  return make<ScrollableView>(cfg, [p, child](ScrollController* c) {
    RenderScrollViewport::Props q = p;
    q.controller = c;
    return make<RenderView<RenderScrollViewport>>(q, Refs{child});
  });
}

Ref LazyList(LazyListOptions o) { return lazy(std::move(o), false); }
Ref LazyGrid(LazyListOptions o) { return lazy(std::move(o), true); }

Ref Pager(PagerOptions o) {
  LazyProps p{.axis = o.axis,
              .itemCount = o.itemCount,
              .viewportFraction = 1.0,
              .cacheExtent = 0,
              .initialItem = o.initialPage};
  ScrollableConfig cfg{o.controller, o.axis, ScrollPhysics::clamping(), o.storageKey, 0, true, o.onPageChanged};
  auto builder = o.builder;
  return make<ScrollableView>(cfg, [p, builder](ScrollController* c) {
    LazyProps q = p;
    q.controller = c;
    return make<LazyView>(q, builder, nullptr, nullptr);
  });
}

int pageOf(const ScrollController& c) {
  const double vp = c.viewportExtent();
  return vp > 0 ? int(std::lround(c.offset() / vp)) : 0;
}

void animateToPage(ScrollController& c, int page, std::int64_t durationMs) {
  c.animateTo(page * c.viewportExtent(), durationMs);
}

Ref ScrollNotificationListener(std::function<bool(const ScrollNotification&)> fn, Ref child) {
  return make<ScrollNotificationListenerView>(std::move(fn), std::move(child));
}

ScrollController* scrollControllerOf(Context& cx) {
  if (auto* s = cx.findAncestorState<ScrollableState>()) return &s->controller();
  return nullptr;
}

ScrollController* scrollControllerBelow(Context& cx) {
  ScrollController* found = nullptr;
  std::function<void(Element&)> visit = [&](Element& e) {
    if (found) return;
    if (auto* se = dynamic_cast<StatefulElement*>(&e)) {
      if (auto* st = dynamic_cast<ScrollableState*>(se->state())) {
        found = &st->controller();
        return;
      }
    }
    e.visitChildren(visit);
  };
  if (auto* root = dynamic_cast<Element*>(&cx)) root->visitChildren(visit);
  return found;
}

ScrollController* scrollControllerOfWheelListener(const RenderBox& box) {
  if (!dynamic_cast<const RenderPointerListener*>(&box)) return nullptr;
  Element* e = box.element();
  Element* owner = e ? e->parent() : nullptr;
  auto* se = dynamic_cast<StatefulElement*>(owner);
  auto* st = se ? dynamic_cast<ScrollableState*>(se->state()) : nullptr;
  return st ? &st->controller() : nullptr;
}

void ensureVisible(Context& cx, std::int64_t durationMs, std::optional<double> alignment) {
  RenderBox* target = cx.renderBox();
  if (!target) return;
  for (Element* e = dynamic_cast<Element*>(&cx); e; e = e->parent()) {
    auto* se = dynamic_cast<StatefulElement*>(e);
    auto* st = se ? dynamic_cast<ScrollableState*>(se->state()) : nullptr;
    if (!st) continue;
    ScrollController& c = st->controller();
    RenderBox* vpBox = firstRenderBox(*e);
    if (!vpBox) continue;
    const Rect vr = vpBox->globalRect();
    const Rect tr = target->globalRect();
    const bool v = vertical(c.axis());
    const double tStart = v ? tr.y - vr.y : tr.x - vr.x;
    const double tLen = v ? tr.height : tr.width;
    const double vLen = v ? vr.height : vr.width;
    double delta = 0;
    if (alignment) {
      delta = tStart - *alignment * (vLen - tLen);
    } else if (tStart < 0) {
      delta = tStart;
    } else if (tStart + tLen > vLen) {
      delta = std::min(tStart, tStart + tLen - vLen);
    }
    if (delta != 0) {
      if (durationMs > 0)
        c.animateTo(c.offset() + delta, durationMs);
      else
        c.jumpTo(c.offset() + delta);
    }
  }
}

}  // namespace ui
