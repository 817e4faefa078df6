/*
 * Builds a round chevron with "Back" that asks the nearest navigator to close the page, or a bare
 * gap where the desktop shell shows the page as a destination. The choice is made inside a
 * Builder, so shell, theme and navigator are looked up from the place where the row stands.
 */
#include "features/collection/widgets/back_row.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

ui::Ref BackRow() {
  return ui::Builder([](ui::Context& cx) {
    const bool desktop = DesktopShell::of(cx);
    // Both conditions must hold: a page on the desktop that isn't a shell destination still gets
    // the button.
    if (desktop && ShellDestination::of(cx)) return ui::Gap(12);
    const AppColors& colors = AppColors::of(cx);
    ui::Ref face =
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {ui::Box({.width = 36,
                          .height = 36,
                          .decoration = {.color = colors.secondary.withOpacity(0.5), .shape = ui::Shape::circle}},
                         ui::Center(AppIcon(AppIcons::chevronLeft, {.size = 18, .color = colors.text}))),
                 ui::Gap(8), ui::Text(tr("Back"), {.style = AppTypography::body(14, {.color = colors.text})})});
    ui::Ref button = Tactile({.onTap =
                                  [&cx] {
                                    // With no navigator above the row the tap does nothing.
                                    if (auto* nav = ui::Navigator::maybeOf(cx)) nav->maybePop();
                                  },
                              .semanticLabel = tr("Back")},
                             face, ui::Key("back-row"));
    // Wrapped last, so the tooltip covers the whole button.
    if (desktop) button = withDesktopTooltip(cx, tr("Back (Esc)"), button);
    return ui::Padding({.left = 12, .top = 12, .bottom = 4},
                       ui::Align({.alignment = ui::Alignment::centerLeft}, button));
  });
}

}  // namespace bl
