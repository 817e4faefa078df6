/*
 * Builds the support link and the support card and opens what they lead to. Both are Builders that
 * take their colours from the context they are built in and hand that same context to
 * SupportLinks::open() on a tap. open() awaits whichever destination it picks, so its task lasts
 * as long as that one does.
 */
#include "support_link.h"

#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

base::Task<void> SupportLinks::open(ui::Context& cx) {
  if (screen && cx.mounted()) {
    // The task sits in a named local, so it lives in this coroutine's frame until the await is
    // over.
    auto shown = screen(cx);
    co_await shown;
    // Without this return the link would open as well once the screen closes.
    co_return;
  }
  auto opened = openLink(SupportChannel::url());
  co_await opened;
}

ui::Ref SupportTextLink() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& p = c(cx);
    // The tap handler runs after this builder has returned, so it copies the address of the
    // context and refers to no local.
    ui::Context* at = &cx;
    // onTap is a plain callback and cannot await, so the coroutine is spawned and the tap returns
    // without waiting for it.
    return Tactile(
        {.onTap = [at] { base::spawn(SupportLinks::open(*at)); }, .scale = 0.97},
        ui::Box({.height = 44, .padding = ui::Insets::symmetric(12, 0), .alignment = ui::Alignment::center},
                ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                        {AppIcon(AppIcons::headset, {.size = 16, .stroke = 1.8, .color = p.mutedText}), ui::Gap(8),
                         ui::Text(tr("Contact support"),
                                  {.style = AppTypography::body(13.5, {.color = p.mutedText, .weight = 500}),
                                   .maxLines = 1})})));
  });
}

ui::Ref SupportCard() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Context* at = &cx;
    // Built ahead of the card because it goes in as the last child. It sets only a height of 44;
    // its width comes from the card's stretching column.
    const ui::Ref button =
        Tactile({.onTap = [at] { base::spawn(SupportLinks::open(*at)); }, .scale = 0.97},
                ui::Box({.height = 44,
                         .decoration = {.color = p.secondary, .radius = 14, .border = ui::Border::all(p.line, 1)},
                         .alignment = ui::Alignment::center},
                        ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                                {AppIcon(AppIcons::headset, {.size = 16, .stroke = 1.8, .color = p.text}), ui::Gap(8),
                                 ui::Text(tr("Message support"),
                                          {.style = AppTypography::body(13.5, {.color = p.text, .weight = 600})})})));
    // The stretch gives each row the card's inner width, which is the card's width less 16 of
    // padding and the border on each side.
    return ui::Box({.padding = ui::Insets::all(16),
                    .decoration = {.color = p.card, .radius = 18, .border = ui::Border::all(p.line, 1)}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                              {ui::Row({AppIcon(AppIcons::headset, {.size = 18, .color = p.text}), ui::Gap(10),
                                        ui::Expanded(ui::Text(tr("Contact support"),
                                                              {.style = AppTypography::head(16, {.color = p.text})}))}),
                               ui::Gap(6),
                               ui::Text(tr("Tell us what went wrong. We reply by email within 24 hours."),
                                        {.style = AppTypography::prose(p.mutedText, 13.5)}),
                               ui::Gap(14), button}));
  });
}

}  // namespace bl
