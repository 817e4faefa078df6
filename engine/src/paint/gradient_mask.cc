/*
 * Shows a child through a gradient: the child is painted into a group, which is then laid down
 * with the gradient as its mask. Cairo reads a mask's alpha alone, so the child fades where the
 * gradient does and the gradient's colours play no part.
 */
#include "ui/gradient_mask.h"

#include "ui/render_view.h"

namespace ui {

namespace {

struct RenderGradientMask final : RenderBox {
  struct Props {
    Gradient gradient;
    bool operator==(const Props&) const = default;
  };
  explicit RenderGradientMask(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (assignChanged(_p, p)) markNeedsPaint();
  }
  bool clipsChildren() const override { return true; }
  void paint(PaintContext& cx, Offset offset) override {
    const Rect box = Rect::fromOffsetSize(offset, size());
    // Without a gradient the child is painted straight through, sparing the group.
    if (_p.gradient.isNone()) {
      RenderBox::paint(cx, offset);
      return;
    }
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    cairo_pattern_t* content = cx.group(box, [&] { RenderBox::paint(cx, offset); });
    cairo_pattern_t* mask = _p.gradient.pattern(box);
    cairo_set_source(cr, content);
    cairo_mask(cr, mask);
    // Cairo holds its own reference to the source, so both patterns can be released before the
    // restore.
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
    cairo_restore(cr);
  }
  Props _p;
};

}  // namespace

Ref GradientMask(Gradient gradient, Ref child) {
  return make<RenderView<RenderGradientMask>>(RenderGradientMask::Props{std::move(gradient)},
                                              child ? Refs{std::move(child)} : Refs{});
}

}  // namespace ui
