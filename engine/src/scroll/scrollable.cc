/*
 * Wraps a viewport in a stateful view that ties it to one ScrollController, either borrowed from
 * the caller or created by the state. Drags, wheel events and the thumb strip change the
 * controller's offset; the viewport reads that offset during layout and reports its extents back,
 * and paging, thumb dragging and wheel clamping then rely on those extents. The state must pick
 * its controller before build attaches it to the stage. Scroll notifications climb the element
 * tree to listener views, and the lookup helpers find controllers through the same state objects.
 */
#include "ui/scroll/scrollable.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "base/async/alive.h"
#include "lazy_list.h"
#include "ui/decoration.h"
#include "ui/element.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/render_view.h"
#include "ui/stage.h"
#include "ui/view_error.h"
#include "viewport.h"

namespace ui {

using namespace detail;

namespace {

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
    // Equal props skip relayout, but follow runs either way.
    if (assignChanged(_p, p)) markNeedsLayout();
    follow(p.controller);
  }
  void performLayout() override {
    // Starts from the largest size allowed; shrinkWrap replaces only the main-axis side, once the
    // child has been measured.
    Size s = constraints().biggest();
    ScrollController* c = _p.controller;
    RenderBox* ch = child();
    const Insets& pad = _p.padding;
    const double padMain = vertical(_p.axis) ? pad.vertical() : pad.horizontal();
    double content = padMain;
    if (ch) {
      // Padding wider than the viewport would make this negative, so the child gets a cross size
      // of at least 0.
      const double cross = std::max(0.0, crossOf(_p.axis, s) - (vertical(_p.axis) ? pad.horizontal() : pad.vertical()));
      ch->layout(itemConstraints(_p.axis, cross, std::nullopt));
      content += mainOf(_p.axis, ch->size());
    }
    // With at most 500 allowed, content of 300 gives a viewport of 300 that cannot scroll, while
    // content of 800 gives 500 and leaves 300 to scroll. The content includes the padding.
    if (_p.shrinkWrap) {
      if (vertical(_p.axis))
        s.height = constraints().constrainHeight(content);
      else
        s.width = constraints().constrainWidth(content);
    }
    setSize(s);
    const double vp = mainOf(_p.axis, s);
    // Must come before the offset is read below, so that the child is placed with the new extents
    // already known to the controller. Content of 1000 in a viewport of 400 gives the range 0 to
    // 600; shorter content gives 0 to 0.
    c->applyDimensions(vp, 0, std::max(0.0, content - vp));
    if (ch) {
      // The content moves without repainting: the viewport repaints, or the stage moves its pixels.
      const double o = shownOffset(*c);
      // The child moves against the offset: a top padding of 16 and an offset of 100 put it at y =
      // -84.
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

using ViewportMaker = std::function<Ref(ScrollController*)>;

// A null controller makes the state create its own, and only that one receives initialOffset and
// storageKey. onPageChanged is called only when pages is set.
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

// Takes a maker instead of a finished viewport because the controller is known only once the state
// has chosen it.
class ScrollableView final : public StatefulView {
 public:
  ScrollableView(ScrollableConfig c, ViewportMaker m) : config(std::move(c)), maker(std::move(m)) {}
  std::unique_ptr<StateBase> createState() const override;
  const ScrollableConfig config;
  const ViewportMaker maker;
};

// Shows its child unchanged. It works by being found: ScrollableState::bubble tests the view of
// each element on its way up for this type and calls fn.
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
    // Only a different controller pointer runs take again. Axis, physics and scrollbar are read
    // afresh by build, whereas pages, storageKey and initialOffset are read in take.
    if (old.config.controller != view().config.controller) {
      // A borrowed controller may have been destroyed before this update, so the guard is checked
      // before the pointer is used.
      if (_cAlive) _c->detach(_stage);
      take();
    }
  }
  void dispose() override {
    // A controller already gone has been reported as it went.
    if (_c && _cAlive) {
      // This callback captures the state, and a borrowed controller can outlive it.
      _c->onNotification = nullptr;
      _c->snapTarget = nullptr;
      _c->detach(_stage);
    }
    _sub = {};
  }

  Ref build(Context& cx) override {
    const ScrollableConfig& cfg = view().config;
    // Kept because detach needs the same stage later, when no Context is passed in. Attaching on
    // every build also carries a changed axis or physics to the controller.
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
        // Pointer and offset run in opposite directions: moving a finger up by 10 gives a delta of
        // -10 and must raise the offset by 10. The end velocity is negated for the same reason, so
        // a positive velocity in snapTarget means towards later pages.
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
                           // Read from the current view when the event arrives, not captured at
                           // build.
                           if (view().config.physics.neverScrollable) return;
                           double delta = v ? d.scrollDelta.y : d.scrollDelta.x;
                           // A plain wheel over a horizontal list moves it too; Shift turns a vertical wheel.
                           if (!v && delta == 0 && !d.precise) delta = d.scrollDelta.y;
                           // A zero delta returns below without registering, which leaves the
                           // shifted wheel to a horizontal scrollable.
                           if (v && d.modifiers.shift && !d.precise) delta = 0;
                           if (!v && d.modifiers.shift && !d.precise && d.scrollDelta.x == 0) delta = d.scrollDelta.y;
                           if (delta == 0) return;
                           // Serves only to test whether anything would move; the handler passes
                           // on the unclamped delta. With a maximum of 600, a delta of 50 at
                           // offset 580 still registers, but at 600 it does not.
                           const double target = std::clamp(_c->offset() + delta, _c->minExtent(), _c->maxExtent());
                           if (target == _c->offset()) return;  // at its end: an outer scrollable may take it
                           if (auto* r = RenderPointerListener::resolver()) {
                             // The handler may run after this state is gone, and an owned
                             // controller goes with it, so the guard is tested before the captured
                             // pointer is used.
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
      // Without a thumb, or with one that has no room to move, there is nothing to drag; this also
      // keeps the divisions by travel below from dividing by zero.
      if (!t || t->travel <= 0) return;
      _c->hold();
      const double at = along(d.local);
      if (at < t->start || at > t->start + t->length) {
        // With a thumb of length 100, a travel of 300 and a range of 900, a press at 250 puts the
        // thumb's start at 200 and the offset 600 past the minimum. A press at 20 would give -30
        // and is clamped to 0.
        const double to = std::clamp(at - t->length / 2, 0.0, t->travel);
        _c->jumpTo(_c->minExtent() + to / t->travel * t->range);
      }
    };
    auto update = [this](const DragUpdateDetails& d) {
      const auto t = thumbOf(*_c, _c->viewportExtent());
      if (!t || t->travel <= 0) return;
      // Scales thumb movement to content movement: with a range of 900 and a travel of 300,
      // dragging by 10 scrolls by 30. The sign is kept, unlike in a content drag, because the
      // thumb moves with the pointer.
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

  // Chooses the controller and hooks this state into it. Runs at init and again when the
  // configured controller changes, after the old one has been detached.
  void take() {
    const ScrollableConfig& cfg = view().config;
    if (cfg.controller) {
      _c = cfg.controller;
      _own.reset();
    } else {
      if (!_own) _own = std::make_unique<ScrollController>(ScrollControllerOptions{cfg.initialOffset, cfg.storageKey});
      _c = _own.get();
    }
    _cAlive = _c->aliveGuard();
    _c->onNotification = [this](const ScrollNotification& n) { bubble(n); };
    if (cfg.pages) {
      // Rounds to the nearest page, with a fling shifting the result by half a page. In a viewport
      // of 400, offset 500 is page 1.25: released slowly it settles at 400, above a velocity of 50
      // it becomes 1.75 and goes to 800, and below -50 it becomes 0.75 and goes to 400.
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
          // Stored before the callback runs, so a scroll made inside the callback does not report
          // the same page again.
          _lastPage = p;
          // The callback is copied from the current view, so it stays valid even if it causes that
          // view to be replaced.
          if (auto fn = view().config.onPageChanged; fn && _c->hasDimensions()) fn(p);
        }
      });
    } else {
      _sub = {};
    }
  }
  // Walks from this scrollable to the root and stops at the first listener that returns true.
  // Depth counts the other scrollables passed on the way: a listener just outside this one hears
  // 0, and one outside an enclosing scrollable hears 1.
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
  // Points either into _own or at the caller's controller; in the second case _cAlive tells
  // whether it still exists.
  ScrollController* _c = nullptr;
  base::AliveGuard _cAlive;
  Stage* _stage = nullptr;
  base::Subscription _sub;
  // No page has been seen yet, so the first page observed, even page 0, counts as a change.
  int _lastPage = -1;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> ScrollableView::createState() const { return std::make_unique<ScrollableState>(); }

// Shared by lists and grids, which differ only in the grid flag. The options are split in two: the
// props go to the viewport, the config to the scrollable around it.
Ref lazy(LazyListOptions o, bool grid) {
  LazyProps p{.axis = o.axis,
              .itemCount = o.itemCount,
              .itemExtent = o.itemExtent,
              .viewportFraction = o.viewportFraction,
              .cacheExtent = o.cacheExtent,
              .buildAheadExtent = o.buildAheadExtent,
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
  auto itemKey = o.itemKey;
  return make<ScrollableView>(cfg, [p, builder, header, pinned, placeholder, itemKey](ScrollController* c) mutable {
    // Each call fills in the controller on a copy, so the captured props stay a reusable template.
    LazyProps q = p;
    q.controller = c;
    return lazyViewport(q, builder, header, pinned, placeholder, itemKey);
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

// Each page fills the viewport, so page n starts at n times its extent. The starting page travels
// as an item index, because an offset would need the viewport size, which is not known here.
Ref Pager(PagerOptions o) {
  LazyProps p{.axis = o.axis,
              .itemCount = o.itemCount,
              .viewportFraction = 1.0,
              .cacheExtent = 0,
              .buildAheadItems = o.buildAheadPages,
              .initialItem = o.initialPage};
  ScrollableConfig cfg{o.controller, o.axis, ScrollPhysics::clamping(), o.storageKey, 0, true, o.onPageChanged};
  auto builder = o.builder;
  return make<ScrollableView>(cfg, [p, builder](ScrollController* c) {
    LazyProps q = p;
    q.controller = c;
    return lazyViewport(q, builder, nullptr, nullptr);
  });
}

int pageOf(const ScrollController& c) {
  const double vp = c.viewportExtent();
  // Nearest page, not the one at the leading edge: offset 620 in a viewport of 400 is 1.55 and
  // gives 2. Before there is an extent the answer is 0.
  return vp > 0 ? int(std::lround(c.offset() / vp)) : 0;
}

void animateToPage(ScrollController& c, int page, std::int64_t durationMs) {
  // Uses the extent of this moment: page 3 at 400 targets 1200, but while the extent is 0 every
  // page targets 0. The page number is not clamped here.
  c.animateTo(page * c.viewportExtent(), durationMs);
}

Ref ScrollNotificationListener(std::function<bool(const ScrollNotification&)> fn, Ref child) {
  return make<ScrollNotificationListenerView>(std::move(fn), std::move(child));
}

ScrollController* scrollControllerOf(Context& cx) {
  if (auto* s = cx.findAncestorState<ScrollableState>()) return &s->controller();
  return nullptr;
}

// Searches depth first in child order and returns the first scrollable found, or null. The element
// of cx itself is not tested, only what lies below it.
ScrollController* scrollControllerBelow(Context& cx) {
  ScrollController* found = nullptr;
  std::function<void(Element&)> visit = [&](Element& e) {
    // Siblings are still visited after a match, so this keeps the first one from being
    // overwritten.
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

// Relies on ScrollableState::build returning its Listener as the outermost view, so that the
// listener's element has the scrollable's element as its direct parent. Wrapping that Listener in
// another view would make this return null.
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
  // Goes on past the first scrollable, so with nested ones each adjusts its own offset to bring
  // the same target into view.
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
      // Alignment 0 lines up the starts, 1 the ends, and 0.5 centres. A target of length 100 at
      // 500 in a viewport of 400 gives 500 - 0.5 * 300 = 350, which leaves it at 150.
      delta = tStart - *alignment * (vLen - tLen);
    } else if (tStart < 0) {
      delta = tStart;
    } else if (tStart + tLen > vLen) {
      // Scrolls just far enough to show the end, but never pushes the start out of view. In a
      // viewport of 400, a target of 100 at 380 moves by 80, while one of 600 at 50 moves by 50,
      // not 250.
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
