/*
 * Builds a row of a round back button and a title that takes the remaining width. Colours and the
 * translated label are looked up inside the builder, so they come from the context the bar is
 * placed in.
 */
#include "core/widgets/back_title_bar.h"

#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

ui::Ref BackTitleBar(std::string title) {
  // The builder outlives this call and can run again, so it owns the title and leaves it in place
  // when it builds the text.
  return ui::Builder([title = std::move(title)](ui::Context& cx) {
    const AppColors& p = AppColors::of(cx);
    // The navigator is looked up at the press, not during the build.
    ui::Ref back = OverlayCircleButton({.icon = AppIcons::chevronLeft,
                                        .diameter = 36,
                                        .iconSize = 18,
                                        .color = p.text,
                                        .onTap = [&cx] { ui::Navigator::of(cx).maybePop(); },
                                        .tooltip = tr("Back"),
                                        .semanticLabel = tr("Back")});
    return ui::Padding(
        {.left = 12, .top = 10, .right = 12, .bottom = 6},
        ui::Row({back, ui::Gap(12),
                 ui::Expanded(ui::Semantics(
                     {.role = ui::SemanticsRole::heading},
                     ui::Text(title, {.style = AppTypography::head(19, {.color = p.text, .weight = 700})})))}));
  });
}

}  // namespace bl
