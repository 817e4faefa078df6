/*
 * Supplies theme colours, text styles, line icons and press feedback to the shared controls. An
 * icon is a path in a 24-unit square: icon() places a GlyphPainter in the tree, its paint() calls
 * paintGlyph(), and that sets origin and pen before strokeGlyph() picks the path. press() keeps a
 * pressed flag in its own state and animates the child's scale from it. circleButton() builds on
 * press() and adds the busy look and the tooltip.
 */
#include "core/widgets/widget_kit.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"

#include <cmath>
#include <numbers>

#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/tooltip/tooltip.h"

namespace bl::kit {

const Palette& colors(ui::Context& cx) {
  if (const AppTheme* theme = AppTheme::maybeOf(cx)) return theme->colors;
  return AppTheme::dark()->colors;
}

ui::TextStyle head(double size, int weight, ui::Color color, double letterSpacing, std::optional<double> height) {
  return AppTypography::head(size,
                             {.color = color, .height = height, .letterSpacing = letterSpacing, .weight = weight});
}

ui::TextStyle body(double size, int weight, ui::Color color, double letterSpacing, std::optional<double> height) {
  return AppTypography::body(size,
                             {.color = color, .height = height, .letterSpacing = letterSpacing, .weight = weight});
}

ui::TextStyle prose(double size, int weight, ui::Color color, double height) {
  return AppTypography::prose(color, size, {.height = height, .weight = weight});
}

namespace {

void strokeGlyph(ui::Canvas& c, Glyph g, double s, const ui::Paint& p) {
  // Maps the 24-unit grid to the drawn size: at s = 48 the centre, 12, lands on 24. Path
  // coordinates go through it, or they would not scale with the icon.
  auto P = [s](double v) { return v * s / 24; };
  ui::Path path;
  auto circle = [&](double cx, double cy, double r) { path.addOval({P(cx - r), P(cy - r), P(2 * r), P(2 * r)}); };
  auto line = [&](double x1, double y1, double x2, double y2) { path.moveTo(P(x1), P(y1)).lineTo(P(x2), P(y2)); };
  switch (g) {
    case Glyph::trayDown:
      line(12, 3, 12, 14);
      path.moveTo(P(7), P(9)).lineTo(P(12), P(14)).lineTo(P(17), P(9));
      path.moveTo(P(4), P(15)).lineTo(P(4), P(20)).lineTo(P(20), P(20)).lineTo(P(20), P(15));
      break;
    case Glyph::warning:
      path.moveTo(P(12), P(3)).lineTo(P(22), P(20)).lineTo(P(2), P(20)).close();
      line(12, 9, 12, 13.5);
      // A segment of 0.01 units is there for its round caps, which turn it into a dot as wide as
      // the stroke. With butt caps it would all but vanish.
      line(12, 17, 12, 17.01);
      break;
    case Glyph::info:
      circle(12, 12, 9);
      line(12, 11, 12, 16);
      line(12, 8, 12, 8.01);
      break;
    case Glyph::chevronLeft:
      path.moveTo(P(15), P(6)).lineTo(P(9), P(12)).lineTo(P(15), P(18));
      break;
    case Glyph::chevronRight:
      path.moveTo(P(9), P(6)).lineTo(P(15), P(12)).lineTo(P(9), P(18));
      break;
    case Glyph::playCircle:
      circle(12, 12, 9);
      path.moveTo(P(10), P(8.5)).lineTo(P(15.5), P(12)).lineTo(P(10), P(15.5)).close();
      break;
    // Both bookmarks share the notched outline; only the mark inside differs.
    case Glyph::bookmarkCheck:
    case Glyph::bookmarkPlus:
      path.moveTo(P(6), P(3))
          .lineTo(P(18), P(3))
          .lineTo(P(18), P(21))
          .lineTo(P(12), P(16.5))
          .lineTo(P(6), P(21))
          .close();
      if (g == Glyph::bookmarkCheck) {
        path.moveTo(P(9), P(9.5)).lineTo(P(11.2), P(11.7)).lineTo(P(15), P(7.8));
      } else {
        line(12, 7, 12, 12);
        line(9.5, 9.5, 14.5, 9.5);
      }
      break;
    case Glyph::eye:
      // The control points at y = 2 and y = 22 are not reached: each lid passes halfway to them,
      // at y = 7 and y = 17, which leaves room for the pupil of radius 3.
      path.moveTo(P(2), P(12)).quadTo(P(12), P(2), P(22), P(12)).quadTo(P(12), P(22), P(2), P(12)).close();
      circle(12, 12, 3);
      break;
    case Glyph::download:
      line(12, 4, 12, 15);
      path.moveTo(P(7), P(10)).lineTo(P(12), P(15)).lineTo(P(17), P(10));
      line(5, 20, 19, 20);
      break;
    case Glyph::brokenImage:
      path.addRRect({P(3), P(3), P(18), P(18)}, ui::Radius(P(2)));
      path.moveTo(P(3), P(16)).lineTo(P(8), P(11)).lineTo(P(12), P(15)).lineTo(P(15), P(12)).lineTo(P(21), P(18));
      circle(15.5, 8, 1.5);
      break;
    case Glyph::star: {
      // Ten points 36 degrees apart, alternating between radius 9.5 (tips) and 4.2 (notches). The
      // first angle is -90 degrees, so the star starts at its top tip, (12, 3).
      for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 9.5 : 4.2;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double x = 12 + r * std::cos(a), y = 12.5 + r * std::sin(a);
        if (i == 0)
          path.moveTo(P(x), P(y));
        else
          path.lineTo(P(x), P(y));
      }
      path.close();
      // The fill uses a copy because the pen itself is still needed: after the switch the same
      // path is stroked too, which rounds the tips.
      ui::Paint fill = p;
      fill.style = ui::PaintStyle::fill;
      c.drawPath(path, fill);
      break;
    }
    case Glyph::check:
      path.moveTo(P(5), P(12.5)).lineTo(P(10), P(17.5)).lineTo(P(19), P(7));
      break;
  }
  c.drawPath(path, p);
}

class GlyphPainter : public ui::Painter {
 public:
  GlyphPainter(Glyph g, ui::Color color, double stroke) : _g(g), _color(color), _stroke(stroke) {}
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    // The glyph takes the shorter side as its size and starts at the top left, so in a box that is
    // not square it stays undistorted but is not centred.
    paintGlyph(canvas, _g, {}, std::min(size.width, size.height), _color, _stroke);
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    // A painter of another type gives null here and counts as changed. A new field that affects
    // the drawing has to join the comparison, or the old picture would stay.
    const auto* o = dynamic_cast<const GlyphPainter*>(&old);
    return !o || o->_g != _g || o->_color != _color || o->_stroke != _stroke;
  }
  // The icon claims no pointer itself; taps are left to the control around it.
  bool hitTest(ui::Offset, ui::Size) const override { return false; }

 private:
  Glyph _g;
  ui::Color _color;
  double _stroke;
};

// The press wrapper's state: the scale follows the pressed flag.
class Press : public ui::StatefulView {
 public:
  explicit Press(PressOptions o, ui::Ref child) : o(std::move(o)), child(std::move(child)) {}
  const PressOptions o;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PressState : public ui::State<Press> {
 public:
  ui::Ref build(ui::Context&) override {
    const PressOptions& o = view().o;
    const bool enabled = static_cast<bool>(o.onTap);
    ui::GestureOptions g{.behavior = ui::HitBehavior::opaque};
    // Without onTap no tap handlers are set, so the pressed flag is never raised and the child
    // keeps scale 1. A secondary click is wired separately below and works either way.
    if (enabled) {
      g.onTapDown = [this](const ui::TapDetails&) { setPressed(true); };
      g.onTapCancel = [this] { setPressed(false); };
      g.onTap = [this] {
        // The press is released before the callback runs, since the callback may well close the
        // screen this control is on.
        setPressed(false);
        // The callback is read from the view at tap time, so a rebuild since the press is
        // respected. The local copy keeps the function alive if the call itself replaces the view.
        if (auto fn = view().o.onTap) fn();
      };
    }
    if (o.onSecondary) {
      g.onSecondaryTapUp = [this](const ui::TapDetails& d) {
        if (auto fn = view().o.onSecondary) fn(d.global);
      };
    }
    return ui::MouseRegion(
        {.cursor = enabled ? ui::MouseCursor::click : ui::MouseCursor::defer},
        ui::GestureDetector(
            g, ui::AnimatedScale(_pressed ? o.pressScale : 1.0,
                                 {.durationMs = 130, .curve = ui::Cubic(0.22, 0.61, 0.36, 1.0)}, view().child)));
  }

 private:
  void setPressed(bool on) {
    // A repeated value causes no rebuild, and a cancel that arrives after unmounting is dropped
    // instead of calling setState().
    if (on != _pressed && mounted()) setState([&] { _pressed = on; });
  }
  bool _pressed = false;
};

std::unique_ptr<ui::StateBase> Press::createState() const { return std::make_unique<PressState>(); }

}  // namespace

void paintGlyph(ui::Canvas& canvas, Glyph glyph, ui::Offset origin, double size, ui::Color color, double stroke) {
  canvas.save();
  canvas.translate(origin.x, origin.y);
  strokeGlyph(canvas, glyph, size,
              {.color = color,
               .style = ui::PaintStyle::stroke,
               .strokeWidth = stroke * size / 24,
               .cap = ui::StrokeCap::round,
               .join = ui::StrokeJoin::round});
  canvas.restore();
}

ui::Ref icon(Glyph glyph, double size, ui::Color color, double stroke) {
  return ui::CustomPaint({.painter = std::make_shared<GlyphPainter>(glyph, color, stroke), .size = {size, size}});
}

ui::Ref press(PressOptions o, ui::Ref child) { return ui::make<Press>(std::move(o), std::move(child)); }

ui::Ref circleButton(CircleButtonOptions o, ui::Ref iconView) {
  // While busy a plain ring at 45 % of the diameter replaces the icon, 15.3 for the default 34.
  ui::Ref content = o.busy ? ui::Sized({.width = o.size * 0.45, .height = o.size * 0.45},
                                       ui::Box({.decoration = {.shape = ui::Shape::circle,
                                                               .border = ui::Border::all(ui::Color(0xCCFFFFFF), 2)}}))
                           : iconView;
  ui::Ref button = ui::Box({.width = o.size,
                            .height = o.size,
                            .decoration = {.color = ui::Color(0x8C000000),
                                           .shape = ui::Shape::circle,
                                           .border = ui::Border::all(ui::Color(0x1FFFFFFF), 1)},
                            .alignment = ui::Alignment::center},
                           content);
  // A null onTap makes press() inert, so a busy button can't be started a second time. The tooltip
  // goes on outside it and still shows.
  button = press({.onTap = o.busy ? nullptr : o.onTap, .pressScale = 0.9}, button);
  if (!o.tooltip.empty()) button = ui::Tooltip({.message = o.tooltip}, button);
  return button;
}

}  // namespace bl::kit
