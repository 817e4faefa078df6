/*
 * Draws the rows of the download sheet and carries out what their buttons lead to. A tap on a
 * file's button or a season's pill waits for the entitlement answer, then measures the button and
 * opens a choice menu anchored to it. The callbacks set on that choice decide what the menu can
 * do: start in the app, copy a link, go through Telegram, browse a folder or see the premium
 * offer. Each coroutine takes an alive guard before its first wait and tests it before touching
 * the view again, since the sheet may close meanwhile. A file's start and link copy share one busy
 * flag, so they exclude each other.
 */
#include "features/content/download_sheets/file_rows.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/content/data/download_file_labels.h"
#include "features/content/data/download_trigger_routes.h"
#include "features/content/download_sheets/download_choice.h"
#include "features/content/download_sheets/download_scope.h"
#include "features/content/download_sheets/file_starts.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/content/download_sheets/telegram_route.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kSand(0xFFE4CFA6);
constexpr ui::Color kSage(0xFF9BAA82);
constexpr ui::Color kLilac(0xFFB49CC9);

// One tone serves both parts of the badge: full strength for the ink, 15 percent opacity for the
// fill.
BadgeLook tinted(ui::Color tone, std::optional<IconData> icon = std::nullopt) {
  return {.fill = tone.withOpacity(0.15), .ink = tone, .weight = 600, .icon = std::move(icon)};
}

// The push order is the display order, and the Wrap in FileRow breaks it into lines. Only the size
// badge is unconditional; each of the others depends on a flag or on a label function that answers
// something.
ui::Refs badgesOf(const AppColors& c, const FileRowArgs& a) {
  const DownloadFile& f = a.file;
  const BadgeLook muted{.fill = c.muted, .ink = c.onSheet.withOpacity(0.9), .weight = 500};
  ui::Refs b;
  if (a.best) b.push_back(SheetBadge(tr("Best"), tinted(c.ring, AppIcons::check), ui::Key("badge-best")));
  if (auto s = sourceLabel(f)) b.push_back(SheetBadge(*s, {.fill = c.onSheet, .ink = c.sheet, .weight = 700}));
  if (f.customLabel)
    b.push_back(
        SheetBadge(*f.customLabel, {.fill = c.ring, .ink = c.onPrimary, .weight = 700}, ui::Key("file-custom-label")));
  if (auto codec = codecLabel(f)) b.push_back(SheetBadge(*codec, muted));
  b.push_back(SheetBadge(f.sizeLabel(), muted));
  if (auto runtime = runtimeLabel(f)) b.push_back(SheetBadge(*runtime, muted));
  if (isLongerCut(f, a.runtimeMinutes)) b.push_back(SheetBadge(tr("Longer cut"), tinted(kSand)));
  if (f.engSubtitle) b.push_back(SheetBadge("SUB", tinted(kSage, SheetIcons::subtitles)));
  if (f.languageCode) b.push_back(SheetBadge(*f.languageCode, tinted(kLilac)));
  if (f.isHdr) b.push_back(SheetBadge("HDR", tinted(c.ring)));
  if (f.forTv)
    b.push_back(SheetBadge(
        tr("FOR TV"), {.fill = c.muted, .ink = c.onSheet.withOpacity(0.7), .weight = 500, .icon = SheetIcons::tv}));
  if (f.lowTrust) b.push_back(SheetBadge(tr("Low Trust"), {.fill = c.danger.withOpacity(0.1), .ink = c.danger}));
  return b;
}

}  // namespace

ui::Ref FileRow(ui::Context& cx, FileRowArgs a) {
  const AppColors& c = AppColors::of(cx);
  // The file id goes into the keys of both the row and its trigger, so id 42 gives "file-row-42"
  // and "trigger-42". The identity follows the file and not its position, which matters because
  // filtering and sorting move rows around while a trigger may be busy.
  const std::string key = std::to_string(a.file.id);
  ui::Ref row = ui::Padding(
      {.vertical = 12},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
              {ui::Padding({.top = 2}, AppIcon(SheetIcons::file, {.size = 20, .color = c.mutedText})), ui::Gap(12),
               ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                       {DesktopSelectable({.text = a.file.fileName,
                                                           .style = {.size = 14, .weight = 500, .color = c.onSheet}}),
                                        ui::Gap(8), ui::Wrap({.spacing = 6, .runSpacing = 6}, badgesOf(c, a))})),
               ui::Gap(12), ui::make<DownloadTrigger>(a.file, ui::Key("trigger-" + key))}));
  // The divider goes below the row and inside the side padding added next, so it is inset by 20
  // like the text. The last row has none.
  if (!a.last) row = ui::Column({row, ui::Box({.height = 1, .decoration = {.color = c.line}})});
  return ui::Keyed(ui::Key("file-row-" + key), ui::Padding({.horizontal = 20}, row));
}

ui::Ref SheetSkeleton() {
  // The gap goes before each chip but the first, so chips(3) yields three blocks and two gaps.
  auto chips = [](int n) {
    ui::Refs r;
    for (int i = 0; i < n; ++i) {
      if (i) r.push_back(ui::Gap(8));
      r.push_back(ui::make<Skeleton>(72, 32, 16));
    }
    return ui::Row(std::move(r));
  };
  ui::Refs parts = {ui::make<Skeleton>(80, 10, 4), ui::Gap(10), chips(2), ui::Gap(18),
                    ui::make<Skeleton>(96, 10, 4), ui::Gap(10), chips(3), ui::Gap(18)};
  for (int i = 0; i < 4; ++i) {
    parts.push_back(
        ui::Box({.margin = {.bottom = 10}, .padding = ui::Insets::all(14)},
                ui::Row({ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                                 {ui::make<Skeleton>(std::nullopt, 12, 4), ui::Gap(8),
                                                  ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.7}),
                                                  ui::Gap(8), ui::make<Skeleton>(18, 18, 4)})),
                         ui::Gap(12), ui::make<Skeleton>(40, 40, 20)})));
  }
  return ui::make<SkeletonShimmer>(
      ui::Padding({.horizontal = 20, .vertical = 8}, ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, parts)));
}

// ---------------------------------------------------------------- the download button

std::unique_ptr<ui::StateBase> DownloadTrigger::createState() const { return std::make_unique<DownloadTriggerState>(); }

ui::Ref DownloadTriggerState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  // Being busy only swaps the icon for a spinner. The tap stays wired, so the menu can still open,
  // and it is _start and _copyLink that turn a second request away.
  ui::Ref face = _busy ? SmallSpinner(c.onPrimary)
                       : AppIcon(SheetIcons::download, {.size = 18, .stroke = 2.2, .color = c.onPrimary});
  return Tactile(
      {.onTap = [this] { base::spawn(_openMenu()); }},
      ui::Keyed(_anchor,
                ui::Box({.width = 40, .height = 40, .decoration = {.color = c.ring, .shape = ui::Shape::circle}},
                        ui::Center(face))));
}

base::Task<> DownloadTriggerState::_openMenu() {
  auto alive = _alive.guard();
  auto asking = entitledHere(context());
  const bool entitled = co_await asking;
  if (!alive) co_return;
  // Measured after the wait, not before, so the menu opens where the button is now. Without a
  // rectangle there is nothing to anchor to and the tap ends quietly.
  const auto anchor = _anchor.rect();
  if (!anchor) co_return;
  const auto scope = DownloadScope::peek(context());
  const DownloadFile& file = view().file;
  const FileRoutes routes = fileRoutes(file, entitled);
  DownloadChoice choice{.locked = routes.locked};
  // At most one of these two conditions holds. For any other inApp value onFastDownload stays
  // unset.
  if (routes.inApp == FileRoutes::InApp::start) choice.onFastDownload = [this] { base::spawn(_start()); };
  if (routes.inApp == FileRoutes::InApp::premiumOffer) choice.onFastDownload = [this] { _goPremium(); };
  if (routes.copyLink) choice.onCopyLink = [this] { base::spawn(_copyLink()); };
  if (routes.telegramLink) {
    // The tap details need the content id from the scope. Without a scope the route is still
    // offered, with an empty tap.
    std::optional<TelegramTap> tap;
    if (scope)
      tap = TelegramTap{
          .contentId = scope->contentId, .fileId = file.id, .fileName = file.fileName, .quality = file.resolutionLabel};
    // Link, tap and guard are copied into the callback, so it doesn't lean on this coroutine's
    // locals. The guard is tested before context() is used, and it is passed on because the route
    // does its own waiting.
    choice.telegram = [this, link = *routes.telegramLink, tap, alive] {
      if (alive) base::spawn(TelegramRoute::take(context(), alive, link, {.tap = tap}));
    };
  }
  auto choosing = showDownloadChoice(context(), *anchor, std::move(choice));
  co_await choosing;
}

void DownloadTriggerState::_goPremium() {
  if (!mounted()) return;
  base::spawn(openPremiumOffer(ui::Navigator::rootOf(context()).context(), fullSpeedUnlock(context())));
}

base::Task<> DownloadTriggerState::_start() {
  // No wait lies between this test and setting the flag, so a second call made on the same thread
  // finds it set. The flag is cleared only after the alive check, as setState needs a living view.
  if (_busy) co_return;
  auto alive = _alive.guard();
  setState([&] { _busy = true; });
  // Fetched before the first wait and used after the pop: the refusal notice has to appear on the
  // root, because this row goes away with the sheet.
  ui::Context& root = ui::Navigator::rootOf(context()).context();
  const auto scope = DownloadScope::peek(context());
  // Without a scope the start goes out with content id 0, an empty title, no poster and as a film.
  SingleStart start{.file = view().file,
                    .contentId = scope ? scope->contentId : 0,
                    .title = scope ? scope->title : std::string(),
                    .posterUrl = scope ? scope->backdropUrl : std::nullopt,
                    .isSeries = scope && scope->isSeries};
  auto starting = startOneFile(
      root, [alive] { return bool(alive); }, std::move(start));
  const StartOutcome outcome = co_await starting;
  if (!alive) co_return;
  setState([&] { _busy = false; });
  // Declined means the user stayed with the sheet, so it is left open without a notice. Any other
  // outcome closes it, a refusal included, and the refusal is then told on the root.
  if (outcome.declined) co_return;
  ui::Navigator::of(context()).maybePop();
  tellStartRefused(root, outcome.refusal);
}

base::Task<> DownloadTriggerState::_copyLink() {
  if (_busy) co_return;
  auto alive = _alive.guard();
  setState([&] { _busy = true; });
  ui::Context& root = ui::Navigator::rootOf(context()).context();
  auto copying = copyFileLink(view().file);
  // The failure arrives as a value, not as a throw, so the busy flag is reset on both paths.
  const std::exception_ptr failure = co_await copying;
  if (!alive) co_return;
  setState([&] { _busy = false; });
  // A failure is shown in this row's own context and the sheet stays open for another try. Success
  // closes the sheet first and then reports on the root.
  if (failure) {
    showCopyFailure(context(), nullptr, failure);
    co_return;
  }
  ui::Navigator::of(context()).maybePop();
  tellLinkCopied(root);
}

// ---------------------------------------------------------------- a season row

std::unique_ptr<ui::StateBase> SeasonRow::createState() const { return std::make_unique<SeasonRowState>(); }

ui::Ref SeasonRowState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref pill = Tactile(
      {.onTap = [this] { base::spawn(_openMenu()); }},
      ui::Keyed(
          _pill,
          ui::Box({.height = 34,
                   .padding = ui::Insets::symmetric(14, 0),
                   .decoration = {.color = c.ring, .radius = 17},
                   .alignment = ui::Alignment::center},
                  ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                          {AppIcon(SheetIcons::download, {.size = 15, .stroke = 2.2, .color = c.onPrimary}), ui::Gap(6),
                           ui::Text(tr("Download"), {.style = {.size = 13, .weight = 600, .color = c.onPrimary}})}))));
  return ui::Box({.padding = ui::Insets::symmetric(16, 12),
                  .decoration = {.color = c.card, .radius = 14, .border = ui::Border::all(c.line, 1)}},
                 ui::Row({ui::Expanded(ui::Text(view().args.season.label,
                                                {.style = {.size = 15, .weight = 600, .color = c.onSheet},
                                                 .maxLines = 1,
                                                 .overflow = ui::TextOverflow::ellipsis})),
                          ui::Gap(12), pill}));
}

base::Task<> SeasonRowState::_openMenu() {
  auto alive = _alive.guard();
  auto asking = entitledHere(context());
  const bool entitled = co_await asking;
  if (!alive) co_return;
  const auto anchor = _pill.rect();
  if (!anchor) co_return;
  const SeasonRowArgs& a = view().args;
  // Locked needs a tree folder and a user without entitlement. A season that has just a link is
  // never shown as locked.
  DownloadChoice choice{.locked = a.season.node.has_value() && !entitled};
  // With a folder, an entitled user gets the row's browse callback and others get the premium
  // offer in its place. Without a folder onBrowse stays unset.
  if (a.season.node && entitled)
    choice.onBrowse = a.browse;
  else if (a.season.node)
    choice.onBrowse = [this] {
      if (mounted())
        base::spawn(openPremiumOffer(ui::Navigator::rootOf(context()).context(), fullSpeedUnlock(context())));
    };
  // The caller fills in the telegram callback for every season, so the empty link is filtered out
  // here.
  if (!a.season.url.empty()) choice.telegram = a.telegram;
  auto choosing = showDownloadChoice(context(), *anchor, std::move(choice));
  co_await choosing;
}

}  // namespace bl
