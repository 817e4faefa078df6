#pragma once
// The round translucent button laid over pictures and the player, and the
// desktop-only tooltip wrapper every control uses.
//
//   bl::OverlayCircleButton({.icon = bl::AppIcons::playCircle, .diameter = 40, .iconSize = 20,
//                            .onTap = play, .tooltip = tr("Stream")})
//   bl::withDesktopTooltip(cx, tr("Back"), backButton)

#include <functional>
#include <optional>
#include <string>

#include "core/widgets/app_icon.h"
#include "ui/decoration.h"
#include "ui/view.h"

namespace bl {

// The child alone without a message or outside the desktop layout; else in a tooltip.
ui::Ref withDesktopTooltip(ui::Context& cx, std::optional<std::string> message, ui::Ref child);

struct OverlayCircleButtonOptions {
  IconData icon;
  double diameter = 40;
  double iconSize = 20;
  // White at 85 % when absent.
  std::optional<ui::Color> color;
  std::function<void()> onTap;
  std::optional<std::string> tooltip;
  // A spinner in place of the icon; taps still arrive.
  bool busy = false;
  // What a screen reader calls it, also where no tooltip shows.
  std::string semanticLabel;
};

class OverlayCircleButtonView : public ui::StatelessView {
 public:
  explicit OverlayCircleButtonView(OverlayCircleButtonOptions o) : options(std::move(o)) {}
  const OverlayCircleButtonOptions options;
  ui::Ref build(ui::Context& cx) const override;
};

ui::Ref OverlayCircleButton(OverlayCircleButtonOptions o);
// The button's disc: translucent black, a faint ring and a soft drop shadow.
ui::Decoration overlayCircleDecoration();

// A turning arc (the busy mark of small buttons).
ui::Ref Spinner(double size, ui::Color color, double stroke = 1.8);

}  // namespace bl
