#include "ui/animation/implicit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "base/async/alive.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/implicit_tween.h"
#include "ui/animation/lerp.h"
#include "ui/animation/reduced_motion.h"
#include "ui/animation/ticker_mode.h"
#include "ui/built_in_turns.h"
#include "ui/layout.h"
#include "ui/render_view.h"
#include "ui/stage.h"

#include "../widgets/layer_fade.h"

namespace ui {

// Box options blend field by field; what cannot blend switches at the end.
template <>
struct Lerp<BoxOptions> {
  static std::optional<double> dim(const std::optional<double>& a, const std::optional<double>& b, double t) {
    if (a && b) return lerpDouble(*a, *b, t);
    return t < 1 ? a : b;
  }
  static BoxOptions lerp(const BoxOptions& a, const BoxOptions& b, double t) {
    BoxOptions o = b;
    o.width = dim(a.width, b.width, t);
    o.height = dim(a.height, b.height, t);
    o.margin = Lerp<Insets>::lerp(a.margin, b.margin, t);
    o.padding = Lerp<Insets>::lerp(a.padding, b.padding, t);
    o.decoration = lerpDecoration(a.decoration, b.decoration, t);
    if (a.alignment && b.alignment) o.alignment = Lerp<Alignment>::lerp(*a.alignment, *b.alignment, t);
    return o;
  }
};

namespace {

std::int64_t effectiveMs(std::int64_t ms, bool honour) { return honour && reducedMotion() ? 0 : ms; }

bool sameBox(const BoxOptions& a, const BoxOptions& b) {
  return a.width == b.width && a.height == b.height && a.constraints == b.constraints && a.margin == b.margin &&
         a.decoration == b.decoration && a.padding == b.padding && a.alignment == b.alignment && a.clip == b.clip;
}

template <typename T>
struct Same {
  static bool of(const T& a, const T& b) { return a == b; }
};
template <>
struct Same<BoxOptions> {
  static bool of(const BoxOptions& a, const BoxOptions& b) { return sameBox(a, b); }
};

// One view for every "glide a value, build from it" animation.
template <typename T>
class ImplicitView final : public StatefulView {
 public:
  using Build = Ref (*)(const T& value, const Ref& child);
  ImplicitView(T target, AnimatedOptions o, Build build, Ref child)
      : target(std::move(target)), options(std::move(o)), build(build), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;

  T target;
  AnimatedOptions options;
  Build build;
  Ref child;
};

template <typename T>
class ImplicitState final : public AnimatedState<ImplicitView<T>> {
 public:
  void initState() override {
    _tween.emplace(this->view().target, this->vsync());
    _ticks = _tween->listen([this] { this->setState(); });
    _ends = _tween->controller()->listenStatus([this](AnimationStatus s) {
      if (s == AnimationStatus::completed && this->view().options.onEnd) this->view().options.onEnd();
    });
  }
  void didUpdateView(const ImplicitView<T>& old) override {
    const auto& v = this->view();
    if (Same<T>::of(v.target, _tween->target())) return;
    _tween->retarget(v.target, effectiveMs(v.options.durationMs, v.options.honourReducedMotion), v.options.curve);
    if (!_tween->isAnimating() && v.options.onEnd) v.options.onEnd();
  }
  void dispose() override {
    _ticks.reset();
    _ends.reset();
    _tween.reset();
  }
  Ref build(Context&) override { return this->view().build(_tween->value(), this->view().child); }

 private:
  std::optional<ImplicitTween<T>> _tween;
  base::Subscription _ticks, _ends;
};

template <typename T>
std::unique_ptr<StateBase> ImplicitView<T>::createState() const {
  return std::make_unique<ImplicitState<T>>();
}

template <typename T>
Ref implicit(T target, AnimatedOptions o, typename ImplicitView<T>::Build build, Ref child) {
  return make<ImplicitView<T>>(std::move(target), std::move(o), build, std::move(child));
}

struct ScaleTarget {
  double scale;
  Alignment alignment;
  bool operator==(const ScaleTarget&) const = default;
};

}  // namespace

template <>
struct Lerp<ScaleTarget> {
  static ScaleTarget lerp(const ScaleTarget& a, const ScaleTarget& b, double t) {
    return {lerpDouble(a.scale, b.scale, t), b.alignment};
  }
};

Ref AnimatedOpacity(double opacity, AnimatedOptions o, Ref child) {
  return implicit<double>(
      opacity, std::move(o), [](const double& v, const Ref& c) { return Opacity(v, c); }, std::move(child));
}

Ref AnimatedScale(double scale, AnimatedOptions o, Ref child, Alignment alignment) {
  return implicit<ScaleTarget>(
      {scale, alignment}, std::move(o),
      [](const ScaleTarget& v, const Ref& c) {
        return v.scale == 1 ? c : Transform({.scale = v.scale, .alignment = v.alignment}, c);
      },
      std::move(child));
}

Ref AnimatedRotation(double turns, AnimatedOptions o, Ref child) {
  return implicit<double>(
      turns, std::move(o),
      [](const double& v, const Ref& c) { return v == 0 ? c : Transform({.rotation = v * 2 * std::numbers::pi}, c); },
      std::move(child));
}

Ref AnimatedAlign(Alignment alignment, AnimatedOptions o, Ref child) {
  return implicit<Alignment>(
      alignment, std::move(o), [](const Alignment& v, const Ref& c) { return Align({.alignment = v}, c); },
      std::move(child));
}

Ref AnimatedPadding(Insets padding, AnimatedOptions o, Ref child) {
  return implicit<Insets>(
      padding, std::move(o), [](const Insets& v, const Ref& c) { return Padding(Edges::from(v), c); },
      std::move(child));
}

Ref AnimatedContainer(BoxOptions box, AnimatedOptions o, Ref child) {
  return implicit<BoxOptions>(
      std::move(box), std::move(o), [](const BoxOptions& v, const Ref& c) { return Box(v, c); }, std::move(child));
}

// ---- size

namespace {

// Tickers for a render object: frames from its stage while it is attached.
class RenderTickers final : public TickerProvider, public FrameSource {
 public:
  explicit RenderTickers(RenderBox& box) : _box(box) {}
  std::unique_ptr<Ticker> createTicker(Ticker::TickFn fn) override { return std::make_unique<Ticker>(fn, this); }
  std::uint64_t requestFrame(FrameCallback fn) override {
    if (!_box.stage()) return 0;
    return _box.stage()->scheduler().scheduleFrameCallback(std::move(fn));
  }
  void cancelFrame(std::uint64_t id) override {
    if (id && _box.stage()) _box.stage()->scheduler().cancelFrameCallback(id);
  }

 private:
  RenderBox& _box;
};

// The child of a size that glides in a layer: a layer only while the glide runs.
struct RenderGlideLayer final : RenderBox {
  struct Props {
    bool operator==(const Props&) const = default;
  };
  explicit RenderGlideLayer(const Props&) {}
  void setProps(const Props&) {}
  bool isRepaintBoundary() const override { return _layered; }
  bool paintsOnlyChildren() const override { return !_layered; }
  bool layerHoldsOnlyChildren() const override { return true; }
  // Its pixels painted in place stand: the layer is painted ahead, between frames.
  void intoLayer() {
    if (!startLayer()) return;
    becomeLayerAhead();
  }
  // Its change laid out between frames: the layer is painted ahead before the frame that shows it.
  void intoLayerBeforeFrame() {
    if (!stage()) return;
    startLayer();
    stage()->paintAheadOfFrame(*this);
  }
  bool startLayer() {
    if (_layered || !stage()) return false;
    _layered = true;
    _firstLayerPaint = true;
    _repaintsWhole = 0;
    return true;
  }
  // A layer painted again over most of it frame after frame while the glide runs (a fade across
  // the content) saves next to nothing and costs a copy each frame: after a few such frames it is
  // given back and the rest of the glide paints in place. One such change (content landing) or a
  // small part painted again (a label) keeps it.
  void paint(PaintContext& cx, Offset offset) override {
    RenderBox::paint(cx, offset);
    // One painted ahead, between frames, costs no frame.
    if (!_layered || std::exchange(_firstLayerPaint, false) || !stage() || !stage()->inFrame()) return;
    double x1, y1, x2, y2;
    cairo_clip_extents(cx.cr(), &x1, &y1, &x2, &y2);
    const Rect own = Rect::fromOffsetSize(offset, size());
    const Rect painted = own.intersect(Rect::fromLTRB(x1, y1, x2, y2));
    if (painted.isEmpty() || 2 * painted.width * painted.height < own.width * own.height) return;
    if (++_repaintsWhole < kRepaintsBeforeInPlace) return;
    stage()->scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      if (alive) outOfLayer();
    });
  }
  // Back in place. Where the layer lies on whole device pixels, unscaled, its pixels are those a
  // paint in place lays there, and they stand; elsewhere the child paints again.
  void outOfLayer() {
    if (!_layered) return;
    _layered = false;
    releaseLayer();
    if (!onWholePixels()) markNeedsPaint();
  }
  bool onWholePixels() const {
    const double dpr = stage() ? stage()->devicePixelRatio() : 1;
    const Offset o = localToGlobal({}) * dpr, unit = localToGlobal({1, 1}) * dpr - o;
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    return std::abs(unit.x - dpr) < 1e-9 && std::abs(unit.y - dpr) < 1e-9 && whole(o.x) && whole(o.y);
  }
  static constexpr int kRepaintsBeforeInPlace = 4;
  bool _layered = false;
  bool _firstLayerPaint = false;
  int _repaintsWhole = 0;
  base::AliveFlag _alive;
};

struct RenderAnimatedSize final : RenderBox {
  struct Props {
    std::int64_t durationMs;
    Curve curve;
    Alignment alignment;
    bool glideInLayer;
    bool operator==(const Props&) const = default;
  };
  explicit RenderAnimatedSize(const Props& p) : _p(p), _tickers(*this), _size(Size{}, &_tickers) {
    _sub = _size.listen([this] { markNeedsLayout(); });
  }
  ~RenderAnimatedSize() override { _sub.reset(); }
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsLayout();
  }
  void performLayout() override {
    if (!child()) {
      setSize(constraints().smallest());
      return;
    }
    child()->layout(constraints());
    const Size target = child()->size();
    // Unseen (laid out under no opacity, as a page built ahead is), no glide shows: it takes the
    // size at once.
    if (!_started || unseen()) {
      _started = true;
      _size.jump(target);
    } else if (_p.glideInLayer && stage() && !stage()->inFrame()) {
      // Laid out ahead, between frames: the layer is painted before the glide's first frame, which
      // only lays it down; the glide starts with that frame, as one laid out in it does.
      if (!(target == _size.target()) && !(_ahead && *_ahead == target)) {
        _ahead = target;
        glideLayer().intoLayerBeforeFrame();
        stage()->scheduler().scheduleFrameCallback([this, alive = _alive.guard()](std::int64_t) {
          if (alive && _ahead) glideTo(*std::exchange(_ahead, std::nullopt));
        });
      }
    } else if (!(target == _size.target())) {
      glideTo(target);
      // The glide's first frame paints the child's change in place; its layer is painted after it.
      if (_p.glideInLayer)
        afterThisFrame([this] {
          if (!(_size.value() == _size.target())) glideLayer().intoLayer();
        });
    }
    const Size at = _size.value();
    if (!_p.glideInLayer) {
      setSize(constraints().constrain(at));
    } else {
      setSize(constraints().constrain(evenStepFrom(target, at)));
      // The frame that ends the glide moves the child still: it leaves its layer after it.
      if (at == target)
        afterThisFrame([this] {
          if (_size.value() == _size.target() && !_ahead) glideLayer().outOfLayer();
        });
    }
    positionChild(*child(), _p.alignment.inscribe(size(), target));
  }
  void glideTo(Size target) {
    _ahead.reset();
    if (!(target == _size.target())) _size.retarget(target, _p.durationMs, _p.curve);
  }
  RenderGlideLayer& glideLayer() const { return static_cast<RenderGlideLayer&>(*child()); }
  void afterThisFrame(std::function<void()> fn) {
    if (!stage()) return;
    stage()->scheduler().addPostFrameCallback([this, alive = _alive.guard(), fn = std::move(fn)] {
      if (alive && child()) fn();
    });
  }
  // value moved onto the nearest size an even number of device pixels from target.
  Size evenStepFrom(Size target, Size value) const {
    const double dpr = stage() ? stage()->devicePixelRatio() : 1;
    auto step = [dpr](double to, double at) { return to - 2 * std::round((to - at) * dpr / 2) / dpr; };
    return {step(target.width, value.width), step(target.height, value.height)};
  }
  bool unseen() const {
    for (const RenderBox* p = parent(); p; p = p->parent())
      if (p->layerOpacity() <= 0) return true;
    return false;
  }
  bool clipsChildren() const override { return true; }
  void paint(PaintContext& cx, Offset offset) override {
    if (!child()) return;
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
    cairo_clip(cr);
    cx.paintChild(*child(), offset + child()->parentData.offset);
    cairo_restore(cr);
  }
  double minIntrinsicHeight(double w) const override { return _size.value().height; }
  double maxIntrinsicHeight(double w) const override { return _size.value().height; }

  Props _p;
  RenderTickers _tickers;
  ImplicitTween<Size> _size;
  base::Subscription _sub;
  bool _started = false;
  // The target laid out ahead of the frame that starts its glide.
  std::optional<Size> _ahead;
  base::AliveFlag _alive;
};

}  // namespace

Ref AnimatedSize(AnimatedSizeOptions o, Ref child) {
  return make<RenderView<RenderAnimatedSize>>(
      RenderAnimatedSize::Props{effectiveMs(o.durationMs, o.honourReducedMotion), o.curve, o.alignment, o.glideInLayer},
      Refs{o.glideInLayer ? make<RenderView<RenderGlideLayer>>(RenderGlideLayer::Props{}, Refs{std::move(child)})
                          : std::move(child)});
}

// ---- cross-fade

namespace {

class CrossFadeView final : public StatefulView {
 public:
  CrossFadeView(Ref first, Ref second, CrossFadeState state, CrossFadeOptions o)
      : first(std::move(first)), second(std::move(second)), state(state), options(std::move(o)) {}
  std::unique_ptr<StateBase> createState() const override;
  Ref first, second;
  CrossFadeState state;
  CrossFadeOptions options;
};

class CrossFadeViewState final : public AnimatedState<CrossFadeView> {
 public:
  void initState() override {
    const auto& o = view().options;
    _c = AnimationController::make({.durationMs = o.durationMs,
                                    .reverseDurationMs = o.reverseDurationMs,
                                    .value = view().state == CrossFadeState::showSecond ? 1.0 : 0.0,
                                    .vsync = vsync()});
    makeAnimations();
    _status = _c->listenStatus([this](AnimationStatus) { setState(); });
  }
  void didUpdateView(const CrossFadeView& old) override {
    const auto& o = view().options;
    const bool honour = o.honourReducedMotion;
    _c->setDurationMs(effectiveMs(o.durationMs, honour));
    _c->setReverseDurationMs(o.reverseDurationMs ? std::optional(effectiveMs(*o.reverseDurationMs, honour))
                                                 : std::nullopt);
    if (!(o.firstCurve == old.options.firstCurve) || !(o.secondCurve == old.options.secondCurve)) makeAnimations();
    if (view().state != old.state) {
      if (view().state == CrossFadeState::showSecond) {
        _c->forward();
      } else {
        _c->reverse();
      }
    }
  }
  void dispose() override { _status.reset(); }
  Ref build(Context&) override {
    const auto& v = view();
    const bool secondOnTop = v.state == CrossFadeState::showSecond;
    Ref top = secondOnTop ? v.second : v.first;
    Ref bottom = secondOnTop ? v.first : v.second;
    AnimationRef<double> topAnim = secondOnTop ? _second : _first;
    AnimationRef<double> bottomAnim = secondOnTop ? _first : _second;
    const Key topKey = secondOnTop ? Key("second") : Key("first");
    const Key bottomKey = secondOnTop ? Key("first") : Key("second");
    // The shown child sets the size; the other one lies over it until faded out.
    Refs children;
    if (_c->isAnimating()) {
      children.push_back(Keyed(bottomKey, Positioned({.left = 0, .top = 0, .right = 0},
                                                     TickerMode(false, FadeTransition(bottomAnim, bottom)))));
    }
    children.push_back(Keyed(topKey, Positioned({}, FadeTransition(topAnim, top))));
    return AnimatedSize({.durationMs = effectiveMs(v.options.durationMs, v.options.honourReducedMotion),
                         .curve = v.options.sizeCurve,
                         .alignment = v.options.alignment,
                         .honourReducedMotion = false},
                        Stack({.alignment = v.options.alignment, .clip = true}, std::move(children)));
  }

 private:
  void makeAnimations() {
    _first = Tween<double>{1.0, 0.0}.animate(curved(_c, view().options.firstCurve));
    _second = curved(_c, view().options.secondCurve);
  }
  AnimationControllerRef _c;
  AnimationRef<double> _first, _second;
  base::Subscription _status;
};

std::unique_ptr<StateBase> CrossFadeView::createState() const { return std::make_unique<CrossFadeViewState>(); }

}  // namespace

Ref AnimatedCrossFade(Ref first, Ref second, CrossFadeState state, CrossFadeOptions o) {
  return make<CrossFadeView>(std::move(first), std::move(second), state, std::move(o));
}

// ---- switcher

namespace {

class SwitcherView final : public StatefulView {
 public:
  SwitcherView(SwitcherOptions o, Ref child) : options(std::move(o)), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  SwitcherOptions options;
  Ref child;
};

bool sameIdentity(const Ref& a, const Ref& b) {
  if (!a || !b) return !a && !b;
  return typeid(*a) == typeid(*b) && a->key == b->key;
}

class SwitcherState final : public AnimatedState<SwitcherView> {
 public:
  void initState() override {
    // The first child is shown at once, as a page that was already there.
    if (view().child) add(view().child, /*animate=*/false);
  }
  void didUpdateView(const SwitcherView&) override {
    const Ref& next = view().child;
    // One still being built that is no longer wanted never showed: it goes at once.
    if (!_entries.empty() && _entries.back().waiting && !sameIdentity(_entries.back().child, next)) {
      _entries.pop_back();
      makeWay(false);
    }
    Entry* current = _entries.empty() ? nullptr : &_entries.back();
    if (current && !current->leaving && sameIdentity(current->child, next)) {
      current->child = next;
      current->view = makeView(*current);
      return;
    }
    if (next && view().options.buildInTurns) {
      add(next, true);
      return;
    }
    leaveAll(0);
    if (next) add(next, true);
  }
  void dispose() override { _entries.clear(); }
  Ref build(Context&) override {
    const Entry* shown = nullptr;
    for (const Entry& e : _entries)
      if (!e.leaving && !e.waiting) shown = &e;
    Ref current;
    Refs previous;
    for (const Entry& e : _entries) {
      Ref v = Keyed(Key(e.serial), e.view);
      if (&e == shown) {
        current = v;
      } else {
        previous.push_back(v);
      }
    }
    if (view().options.layout) return view().options.layout(current, previous);
    Refs all = previous;
    if (current) all.push_back(current);
    return Stack({.alignment = Alignment::center, .clip = false}, std::move(all));
  }

 private:
  struct Entry {
    std::int64_t serial;
    Ref child;
    AnimationControllerRef controller;
    AnimationRef<double> animation;
    Ref view;
    bool leaving = false;
    // Built over frames, unseen, before it comes in.
    bool waiting = false;
    // Came in by a fade from its layer, and keeps it until the frame after that fade's end.
    bool holdsLayer = false;
    // Shown while the next one is built: its layer is painted ahead for its fade out.
    bool makingWay = false;
    TurnsRef turns;
    base::Subscription status;
  };

  std::int64_t duration(bool out) const {
    const auto& o = view().options;
    const std::int64_t ms = out && o.reverseDurationMs ? *o.reverseDurationMs : o.durationMs;
    return effectiveMs(ms, o.honourReducedMotion);
  }

  Ref makeView(const Entry& e) const {
    // Built in turns, the child coming in is painted ahead into its layer while it waits, so its
    // fade's first frame does not paint it; the one shown meanwhile moves into its layer, painted
    // ahead too, so no frame of its fade out paints it. The one that came in paints in place in a
    // frame of its own, after the one in which its fade, the glide and the old one's exit ended;
    // or keeps its layer, where that lands on whole pixels.
    const auto& o = view().options;
    Ref v;
    if (o.transition) {
      v = o.transition(o.buildInTurns ? RepaintBoundary(e.child) : e.child, e.animation);
    } else if (o.buildInTurns) {
      auto* a = e.animation.get();
      const bool layered = e.leaving || e.holdsLayer || e.makingWay;
      v = AnimatedBuilder(
          e.animation, [a, layered](Context&, const Ref& c) { return LayerFadeKeeping(a->value(), c, layered); },
          e.child);
    } else {
      v = FadeTransition(e.animation, e.child);
    }
    if (!e.turns) return v;
    return TurnsScope(e.turns, Unseen(e.waiting, v));
  }

  // Every entry but the one of serial keep animates out.
  void leaveAll(std::int64_t keep) {
    // Reversing may finish at once (0 ms) and drop the entry: collect first.
    std::vector<AnimationControllerRef> out;
    for (Entry& e : _entries) {
      if (!e.leaving && !e.waiting && e.serial != keep) {
        e.leaving = true;
        e.view = makeView(e);
        e.controller->setDurationMs(duration(true));
        out.push_back(e.controller);
      }
    }
    if (!out.empty() && mounted()) setState();
    for (auto& c : out) c->reverse();
  }

  Entry* entry(std::int64_t serial) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [serial](const Entry& e) { return e.serial == serial; });
    return it == _entries.end() ? nullptr : &*it;
  }

  // The waiting entry is built: it is laid out now (or by the next frame, when built in one), and
  // the fades begin with the next frame, as a glide to its size does, so both end in one frame and
  // it gives its layer back only then.
  void comeIn(std::int64_t serial) {
    Entry* e = entry(serial);
    if (!e || !e->waiting || !mounted()) return;
    e->waiting = false;
    e->view = makeView(*e);
    setState();
    // What it changes around it (a size that glides) is then painted ahead too, and the frame that
    // starts the fades only lays layers down.
    context().stage().layOutAhead();
    context().stage().scheduler().scheduleFrameCallback([this, serial, alive = _alive.guard()](std::int64_t) {
      Entry* in = alive && mounted() ? entry(serial) : nullptr;
      if (!in || in->leaving) return;
      AnimationControllerRef c = in->controller;
      leaveAll(serial);
      c->forward();
    });
  }

  // The shown entries make way for one being built, or no longer.
  void makeWay(bool on) {
    for (Entry& e : _entries) {
      if (e.leaving || e.waiting || e.makingWay == on) continue;
      e.makingWay = on;
      e.view = makeView(e);
    }
  }

  void handBackLayer(std::int64_t serial) {
    Entry* e = entry(serial);
    if (!e || !e->holdsLayer || !mounted()) return;
    context().stage().scheduler().scheduleFrameCallback([this, serial, alive = _alive.guard()](std::int64_t) {
      Entry* in = alive && mounted() ? entry(serial) : nullptr;
      if (!in || !in->holdsLayer) return;
      in->holdsLayer = false;
      in->view = makeView(*in);
      setState();
    });
  }

  void add(Ref child, bool animate) {
    Entry e;
    e.serial = _next++;
    e.child = std::move(child);
    e.controller = AnimationController::make({.durationMs = duration(false), .vsync = vsync()});
    e.animation = curved(e.controller, view().options.switchInCurve, view().options.switchOutCurve);
    const std::int64_t serial = e.serial;
    e.status = e.controller->listenStatus([this, serial](AnimationStatus s) {
      if (s == AnimationStatus::dismissed) {
        // Gone: dropped at the next build.
        std::erase_if(_entries, [serial](const Entry& x) { return x.serial == serial && x.leaving; });
        if (mounted()) setState();
      } else if (s == AnimationStatus::completed) {
        handBackLayer(serial);
      }
    });
    if (animate && view().options.buildInTurns) {
      makeWay(true);
      e.waiting = e.holdsLayer = true;
      e.turns = makeTurns([this, serial, alive = _alive.guard()] {
        if (alive) comeIn(serial);
      });
    }
    e.view = makeView(e);
    _entries.push_back(std::move(e));
    if (_entries.back().waiting) {
      // Laid out now, shown once built.
    } else if (animate) {
      _entries.back().controller->forward();
    } else {
      _entries.back().controller->setValue(1.0);
    }
    if (mounted()) setState();
  }

  std::vector<Entry> _entries;
  std::int64_t _next = 1;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> SwitcherView::createState() const { return std::make_unique<SwitcherState>(); }

}  // namespace

Ref AnimatedSwitcher(SwitcherOptions o, Ref child) { return make<SwitcherView>(std::move(o), std::move(child)); }

}  // namespace ui
