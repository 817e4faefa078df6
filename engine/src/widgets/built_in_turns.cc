// Pieces that take turns: each builds and lays out its child between frames, in idle turns, or
// in a later frame's layout while its build budget lasts; one not built takes no space.
#include "ui/built_in_turns.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "layer_fade.h"
#include "ui/element.h"
#include "ui/idle_work.h"
#include "ui/render_view.h"
#include "ui/stage.h"
#include "ui/view_error.h"

namespace ui {

namespace {

class InTurnElement;
using Started = std::chrono::steady_clock::time_point;

}  // namespace

class Turns : public std::enable_shared_from_this<Turns> {
 public:
  explicit Turns(std::function<void()> onDone) : _onDone(std::move(onDone)) {}
  bool done() const { return _done; }

  void start(Stage& stage) {
    _stage = &stage;
    watch();
  }
  void join(InTurnElement* p) {
    _unbuilt.insert(p);
    watch();
  }
  void leave(InTurnElement* p) {
    _unbuilt.erase(p);
    std::erase(_waiting, p);
    _tried.erase(p);
  }
  // Whether p may build now. A piece's first layout leaves it to the idle turns after the frame;
  // one they did not reach builds in a later frame while its budget lasts.
  bool mayBuild(InTurnElement* p) {
    if (_done || !_stage->lazyBuildBudget()) return true;
    if (_outer ? withinOuter() : (_idleTurn || (_tried.contains(p) && budgetLeft()))) return true;
    _tried.insert(p);
    if (std::find(_waiting.begin(), _waiting.end(), p) == _waiting.end()) _waiting.push_back(p);
    askFrame();
    askIdle();
    return false;
  }
  // A piece inside another one is built with it while the budget lasts, counting the time the
  // outer one has taken so far; else it waits for a later frame as any other.
  void building(std::optional<Started> outer) { _outer = outer; }
  const std::optional<Started>& outer() const { return _outer; }
  // p built and laid out its child since started.
  void built(InTurnElement* p, Started started) {
    _unbuilt.erase(p);
    std::erase(_waiting, p);
    _tried.erase(p);
    if (_idleTurn) return;  // no frame's time
    FrameStats& f = _stage->stats();
    f.lazyBuilt++;
    f.lazyBuildMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }

 private:
  bool budgetLeft() const {
    const auto& budget = _stage->lazyBuildBudget();
    const FrameStats& f = _stage->stats();
    return !budget || f.lazyBuilt == 0 || f.lazyBuildMs < *budget;
  }
  bool withinOuter() const {
    const auto& budget = _stage->lazyBuildBudget();
    const double outerMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *_outer).count();
    const double before = _idleTurn ? 0 : _stage->stats().lazyBuildMs;
    return !budget || before + outerMs < *budget;
  }
  void askFrame();
  void askIdle();
  // After each frame: done once every piece is built.
  void watch() {
    if (_watching || _done || !_stage) return;
    _watching = true;
    _stage->scheduler().addPostFrameCallback([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self) return;
      self->_watching = false;
      if (self->_unbuilt.empty()) {
        self->_done = true;
        if (self->_onDone) self->_onDone();
      } else {
        self->watch();
      }
    });
  }

  std::function<void()> _onDone;
  Stage* _stage = nullptr;
  std::set<InTurnElement*> _unbuilt, _tried;
  std::vector<InTurnElement*> _waiting;  // in the order they were laid out
  std::optional<Started> _outer;
  base::Subscription _idle;
  bool _done = false, _watching = false, _frameAsked = false, _idleAsked = false, _idleTurn = false;
};

TurnsRef makeTurns(std::function<void()> onDone) { return std::make_shared<Turns>(std::move(onDone)); }
bool turnsDone(const Turns& turns) { return turns.done(); }

namespace {

class ScopeView final : public InheritedView {
 public:
  ScopeView(TurnsRef turns, Ref child) : InheritedView(std::move(child)), turns(std::move(turns)) {}
  const TurnsRef turns;
  bool updateShouldNotify(const InheritedView&) const override { return false; }
};

// Starts the watch even when no piece comes.
class StartView final : public StatefulView {
 public:
  StartView(TurnsRef turns, Ref child) : turns(std::move(turns)), child(std::move(child)) {}
  const TurnsRef turns;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class StartState final : public State<StartView> {
 public:
  void initState() override { view().turns->start(context().stage()); }
  Ref build(Context&) override { return make<ScopeView>(view().turns, view().child); }
};

std::unique_ptr<StateBase> StartView::createState() const { return std::make_unique<StartState>(); }

class InTurnView final : public View {
 public:
  // The child's key is its own, so keyed rows keep matching as before.
  explicit InTurnView(Ref child) : View(child ? child->key : Key{}), child(std::move(child)) {}
  const Ref child;
  std::unique_ptr<Element> createElement() const override;
};

struct RenderInTurn final : RenderBox {
  explicit RenderInTurn(InTurnElement* e) : _owner(e) {}
  bool paintsOnlyChildren() const override { return true; }
  void performLayout() override;
  InTurnElement* _owner;
};

class InTurnElement final : public RenderElement {
 public:
  void mount(Element* parent, Stage* stage) override {
    RenderElement::mount(parent, stage);
    if (const ScopeView* scope = find<ScopeView>()) _turns = scope->turns;
    if (_turns) _turns->join(this);
  }
  void unmount() override {
    if (_turns) _turns->leave(this);
    RenderElement::unmount();
  }
  // Builds (or brings up to date) and lays out the child, unless its turn has not come.
  bool layOut(RenderBox& box) {
    if (_built) {
      if (std::exchange(_stale, false)) buildChild();
      return true;
    }
    if (_turns && !_turns->mayBuild(this)) return false;
    const Started started = std::chrono::steady_clock::now();
    // The outermost piece being built times those inside it.
    const std::optional<Started> outer = _turns ? _turns->outer() : std::nullopt;
    if (_turns && !outer) _turns->building(started);
    buildChild();
    _built = true;
    if (RenderBox* c = box.child()) c->layout(box.constraints());
    if (_turns && !outer) {
      _turns->building(std::nullopt);
      _turns->built(this, started);
    } else if (_turns) {
      _turns->leave(this);  // its time is the outer one's
    }
    return true;
  }
  void retry() {
    if (_box) _box->markNeedsRelayout();
  }
  // Between frames: builds and lays out the child where the piece stands; the next frame has
  // its ancestors take its size.
  void buildInPlace() {
    if (!_box || _box->needsLayout()) return;  // the next frame lays it out anyway
    if (layOut(*_box)) _box->markNeedsRelayout();
  }

 protected:
  std::unique_ptr<RenderBox> createRenderBox() override { return std::make_unique<RenderInTurn>(this); }
  void updateRenderBox(RenderBox& box) override {
    _stale = true;
    box.markNeedsRelayout();
  }
  const Refs& childViews() const override { return _views; }
  void performRebuild() override {
    if (_box) updateRenderBox(*_box);
  }

 private:
  void buildChild() {
    _views = {static_cast<const InTurnView&>(*_view).child};
    _children = updateChildren(std::move(_children), _views);
    relink();
    if (_stage) _stage->flushRelinks();
  }
  TurnsRef _turns;
  Refs _views;
  bool _built = false, _stale = false;
};

void RenderInTurn::performLayout() {
  if (_owner->layOut(*this) && child()) {
    RenderBox* c = child();
    c->layout(constraints());
    positionChild(*c, {});
    setSize(constraints().constrain(c->size()));
  } else {
    setSize(constraints().smallest());
  }
}

std::unique_ptr<Element> InTurnView::createElement() const { return std::make_unique<InTurnElement>(); }

// Hidden, the child is laid out as it will be shown but takes no space, and the frames leave its
// layers to be painted ahead between them.
struct RenderUnseen final : RenderBox {
  struct Props {
    bool hidden = false;
    bool operator==(const Props&) const = default;
  };
  explicit RenderUnseen(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (!assignChanged(_p, p)) return;
    markNeedsLayout();
    markNeedsSemanticsUpdate();
  }
  bool paintsOnlyChildren() const override { return true; }
  void performLayout() override {
    RenderBox* ch = child();
    if (ch) {
      ch->layout(constraints());
      positionChild(*ch, {});
    }
    setSize(_p.hidden || !ch ? constraints().smallest() : constraints().constrain(ch->size()));
    // A frame with nothing to repaint does not come down here: what was laid out waits for the
    // painting ahead all the same.
    if (_p.hidden && ch && stage()) stage()->noteLeftUnpainted(*this);
  }
  void paint(PaintContext& cx, Offset offset) override {
    RenderBox* ch = child();
    if (!ch) return;
    if (_p.hidden) {
      cx.paintChildIn(*ch, offset, {});
    } else {
      cx.paintChild(*ch, offset);
    }
  }
  Rect paintBounds() const override { return _p.hidden ? Rect{} : RenderBox::paintBounds(); }
  bool clipsChildren() const override { return _p.hidden; }
  bool hitTest(HitTestResult& r, Offset p) override { return !_p.hidden && RenderBox::hitTest(r, p); }
  bool childHasSemantics(const RenderBox&) const override { return !_p.hidden; }
  std::optional<double> baseline() const override { return _p.hidden ? std::nullopt : RenderBox::baseline(); }
  Props _p;
};

// Below full opacity, hidden included, its child lives in a layer: one coming in unseen is painted
// ahead into it, and the fade lays the same pixels down again. At full opacity it gives the layer
// back and its child paints in place, as from scratch; unless it keeps a layer that lands on whole
// pixels, whose pixels are those a paint in place lays there: then it stays a layer.
struct RenderLayerFade final : RenderBox {
  struct Props {
    double opacity = 1;
    bool layered = false;
    bool keepsLayer = false;
    bool handsBack = false;
    bool operator==(const Props&) const = default;
  };
  explicit RenderLayerFade(const Props& p) : _p(p) {}
  bool layered(const Props& p) const { return _keeps || p.layered || p.opacity < 1; }
  void setProps(const Props& p) {
    const Props was = _p;
    if (!assignChanged(_p, p)) return;
    if ((was.opacity > 0) != (_p.opacity > 0)) markNeedsSemanticsUpdate();
    const bool wasLayered = layered(was);
    _keeps = _keeps && !_p.layered && _p.opacity == 1;  // a layer for its fade again
    if (_p.keepsLayer && wasLayered && !layered(_p) && landsAsPainted()) {
      keep();
      if (was.opacity == _p.opacity) return;  // nothing shows different
    } else if (_p.handsBack && wasLayered && !layered(_p) && liesOnWholePixels()) {
      keep();
      if (was.opacity == _p.opacity) return;
    }
    if (wasLayered && layered(_p)) {
      markNeedsComposite();
      return;
    }
    if (wasLayered) {
      releaseLayer();
    } else if (_p.opacity == 1) {
      // Nothing shows different yet: the layer is painted ahead, laid down by the next repaint.
      becomeLayerAhead();
      return;
    }
    markNeedsPaint();
  }
  bool paintsOnlyChildren() const override { return !layered(_p); }
  bool isRepaintBoundary() const override { return layered(_p); }
  double layerOpacity() const override { return _p.opacity; }
  bool layerHoldsOnlyChildren() const override { return true; }
  void paint(PaintContext& cx, Offset offset) override {
    // Painted as a layer: whether only moves lay above it then.
    if (layered(_p)) _paintedAt = onStage(), _paintedLayer = true;
    if (RenderBox* ch = child()) cx.paintChild(*ch, offset);
  }
  bool hitTest(HitTestResult& r, Offset p) override { return _p.opacity > 0 && RenderBox::hitTest(r, p); }
  bool childHasSemantics(const RenderBox&) const override { return _p.opacity > 0; }

  // Where its origin lies in the stage's device pixels, when only a move lies between.
  std::optional<Offset> onStage() const {
    if (!stage()) return std::nullopt;
    const double dpr = stage()->devicePixelRatio();
    std::vector<const RenderBox*> chain;
    for (const RenderBox* b = this; b; b = b->parent()) chain.push_back(b);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, dpr, dpr);
    for (std::size_t i = chain.size() - 1; i > 0; --i) chain[i]->applyPaintTransform(*chain[i - 1], m);
    if (m.xx != dpr || m.yy != dpr || m.xy != 0 || m.yx != 0) return std::nullopt;
    return Offset{m.x0, m.y0};
  }
  // A layer's pixels are those its subtree paints on whole device pixels, wherever it was when
  // painted: painted under moves alone and lying on whole pixels now, they are a paint in place.
  bool landsAsPainted() const { return _paintedAt && liesOnWholePixels(); }
  bool liesOnWholePixels() const {
    const std::optional<Offset> now = onStage();
    return now && std::abs(now->x - std::round(now->x)) < 1e-6 && std::abs(now->y - std::round(now->y)) < 1e-6;
  }
  // Kept while it lies on whole pixels, as painted; moved off them, it paints in place again. One
  // that hands its layer back keeps it at rest, laid down as it stands, until a frame has painted
  // it where it lies, its pixels then those in place, and gives it back unpainted: a layer kept at
  // rest would make every later change inside copy it out.
  void keep() {
    _keeps = true;
    if (std::exchange(_watching, true)) return;
    stage()->scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      if (!alive) return;
      _watching = false;
      if (!_keeps) return;
      // A frame lays a layer on whole pixels as a paint there gives it, however it was painted.
      const bool painted = _p.handsBack ? _paintedLayer && liesOnWholePixels() : landsAsPainted();
      const bool stays = _p.handsBack ? liesOnWholePixels() : painted;
      if (stays && !(_p.handsBack && painted && !needsPaint())) {
        keep();
        return;
      }
      _keeps = false;
      if (!stage()) return;
      releaseLayer();
      if (!stays) markNeedsPaint();  // else the pixels laid down stand as they are
    });
  }
  Props _p;
  bool _keeps = false, _watching = false;
  std::optional<Offset> _paintedAt;
  bool _paintedLayer = false;
  base::AliveFlag _alive;
};

}  // namespace

// Those that waited try again, in their order, at the start of the next frame.
void Turns::askFrame() {
  if (_frameAsked) return;
  _frameAsked = true;
  _stage->scheduler().scheduleFrameCallback([weak = weak_from_this()](std::int64_t) {
    auto self = weak.lock();
    if (!self) return;
    self->_frameAsked = false;
    for (InTurnElement* p : std::exchange(self->_waiting, {})) p->retry();
  });
}

// One waiting piece an idle step, in their order; the frame callback stays for those left.
void Turns::askIdle() {
  if (_idleAsked) return;
  _idleAsked = true;
  // Ahead of painting ahead: a layer painted while its pieces still come is painted again.
  _idle = IdleWork::postFirst([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || self->_waiting.empty()) {
      if (self) self->_idleAsked = false;
      return false;
    }
    InTurnElement* p = self->_waiting.front();
    {
      // Cleared also when the build throws, so later frames keep to their budget.
      struct Clear {
        bool& on;
        ~Clear() { on = false; }
      } idle{self->_idleTurn = true};
      p->buildInPlace();
    }
    std::erase(self->_waiting, p);
    if (!self->_waiting.empty()) return true;
    self->_idleAsked = false;
    return false;
  });
}

Ref TurnsScope(TurnsRef turns, Ref child) { return make<StartView>(std::move(turns), std::move(child)); }
Ref InTurn(Ref child) { return make<InTurnView>(std::move(child)); }
Ref LayerFade(double opacity, Ref child, bool layered) {
  return make<RenderView<RenderLayerFade>>(RenderLayerFade::Props{std::clamp(opacity, 0.0, 1.0), layered},
                                           child ? Refs{std::move(child)} : Refs{});
}
Ref LayerFadeKeeping(double opacity, Ref child, bool layered) {
  return make<RenderView<RenderLayerFade>>(RenderLayerFade::Props{std::clamp(opacity, 0.0, 1.0), layered, true},
                                           child ? Refs{std::move(child)} : Refs{});
}
Ref LayerFadeHandingBack(double opacity, Ref child, bool layered) {
  return make<RenderView<RenderLayerFade>>(RenderLayerFade::Props{std::clamp(opacity, 0.0, 1.0), layered, false, true},
                                           child ? Refs{std::move(child)} : Refs{});
}
Ref Unseen(bool hidden, Ref child) {
  return make<RenderView<RenderUnseen>>(RenderUnseen::Props{hidden}, child ? Refs{std::move(child)} : Refs{});
}
Ref UnseenPaintedAhead(bool hidden, Ref child, bool ahead) {
  // Handed back once a frame has laid it down where it was painted: its pixels stand.
  return Unseen(hidden, make<RenderView<RenderLayerFade>>(RenderLayerFade::Props{1, hidden && ahead, false, true},
                                                          child ? Refs{std::move(child)} : Refs{}));
}

}  // namespace ui
