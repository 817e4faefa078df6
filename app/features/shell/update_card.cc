/*
 * Shows an available app update as a card, either in a banner or in a sheet, and runs its actions.
 * The release on offer comes from UpdateCheck and the download's progress from UpdateDownload;
 * both are shared, so a banner and a sheet show the same download. The views listen to that state
 * and rebuild on a change, while the buttons call UpdateDownload or UpdateCheck and leave the
 * redraw to the listeners. Work that goes on after a wait first checks that its view is still
 * there.
 */
#include "features/shell/update_card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/update/update_download.h"
#include "core/version.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/shell/app_sheet.h"
#include "features/shell/desktop_shell.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// With more notes than this, the card is cut to the first four and a button shows the rest.
constexpr std::size_t kShownNotes = 4;
// From this width on, the two actions keep their own widths instead of filling the row.
constexpr double kWideActions = 420;
constexpr double kBannerWidth = 560;

// `ready` counts only when the staged file is this release's.
UpdateStage effectiveStage(const UpdateInfo& release) {
  // A file staged for another build must not offer a restart for this one. In that case ready
  // turns into idle, and the card offers Download again.
  const UpdateStage stage = UpdateDownload::state().get().stage;
  if (stage == UpdateStage::ready && !UpdateDownload::holdsApkFor(release)) return UpdateStage::idle;
  return stage;
}

// The percentage when the total is known.
std::optional<std::int64_t> percentOf(const UpdateDownloadState& s) {
  // A total below 1 means the size is not known, and the test also keeps the division off zero.
  // The division drops the fraction, so 199 of 200 gives 99, and 100 appears only when everything
  // has arrived.
  if (s.total < 1) return std::nullopt;
  return s.received * 100 / s.total;
}

// The host above the root navigator: a notice shown there outlives the sheet.
ui::SnackBarMessengerState* rootHost(ui::Context& cx) {
  // The search starts at the root navigator's own context, so it passes over the host inside the
  // sheet, which goes away with the sheet.
  return ui::SnackBarMessenger::maybeOf(ui::Navigator::rootOf(cx).context());
}

// Where a view still is after an await, or none once it has gone.
using Place = std::function<ui::Context*()>;

// Wraps a state so that a coroutine can ask for its context later. The guard is tested before the
// pointer is used, so a destroyed state is never touched.
template <typename S>
Place placeOf(S* state, base::AliveGuard alive) {
  return [state, alive]() -> ui::Context* { return alive && state->mounted() ? &state->context() : nullptr; };
}

// Starts the installer and reports a failure where the caller still is. It takes a Place and not a
// context, because the card or banner may be gone when the install call returns.
base::Task<> runInstall(Place where) {
  auto installing = UpdateDownload::install(true);
  const UpdateInstall result = co_await installing;
  // Outcomes other than a failure end here without a notice.
  if (result != UpdateInstall::failed) co_return;
  // Asked for only after the wait. With no view left there is nowhere to show the error, so it is
  // dropped.
  ui::Context* cx = where();
  if (!cx) co_return;
  showAppSnackBar(
      *cx, tr("Couldn't open the installer"),
      {.detail = UpdateDownload::installFailure().value_or(tr("The download is saved \u2014 try Install once more.")),
       .kind = AppSnackKind::error});
}

// Draws one action button. The key depends on primary alone, so a row should hold at most one of
// each kind.
ui::Ref pill(ui::Context& cx, const std::string& label, bool primary, std::function<void()> onTap) {
  const AppColors& c = AppColors::of(cx);
  return Tactile(
      {.onTap = std::move(onTap), .scale = 0.955},
      ui::Box({.height = 44,
               .padding = {20, 0, 20, 0},
               .decoration = {.color = primary ? c.ring : ui::Color::transparent,
                              .radius = 22,
                              .border = primary ? ui::Border{} : ui::Border::all(c.line, 1)},
               .alignment = ui::Alignment::center},
              ui::Text(label, {.style = AppTypography::head(14, {.color = primary ? c.background : c.mutedText}),
                               .maxLines = 1,
                               .softWrap = false,
                               .overflow = ui::TextOverflow::ellipsis})),
      ui::Key(primary ? "update-primary" : "update-secondary"));
}

struct Action {
  std::string label;
  std::function<void()> run;
};

// Primary and secondary side by side; the primary takes the room the secondary leaves when narrow.
ui::Ref actionsRow(Action primary, Action secondary) {
  // The row has to know the width it is offered, and that is known only during layout. At 420 or
  // more, the primary is at least 180 wide and the row is as narrow as its buttons; at 419, the
  // primary stretches over what the secondary leaves.
  return ui::LayoutBuilder([primary, secondary](ui::Context& cx, const ui::Constraints& k) -> ui::Ref {
    const bool wide = k.maxWidth >= kWideActions;
    ui::Ref first = pill(cx, primary.label, true, primary.run);
    ui::Ref second = pill(cx, secondary.label, false, secondary.run);
    if (wide) {
      return ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 10},
                     {ui::ConstrainedBox(ui::Constraints{180, ui::kInfinity, 0, ui::kInfinity}, first), second});
    }
    return ui::Row({.spacing = 10}, {ui::Expanded(first), second});
  });
}

// Picks the tint, icon and title from the stage given, which is the effective one, so a file
// staged for another release does not read as ready to install.
ui::Ref head(ui::Context& cx, const UpdateInfo& r, UpdateStage stage) {
  const AppColors& c = AppColors::of(cx);
  const ui::Color tint = stage == UpdateStage::failed ? c.danger : c.ring;
  const IconData& icon = stage == UpdateStage::ready    ? AppIcons::check
                         : stage == UpdateStage::failed ? AppIcons::warning
                                                        : AppIcons::downloadTray;
  std::string title = tr("Update available");
  if (stage == UpdateStage::running) title = tr("Downloading update");
  if (stage == UpdateStage::ready) title = tr("Ready to install");
  if (stage == UpdateStage::failed) title = tr("Download failed");
  // Without a version name, the build number stands in for it. Build 57 reads "build 57", and with
  // the name 2.1.0 it reads "2.1.0+57"; the running version comes before the arrow in both.
  const std::string line =
      r.latestVersionName.empty()
          ? trf("{0}  \u2192  build {1}", {kAppVersion, r.latestVersionCode})
          : std::string(kAppVersion) + "  \u2192  " + r.latestVersionName + "+" + std::to_string(r.latestVersionCode);
  return ui::Row(
      {ui::Box({.width = 38,
                .height = 38,
                .decoration = {.color = tint.withOpacity(0.12), .shape = ui::Shape::circle},
                .alignment = ui::Alignment::center},
               AppIcon(icon, {.size = 18, .stroke = 2, .color = tint})),
       ui::Gap(12),
       ui::Expanded(ui::Column(
           {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
           {ui::Text(title, {.style = AppTypography::head(18, {.color = c.text, .weight = 600})}), ui::Gap(2),
            ui::Text(line, {.style = AppTypography::body(12, {.color = c.mutedText}),
                            .maxLines = 1,
                            .softWrap = false,
                            .overflow = ui::TextOverflow::ellipsis})}))});
}

ui::Ref bullets(ui::Context& cx, const std::vector<std::string>& lines) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs rows;
  for (const std::string& line : lines) {
    // The row aligns at the top so that the dot stays beside the first line of a note that wraps,
    // and the padding of 7 lowers it towards the middle of that line.
    rows.push_back(ui::Row(
        {.crossAxis = ui::CrossAxisAlignment::start, .spacing = 10},
        {ui::Padding({.top = 7},
                     ui::Box({.width = 5, .height = 5, .decoration = {.color = c.ring, .shape = ui::Shape::circle}})),
         ui::Expanded(ui::Text(line, {.style = AppTypography::prose(c.mutedText, 13)}))}));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
                    std::move(rows));
}

ui::Ref secondaryText(ui::Context& cx, const std::string& text) {
  return ui::Text(text, {.style = AppTypography::prose(AppColors::of(cx).mutedText, 13)});
}

ui::Ref running(ui::Context& cx, const UpdateDownloadState& s) {
  const AppColors& c = AppColors::of(cx);
  std::string bytes = updateBytes(s.received);
  // An unknown total leaves just the amount received. percentOf uses the same limit, so the total
  // and the percentage appear or are missing together.
  if (s.total >= 1) bytes += tr(" of ") + updateBytes(s.total);
  ui::Refs line{
      ui::Expanded(ui::Text(bytes, {.style = AppTypography::body(12, {.color = c.mutedText}), .maxLines = 1}))};
  if (auto pct = percentOf(s))
    line.push_back(ui::Text(std::to_string(*pct) + "%", {.style = AppTypography::body(12, {.color = c.text})}));
  const ui::Color ring = c.ring, track = c.ring.withOpacity(0.16);
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    {ui::LinearProgress({.value = s.fraction(), .color = ring, .track = track}, ui::Key("update-progress")),
                     ui::Gap(8), ui::Row(std::move(line))});
}

// Draws the card for the current stage and handles its buttons. The stage is worked out anew on
// each build and not stored; the one thing remembered here is whether the notes are expanded.
class UpdateCardState final : public ui::State<UpdateCard> {
 public:
  void initState() override {
    // A change in the download state, progress included, rebuilds the card.
    _download = UpdateDownload::state().listen([this] { setState(); });
  }
  void didUpdateView(const UpdateCard& old) override {
    // Another build has other notes, so the list folds up again. A rebuild with the same version
    // code keeps it open.
    if (old.release.latestVersionCode != view().release.latestVersionCode) _expanded = false;
  }
  // The listener captures this, so it has to end before the state goes.
  void dispose() override { _download.reset(); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const UpdateInfo& r = view().release;
    const UpdateStage stage = effectiveStage(r);
    ui::Refs column{head(cx, r, stage), ui::Gap(16)};
    switch (stage) {
      case UpdateStage::idle:
        column.push_back(notes(cx));
        break;
      case UpdateStage::running:
        column.push_back(running(cx, UpdateDownload::state().get()));
        break;
      case UpdateStage::ready:
        column.push_back(notes(cx));
        column.push_back(ui::Gap(10));
        column.push_back(secondaryText(cx, tr("Brisalune will close and open again on the new version.")));
        break;
      case UpdateStage::failed:
        // A failed download shows this text in place of the notes, and its actions offer another
        // try.
        column.push_back(secondaryText(cx, tr("The download stopped before it finished. Nothing was installed.")));
        break;
    }
    column.push_back(ui::Gap(18));
    column.push_back(actions(stage));
    ui::Ref body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(column));
    // The sheet draws its own surface and passes false here, so its card gets padding without a
    // second border.
    if (!view().framed) return ui::Padding({.all = 20}, body);
    return ui::Box({.padding = ui::Insets::all(20),
                    .decoration = {.color = c.card, .radius = 20, .border = ui::Border::all(c.line, 1)}},
                   body);
  }

 private:
  ui::Ref notes(ui::Context& cx) {
    const std::vector<std::string> all = view().release.bullets();
    // Seven notes show four and "Show 3 more changes"; five show four and the singular text; four
    // or fewer show all, with no button.
    const bool cut = !_expanded && all.size() > kShownNotes;
    std::vector<std::string> shown = all;
    if (cut) shown.resize(kShownNotes);
    ui::Refs parts{bullets(cx, shown)};
    if (cut) {
      const std::size_t hidden = all.size() - kShownNotes;
      const std::string more = hidden == 1 ? tr("Show 1 more change") : trf("Show {0} more changes", {hidden});
      // Tapping only expands. There is no way back until the card is given another build or is
      // created again.
      parts.push_back(Tactile(
          {.onTap = [this] { setState([this] { _expanded = true; }); }, .scale = 0.955},
          ui::Box({.constraints = ui::Constraints{0, ui::kInfinity, 44, ui::kInfinity},
                   .alignment = ui::Alignment::centerLeft},
                  ui::Text(more, {.style = AppTypography::head(13, {.color = AppColors::of(cx).ring, .weight = 600}),
                                  .maxLines = 1,
                                  .softWrap = false,
                                  .overflow = ui::TextOverflow::ellipsis})),
          ui::Key("update-more")));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  }

  void close() const {
    // The banner makes its card without a close callback, so closing does nothing there.
    if (view().onClose) view().onClose();
  }

  // Drops this build. The release is copied first, because closing may take the card away before
  // the last line needs its version code.
  void skip() {
    const UpdateInfo r = view().release;
    // Shown before close, while the context is still mounted, and on the root host, so that the
    // notice stays when the sheet goes.
    showAppSnackBar(context(), tr("Skipped this version"),
                    {.detail = tr("You won't be asked about this build again."),
                     .kind = AppSnackKind::info,
                     .messenger = rootHost(context())});
    close();
    base::spawn(UpdateCheck::skip(r.latestVersionCode));
  }

  void later() {
    // The sidebar button keeps the offer on the desktop layout.
    if (!DesktopShell::of(context())) UpdateCheck::available().set(std::nullopt);
    close();
  }

  ui::Ref actions(UpdateStage stage) {
    const UpdateInfo r = view().release;
    // The lambda holds its own copy of the release, so the download does not depend on this card
    // staying alive.
    auto download = [r] { base::spawn(UpdateDownload::start(r)); };
    auto skipIt = [this] { skip(); };
    switch (stage) {
      case UpdateStage::running:
        // The download keeps running after the card closes; once it is minimised, the banner shows
        // its strip. Cancel leaves the card open, and the card redraws from the new state.
        return actionsRow({tr("Download in background"),
                           [this] {
                             UpdateDownload::minimise();
                             close();
                           }},
                          {tr("Cancel"), [] { UpdateDownload::cancel(); }});
      case UpdateStage::ready:
        // The install gets a guarded place and not this card's context, since the sheet can be
        // closed while the installer is being opened.
        return actionsRow({tr("Restart to update"), [this] { base::spawn(runInstall(placeOf(this, _alive.guard()))); }},
                          {tr("Later"), [this] { later(); }});
      case UpdateStage::failed:
        return actionsRow({tr("Try again"), download}, {tr("Skip this version"), skipIt});
      case UpdateStage::idle:
        break;
    }
    // The idle stage comes out of the switch to here.
    return actionsRow({tr("Download"), download}, {tr("Skip this version"), skipIt});
  }

  base::Subscription _download;
  bool _expanded = false;
  // Its guards tell a running coroutine whether this state still exists.
  base::AliveFlag _alive;
};

// The card over the page, with its own snack-bar host.
class UpdateSheetView final : public ui::StatefulView {
 public:
  explicit UpdateSheetView(UpdateInfo r) : StatefulView(ui::Key("update-sheet")), release(std::move(r)) {}
  const UpdateInfo release;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class UpdateSheetState final : public ui::State<UpdateSheetView> {
 public:
  // Done once when the sheet's state is created, so rebuilding the sheet does not start another
  // restore.
  void initState() override { base::spawn(UpdateDownload::restore(view().release)); }
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const double bottom = ui::MediaQuery::of(cx).padding.bottom;
    // The drag handle is wrapped in SheetOnly and stands in the same scrolling column as the card.
    ui::Ref handle = ui::make<SheetOnly>(ui::Padding(
        {.top = 10},
        ui::Center(
            ui::Box({.width = 36, .height = 4, .decoration = {.color = c.mutedText.withOpacity(0.4), .radius = 2}}))));
    // The card may call this after the sheet has gone, so mounting is checked first. canPop keeps
    // it from popping a navigator's last route.
    auto onClose = [this] {
      if (!mounted()) return;
      ui::NavigatorState& nav = ui::Navigator::of(context());
      if (nav.canPop()) nav.pop();
    };
    return ui::make<SheetMessenger>(
        _messenger,
        ui::Box(
            {.padding = {0, 0, 0, bottom},
             .decoration = {.color = c.sheet, .radius = sheetRadius(cx), .border = ui::Border::all(c.line, 1)},
             .clip = true},
            // The scroll view takes all the height it is offered; the sheet is only as tall as the card.
            ui::IntrinsicHeight(ui::ScrollView(
                {}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                               {handle, ui::make<UpdateCard>(view().release, false, onClose)})))));
  }

 private:
  // Kept in the state so that the messenger has the same key through every rebuild of the sheet.
  ui::GlobalKey _messenger;
};

std::unique_ptr<ui::StateBase> UpdateSheetView::createState() const { return std::make_unique<UpdateSheetState>(); }

// The one-line form of a download sent to the background.
ui::Ref minimisedStrip(ui::Context& cx, const UpdateDownloadState& s) {
  const AppColors& c = AppColors::of(cx);
  // Without a known total, the strip leaves out the percentage and its gap.
  const auto pct = percentOf(s);
  ui::Refs row{ui::CircularProgress({.value = s.fraction(), .size = 18, .color = c.ring}, ui::Key("update-strip-progress")),
               ui::Gap(12),
               ui::Expanded(ui::Text(tr("Downloading update"), {.style = AppTypography::head(14, {.color = c.text}),
                                                                .maxLines = 1,
                                                                .softWrap = false,
                                                                .overflow = ui::TextOverflow::ellipsis}))};
  if (pct) {
    row.push_back(ui::Gap(8));
    row.push_back(ui::Text(std::to_string(*pct) + "%", {.style = AppTypography::body(12, {.color = c.mutedText})}));
  }
  // The whole strip is one button, at least 44 high, that brings the full card back.
  return Tactile({.onTap = [] { UpdateDownload::expand(); }, .scale = 0.955},
                 ui::Box({.constraints = ui::Constraints{0, ui::kInfinity, 44, ui::kInfinity},
                          .padding = {14, 0, 14, 0},
                          .decoration = {.color = c.card, .radius = 14, .border = ui::Border::all(c.line, 1)},
                          .alignment = ui::Alignment::centerLeft},
                         ui::Row(std::move(row))),
                 ui::Key("update-strip"));
}

// Shows the offer inside the page on the narrow layout. On the desktop it draws nothing but stays
// subscribed, so the notices about a background download still come from here.
class UpdateBannerState final : public ui::State<UpdateBanner> {
 public:
  void initState() override {
    // Taken before listening starts, so a download already running when the banner appears is
    // still noticed when it ends.
    _stage = UpdateDownload::state().get().stage;
    _offer = UpdateCheck::available().listen([this] {
      restoreOffer();
      setState();
    });
    _download = UpdateDownload::state().listen([this] {
      notice();
      setState();
    });
    // Covers an offer that was made before this banner began to listen.
    restoreOffer();
  }
  void dispose() override {
    _offer.reset();
    _download.reset();
  }

  ui::Ref build(ui::Context& cx) override {
    const auto& offered = UpdateCheck::available().get();
    const UpdateDownloadState& s = UpdateDownload::state().get();
    ui::Ref content;
    // Tested first, so a minimised download shows no strip once the offer is cleared or the layout
    // is the desktop one.
    if (!offered || DesktopShell::of(cx)) {
      // An empty box with its own key, so that the switcher sees a change of content and can
      // animate the banner away.
      content = ui::Keyed("update-banner-empty", ui::Sized({.width = 0, .height = 0}));
    } else if (s.minimised && s.stage == UpdateStage::running) {
      content = minimisedStrip(cx, s);
    } else {
      content = ui::Align(
          {.alignment = ui::Alignment::topLeft},
          ui::ConstrainedBox(ui::Constraints{0, kBannerWidth, 0, ui::kInfinity}, ui::make<UpdateCard>(*offered, true)));
    }
    // One duration serves both animations, so the change of size and the change of content take
    // equally long.
    const std::int64_t ms = ui::motionMs(220);
    return ui::AnimatedSize(
        {.durationMs = ms, .curve = ui::Curves::easeOutCubic, .alignment = ui::Alignment::topCenter},
        ui::AnimatedSwitcher({.durationMs = ms,
                              .layout = [](ui::Ref current, ui::Refs previous) -> ui::Ref {
                                // The last child of a stack is painted on top, so the new content
                                // covers what is leaving.
                                previous.push_back(std::move(current));
                                return ui::Stack({.alignment = ui::Alignment::topLeft}, std::move(previous));
                              }},
                             content));
  }

 private:
  void restoreOffer() {
    if (const auto& offered = UpdateCheck::available().get()) base::spawn(UpdateDownload::restore(*offered));
  }

  // Tells the user how a background download ended. It runs on each change of the download state
  // and speaks only when a minimised download stops running.
  void notice() {
    const UpdateDownloadState& s = UpdateDownload::state().get();
    // The remembered stage is replaced before the tests below can return, so the next call
    // compares with this one. Running to running is mere progress and shows nothing; running to
    // ready shows one notice, and a later ready to ready shows none.
    const UpdateStage was = std::exchange(_stage, s.stage);
    if (!s.minimised || was != UpdateStage::running || !mounted()) return;
    const std::string tap = DesktopShell::tap(context());
    if (s.stage == UpdateStage::ready) {
      // The notice can be tapped after the banner has gone, so it carries a guarded place and not
      // the context.
      showAppSnackBar(context(), tr("Update ready to install"),
                      {.detail = trf("{0} to install it.", {tap}),
                       .kind = AppSnackKind::success,
                       .onTap = [place = placeOf(this, _alive.guard())] { base::spawn(runInstall(place)); }});
    } else if (s.stage == UpdateStage::failed) {
      showAppSnackBar(context(), tr("Update didn't download"),
                      {.detail = trf("{0} to try again.", {tap}), .kind = AppSnackKind::error, .onTap = [] {
                         // The offer is read at the time of the tap, so a retry uses the current
                         // release, or does nothing when the offer was withdrawn meanwhile.
                         if (const auto& offered = UpdateCheck::available().get())
                           base::spawn(UpdateDownload::start(*offered, true));
                       }});
    }
  }

  UpdateStage _stage = UpdateStage::idle;
  base::Subscription _offer, _download;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> UpdateCard::createState() const { return std::make_unique<UpdateCardState>(); }
std::unique_ptr<ui::StateBase> UpdateBanner::createState() const { return std::make_unique<UpdateBannerState>(); }

// Writes a byte count in the largest unit that keeps the value at 1 or more, dividing by 1024 each
// time.
std::string updateBytes(std::int64_t count) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(count);
  int divisions = 0;
  // Four divisions reach TB, the last entry of the table; larger counts stay in TB, so the index
  // cannot run past the end.
  while (value >= 1024 && divisions < 4) {
    value /= 1024;
    ++divisions;
  }
  char buf[32];
  // One decimal for scaled values under 100, none for plain bytes or larger values: 1536 gives
  // "1.5 KB", 500 gives "500 B" and 157286400 gives "150 MB".
  if (divisions > 0 && value < 100) {
    std::snprintf(buf, sizeof buf, "%.1f %s", value, kUnits[divisions]);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f %s", value, kUnits[divisions]);
  }
  return buf;
}

// Opens the sheet for a release and finishes when it closes. The download is expanded first, so it
// no longer counts as sent to the background while its card is open.
base::Task<> showUpdateSheet(ui::Context& cx, UpdateInfo release) {
  UpdateDownload::expand();
  auto shown = showAppSheetAny([release](ui::Context&) { return ui::make<UpdateSheetView>(release); }, cx,
                               {.isScrollControlled = true});
  co_await shown;
}

// The check a user asks for by hand, so each outcome is answered: a newer release with the sheet,
// the others with a notice.
base::Task<> checkForUpdatesNow(ui::Context& cx, base::AliveGuard alive) {
  auto fetching = UpdateCheck::fetch();
  const UpdateFetch fetched = co_await fetching;
  // The guard is tested before cx, because the context may have gone with its view during the
  // fetch.
  if (!alive || !cx.mounted()) co_return;
  if (fetched.info && fetched.info->isNewer()) {
    // The release is revealed before the sheet opens. That is another wait, so the view is checked
    // once more after it.
    auto revealing = UpdateCheck::reveal(*fetched.info);
    co_await revealing;
    if (!alive || !cx.mounted()) co_return;
    auto shown = showUpdateSheet(cx, *fetched.info);
    co_await shown;
  } else if (fetched.answered) {
    showAppSnackBar(cx, tr("You're up to date"), {.kind = AppSnackKind::success});
  } else {
    showAppSnackBar(cx, tr("Couldn't check for updates"),
                    {.detail = tr("Try again in a moment."), .kind = AppSnackKind::error});
  }
}

}  // namespace bl
