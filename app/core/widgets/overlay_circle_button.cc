#include "overlay_circle_button.h"

#include <numbers>

#include "core/widgets/desktop_layout.h"
#include "core/widgets/tactile.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/transitions.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

class ArcPainter : public ui::Painter {
 public:
  ArcPainter(ui::Color color, double stroke, double turn) : color(color), stroke(stroke), turn(turn) {}
  const ui::Color color;
  const double stroke;
  const double turn;
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const double h = stroke / 2;
    canvas.drawArc(
        ui::Rect{h, h, size.width - stroke, size.height - stroke}, turn * 2 * std::numbers::pi, 1.5 * std::numbers::pi,
        false, {.color = color, .style = ui::PaintStyle::stroke, .strokeWidth = stroke, .cap = ui::StrokeCap::round});
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    const auto* o = dynamic_cast<const ArcPainter*>(&old);
    return !o || o->color != color || o->stroke != stroke || o->turn != turn;
  }
};

class SpinnerView : public ui::StatefulView {
 public:
  SpinnerView(double size, ui::Color color, double stroke) : size(size), color(color), stroke(stroke) {}
  const double size;
  const ui::Color color;
  const double stroke;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SpinnerState : public ui::AnimatedState<SpinnerView> {
 public:
  void initState() override {
    _turn = ui::AnimationController::make({.durationMs = 900, .vsync = vsync()});
    _turn->repeat();
  }
  void dispose() override { _turn->stop(); }
  ui::Ref build(ui::Context&) override {
    return ui::AnimatedBuilder(_turn, [this](ui::Context&, const ui::Ref&) {
      return ui::CustomPaint({.painter = std::make_shared<ArcPainter>(view().color, view().stroke, _turn->value()),
                              .size = {view().size, view().size}});
    });
  }

 private:
  ui::AnimationControllerRef _turn;
};

std::unique_ptr<ui::StateBase> SpinnerView::createState() const { return std::make_unique<SpinnerState>(); }

}  // namespace

ui::Ref Spinner(double size, ui::Color color, double stroke) { return ui::make<SpinnerView>(size, color, stroke); }

ui::Ref withDesktopTooltip(ui::Context& cx, std::optional<std::string> message, ui::Ref child) {
  if (!message || message->empty() || !desktopLayout(cx)) return child;
  return ui::Tooltip({.message = std::move(*message)}, std::move(child));
}

ui::Ref OverlayCircleButtonView::build(ui::Context& cx) const {
  const OverlayCircleButtonOptions& o = options;
  const ui::Ref inner =
      o.busy
          ? Spinner(o.iconSize, o.color.value_or(ui::Color::white), 1.8)
          : AppIcon(o.icon,
                    {.size = o.iconSize, .stroke = 1.8, .color = o.color.value_or(ui::Color::white.withOpacity(0.85))});
  ui::Ref disc = ui::Box(
      {.width = o.diameter,
       .height = o.diameter,
       .decoration = {.color = ui::Color::black.withOpacity(0.5),
                      .shape = ui::Shape::circle,
                      .border = ui::Border::all(ui::Color::white.withOpacity(0.15), 1),
                      .shadows = {{.color = ui::Color::black.withOpacity(0.34), .offset = {0, 8}, .blur = 20}}}},
      ui::Center(inner));
  return withDesktopTooltip(cx, o.tooltip, Tactile({.onTap = o.onTap, .scale = 0.9}, std::move(disc)));
}

ui::Ref OverlayCircleButton(OverlayCircleButtonOptions o) { return ui::make<OverlayCircleButtonView>(std::move(o)); }

}  // namespace bl
