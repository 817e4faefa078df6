/*
 * Draws the eye in one of two looks and hands it to Tactile inside a desktop tooltip. It holds no
 * state: the ring colour, the heavier stroke and the texts all derive from the watched flag on
 * each build, and a tap only calls onTap. The mark therefore changes when the owner rebuilds it
 * with a new flag.
 */
#include "watched_toggle.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl {

// build() spells out the same two strings for Tactile, so a change of wording belongs in both
// places.
std::string WatchedToggleView::semanticLabel() const {
  return options.watched ? tr("Watched. Tap to unmark") : tr("Mark as watched");
}

std::string WatchedToggleView::tooltip() const {
  return options.watched ? tr("Mark as not watched") : tr("Mark as watched");
}

ui::Ref WatchedToggleView::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  const bool on = options.watched;
  ui::Ref body;
  if (options.bare) {
    // A 16 icon with 8 around it makes a 32 square to tap.
    body = ui::Padding(
        {.all = 8}, AppIcon(AppIcons::eye, {.size = 16, .stroke = on ? 2.0 : 1.7, .color = on ? p.ring : p.mutedText}));
  } else {
    // The 26 badge with 5 around it makes a 36 square.
    body = ui::Padding(
        {.all = 5},
        ui::Box({.width = 26,
                 .height = 26,
                 .decoration = {.color = ui::Color::black.withOpacity(on ? 0.7 : 0.45),
                                .shape = ui::Shape::circle,
                                .border = ui::Border::all(on ? p.ring : ui::Color::white.withOpacity(0.55), 1.2)}},
                ui::Center(AppIcon(AppIcons::eye,
                                   {.size = 16, .stroke = on ? 2.0 : 1.7, .color = on ? p.ring : ui::Color::white}))));
  }
  // The whole padded area takes taps; no press scale of its own.
  return withDesktopTooltip(cx, tooltip(),
                            Tactile({.onTap = options.onTap,
                                     .scale = 1,
                                     .semanticLabel = on ? tr("Watched. Tap to unmark") : tr("Mark as watched"),
                                     .semanticRole = ui::SemanticsRole::toggleButton,
                                     .toggled = on},
                                    std::move(body)));
}

ui::Ref WatchedToggle(WatchedToggleOptions o) { return ui::make<WatchedToggleView>(std::move(o)); }

}  // namespace bl
