/*
 * Draws the create button in one of two forms from the same options: a pill with a plus and a
 * label, or a circle with the plus alone. Both take their colours from the theme unless a fill is
 * given, and both leave the press to Tactile.
 */
#include "create_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

ui::Ref CreateButtonView::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  const CreateButtonOptions& o = options;
  const ui::Color fill = o.fill.value_or(p.brand);
  // roundOnly keeps the circle even on the desktop; the circle does not draw the label.
  if (desktopLayout(cx) && !o.roundOnly) {
    // Here size sets only the height. The width follows the content: 12 + 15 + 6 + 16 = 49 plus
    // the label.
    return Tactile(
        {.onTap = o.onTap, .scale = 0.955},
        ui::Box(
            {.height = o.size,
             .padding = ui::Insets{12, 0, 16, 0},
             .decoration = {.color = fill, .radius = 999},
             .alignment = ui::Alignment::center},
            ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                    {AppIcon(AppIcons::plus, {.size = 15, .stroke = o.iconStroke, .color = p.background}), ui::Gap(6),
                     ui::Text(o.label, {.style = AppTypography::body(13.5, {.color = p.background, .weight = 600}),
                                        .maxLines = 1})})));
  }
  return Tactile({.onTap = o.onTap, .scale = o.scale},
                 ui::Box({.width = o.size,
                          .height = o.size,
                          .decoration = {.color = fill, .shape = ui::Shape::circle},
                          .alignment = ui::Alignment::center},
                         AppIcon(AppIcons::plus, {.size = 18, .stroke = o.iconStroke, .color = p.background})));
}

ui::Ref CreateButton(CreateButtonOptions o) { return ui::make<CreateButtonView>(std::move(o)); }

}  // namespace bl
