/*
 * Builds the round overlay button and the small pieces it shares with other controls. The view
 * nests from the inside out: icon or spinner, centred on the decorated disc, wrapped in the tap
 * handler, and last in the tooltip if the layout is a desktop one.
 */
#include "overlay_circle_button.h"

#include "core/widgets/desktop_layout.h"
#include "core/widgets/tactile.h"
#include "ui/animation/transitions.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

ui::Ref Spinner(double size, ui::Color color, double stroke) {
  return ui::CircularProgress({.size = size, .color = color, .strokeWidth = stroke, .periodMs = 900});
}

ui::Ref withDesktopTooltip(ui::Context& cx, std::optional<std::string> message, ui::Ref child) {
  // An empty string counts as no message, and the null test has to precede the dereferences.
  if (!message || message->empty() || !desktopLayout(cx)) return child;
  return ui::Tooltip({.message = std::move(*message)}, std::move(child));
}

ui::Ref OverlayCircleButtonView::build(ui::Context& cx) const {
  const OverlayCircleButtonOptions& o = options;
  // A given colour serves both states; without one the spinner is full white while the icon is
  // white at 85 %.
  const ui::Ref inner =
      o.busy
          ? Spinner(o.iconSize, o.color.value_or(ui::Color::white), 1.8)
          : AppIcon(o.icon,
                    {.size = o.iconSize, .stroke = 1.8, .color = o.color.value_or(ui::Color::white.withOpacity(0.85))});
  ui::Ref disc =
      ui::Box({.width = o.diameter, .height = o.diameter, .decoration = overlayCircleDecoration()}, ui::Center(inner));
  // The tap handler encloses the whole disc, so the area around the icon answers too.
  return withDesktopTooltip(
      cx, o.tooltip, Tactile({.onTap = o.onTap, .scale = 0.9, .semanticLabel = o.semanticLabel}, std::move(disc)));
}

ui::Ref OverlayCircleButton(OverlayCircleButtonOptions o) { return ui::make<OverlayCircleButtonView>(std::move(o)); }

ui::Decoration overlayCircleDecoration() {
  return {.color = ui::Color::black.withOpacity(0.5),
          .shape = ui::Shape::circle,
          .border = ui::Border::all(ui::Color::white.withOpacity(0.15), 1),
          .shadows = {{.color = ui::Color::black.withOpacity(0.34), .offset = {0, 8}, .blur = 20}}};
}

}  // namespace bl
