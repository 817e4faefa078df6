/*
 * Draws the shell's line icons and wraps content into a pressable control. ShellIcon gives a mark
 * to a painter that gathers its shapes into one path and strokes it once. Pressable holds a
 * pressed flag and a focus node in its state, so mouse, touch and keyboard all end in the same
 * onTap.
 */
#include "features/shell/shell_controls.h"

#include <cmath>
#include <numbers>

#include "ui/animation/implicit.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"

namespace bl {

namespace {

// Line icons on a 24-unit canvas.
class IconPainter final : public ui::Painter {
 public:
  IconPainter(ShellMark mark, ShellIconOptions o) : _mark(mark), _o(o) {}

  void paint(ui::Canvas& canvas, ui::Size size) const override {
    // Coordinates are written in 24ths of the width: at 48 wide k is 2, so a point at 12 lands on
    // 24. The stroke width scales along, keeping the icon's weight in proportion.
    const double k = size.width / 24;
    auto P = [k](double x, double y) { return ui::Offset{x * k, y * k}; };
    ui::Paint stroke{.color = _o.color,
                     .style = ui::PaintStyle::stroke,
                     .strokeWidth = _o.stroke * k,
                     .cap = ui::StrokeCap::round,
                     .join = ui::StrokeJoin::round};
    ui::Path p;
    // Each call starts a new subpath with moveTo, so separate strokes of an icon are not joined.
    // Without close the ends stay open and get the round caps.
    auto poly = [&](std::initializer_list<ui::Offset> pts, bool close = false) {
      bool first = true;
      for (auto q : pts) {
        if (first)
          p.moveTo(q.x, q.y);
        else
          p.lineTo(q.x, q.y);
        first = false;
      }
      if (close) p.close();
    };
    auto rect = [&](double x, double y, double w, double h, double r) {
      p.addRRect(ui::Rect{x * k, y * k, w * k, h * k}, r * k);
    };
    // Takes centre and radius, while the path wants a bounding box: circle(12, 12, 9) becomes a
    // box at 3, 3 with sides of 18.
    auto circle = [&](double x, double y, double r) {
      p.addOval(ui::Rect{(x - r) * k, (y - r) * k, 2 * r * k, 2 * r * k});
    };
    switch (_mark) {
      case ShellMark::home:
        poly({P(3.5, 10.5), P(12, 3.5), P(20.5, 10.5)});
        poly({P(5.5, 9), P(5.5, 20), P(18.5, 20), P(18.5, 9)});
        poly({P(10, 20), P(10, 14), P(14, 14), P(14, 20)});
        break;
      case ShellMark::browse:
        circle(12, 12, 8.5);
        // Closed into a four-cornered needle; the other line shapes here are left open.
        poly({P(15.5, 8.5), P(13.5, 13.5), P(8.5, 15.5), P(10.5, 10.5)}, true);
        break;
      case ShellMark::search:
        circle(11, 11, 6.5);
        poly({P(16, 16), P(20.5, 20.5)});
        break;
      case ShellMark::collection:
        rect(4, 7, 16, 13, 2.5);
        poly({P(6.5, 4), P(17.5, 4)});
        break;
      case ShellMark::circles:
        circle(9, 9, 3.5);
        circle(16.5, 10, 2.8);
        poly({P(3.5, 19.5), P(3.8, 17.5), P(6, 15), P(9, 14.5), P(12, 15), P(14.2, 17.5), P(14.5, 19.5)});
        poly({P(16, 14.6), P(18.5, 15), P(20.3, 17), P(20.5, 19)});
        break;
      // Both marks share one drawing, an arrow pointing down to a line.
      case ShellMark::download:
      case ShellMark::update:
        poly({P(12, 4), P(12, 15)});
        poly({P(7.5, 10.5), P(12, 15), P(16.5, 10.5)});
        poly({P(5, 19.5), P(19, 19.5)});
        break;
      case ShellMark::games:
        rect(3.5, 7.5, 17, 10, 4.5);
        poly({P(8, 10.5), P(8, 14.5)});
        poly({P(6, 12.5), P(10, 12.5)});
        // So small that a stroke of 1.2 units or more fills the ring, and it reads as a dot.
        circle(15.5, 11.5, 0.6);
        circle(17.5, 13.5, 0.6);
        break;
      case ShellMark::account:
        circle(12, 12, 9);
        circle(12, 10, 3.2);
        poly({P(6.5, 18.3), P(8.5, 15.8), P(12, 15), P(15.5, 15.8), P(17.5, 18.3)});
        break;
      case ShellMark::panel:
        rect(3.5, 4.5, 17, 15, 2.5);
        poly({P(9.5, 4.5), P(9.5, 19.5)});
        break;
      case ShellMark::pin:
        poly({P(9, 3.5), P(15, 3.5)});
        // The outline is open at the top, where the bar drawn before it closes the gap between 10
        // and 14.
        poly({P(10, 3.5), P(10, 9), P(6.5, 13.5), P(17.5, 13.5), P(14, 9), P(14, 3.5)});
        poly({P(12, 13.5), P(12, 20.5)});
        break;
    }
    canvas.drawPath(p, stroke);
  }

  // Compares everything paint() and the icon's size depend on. A new field in ShellIconOptions
  // that changes the drawing must be added here, or the old picture may stay.
  bool shouldRepaint(const ui::Painter& old) const override {
    const auto& o = static_cast<const IconPainter&>(old);
    return o._mark != _mark || o._o.color != _o.color || o._o.stroke != _o.stroke || o._o.size != _o.size;
  }

 private:
  ShellMark _mark;
  ShellIconOptions _o;
};

// Only carries the options and child; the pressed flag and focus node live in PressableState, so
// they outlast a rebuild with new options.
class PressableView final : public ui::StatefulView {
 public:
  PressableView(PressableOptions o, ui::Ref child) : options(std::move(o)), child(std::move(child)) {}
  const PressableOptions options;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PressableState final : public ui::State<PressableView> {
 public:
  ui::Ref build(ui::Context&) override {
    const PressableOptions& o = view().options;
    // Reads the options when called, not when built, so the current onTap runs. An empty onTap
    // makes the press do nothing.
    auto tap = [this] {
      if (view().options.onTap) view().options.onTap();
    };
    return ui::Focus(
        {.node = &_node,
         .onKey =
             [tap](const ui::KeyEvent& e) {
               // Acts on the key going down and reports it handled; the release and other keys are
               // ignored. Keys call tap() directly, so they do not show the press scale.
               if (e.down && (e.key == "Return" || e.key == "KP_Enter" || e.key == "space")) {
                 tap();
                 return ui::KeyResult::handled;
               }
               return ui::KeyResult::ignored;
             }},
        ui::MouseRegion(
            {.cursor = ui::MouseCursor::click},
            ui::GestureDetector({.onTapDown = [this](const ui::TapDetails&) { setState([this] { _pressed = true; }); },
                                 .onTap =
                                     [this, tap] {
                                       // The flag is cleared before the callback runs, as onTap
                                       // may lead to this view being removed. A cancelled tap
                                       // clears it too, so the child cannot stay shrunk.
                                       setState([this] { _pressed = false; });
                                       tap();
                                     },
                                 .onTapCancel = [this] { setState([this] { _pressed = false; }); },
                                 .behavior = ui::HitBehavior::opaque},
                                ui::AnimatedScale(_pressed ? o.pressScale : 1.0, {.durationMs = 130}, view().child))));
  }

 private:
  ui::FocusNode _node;
  bool _pressed = false;
};

std::unique_ptr<ui::StateBase> PressableView::createState() const { return std::make_unique<PressableState>(); }

}  // namespace

ui::Ref ShellIcon(ShellMark mark, ShellIconOptions o) {
  // The square size given here is what paint() receives to work out its scale, unless the layout
  // forces another.
  return ui::CustomPaint({.painter = std::make_shared<IconPainter>(mark, o), .size = {o.size, o.size}});
}

ui::Ref Pressable(PressableOptions o, ui::Ref child) { return ui::make<PressableView>(std::move(o), std::move(child)); }

}  // namespace bl
