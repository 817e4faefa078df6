// What the scroll views share: the axis helpers, the scrollbar's thumb and the viewport base that
// follows its controller and clips.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "base/observe/subscription.h"
#include "ui/render_box.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/semantics.h"
#include "ui/stage.h"

namespace ui::detail {

inline bool vertical(ScrollAxis a) { return a == ScrollAxis::vertical; }
inline double mainOf(ScrollAxis a, Size s) { return vertical(a) ? s.height : s.width; }
inline double crossOf(ScrollAxis a, Size s) { return vertical(a) ? s.width : s.height; }
inline Offset at(ScrollAxis a, double main, double cross) {
  return vertical(a) ? Offset{cross, main} : Offset{main, cross};
}
inline Constraints itemConstraints(ScrollAxis a, double cross, std::optional<double> main) {
  if (vertical(a)) return {cross, cross, main.value_or(0), main.value_or(kInfinity)};
  return {main.value_or(0), main.value_or(kInfinity), cross, cross};
}

// The scrollbar's thumb along a viewport of extent vp: its length and where it starts.
struct Thumb {
  double length = 0, start = 0, travel = 0, range = 0;
};
inline std::optional<Thumb> thumbOf(const ScrollController& c, double vp) {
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
inline std::optional<Rect> thumbRect(Size size, ScrollAxis axis, const ScrollController& c) {
  const std::optional<Thumb> thumb = thumbOf(c, mainOf(axis, size));
  if (!thumb) return std::nullopt;
  const double len = thumb->length;
  const double pos = thumb->start;
  const double thick = 6, inset = 2;
  return vertical(axis) ? Rect{size.width - thick - inset, pos, thick, len}
                        : Rect{pos, size.height - thick - inset, len, thick};
}

inline void paintScrollbar(cairo_t* cr, Offset offset, Size size, ScrollAxis axis, const ScrollController& c) {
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
    _sub = c ? c->listen([this] {
      if (!_ignoringOwnScroll) markNeedsLayout();
    })
             : base::Subscription();
  }
  bool clipsChildren() const override { return true; }
  // A scroll view is read as a list that a reader can page through.
  void describeSemantics(SemanticsConfig& c) const override {
    c.role = SemanticsRole::list;
    c.container = true;
    if (!_followed || _followed->maxExtent() <= _followed->minExtent()) return;
    ScrollController* sc = _followed;
    c.actions.scroll = [sc, page = std::max(std::max(size().width, size().height) * 0.8, 1.0)](bool forward) {
      sc->jumpTo(std::clamp(sc->offset() + (forward ? page : -page), sc->minExtent(), sc->maxExtent()));
    };
  }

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
  // While the viewport moves its own offset in its layout, it does not hear itself.
  struct IgnoringOwnScroll {
    explicit IgnoringOwnScroll(ViewportBase& v) : v(v) { v._ignoringOwnScroll = true; }
    ~IgnoringOwnScroll() { v._ignoringOwnScroll = false; }
    ViewportBase& v;
  };
  // The offset moved with the content (an anchored layout): the pixels painted did not move.
  void movedContentBy(double delta) {
    if (_painted) _paintedOffset += delta;
  }
  ScrollController* _followed = nullptr;
  base::Subscription _sub;
  bool _ignoringOwnScroll = false;
  bool _painted = false;
  double _paintedOffset = 0;
  std::optional<Rect> _paintedThumb;
};

// ---- a viewport around one child

}  // namespace ui::detail
