/*
 * Builds the countdown card for an expiring plan and the bar that shows it when needed.
 * PlanExpiryBar listens through PlanExpiryWatch and hands a present notice to PlanCountdownCard,
 * which reads the theme and lays itself out by the width it gets. A tap on the card's button opens
 * the Premium screen in extend mode.
 */
#include "features/premium/widgets/plan_expiry_bar.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/plan_expiry_watch.h"
#include "core/widgets/tactile.h"
#include "features/premium/premium_screen.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

// The notice is captured by value, because the builder runs after this call has returned and the
// caller's reference may be gone by then.
ui::Ref PlanCountdownCard(const ExpiryNotice& notice) {
  return ui::Builder([notice](ui::Context& cx) {
    const AppColors& p = c(cx);
    const ui::Color ring = p.ring;
    const double border = notice.urgent ? 0.55 : 0.30, start = notice.urgent ? 0.20 : 0.13;
    // The number and its words are hidden from semantics; the card's own label speaks the whole
    // sentence instead of these fragments.
    ui::Ref count = ui::ExcludeSemantics(ui::Row(
        {ui::Text(notice.count, {.style = AppTypography::head(30, {.color = ring, .height = 1.0, .letterSpacing = -0.6,
                                                                   .weight = 700})}),
         ui::Gap(10),
         ui::Flexible(ui::RichText(
             {.children = {{.text = tr(notice.unit) + " ",
                            .style = AppTypography::body(13.5, {.color = p.text, .weight = 700})},
                           {.text = tr("until your plan expires"), .style = AppTypography::body(13.5, {.color = p.mutedText})}}}))}));
    ui::Ref face = ui::Box(
        {.height = 40,
         .padding = ui::Insets::symmetric(18, 0),
         .decoration = {.color = ring, .radius = 999},
         .alignment = ui::Alignment::center},
        ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                {ui::Flexible(ui::Text(tr("Extend Premium"),
                                       {.style = AppTypography::head(13.5, {.color = p.background, .weight = 700}),
                                        .maxLines = 1,
                                        .overflow = ui::TextOverflow::ellipsis})),
                 ui::Gap(4), AppIcon(AppIcons::chevronRight, {.size = 15, .stroke = 2.2, .color = p.background})}));
    ui::Ref button = Tactile({.onTap = [&cx] { base::spawn(openPremium(cx, {.mode = PremiumMode::extend})); },
                              .semanticLabel = tr("Extend Premium")},
                             face, ui::Key("extend-premium"));
    ui::Ref content = ui::LayoutBuilder([count, button](ui::Context&, const ui::Constraints& box) {
      // This width is what remains inside the card's padding of 16 a side. From 440 up, the count
      // takes the room the button leaves; below that, the two stack and stretch.
      if (box.maxWidth >= 440) return ui::Row({ui::Expanded(count), ui::Gap(10), button});
      return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                        {count, ui::Gap(12), button});
    });
    ui::Ref card = ui::Box(
        {.padding = ui::Insets::all(16),
         .decoration = {.gradient = ui::Gradient::linear(
                            {ring.withOpacity(start), ring.withOpacity(0.04), ring.withOpacity(0)},
                            ui::Alignment::centerLeft, ui::Alignment::centerRight, {0, 0.5, 0.85}),
                        .radius = 18,
                        .border = ui::Border::all(ring.withOpacity(border), 1)}},
        content);
    return ui::Semantics({.label = notice.sentence, .container = true}, card);
  });
}

ui::Ref PlanExpiryBar(ui::Edges margin) {
  return PlanExpiryWatch([margin](ui::Context&, const std::optional<ExpiryNotice>& notice) -> ui::Ref {
    // An empty box, without the margin, keeps the bar from leaving a gap while there is no notice.
    if (!notice) return ui::Sized({.width = 0, .height = 0});
    return ui::Padding(margin, PlanCountdownCard(*notice));
  });
}

}  // namespace bl
