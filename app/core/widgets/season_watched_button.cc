/*
 * Draws a stateless toggle pill from its options alone. The watched flag and the background it
 * stands on select the content colour, fill and border, and the animated containers glide to the
 * new values when the caller rebuilds it. A tap just calls the caller's callback; the pill changes
 * nothing itself.
 */
#include "season_watched_button.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl {

std::string SeasonWatchedButtonView::label() const {
  // Names what a tap would do, not the present state; the state is announced separately through
  // the toggled flag.
  return options.watched ? tr("Mark season as unwatched") : tr("Mark season as watched");
}

ui::Ref SeasonWatchedButtonView::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  const bool on = options.watched;
  const bool pic = options.onPicture;
  // On a picture the theme's text colours are not used, and watched differs from unwatched by
  // opacity: 1.0 against 0.85.
  const ui::Color content = pic ? ui::Color::white.withOpacity(on ? 1.0 : 0.85) : (on ? p.text : p.mutedText);
  const ui::Color fill = pic ? ui::Color::white.withOpacity(0.12) : (on ? p.secondary : ui::Color::transparent);
  // Stays at its default for an unwatched pill on a picture, where the faint white fill alone
  // marks the shape.
  ui::Border border;
  if (on) {
    border = ui::Border::all(p.ring, 1.5);
  } else if (!pic) {
    border = ui::Border::all(p.line, 1);
  }
  ui::TextStyle style = options.labelStyle.value_or(AppTypography::body(13, {.letterSpacing = -0.2, .weight = 600}));
  // Set after the style is chosen, so a colour in the caller's labelStyle is overwritten.
  style.color = content;
  const ui::AnimatedOptions glide{.durationMs = 160, .curve = ui::Curves::easeOutCubic};
  ui::Ref pill = ui::AnimatedContainer(
      {.height = options.height,
       .padding = ui::Insets::symmetric(14, 0),
       .decoration = {.color = fill, .radius = 999, .border = border},
       .alignment = ui::Alignment::center},
      glide,
      ui::Row(
          {.mainAxisSize = ui::MainAxisSize::min},
          {AppIcon(AppIcons::eye, {.size = 16, .stroke = on ? 2.0 : 1.7, .color = on ? p.ring : content}), ui::Gap(8),
           ui::Text(label(), {.style = style, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis})}));
  // The empty callback is passed on to Tactile as it is, so dimming and the ignored tap come from
  // the same value.
  const bool enabled = static_cast<bool>(options.onTap);
  return ui::AnimatedOpacity(enabled ? 1.0 : 0.6, {.durationMs = 160},
                             Tactile({.onTap = options.onTap,
                                      .scale = 0.97,
                                      .semanticLabel = label(),
                                      .semanticRole = ui::SemanticsRole::toggleButton,
                                      .toggled = on},
                                     std::move(pill)));
}

ui::Ref SeasonWatchedButton(SeasonWatchedButtonOptions o) { return ui::make<SeasonWatchedButtonView>(std::move(o)); }

}  // namespace bl
