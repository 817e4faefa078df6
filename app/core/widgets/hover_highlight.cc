/*
 * Lays a painted veil over the child and fades it as the mouse enters and leaves. The state holds
 * one flag, _hovered; the mouse region sets it, and the rebuild gives AnimatedOpacity its new
 * target.
 */
#include "hover_highlight.h"

#include <algorithm>
#include "core/widgets/desktop_layout.h"

#include "ui/animation/implicit.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"

namespace bl {

namespace {

// Painted, not laid out: it takes no hits, so the child below gets every event.
class Veil : public ui::Painter {
 public:
  explicit Veil(double radius) : radius(radius) {}
  const double radius;
  void paint(ui::Canvas& c, ui::Size s) const override {
    c.drawRRect({0, 0, s.width, s.height}, ui::Radius(radius), {.color = ui::Color::white.withOpacity(0.035)});
    // A stroke lies half on each side of its path, so the path is moved in by 0.5: at width 100 it
    // runs from 0.5 to 99.5 and the border covers 0 to 1. The radius shrinks equally, but not
    // below zero.
    c.drawRRect({0.5, 0.5, s.width - 1, s.height - 1}, ui::Radius(std::max(0.0, radius - 0.5)),
                {.color = ui::Color::white.withOpacity(0.16), .style = ui::PaintStyle::stroke, .strokeWidth = 1});
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    const auto* o = dynamic_cast<const Veil*>(&old);
    return !o || o->radius != radius;
  }
  bool hitTest(ui::Offset, ui::Size) const override { return false; }
};

class HoverHighlightState : public ui::State<HoverHighlight> {
 public:
  ui::Ref build(ui::Context& cx) override {
    if (!desktopLayout(cx)) return view().child;
    // The veil stays in the tree at opacity 0, or there would be nothing left to fade out.
    const ui::Ref veil = ui::AnimatedOpacity(_hovered ? 1.0 : 0.0, {.durationMs = 120},
                                             ui::CustomPaint({.painter = std::make_shared<Veil>(view().radius)}));
    return ui::MouseRegion({.onEnter = [this](const ui::PointerDetails&) { setHovered(true); },
                            .onExit = [this](const ui::PointerDetails&) { setHovered(false); },
                            .opaque = false},
                           ui::Stack({view().child, ui::PositionedFill(veil)}));
  }

 private:
  void setHovered(bool h) {
    // Rebuilds only on a real change.
    if (h != _hovered) setState([&] { _hovered = h; });
  }
  bool _hovered = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> HoverHighlight::createState() const { return std::make_unique<HoverHighlightState>(); }

}  // namespace bl
