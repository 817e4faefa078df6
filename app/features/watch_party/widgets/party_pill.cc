/*
 * Turns a set of options into one pill-shaped button. The view's build picks the colours from the
 * palette and the kind, fills the row with either a spinner or the icon and label, and then
 * chooses the wrapper: a tappable one, or a dimmed one announced as a disabled button. Nothing is
 * kept between builds, so a caller shows a change such as busy by building the pill again with new
 * options.
 */
#include "features/watch_party/widgets/party_pill.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

class PillView : public ui::StatelessView {
 public:
  // The base class is initialised first, so the key is read before the options are moved from.
  explicit PillView(PartyPillOptions o) : StatelessView(o.key), o(std::move(o)) {}
  const PartyPillOptions o;

  ui::Ref build(ui::Context& cx) const override {
    const AppColors& p = c(cx);
    const bool filled = o.kind == PartyPillKind::filled;
    // The caller's ink and fill count only for the filled kind; a plain pill ignores both.
    const ui::Color ink = filled ? o.ink.value_or(p.background) : p.text;
    ui::Refs parts;
    // The spinner replaces the label on screen, but the label still names the button in semantics.
    if (o.busy) {
      parts.push_back(ui::CircularProgress({.size = 16, .color = ink, .strokeWidth = 2}));
    } else {
      if (o.icon) parts.insert(parts.end(), {AppIcon(*o.icon, {.size = 16, .stroke = 2, .color = ink}), ui::Gap(8)});
      parts.push_back(
          ui::Flexible(ui::Text(o.label, {.style = AppTypography::body(o.fontSize, {.color = ink, .weight = 600}),
                                          .maxLines = 1,
                                          .overflow = ui::TextOverflow::ellipsis})));
    }
    ui::Ref pill = ui::Box(
        {.height = o.height,
         .padding = ui::Insets::symmetric(18, 0),
         .decoration = {.color = filled ? o.fill.value_or(p.text) : ui::Color::transparent,
                        .radius = 999,
                        .border = filled ? ui::Border{} : ui::Border::all(p.text.withOpacity(0.22))},
         .alignment = ui::Alignment::center},
        ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
    if (o.fullWidth) pill = ui::Sized({.width = ui::kInfinity}, pill);
    // Busy wins over a given action, so a second tap cannot start the work again.
    if (!o.onTap || o.busy)
      return ui::Semantics({.label = o.label, .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                           ui::Opacity(0.55, pill));
    return Tactile({.onTap = o.onTap, .scale = 0.97, .semanticLabel = o.label}, pill);
  }
};

}  // namespace

ui::Ref PartyPill(PartyPillOptions o) { return ui::make<PillView>(std::move(o)); }

}  // namespace bl
