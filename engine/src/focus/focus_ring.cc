#include "ui/focus/focus_ring.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "ui/canvas.h"
#include "ui/render_box.h"
#include "ui/render_view.h"
#include "ui/stage.h"

namespace ui {

FocusRingPlace focusRingPlace(const FocusRingOptions& o, Size size, const Rect* room) {
  Rect rect = Rect::fromOffsetSize({}, size).inflate(o.outset);
  // The stroke straddles its path: half of it must lie inside the room too.
  if (room) rect = rect.intersect(room->inflate(-o.width / 2));
  if (rect.isEmpty()) return {};
  const double corner = std::min(std::min(size.width, size.height) / 2, o.maxRadius) + o.outset;
  return {rect, std::min(corner, std::min(rect.width, rect.height) / 2)};
}

namespace {

struct RenderFocusRing final : RenderBox {
  struct Props {
    FocusRingOptions o;
    bool operator==(const Props& p) const {
      return p.o.shown == o.shown && p.o.color == o.color && p.o.outset == o.outset && p.o.width == o.width &&
             p.o.maxRadius == o.maxRadius;
    }
  };
  explicit RenderFocusRing(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsPaint();
  }
  Rect paintBounds() const override {
    const Rect own = Rect::fromOffsetSize({}, size());
    return _p.o.shown ? own.inflate(_p.o.outset + _p.o.width) : own;
  }

  // The part of this box's surroundings that every clipping ancestor lets through, here.
  std::optional<Rect> room() const {
    std::optional<Rect> out;
    const Offset here = localToGlobal({0, 0});
    for (const RenderBox* a = parent(); a; a = a->parent()) {
      if (!a->clipsChildren()) continue;
      const Offset at = a->localToGlobal({0, 0});
      const Rect r = a->clipInterior().translate({at.x - here.x, at.y - here.y});
      out = out ? out->intersect(r) : r;
    }
    return out;
  }
  FocusRingPlace placeNow() const {
    const std::optional<Rect> r = room();
    return focusRingPlace(_p.o, size(), r ? &*r : nullptr);
  }

  void paint(PaintContext& cx, Offset offset) override {
    RenderBox::paint(cx, offset);
    if (!_p.o.shown) {
      _ringPainted = false;
      return;
    }
    const FocusRingPlace now = placeNow();
    // A paint clipped to a scroll's newly shown strip can move the ring: the rest of the old one
    // lies outside that clip, so the whole box is painted again on the next frame.
    if (_ringPainted && now != _painted) _repaintWhole = true;
    _painted = now;
    _ringPainted = true;
    if (!_painted.rect.isEmpty()) {
      cairo_t* cr = cx.cr();
      cairo_save(cr);
      cairo_translate(cr, offset.x, offset.y);
      Canvas canvas(cr, cx.devicePixelRatio());
      canvas.drawRRect(_painted.rect, Radius(_painted.radius),
                       {.color = _p.o.color, .style = PaintStyle::stroke, .strokeWidth = _p.o.width});
      cairo_restore(cr);
    }
    watchClips();
  }

  // A scroll moves the box under its clips without painting it again: after each frame while the
  // ring shows, a ring whose place changed is painted again.
  void watchClips() {
    if (_watching || !stage()) return;
    _watching = true;
    stage()->scheduler().addPostFrameCallback([this, alive = std::weak_ptr<int>(_alive)] {
      if (alive.expired()) return;
      _watching = false;
      if (!_p.o.shown || !stage()) return;
      if (std::exchange(_repaintWhole, false) || placeNow() != _painted) {
        markNeedsPaint();
      } else {
        watchClips();
      }
    });
  }

  Props _p;
  FocusRingPlace _painted;
  bool _watching = false;
  bool _ringPainted = false, _repaintWhole = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace

Ref FocusRing(FocusRingOptions o, Ref child) {
  return make<RenderView<RenderFocusRing>>(RenderFocusRing::Props{o}, Refs{std::move(child)});
}

}  // namespace ui
