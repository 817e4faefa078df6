// The lazy list's parts: its view, its element (what is built, and what is built between frames)
// and its render object (where the items lie); lazy_layout.cc lays them out.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "base/async/alive.h"
#include "lazy_list.h"
#include "ui/decoration.h"
#include "ui/element.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/stage.h"
#include "ui/view_error.h"
#include "viewport.h"

namespace ui::detail {

// The measured items' extents (NaN: not yet) summed and counted, and their mean, which stands in
// for the items not measured yet.
struct MeasuredExtents {
  double known = 0;
  long count = 0;
  double estimate = 48;
};
inline MeasuredExtents measuredExtents(const std::vector<double>& extents) {
  MeasuredExtents m;
  for (double e : extents) {
    if (!std::isnan(e)) {
      m.known += e;
      ++m.count;
    }
  }
  if (m.count) m.estimate = m.known / double(m.count);
  return m;
}

class LazyElement;

class LazyView final : public View {
 public:
  LazyView(LazyProps p, ItemBuilder b, Ref header, Ref pinned, Ref placeholder = nullptr, ItemKey itemKey = nullptr)
      : props(p),
        builder(std::move(b)),
        itemKey(std::move(itemKey)),
        header(std::move(header)),
        pinned(std::move(pinned)),
        placeholder(std::move(placeholder)) {}
  const LazyProps props;
  const ItemBuilder builder;
  const ItemKey itemKey;
  const Ref header, pinned, placeholder;
  std::unique_ptr<Element> createElement() const override;
};

constexpr int kPinnedIndex = -2;
constexpr int kHeaderIndex = -1;

struct RenderLazy final : ViewportBase {
  RenderLazy(const LazyProps& p, LazyElement* owner) : _p(p), _owner(owner) { follow(p.controller); }
  // moved: a built item (its old index) and how far the new count moved it.
  void setProps(const LazyProps& p, std::optional<std::pair<int, int>> moved = std::nullopt) {
    _newView = true;
    if (!(p == _p)) {
      LazyProps counted = _p;
      counted.itemCount = p.itemCount;
      const bool countOnly = counted == p;
      if (p.itemExtent != _p.itemExtent) {
        _extents.clear();
        _anchor = -1;
      } else if (p.itemCount != _p.itemCount) {
        recount(p.itemCount.value_or(0), moved);
      }
      _p = p;
      // A new count paints nothing of the viewport's own: the items that move or come mark it.
      if (countOnly) {
        relayout();
      } else {
        markNeedsLayout();
      }
    } else {
      relayout();
    }
    follow(p.controller);
  }
  // The measured extents under the new count: those of the items kept go with them (moved by the
  // same distance as the item the view is anchored on), and the anchor follows its item.
  void recount(int count, std::optional<std::pair<int, int>> moved);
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
  // Lays out an item built between frames as the last layout would have (to learn its extent
  // and find it laid out), and asks for a layout to place it.
  void layOutBuilt(RenderBox& b, int i);
  // Lays out and places item i, built ahead at mainPos (content coordinates: where it starts, or
  // behind the range where the item after it starts) between frames; where the next item on
  // would start (or the one behind it end), while that is still within the ahead extent.
  std::optional<double> placeBuiltAhead(RenderBox& b, int i, double mainPos, bool behind);
  // The offset follows the content before the anchored item, so what is in view stays put.
  void keepAnchor(double anchorPos);
  // A scroll ends a hold: the held items would stand still under it.
  void endHoldOnScroll();
  bool buildsAhead() const { return (_p.buildAheadExtent > 0 || _p.buildAheadItems > 0) && _p.itemCount && !_p.grid; }
  void paint(PaintContext& cx, Offset offset) override;
  void paintHeld(PaintContext& cx, Offset offset, const Rect& visible);
  // Damages the view from `from` on along the axis (the items' part, past the headers).
  void damageFrom(double from);
  bool hitTestChildren(HitTestResult& result, Offset position) override;
  bool childHasSemantics(const RenderBox& child) const override;
  bool paintsOnlyChildren() const override { return !_p.scrollbar; }
  bool shown() const { return _painted; }
  bool contentShift(ContentShift& out) const override;
  // The built child of index i (an item, kHeaderIndex or kPinnedIndex), if any.
  RenderBox* builtBox(int i) const;
  // Moved by a header alone (at the offset painted): the items past where it ended move, it stands.
  std::optional<Rect> shiftingPart() const;
  // Held items whose pixels all lie in layers land on whole pixels: their headers' growth from
  // `before` to `after` (past where they were held) moves every one of those layers by one whole
  // number of device pixels, answered in logical pixels; none when it does not.
  std::optional<double> heldLayersMove(double before, double after) const;

  LazyProps _p;
  LazyElement* _owner;
  std::vector<double> _extents;  // measured items (NaN: not yet)
  // How the last layout laid out its items (cross extent and fixed main extent), none before it.
  std::optional<Constraints> _itemConstraints;
  bool _initialDone = false;
  RenderBox* _pinnedBox = nullptr;
  // Where the last layout placed items from (the scroll offset and the cross start) and how far
  // ahead items may be built (content coordinates).
  double _placedOffset = 0, _crossStart = 0, _aheadLimit = 0, _behindLimit = 0;
  // Where the items started (after the headers and the padding) at the last layout and at the
  // last paint; none before them.
  std::optional<double> _placedStart, _paintedStart;
  // A new view came since the last layout: its items may have changed as well as its header.
  bool _newView = false;
  // The first item in view at the last layout (measured lists) and where it starts after the
  // first item (content coordinates); -1: none.
  int _anchor = -1;
  double _anchorPos = 0;
  std::optional<double> _lastOffset;
  bool _towardHead = false;
  // How far the headers' growth slid the content's pixels since the last paint.
  double _slidSincePaint = 0;
};

class LazyElement final : public RenderElement {
 public:
  const LazyView& typed() const { return static_cast<const LazyView&>(*_view); }

  // Builds exactly the items first..last (and the headers), reusing what is built. With
  // leavingWaits, built items outside the range stay (placed by their index, or beyond the range
  // for measured items) until an idle turn unmounts them, where the list works in idle turns anyway
  // (building what waits or what lies ahead), so a frame that scrolls does not pay for the items
  // it leaves behind.
  void ensureRange(int first, int last, bool leavingWaits = false) {
    _range = {first, last};
    ensure(first, last, false, leavingWaits && leavesWhenIdle());
  }
  // Builds the headers and keeps the items as they are (the range is not known yet).
  void ensureHeaders() {
    if (!headersStand()) ensure(0, -1, true, false);
  }
  // Builds first..last as well, keeping every item built (the range is still growing).
  void ensureAlso(int first, int last) { ensure(first, last, true, false); }
  // The items in view, built first when the budget cannot take them all.
  void setInView(int first, int last) { _inView = {first, last}; }
  // Builds one item that a placeholder stands for (those in view first, then the nearest) and
  // lays it out; false when none is left.
  bool buildOneWaiting();
  // Built and not a placeholder's stand-in.
  bool isBuilt(int i) const {
    return !_waiting.contains(i) && std::find(_indices.begin(), _indices.end(), i) != _indices.end();
  }
  // An item to build in the idle turns past an end of the range (-1: none) and where it starts
  // (ahead) or where the item after it starts (behind).
  struct Ahead {
    int index = -1;
    double pos = 0;
  };
  // Builds ahead past both ends in the idle turns, first the way the list is moving.
  void buildAheadWhenIdle(Ahead ahead, Ahead behind, bool towardHead) {
    _ahead = ahead;
    _behind = behind;
    _towardHead = towardHead;
    if ((ahead.index < 0 && behind.index < 0) || _aheadQueued || !_stage || hasPlaceholder()) return;
    _aheadQueued = true;
    _aheadIdle = IdleWork::post([this] { return buildOneAhead(); });
  }
  bool buildOneAhead();
  // Where the built item at old index i went when the count changed by delta: the first of those
  // at or after from (the anchor) whose name lies delta on, or where it was; none without names.
  std::optional<std::pair<int, int>> movedByCount(int from, int delta) const;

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
  // A list that came after the window's first frame and has not been painted yet (a rail built
  // ahead of the page's edge) waits as one outside the window does: the idle turns build it, and
  // the frames only once it shows.
  bool notYetShown() const;
  // Off the window, what waits is tried again once a frame has placed the list in it; looking
  // after each frame asks for no frames, so an idle window stays idle.
  void watchFromOffStage() {
    if (_watching || !_stage) return;
    _watching = true;
    _stage->scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      if (!alive) return;
      _watching = false;
      if (_waiting.empty()) return;
      if (placedOffStage() || notYetShown()) {
        watchFromOffStage();
      } else {
        retryNextFrame();
      }
    });
  }
  // A placeholder's list builds between frames what waits, so the frames that bring the items into
  // view find them built: the items in view are the only ones a frame builds itself.
  bool buildsWhenIdle() const { return typed().placeholder && _stage && _stage->lazyBuildBudget(); }
  // The idle turns unmount what the range leaves where they build what waits, or build ahead by
  // extent (a pager's pages go as it leaves them).
  bool leavesWhenIdle() const {
    if (buildsWhenIdle()) return true;
    const auto* r = static_cast<const RenderLazy*>(_box.get());
    return _stage && r && typed().props.buildAheadExtent > 0 && r->buildsAhead() && !r->_p.viewportFraction;
  }
  bool inView(int i) const { return _inView.first <= _inView.second && i >= _inView.first && i <= _inView.second; }
  bool leftToIdle(int i) const { return buildsWhenIdle() && _inView.first <= _inView.second && !inView(i); }
  void buildWhenIdle() {
    if (_idleQueued || _waiting.empty() || !buildsWhenIdle()) return;
    _idleQueued = true;
    _idle = IdleWork::post([this] { return buildOneWaiting(); });
  }
  int nextWaiting() const {
    int best = *_waiting.begin(), bestDistance = -1;
    for (int i : _waiting) {
      const int d = inView(i) ? 0 : i < _inView.first ? _inView.first - i : i - _inView.second;
      if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
  }
  // What the builder makes for item i (or the header it stands for).
  Ref itemMade(int i) {
    const LazyView& v = typed();
    return i == kPinnedIndex   ? v.pinned
           : i == kHeaderIndex ? v.header
           : v.builder         ? buildContained(v, [&] { return v.builder(*this, i); })
                               : nullptr;
  }
  // The child that shows made.
  Ref itemView(const Ref& made) const {
    Ref view = made ? made : Nothing();
    // Each item in its own layer: scrolling moves layers instead of repainting the items.
    if (typed().props.repaintBoundaries) view = RepaintBoundary(view);
    return view;
  }
  // A built child, what it shows and what the builder made for it (none for a placeholder).
  struct Built {
    std::unique_ptr<Element> element;
    Ref view, made;
  };
  using BuiltMap = std::map<int, Built>;

  // The built items under the indices their names have now: a moved item goes with its name, an
  // index whose name is gone or new has nothing built (the items left over go).
  void followKeys(BuiltMap& have) {
    const LazyView& v = typed();
    const std::optional<int> count = v.props.itemCount;
    struct KeyHash {
      std::size_t operator()(const Key& k) const { return k.hash(); }
    };
    std::unordered_map<Key, int, KeyHash> was;
    for (const auto& [i, pair] : have)
      if (auto it = _keys.find(i); i >= 0 && it != _keys.end() && !it->second.empty()) was.emplace(it->second, i);
    bool same = true;
    for (const auto& [i, pair] : have) {
      if (i < 0) continue;
      auto it = _keys.find(i);
      same = same && it != _keys.end() && (!count || i < *count) && it->second == v.itemKey(i);
      if (!same) break;
    }
    if (same || was.empty()) return;
    holdShown(have);
    newNamesWaitForIdle();
    // Where each built name is now: looked for around the built range, as far as the list goes.
    std::set<int> waiting;
    const int lo = have.upper_bound(-1) == have.end() ? 0 : have.upper_bound(-1)->first;
    const int hi = have.empty() ? -1 : have.rbegin()->first;
    const int span = std::max(0, hi - lo + 1);
    // And as far on as the count grew (or back as it shrank): a page that came before them.
    BuiltMap out;
    for (const int shift : {0, _countDelta}) {
      const int from = std::max(0, lo + shift - span);
      const int to = count ? std::min(*count - 1, hi + shift + span) : hi + shift + span;
      for (int i = from; i <= to && !was.empty(); ++i) {
        if (out.contains(i)) continue;
        auto w = was.find(v.itemKey(i));
        if (w == was.end()) continue;
        auto h = have.find(w->second);
        if (_waiting.contains(w->second)) waiting.insert(i);
        out[i] = std::move(h->second);
        have.erase(h);
        was.erase(w);
      }
    }
    // Names no longer near the range: their items go.
    for (auto it = have.begin(); it != have.end();) {
      if (it->first < 0) {
        ++it;
        continue;
      }
      _waiting.erase(it->first);
      retire(std::move(it->second.element));
      it = have.erase(it);
    }
    for (int i : _waiting)
      if (i < 0) waiting.insert(i);
    _waiting = std::move(waiting);
    for (auto& [i, pair] : out) have[i] = std::move(pair);
  }

  // Once its items took other names (a new order, a filter), the list builds none of the new ones
  // in frames until none waits: the idle turns build them and paint their layers ahead, so the
  // frames that follow only lay them.
  void newNamesWaitForIdle() { _namesMoved = buildsWhenIdle(); }

  // A shown list whose items take other names keeps showing the items it had, where they were
  // painted, until the new ones in view are built and painted in the idle turns: no frame shows
  // their placeholders. Its headers show their change at once.
  void holdShown(const BuiltMap& have) {
    auto* r = static_cast<RenderLazy*>(_box.get());
    if (holding() || !buildsWhenIdle() || !r || !r->shown() || !r->_placedStart || focusIn(have)) return;
    _heldStart = *r->_placedStart;
    for (const auto& [i, b] : have) {
      if (i < 0 || !b.element || _waiting.contains(i)) continue;
      if (RenderBox* box = firstRenderBox(*b.element)) _held.push_back({box, box->parentData.offset});
    }
    if (holding()) r->markNeedsSemanticsUpdate();
  }
  // The keyboard's focus lies in one of the items: a hold would leave it where Tab cannot go on.
  bool focusIn(const BuiltMap& have) const;
  // Once what waits is built, the held items give way when the new ones' layers are painted (or
  // after enough idle turns that painting ahead has had its chance), all in one frame.
  void releaseWhenPainted() {
    if (!holding() || _releasePending) return;
    _releasePending = true;
    _releaseTries = 0;
    _releaseIdle = IdleWork::post([this] {
      if (++_releaseTries < 2 * int(_children.size()) + 16 && !newItemsPainted()) return true;
      _releasePending = false;
      releaseHold();
      return false;
    });
  }
  bool isHeld(Element& e) const {
    const RenderBox* box = firstRenderBox(e);
    return std::any_of(_held.begin(), _held.end(), [box](const Held& h) { return h.box == box; });
  }
  // The layers of the items (the outermost below each, as painting ahead paints them).
  bool newItemsPainted() const {
    for (std::size_t k = 0; k < _indices.size(); ++k) {
      const RenderBox* b = _indices[k] >= 0 ? boxAt(k) : nullptr;
      if (b && !layersPainted(*b)) return false;
    }
    return true;
  }
  static bool layersPainted(const RenderBox& b) {
    if (b.isRepaintBoundary()) return b.size().isEmpty() || !b.needsPaint();
    return std::all_of(b.children().begin(), b.children().end(), [](const RenderBox* c) { return layersPainted(*c); });
  }
  // The swap repaints the items' part of the view alone (below a header in view), laying the new
  // items' layers, painted already.
  void releaseHold() {
    if (auto* r = static_cast<RenderLazy*>(_box.get())) {
      r->damageFrom(r->_placedStart.value_or(0) - r->_placedOffset);
      r->relayout();
    }
    letHeldGo();
  }
  // The held items give way (their pixels go with the next frame) and go in the idle turns; those
  // kept take the views the hold kept from them.
  void letHeldGo() {
    if (holding() && _box) _box->markNeedsSemanticsUpdate();
    _held.clear();
    if (std::exchange(_heldStale, false)) _rebuildAll = true;
    for (auto& e : _retired)
      if (RenderBox* b = firstRenderBox(*e)) markGoing(*b, true);
    dropLeavingWhenIdle();
  }

 public:
  // Ends a hold before the new items are all built (their placeholders show).
  void endHold() {
    _releaseIdle = {};
    _releasePending = false;
    letHeldGo();
    // Ended by a layout that has built its range already: the next one updates what was held.
    if (_rebuildAll) retryNextFrame();
  }

 private:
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

  // The headers are built and up to date, and every item built is one the list still has: the
  // headers' pass would change nothing.
  bool headersStand() const {
    const LazyView& v = typed();
    if (_rebuildAll || v.itemKey) return false;
    std::size_t k = 0;
    for (const auto& [wanted, index] :
         {std::pair{v.props.hasPinned, kPinnedIndex}, {v.props.hasHeader, kHeaderIndex}}) {
      if (!wanted) continue;
      if (k >= _indices.size() || _indices[k] != index) return false;
      ++k;
    }
    if (k < _indices.size() && _indices[k] < 0) return false;
    return !v.props.itemCount || k == _indices.size() || _indices.back() < *v.props.itemCount;
  }

  // The item at i as it is to be (the placeholder, built, updated or kept as it was); false when it
  // was left to the placeholder.
  bool bring(int i, Built& b, bool headersOnly) {
    const LazyView& v = typed();
    const bool waiting = b.element && _waiting.contains(i);
    // Only the range's own pass builds what waits, those in view first.
    if (i >= 0 && (!b.element || waiting) && (headersOnly || leftToIdle(i) || _namesMoved || !budgetLeft())) {
      b.element = updateChild(std::move(b.element), b.view = v.placeholder);
      b.made = nullptr;
      _waiting.insert(i);
      return false;
    }
    if (b.element && !waiting && !(_rebuildAll && (!headersOnly || i < 0))) return true;
    // A held item shows what it was until the hold ends: taking its new view now (another column)
    // would move its pixels under the hold.
    if (i >= 0 && b.element && !waiting && isHeld(*b.element)) {
      _heldStale = true;
      return true;
    }
    const auto started = std::chrono::steady_clock::now();
    Ref made = itemMade(i);
    // The builder gave the very view it gave before: nothing below it changed.
    if (b.element && !waiting && made && made == b.made) return true;
    b.view = itemView(made);
    b.made = std::move(made);
    b.element = updateChild(std::move(b.element), b.view);
    _waiting.erase(i);
    if (_stage) {
      _stage->stats().built++;
      if (v.placeholder && i >= 0) {
        layOutAsBuilt(*b.element);
        noteBuilt(started);
      }
    }
    return true;
  }

  // Built items outside the range that stay until an idle turn: those built (not placeholders)
  // that the list still has, unless more wait already than the range holds. Only these go in the
  // idle turns, not the items built ahead there after them.
  void keepLeaving(const BuiltMap& have, std::vector<int>& want) {
    const std::optional<int> count = typed().props.itemCount;
    std::vector<int> leaving;
    for (const auto& [i, b] : have) {
      if (i >= 0 && (i < _range.first || i > _range.second) && (!count || i < *count) && !_waiting.contains(i))
        leaving.push_back(i);
    }
    _leaving.clear();
    if (int(leaving.size()) > std::max(8, _range.second - _range.first + 1)) return;
    want.insert(want.end(), leaving.begin(), leaving.end());
    _leaving.insert(leaving.begin(), leaving.end());
  }

  void ensure(int first, int last, bool keep, bool leavingWaits) {
    const bool headersOnly = keep && last < first;
    const LazyView& v = typed();
    _offStage = placedOffStage() || notYetShown();
    BuiltMap have;
    for (std::size_t k = 0; k < _children.size(); ++k)
      have[_indices[k]] = {std::move(_children[k]), _views[k], _made[k]};
    if (v.itemKey) followKeys(have);
    _countDelta = 0;
    std::vector<int> want;
    if (v.props.hasPinned) want.push_back(kPinnedIndex);
    if (v.props.hasHeader) want.push_back(kHeaderIndex);
    const std::size_t items = want.size();
    if (keep) {
      // Items the list no longer has go; named ones are kept where their names went.
      for (const auto& [i, pair] : have) {
        if (i >= 0 && (!v.props.itemCount || i < *v.props.itemCount)) want.push_back(i);
      }
    }
    for (int i = first; i <= last; ++i) want.push_back(i);
    if (leavingWaits) {
      keepLeaving(have, want);
    } else if (!keep) {
      _leaving.clear();
    }
    std::sort(want.begin() + long(items), want.end());
    want.erase(std::unique(want.begin() + long(items), want.end()), want.end());
    // Those in view first: they are the ones a spent budget must not leave out.
    std::vector<int> order = want;
    std::stable_partition(order.begin(), order.end(),
                          [&](int i) { return i < 0 || (i >= _inView.first && i <= _inView.second); });
    BuiltMap brought;
    bool deferred = false, deferredInView = false;
    for (int i : order) {
      Built b;
      if (auto it = have.find(i); it != have.end()) {
        b = std::move(it->second);
        have.erase(it);
      }
      if (!bring(i, b, headersOnly) && !headersOnly) {
        deferred = true;
        deferredInView = deferredInView || (!leftToIdle(i) && !_namesMoved);
        if (_stage) _stage->stats().lazyDeferred++;
      }
      brought[i] = std::move(b);
    }
    std::vector<std::unique_ptr<Element>> kids;
    Refs views, mades;
    for (int i : want) {
      kids.push_back(std::move(brought[i].element));
      views.push_back(brought[i].view);
      mades.push_back(brought[i].made);
    }
    for (auto& [i, b] : have) {
      _waiting.erase(i);
      retire(std::move(b.element));
    }
    if (deferred && _offStage) {
      watchFromOffStage();
    } else if (deferredInView) {
      retryNextFrame();
    }
    if (deferred) buildWhenIdle();
    if (!headersOnly && _waiting.empty()) {
      _namesMoved = false;
      releaseWhenPainted();
    }
    have.clear();
    if (!headersOnly) _rebuildAll = false;
    _children = std::move(kids);
    _views = std::move(views);
    _made = std::move(mades);
    _indices = std::move(want);
    nameBuilt();
    relink();
    if (_stage) _stage->flushRelinks();
    if (leavingWaits) dropLeavingWhenIdle();
  }
  void nameBuilt() {
    if (!typed().itemKey) return;
    _keys.clear();
    for (int i : _indices)
      if (i >= 0) _keys.emplace(i, typed().itemKey(i));
  }
  // An item the list no longer shows: a list that builds between frames takes it out of the
  // render tree at once (its pixels go this frame) and unmounts it in an idle turn, so a frame
  // that changes every item (a new order) does not pay for the items it drops.
  void retire(std::unique_ptr<Element> e) {
    if (!buildsWhenIdle()) {
      e->unmount();
      return;
    }
    // Its pixels go with this frame, or with the frame that ends a hold.
    if (RenderBox* b = firstRenderBox(*e); b && !holding()) markGoing(*b, true);
    _retired.push_back(std::move(e));
    dropLeavingWhenIdle();
  }
  // Unmounts the items retired or left outside the range in the idle turns, one a step (not
  // those built ahead since).
  void dropLeavingWhenIdle() {
    if ((_retired.empty() && _leaving.empty()) || _leavingQueued || !_stage) return;
    _leavingQueued = true;
    _leavingIdle = IdleWork::post([this] { return dropOneLeaving(); });
  }
  bool dropOneLeaving();

 public:
  RenderBox* boxAt(std::size_t k) const { return firstRenderBox(*_children[k]); }
  // A held item and where it was painted (viewport coordinates).
  struct Held {
    RenderBox* box;
    Offset at;
  };
  bool holding() const { return !_held.empty(); }
  // While held, the items shown are pixels alone and the new ones are not shown yet: only the
  // headers take focus or tell a reader anything.
  bool childTakesFocus(const Element& child) const override {
    return reachable([&](std::size_t k) { return _children[k].get() == &child; });
  }
  bool boxReachable(const RenderBox& box) const {
    return reachable([&](std::size_t k) { return boxAt(k) == &box; });
  }
  template <class Is>
  bool reachable(Is is) const {
    if (!holding()) return true;
    for (std::size_t k = 0; k < _children.size(); ++k)
      if (is(k)) return _indices[k] < 0;
    return true;
  }
  // Where the items started when they were held (after the headers).
  double heldStart() const { return _heldStart; }
  // The held items still mounted (an item rebuilt as another kind of view in the meantime is gone).
  std::vector<Held> heldShown() const {
    std::set<const RenderBox*> live;
    for (std::size_t k = 0; k < _children.size(); ++k) live.insert(boxAt(k));
    for (const auto& e : _retired) live.insert(firstRenderBox(*e));
    std::vector<Held> out;
    for (const Held& h : _held)
      if (live.contains(h.box)) out.push_back(h);
    return out;
  }
  void unmount() override {
    _held.clear();
    _releaseIdle = {};
    _releasePending = false;
    for (auto& e : _retired) e->unmount();
    _retired.clear();
    RenderElement::unmount();
  }
  const std::vector<int>& indices() const { return _indices; }

 protected:
  std::unique_ptr<RenderBox> createRenderBox() override { return std::make_unique<RenderLazy>(typed().props, this); }
  void updateRenderBox(RenderBox& box) override {
    _rebuildAll = true;
    auto& r = static_cast<RenderLazy&>(box);
    const LazyProps& p = typed().props;
    // The same views in or out of their own layers are other children.
    if (p.repaintBoundaries != r._p.repaintBoundaries) std::fill(_made.begin(), _made.end(), nullptr);
    std::optional<std::pair<int, int>> moved;
    if (p.itemCount && r._p.itemCount && *p.itemCount != *r._p.itemCount) {
      _countDelta = *p.itemCount - *r._p.itemCount;
      moved = movedByCount(r._anchor, _countDelta);
    }
    r.setProps(p, moved);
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
  // An item of a fixed extent is laid out as it is built (as the last layout laid its items out),
  // so the frame's budget counts its layout too, not only its build.
  void layOutAsBuilt(Element& e) {
    auto* r = static_cast<RenderLazy*>(_box.get());
    if (!r || !r->_itemConstraints || !(r->_p.grid || r->_p.itemExtent)) return;
    if (RenderBox* b = firstRenderBox(e)) b->layout(*r->_itemConstraints);
  }

 private:
  Refs _views;
  Refs _made;  // what the builder made for each child (none for a placeholder)
  std::vector<int> _indices;
  std::pair<int, int> _range{0, -1};               // the items the last range pass asked for
  std::set<int> _leaving;                          // built items that range left, to unmount in idle turns
  std::vector<std::unique_ptr<Element>> _retired;  // out of the render tree, still mounted
  bool _namesMoved = false;                        // the items took other names, and new ones still wait
  std::vector<Held> _held;                         // the items shown while a new order's are built
  bool _heldStale = false;                         // a held item kept its view until the hold ends
  base::Subscription _releaseIdle;
  bool _releasePending = false;
  double _heldStart = 0;
  int _releaseTries = 0;
  bool _leavingQueued = false;
  base::Subscription _leavingIdle;
  std::map<int, Key> _keys;  // the names the built items had when built (with itemKey)
  int _countDelta = 0;       // how far the count moved since the items were last named
  bool _rebuildAll = false;
  std::pair<int, int> _inView{0, -1};
  std::set<int> _waiting;  // items a placeholder stands for
  bool _retrying = false;
  bool _offStage = false;
  bool _watching = false;
  bool _idleQueued = false;
  base::Subscription _idle;
  Ahead _ahead, _behind;  // the next items to build ahead
  bool _towardHead = false;
  bool _aheadQueued = false;
  base::Subscription _aheadIdle;
  base::AliveFlag _alive;
};

}  // namespace ui::detail
