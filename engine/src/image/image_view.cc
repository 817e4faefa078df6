/*
 * Shows a picture from a source that may still have to be loaded, and draws already decoded
 * pictures. The state object asks the cache first, and on a miss starts a coroutine that reports
 * back through setState. Its build then picks the picture, the error view, the placeholder or an
 * empty box. Pictures end up in one render box, which works out its size from the constraints, the
 * options and the pixels. A generation counter and an alive guard keep late replies from touching
 * a state that has moved on.
 */
#include "ui/image/image_view.h"

#include <cmath>

#include "base/async/alive.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/reduced_motion.h"
#include "ui/animation/transitions.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/render_view.h"
#include "ui/semantics.h"

namespace ui {

namespace {

struct RenderRawImage final : RenderBox {
  struct Props {
    ImageRef image;
    RawImageOptions o;
    // setProps returns early on equality, so an option missing from this comparison would change
    // without any repaint.
    bool operator==(const Props& p) const {
      return image == p.image && o.width == p.o.width && o.height == p.o.height && o.fit == p.o.fit &&
             o.alignment == p.o.alignment && o.opacity == p.o.opacity && o.smooth == p.o.smooth &&
             o.wholePixels == p.o.wholePixels;
    }
  };
  explicit RenderRawImage(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (_p == p) return;
    _p = p;
    // A picture landing in a box whose size it does not decide (tight, or told) only repaints.
    if (!needsLayout() && sizeFor(constraints(), _p) == size()) {
      markNeedsPaint();
    } else {
      markNeedsLayout();
    }
  }
  static Size naturalSize(const Props& p) {
    return p.image ? Size{double(p.image->width()), double(p.image->height())} : Size{};
  }
  // Static and free of side effects, so setProps can ask what size new props would give before
  // choosing between paint and layout. A 200 x 100 picture with only width 100 set, under loose
  // constraints, comes out as 100 x 50. Without a picture the box takes the smallest size allowed.
  static Size sizeFor(const Constraints& given, const Props& p) {
    const Constraints c = given.tighten(p.o.width, p.o.height);
    const Size natural = naturalSize(p);
    if (c.isTight() || natural.isEmpty()) return c.smallest();
    return c.constrainWithAspect(natural);
  }
  void performLayout() override { setSize(sizeFor(constraints(), _p)); }
  // Must agree with the early return in paint: without a picture this box draws nothing itself.
  bool paintsOnlyChildren() const override { return !_p.image; }
  void paint(PaintContext& cx, Offset offset) override {
    if (!_p.image) return;
    paintImage(cx.cr(), *_p.image, Rect::fromOffsetSize(offset, size()),
               {.fit = _p.o.fit,
                .alignment = _p.o.alignment,
                .opacity = _p.o.opacity,
                .smooth = _p.o.smooth,
                .wholePixels = _p.o.wholePixels});
  }
  Props _p;
};

class ImageView final : public StatefulView {
 public:
  ImageView(ImageSource s, ImageOptions o) : source(std::move(s)), options(std::move(o)) {}
  std::unique_ptr<StateBase> createState() const override;
  ImageSource source;
  ImageOptions options;
};

class ImageState final : public AnimatedState<ImageView> {
 public:
  void didChangeDependencies() override {
    AnimatedState::didChangeDependencies();
    // The pixel ratio decides the decode width when only a box width is given.
    _dpr = MediaQuery::of(context()).devicePixelRatio;
    resolve();
  }
  void didUpdateView(const ImageView& old) override {
    const auto& o = view().options;
    const auto& p = old.options;
    // Sources are compared by key, so a rebuild that makes a new source object for the same
    // picture does not load again. If either is null, the pointers decide.
    const bool sameSource =
        (view().source && old.source) ? view().source->key() == old.source->key() : view().source == old.source;
    if (!sameSource || o.decodeWidth != p.decodeWidth || o.decodeHeight != p.decodeHeight || o.width != p.width ||
        &cache() != (p.cache ? p.cache : &ImageCache::instance())) {
      resolve();
    }
  }
  void dispose() override {
    // Makes the reply of any load still waiting fail its generation check.
    ++_generation;
    _fade.reset();
  }

  Ref build(Context& cx) override {
    const auto& o = view().options;
    const RawImageOptions raw{o.width, o.height, o.fit, o.alignment, o.opacity, o.smooth, o.wholePixels};
    if (_image) {
      // Once faded, the structure stays as it is: no element swap at the end of the fade.
      if (_fade) {
        auto fade = curved(_fade, o.fadeInCurve);
        ImageRef img = _image;
        return AnimatedBuilder(fade, [fade, img, raw](Context&, const Ref&) {
          RawImageOptions r = raw;
          // Multiplies rather than replaces: opacity 0.8 with the fade at 0.5 paints at 0.4.
          r.opacity *= fade->value();
          return RawImage(img, r);
        });
      }
      return RawImage(_image, raw);
    }
    Ref shown;
    // A failure without an error builder falls back to the placeholder, and without either to an
    // empty box.
    if (_failed) {
      if (o.error) {
        shown = o.error(cx, _error);
      } else if (o.placeholder) {
        shown = o.placeholder(cx);
      }
    } else if (o.placeholder) {
      shown = o.placeholder(cx);
    }
    if (o.width || o.height) return Sized({.width = o.width, .height = o.height}, shown);
    // An empty picture box of the same kind: the picture lands in it without a new element.
    if (!shown) return RawImage(nullptr, raw);
    return shown;
  }

 private:
  ImageCache& cache() const { return view().options.cache ? *view().options.cache : ImageCache::instance(); }

  // Explicit decode sizes win. The box width is used only when neither is given, turned into
  // device pixels and rounded up: 33.5 at ratio 1.5 is 50.25, so 51. The box height plays no part,
  // which is why didUpdateView does not compare it.
  DecodeSize decodeSize() const {
    const auto& o = view().options;
    DecodeSize d;
    if (o.decodeWidth) {
      d.width = *o.decodeWidth;
    } else if (o.width && !o.decodeHeight) {
      d.width = static_cast<int>(std::ceil(*o.width * _dpr));
    }
    if (o.decodeHeight) d.height = *o.decodeHeight;
    return d;
  }

  void resolve() {
    // Raised before the early returns, so a cached or null source also invalidates a load in
    // flight: a reply carrying 1 is dropped once the counter is 2.
    const std::uint64_t gen = ++_generation;
    const ImageSource source = view().source;
    _failed = false;
    _error.clear();
    if (!source) {
      _image = nullptr;
      return;
    }
    const DecodeSize size = decodeSize();
    if (ImageRef hit = cachedImage(source, size, cache())) {
      _image = std::move(hit);  // already decoded: no placeholder, no fade
      _fade.reset();
      return;
    }
    _image = nullptr;
    base::spawn(load(gen, source, size, &cache(), _alive.guard()));
  }

  // The state may be destroyed while this waits, so parameters are taken by value and no member is
  // read before alive has been checked.
  base::Task<void> load(std::uint64_t gen, ImageSource source, DecodeSize size, ImageCache* cache,
                        base::AliveGuard alive) {
    ImageRef image;
    std::string error;
    try {
      auto loading = loadImage(source, size, *cache);
      image = co_await loading;
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "image failed to load";
    }
    // A reply for a view that is gone, or for a source it no longer shows, is dropped.
    if (!alive || gen != _generation || !mounted()) co_return;
    setState([&] {
      // A null picture counts as a failure even if nothing was thrown; the error text is then
      // empty.
      if (!image) {
        _failed = true;
        _error = error;
        return;
      }
      _image = image;
      const std::int64_t ms = motionMs(view().options.fadeInMs);
      if (ms > 0) {
        _fade = AnimationController::make({.durationMs = ms, .vsync = vsync()});
        _fade->forward();
      }
    });
  }

  double _dpr = 1;
  ImageRef _image;
  bool _failed = false;
  std::string _error;
  std::uint64_t _generation = 0;
  AnimationControllerRef _fade;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> ImageView::createState() const { return std::make_unique<ImageState>(); }

}  // namespace

Ref RawImage(ImageRef image, RawImageOptions o) {
  return make<RenderView<RenderRawImage>>(RenderRawImage::Props{std::move(image), o});
}

Ref Image(ImageSource source, ImageOptions o) {
  if (o.semanticLabel.empty()) return make<ImageView>(std::move(source), std::move(o));
  // Copied out before o is moved into the view below.
  std::string label = o.semanticLabel;
  return Semantics({.label = std::move(label), .role = SemanticsRole::image},
                   make<ImageView>(std::move(source), std::move(o)));
}

}  // namespace ui
