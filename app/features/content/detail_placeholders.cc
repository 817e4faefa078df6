/*
 * Builds a titled section whose heading row, the title beside its count, sits above a child
 * stretched to the full width, and supplies two section builders that yield no view at all.
 */
#include "features/content/detail_placeholders.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

ui::Ref DetailSectionFrame(std::string title, std::string count, ui::Ref child) {
  // The arguments are captured by copy because the builder may run after this call has returned,
  // once there is a context to read colours from.
  return ui::Builder([title, count, child](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref heading = ui::Row({ui::Text(title, {.style = AppTypography::head(20, {.color = p.ink})}), ui::Gap(8),
                               ui::Text(count, {.style = AppTypography::body(14, {.color = p.mutedText})})});
    return ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 14},
        {heading, child});
  });
}

ui::Ref DetailMetaPlaceholder(const ContentDetail&) { return nullptr; }
ui::Ref CreditsPlaceholder(const ContentDetail&) { return nullptr; }

}  // namespace bl
