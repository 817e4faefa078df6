#include "core/widgets/skeleton.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

#include "core/theme/app_colors.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/render_view.h"
#include "ui/shape_fill.h"

namespace bl {

namespace {

class RenderSkeletonBlock;

// Paints the child, then the band over it where the child has painted. When all the child paints
// are skeleton blocks, each lays the band over itself as it paints: no group to clear, fill again
// and blend, which over a page-wide placeholder cost most of a frame.
class RenderShimmer : public ui::RenderBox {
 public:
  struct Props {
    double value = 0;  // 0 to 1 along the sweep; none when still
    bool still = true;
    ui::Color highlight;
    bool operator==(const Props&) const = default;
  };
  // The band as a block paints it: its gradient from `left` (the shimmer's space), `width` long.
  struct Band {
    double left = 0, width = 0;
    ui::Color highlight;
  };
  explicit RenderShimmer(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    const Props was = _p;
    if (!ui::assignChanged(_p, p)) return;
    if (was.still || _p.still || !(was.highlight == _p.highlight)) {
      markNeedsPaint();
      return;
    }
    // Only the band moved: what changed lies where it lit and where it lights now.
    const std::optional<ui::Rect> before = litStrip(was.value), now = litStrip(_p.value);
    if (before && now) {
      markNeedsPaintWithin(before->expandToInclude(*now));
    } else if (before || now) {
      markNeedsPaintWithin(before ? *before : *now);
    }
  }
  void performLayout() override {
    layoutChildAndTakeSize(constraints());
    _blocksLayBand = child() && onlyBlocksPaint(*child());
  }
  // Still, or with blocks that lay the band, it paints nothing of its own: what lies under the
  // blocks need not be painted.
  bool paintsOnlyChildren() const override { return _p.still || _blocksLayBand; }
  // For a block below it, while the band sweeps and blocks lay it.
  std::optional<Band> bandForBlocks() const {
    if (_p.still || !_blocksLayBand) return std::nullopt;
    const double w = size().width;
    return Band{.left = (2 * _p.value - 1) * w, .width = w, .highlight = _p.highlight};
  }
  void paint(ui::PaintContext& cx, ui::Offset offset) override {
    ui::RenderBox* c = child();
    if (!c) return;
    if (_p.still || _blocksLayBand) {
      cx.paintChild(*c, offset);
      return;
    }
    // The band is clear beyond its middle three fifths: only that strip of the box needs the
    // group (a group costs a clear, the child again and a blend over all it holds); the rest
    // of the child is painted straight. Both edges lie on whole device pixels, so the two parts
    // meet without a seam.
    cairo_t* cr = cx.cr();
    const double w = size().width;
    const double shift = (2 * _p.value - 1) * w;
    const double bandLeft = offset.x + shift;
    auto deviceX = [cr](double x, bool up) {
      double y = 0;
      cairo_user_to_device(cr, &x, &y);
      x = up ? std::ceil(x) : std::floor(x);
      cairo_device_to_user(cr, &x, &y);
      return x;
    };
    const double from = deviceX(std::max(offset.x, bandLeft + 0.2 * w), false);
    const double to = deviceX(std::min(offset.x + w, bandLeft + 0.8 * w), true);
    if (to <= from) {
      cx.paintChild(*c, offset);
      return;
    }
    const double top = offset.y - size().height, tall = 3 * size().height;
    cairo_save(cr);
    cairo_rectangle(cr, offset.x - w, top, from - (offset.x - w), tall);
    cairo_rectangle(cr, to, top, offset.x + 2 * w - to, tall);
    cairo_clip(cr);
    cx.paintChild(*c, offset);
    cairo_restore(cr);
    cairo_pattern_t* group = cx.group({from, offset.y, to - from, size().height}, [&] {
      cx.paintChild(*c, offset);
      cairo_pattern_t* band = cairo_pattern_create_linear(bandLeft, 0, bandLeft + w, 0);
      const ui::Color h = _p.highlight;
      auto stop = [&](double at, double alpha) {
        cairo_pattern_add_color_stop_rgba(band, at, h.red() / 255.0, h.green() / 255.0, h.blue() / 255.0,
                                          alpha * h.opacity());
      };
      stop(0.2, 0);
      stop(0.5, 1);
      stop(0.8, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
      cairo_set_source(cr, band);
      cairo_rectangle(cr, from, offset.y, to - from, size().height);
      cairo_fill(cr);
      cairo_pattern_destroy(band);
    });
    cairo_set_source(cr, group);
    cairo_paint(cr);
    cairo_pattern_destroy(group);
  }

 private:
  static bool onlyBlocksPaint(const ui::RenderBox& box);
  // Where the band at value lights the box (a logical pixel wider each side, for the device
  // pixels its edges are rounded out to), none when it lies beyond the box.
  std::optional<ui::Rect> litStrip(double value) const {
    const double w = size().width;
    const double shift = (2 * value - 1) * w;
    const double from = std::max(0.0, shift + 0.2 * w) - 1, to = std::min(w, shift + 0.8 * w) + 1;
    if (to - from <= 2) return std::nullopt;
    return ui::Rect{from, 0, to - from, size().height};
  }
  Props _p;
  bool _blocksLayBand = false;
};

// A placeholder block: a muted shape, and the band of the shimmer above it laid over it.
class RenderSkeletonBlock : public ui::RenderBox {
 public:
  struct Props {
    std::optional<double> width, height;
    double radius = 8;
    ui::Color color;
    bool operator==(const Props&) const = default;
  };
  explicit RenderSkeletonBlock(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    const Props was = _p;
    if (!ui::assignChanged(_p, p)) return;
    if (was.width != _p.width || was.height != _p.height) markNeedsLayout();
    markNeedsPaint();
  }
  // As a box of that size, or of all the room given on a side without one.
  void performLayout() override {
    const ui::Constraints& k = constraints();
    auto side = [](std::optional<double> want, double min, double max) {
      if (want) return std::clamp(*want, min, max);
      return std::isfinite(max) ? max : min;
    };
    setSize({side(_p.width, k.minWidth, k.maxWidth), side(_p.height, k.minHeight, k.maxHeight)});
  }
  void paint(ui::PaintContext& cx, ui::Offset offset) override {
    const ui::Rect r = ui::Rect::fromOffsetSize(offset, size());
    const ui::Decoration plain{.color = _p.color, .radius = _p.radius};
    const RenderShimmer* shimmer = shimmerAbove();
    const std::optional<RenderShimmer::Band> band = shimmer ? shimmer->bandForBlocks() : std::nullopt;
    cairo_t* cr = cx.cr();
    // The band's left edge here, from where this block lies in the shimmer; what it lights of the
    // block, on whole device pixels so the plain part and the lit part meet without a seam.
    const double left = band ? offset.x + band->left - (localToGlobal({}).x - shimmer->localToGlobal({}).x) : 0;
    const double from = band ? deviceX(cr, std::max(r.x, left + 0.2 * band->width), false) : 0;
    const double to = band ? deviceX(cr, std::min(r.right(), left + 0.8 * band->width), true) : 0;
    if (!band || to <= from || _p.color.alpha() != 255) {
      ui::paintDecoration(cr, r, plain, cx.devicePixelRatio());
      if (band && to > from) lightOver(cr, r, *band, left, from, to);
      return;
    }
    // Beside the band the plain fill; under it one fill of the colour the band lights.
    cairo_save(cr);
    cairo_rectangle(cr, r.x - 1, r.y - 1, from - r.x + 1, r.height + 2);
    cairo_rectangle(cr, to, r.y - 1, r.right() + 1 - to, r.height + 2);
    cairo_clip(cr);
    ui::paintDecoration(cr, r, plain, cx.devicePixelRatio());
    cairo_restore(cr);
    const ui::Color h = band->highlight;
    const ui::Color lit = ui::Color::lerp(_p.color, h.withOpacity(1), h.opacity());
    fillStrip(cr, r, left, band->width, from, to, {{0.2, _p.color}, {0.5, lit}, {0.8, _p.color}});
  }

  // Opaque, the page's fill under it is left out: between the rounded corners, the wider band.
  ui::Rect opaqueRect() const override {
    if (_p.color.alpha() != 255) return {};
    const double w = size().width, h = size().height;
    const double r = std::clamp(_p.radius, 0.0, std::min(w, h) / 2);
    return w >= h ? ui::Rect::fromLTRB(0, r, w, h - r) : ui::Rect::fromLTRB(r, 0, w - r, h);
  }

 private:
  static double deviceX(cairo_t* cr, double x, bool up) {
    double y = 0;
    cairo_user_to_device(cr, &x, &y);
    x = up ? std::ceil(x) : std::floor(x);
    cairo_device_to_user(cr, &x, &y);
    return x;
  }
  // The block's shape between from and to, filled with a gradient along the band (through the
  // kept mask of its shape, as its plain fill is).
  void fillStrip(cairo_t* cr, const ui::Rect& r, double left, double width, double from, double to,
                 std::initializer_list<std::pair<double, ui::Color>> stops) const {
    cairo_save(cr);
    cairo_rectangle(cr, from, r.y - 1, to - from, r.height + 2);
    cairo_clip(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(left, 0, left + width, 0);
    for (const auto& [at, c] : stops)
      cairo_pattern_add_color_stop_rgba(p, at, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
    ui::fillShapeWith(cr, r, {.radius = ui::Radius(_p.radius)}, p);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
  }
  // The band over a block whose colour lets what lies under it through.
  void lightOver(cairo_t* cr, const ui::Rect& r, const RenderShimmer::Band& band, double left, double from,
                 double to) const {
    const ui::Color h = band.highlight, clear = h.withOpacity(0);
    fillStrip(cr, r, left, band.width, from, to, {{0.2, clear}, {0.5, h}, {0.8, clear}});
  }
  const RenderShimmer* shimmerAbove() const {
    for (const ui::RenderBox* b = parent(); b; b = b->parent())
      if (auto* s = dynamic_cast<const RenderShimmer*>(b)) return s;
    return nullptr;
  }
  Props _p;
};

// Every box below paints only its children or is a block.
bool RenderShimmer::onlyBlocksPaint(const ui::RenderBox& box) {
  if (dynamic_cast<const RenderSkeletonBlock*>(&box)) return true;
  // A clip that lets its children's pixels through paints none of its own.
  if (!box.paintsOnlyChildren() && !(box.clipsChildren() && box.passesChildrenThrough())) return false;
  return std::all_of(box.children().begin(), box.children().end(),
                     [](const ui::RenderBox* c) { return onlyBlocksPaint(*c); });
}

class SkeletonShimmerState : public ui::AnimatedState<SkeletonShimmer> {
 public:
  void initState() override {
    _c = ui::AnimationController::make({.durationMs = 1400, .vsync = vsync()});
    _sub = _c->listen([this] { setState(); });
  }
  void didChangeDependencies() override {
    ui::AnimatedState<SkeletonShimmer>::didChangeDependencies();
    const ui::MediaData* m = ui::MediaQuery::maybeOf(context());
    _reduced = ui::reducedMotion() || (m && m->disableAnimations);
    if (_reduced) {
      _c->stop();
    } else if (!_c->isRunning()) {
      _c->repeat();
    }
  }
  void dispose() override {
    _sub = {};
    _c->stop();
  }
  ui::Ref build(ui::Context& cx) override {
    ui::MediaQuery::maybeOf(cx);  // hears the environment
    return ui::make<ui::RenderView<RenderShimmer>>(
        RenderShimmer::Props{.value = _c->value(), .still = _reduced, .highlight = c(cx).highlight},
        ui::Refs{view().child});
  }
  bool running() const { return _c->isRunning(); }

 private:
  ui::AnimationControllerRef _c;
  base::Subscription _sub;
  bool _reduced = false;
};

}  // namespace

ui::Ref Skeleton::build(ui::Context& cx) const {
  return ui::make<ui::RenderView<RenderSkeletonBlock>>(
      RenderSkeletonBlock::Props{.width = width, .height = height, .radius = radius, .color = c(cx).muted}, ui::Refs{});
}

ui::Ref SkeletonLine::build(ui::Context&) const {
  ui::Ref block = ui::make<Skeleton>(o.width, o.height, o.height / 2);
  if (!o.width && !o.widthFactor) return block;
  if (o.widthFactor) {
    return ui::FractionallySized({.widthFactor = *o.widthFactor, .alignment = ui::Alignment::centerLeft},
                                 ui::make<Skeleton>(std::nullopt, o.height, o.height / 2));
  }
  return ui::Align({.alignment = ui::Alignment::centerLeft, .heightFactor = 1}, block);
}

ui::Ref SkeletonPosterCard::build(ui::Context&) const {
  auto line = [](double factor, double height) {
    return ui::Sized({.height = height},
                     ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = factor, .height = height}));
  };
  ui::Refs col{ui::AspectRatio(15.0 / 22.0, ui::make<Skeleton>(std::nullopt, std::nullopt, 14)), ui::Gap(8),
               line(0.92, 12), ui::Gap(7), line(0.55, 12)};
  if (thirdLine) {
    col.push_back(ui::Gap(7));
    col.push_back(line(0.40, 11));
  }
  col.push_back(ui::Gap(10));
  col.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                        {ui::make<Skeleton>(46, 20, 10), ui::Gap(6), ui::make<Skeleton>(40, 20, 10)}));
  return ui::Sized(
      {.width = width},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min}, std::move(col)));
}

std::unique_ptr<ui::StateBase> SkeletonShimmer::createState() const { return std::make_unique<SkeletonShimmerState>(); }

}  // namespace bl
