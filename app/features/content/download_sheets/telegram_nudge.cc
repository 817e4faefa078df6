/*
 * Lays out the sheet that asks the viewer to link Telegram, and shows it. Both buttons only pop
 * the navigator with their NudgeChoice, and showTelegramNudge passes that value to whoever awaits
 * it, so linking and opening are left to the caller.
 */
#include "features/content/download_sheets/telegram_nudge.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icon.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

ui::Ref heading(const AppColors& c) {
  return ui::Row({}, {ui::Box({.width = 40, .height = 40, .decoration = {.color = c.card, .shape = ui::Shape::circle}},
                              ui::Center(AppIcon(SheetIcons::send, {.size = 20, .color = c.onSheet}))),
                      ui::Gap(12),
                      ui::Expanded(ui::Text(tr("Link Telegram to this account"),
                                            {.style = {.size = 18, .weight = 600, .color = c.onSheet}}))});
}

ui::Ref paragraph(const AppColors& c, std::string text) {
  return ui::Text(std::move(text), {.style = {.size = 14, .color = c.mutedText, .height = 1.4}});
}

}  // namespace

ui::Ref TelegramNudgeSheet::build(ui::Context& cx) const {
  const AppColors& c = AppColors::of(cx);
  // Makes the tap handler for one choice. The handler copies the choice but keeps cx by reference,
  // so it may run only while the sheet's context lives.
  auto answer = [&cx](NudgeChoice choice) { return [&cx, choice] { ui::Navigator::of(cx).maybePop(choice); }; };
  const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
  // The sheet may take nine tenths of the screen: 900 on a screen 1000 high, or 648 when no media
  // query is found and 720 stands in.
  const double maxHeight = (media ? media->size.height : 720) * 0.9;
  ui::Refs body = {
      heading(c),
      ui::Gap(14),
      paragraph(c, tr("Link once and your Premium follows you into our Telegram bots — no more ads there.")),
      ui::Gap(8),
      paragraph(c, tr("Linking is also what credits the files you take from the bot to your account here.")),
      ui::Gap(20),
      SheetButton(cx, {.label = tr("Connect Telegram"),
                       .onTap = answer(NudgeChoice::connect),
                       .icon = SheetIcons::link,
                       .key = "nudge-connect"}),
      ui::Gap(10),
      SheetButton(cx, {.label = tr("Continue to Telegram"),
                       .onTap = answer(NudgeChoice::carryOn),
                       .filled = false,
                       .key = "nudge-carry-on"}),
  };
  // The limit is a maximum and the outer column takes its minimum size, so short content gives a
  // short sheet. The Flexible part scrolls once the text no longer fits below the grab handle.
  return ui::ConstrainedBox(
      ui::Constraints{0, ui::kInfinity, 0, maxHeight},
      ui::Box({.decoration = {.color = c.sheet}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                         {SheetGrabHandle(cx), ui::Flexible(ui::ScrollView(
                                      {.padding = ui::Insets::symmetric(20, 20)},
                                      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(body))))})));
}

base::Task<std::optional<NudgeChoice>> showTelegramNudge(ui::Context& cx) {
  // The barrier is black at 0xB3 of 0xFF, about 70% opaque.
  auto shown = showAppSheet<NudgeChoice>([](ui::Context&) { return ui::make<TelegramNudgeSheet>(); }, cx,
                                         {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
