/*
 * Asks the viewer whether to download on Telegram or in the app, then runs the callback that fits
 * the answer. Each card closes the sheet with its pick as the result, and the coroutine that
 * opened the sheet waits for that result before it starts anything. The Telegram pick goes
 * straight on, while the in-app pick first settles the membership and ends in the release files or
 * the Premium offer.
 */
#include "features/content/download_sheets/download_chooser.h"

#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/content/download_sheets/file_starts.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// Being locked just adds the padlock. The card still returns its pick, so a tap on it reaches the
// membership check in showDownloadChooser.
ui::Ref choiceCard(ui::Context& cx, ui::Color tone, ui::Ref icon, std::string title, std::string badge, bool locked,
                   DownloadPick pick) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs top = {
      ui::Box({.width = 44, .height = 44, .decoration = {.color = tone, .shape = ui::Shape::circle}}, ui::Center(icon)),
      ui::Spacer()};
  if (locked) top.push_back(AppIcon(SheetIcons::padlock, {.size = 16, .color = c.mutedText}));
  ui::Ref card = ui::Box(
      {.constraints = ui::Constraints{0, ui::kInfinity, 140, ui::kInfinity},
       .padding = ui::Insets::all(16),
       .decoration = {.color = tone.withOpacity(0.10),
                      .radius = 18,
                      .border = ui::Border::all(tone.withOpacity(0.45), 1)}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                 {ui::Row(std::move(top)), ui::Gap(16),
                  ui::Text(std::move(title), {.style = {.size = 15.5, .weight = 600, .color = c.onSheet}}), ui::Gap(8),
                  SheetBadge(std::move(badge), {.fill = tone.withOpacity(0.22), .ink = c.onSheet, .weight = 700})}));
  return Tactile({.onTap = [&cx, pick] { ui::Navigator::of(cx).maybePop(pick); }}, card,
                 ui::Key(pick == DownloadPick::telegram ? "chooser-telegram" : "chooser-files"));
}

ui::Ref chooserSheet(ui::Context& cx, const std::string& title) {
  const AppColors& c = AppColors::of(cx);
  const ui::Color telegramBlue(0xFF2AABEE);
  // IntrinsicHeight gives the row the height of its taller card, which lets the stretch alignment
  // make both cards equally tall.
  return ui::Box(
      {.padding = ui::Insets{0, 0, 0, 20}, .decoration = {.color = c.sheet}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                 {SheetHeader(cx, tr("Download"), title),
                  ui::Padding({.horizontal = 20, .top = 8},
                              ui::IntrinsicHeight(ui::Row(
                                  {.crossAxis = ui::CrossAxisAlignment::stretch},
                                  {ui::Expanded(choiceCard(cx, telegramBlue, TelegramGlyph(20), tr("On Telegram"),
                                                           tr("Free"), false, DownloadPick::telegram)),
                                   ui::Gap(12),
                                   ui::Expanded(choiceCard(
                                       cx, c.ring, AppIcon(AppIcons::downloadTray, {.size = 20, .color = c.onPrimary}),
                                       tr("In the app"), tr("Premium"), !PremiumStatus::instance().premium(),
                                       DownloadPick::files))})))}));
}

}  // namespace

base::Task<> showDownloadChooser(ui::Context& cx, ChooserArgs args) {
  // The builder holds its own copy of the title, so it does not depend on args, which stays in the
  // coroutine for the callbacks called after the sheet closes.
  const std::string title = args.title;
  auto builder = [title](ui::Context& sheet) { return chooserSheet(sheet, title); };
  auto asking = showAppSheet<DownloadPick>(builder, cx,
                                           {.barrierColor = ui::Color(0x8C000000),
                                            .constraints = ui::Constraints{0, 560, 0, ui::kInfinity},
                                            .isScrollControlled = true});
  const std::optional<DownloadPick> pick = co_await asking;
  // No pick means the sheet was dismissed. The page under it may also have gone during the wait,
  // and cx must not be used after that.
  if (!pick || !cx.mounted()) co_return;
  if (*pick == DownloadPick::telegram) {
    auto opening = args.openTelegram();
    co_await opening;
    co_return;
  }
  PremiumStatus& status = PremiumStatus::instance();
  // A status that says no may be unread or out of date, so it is refreshed before any offer is
  // shown. A viewer already known to have Premium skips this wait.
  if (!status.premium()) {
    auto reading = status.refresh();
    co_await reading;
    if (!cx.mounted()) co_return;
  }
  // Asked a second time because the refresh above can turn a no into a yes.
  if (status.premium()) {
    auto opening = args.openFiles();
    co_await opening;
    co_return;
  }
  auto offering = openPremiumOffer(ui::Navigator::rootOf(cx).context(), args.unlock);
  co_await offering;
}

}  // namespace bl
