/*
 * Builds a pill button whose look follows from its options, and cuts the initial out of a name.
 * The pill is made inside a Builder, so its colours come from the context it is shown in.
 */
#include "features/content/section_controls.h"

#include <glib.h>

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

ui::Ref SectionPill(PillOptions o) {
  return ui::Builder([o = std::move(o)](ui::Context& cx) {
    const AppColors& p = c(cx);
    const ui::Color ink = o.filled ? p.onPrimary : p.text;
    ui::Ref inner = o.busy ? ui::CircularProgress({.size = 16, .color = ink, .strokeWidth = 2})
                           : ui::Text(o.label, {.style = AppTypography::head(14, {.color = ink})});
    ui::Ref pill = ui::Box({.height = o.height,
                            .padding = ui::Insets::symmetric(18, 0),
                            .decoration = {.color = o.filled ? p.primary : p.card,
                                           .radius = ui::Radius(o.height / 2),
                                           .border = o.filled ? ui::Border{} : ui::Border::all(p.line, 1)},
                            .alignment = ui::Alignment::center},
                           inner);
    // An empty callback is what makes the pill inert; busy changes the content and, here, keeps
    // the spinner at full opacity.
    if (!o.onTap) return ui::Keyed(ui::Key(o.key), ui::Opacity(o.busy ? 1.0 : 0.4, pill));
    return ui::Keyed(ui::Key(o.key), Tactile({.onTap = o.onTap, .scale = 0.955}, pill));
  });
}

std::string initialOf(const std::string& name) {
  if (name.empty()) return "?";
  // The step depends on the lead byte, so the name must be valid UTF-8: a name starting with "é"
  // yields two bytes. The empty case has to be handled before this.
  const gchar* next = g_utf8_next_char(name.c_str());
  return upperText(std::string_view(name.c_str(), static_cast<std::size_t>(next - name.c_str())));
}

}  // namespace bl
