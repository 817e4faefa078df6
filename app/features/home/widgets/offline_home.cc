/*
 * Draws the home page from what the device holds while the service is away, and keeps it current.
 * The first mount, a store change, a return to view and a failed play each call read(), which
 * awaits the readShelf slot and puts the answer in _shelf; build() then chooses between blank
 * space, a note and the rails. A tap on a card with a copy goes to play(), which checks the file
 * again before the player opens. The shown flag decides whether a store change starts a read, and
 * the generation and alive flag decide whether its answer may still be applied.
 */
#include "features/home/widgets/offline_home.h"

#include <cmath>
#include <filesystem>

#include "core/api/premium_stream_api.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/tactile.h"
#include "features/home/widgets/continue_card.h"
#include "features/home/widgets/home_icons.h"
#include "features/home/widgets/rail_controls.h"
#include "features/player/data/episode_meta.h"
#include "features/player/launch/open_player.h"
#include "features/shell/app_shell.h"
#include "features/shell/update_card.h"
#include "ui/animation/ticker_mode.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

using HomeIcons::circle;
using HomeIcons::path;

// The fourth path is a line only 0.01 long, the dot under the arcs; the last one crosses the whole
// sign out.
const IconData kSignalOff = {path("M2 8.5C4.8 6 8.3 4.5 12 4.5C13.6 4.5 15.1 4.8 16.5 5.3"),
                             path("M5.5 12C7.2 10.5 9.5 9.5 12 9.5"), path("M9 15.5C9.8 14.9 10.9 14.5 12 14.5"),
                             path("M12 19H12.01"), path("M3 3L21 21")};
const IconData kFolder = {
    path("M3 6.5C3 5.7 3.7 5 4.5 5H9.5L11.5 7.5H19.5C20.3 7.5 21 8.2 21 9V18C21 18.8 20.3 19.5 19.5 "
         "19.5H4.5C3.7 19.5 3 18.8 3 18Z")};
const IconData kDownload = {path("M12 4V15"), path("M7.5 10.5L12 15L16.5 10.5"), path("M5 19.5H19")};

ui::TextStyle style(double size, int weight, ui::Color color) {
  return AppTypography::body(size, {.color = color, .weight = weight});
}

// The content brings its own colour, which has to read on the primary fill. The height is fixed at
// 40, so swapping the label for a spinner does not change the pill's height, and a radius of 999
// is far past half of that, so the ends are fully round.
ui::Ref pill(ui::Context& cx, ui::Ref content, std::function<void()> onTap, const std::string& key) {
  const AppColors& p = c(cx);
  return Tactile({.onTap = std::move(onTap)},
                 ui::Box({.height = 40,
                          .padding = ui::Insets::symmetric(18, 0),
                          .decoration = {.color = p.primary, .radius = 999},
                          .alignment = ui::Alignment::center},
                         std::move(content)),
                 ui::Key(key));
}

ui::Ref banner(ui::Context& cx, const OfflineHomeOptions& o) {
  const AppColors& p = c(cx);
  const std::string title = o.deviceOffline ? tr("You're offline") : tr("Couldn't reach Brisalune.");
  ui::Ref button =
      o.retrying ? Spinner(16, p.onPrimary) : ui::Text(tr("Try again"), {.style = style(14, 600, p.onPrimary)});
  // While a retry runs the pill gets an empty function, so a second tap cannot start another retry
  // on top of the first.
  std::function<void()> retry = o.retrying ? std::function<void()>() : o.onRetry;
  return ui::Padding(
      {.horizontal = 16},
      ui::Box({.padding = ui::Insets::all(16), .decoration = {.color = p.card, .radius = 18}},
              ui::Row({AppIcon(kSignalOff, {.size = 26, .color = p.mutedText}), ui::Gap(14),
                       ui::Expanded(ui::Column(
                           {.crossAxis = ui::CrossAxisAlignment::start},
                           {ui::Text(title, {.style = AppTypography::head(17, {.color = p.onCard})}), ui::Gap(3),
                            ui::Text(tr("Showing what's on this device."), {.style = style(13, 400, p.mutedText)})})),
                       ui::Gap(12), pill(cx, button, retry, "offline-retry")})));
}

// Used only once a read has answered with an empty shelf; before that build() leaves blank space
// instead.
ui::Ref nothingHere(ui::Context& cx) {
  const AppColors& p = c(cx);
  return ui::Keyed(
      ui::Key("offline-nothing"),
      ui::Padding(
          {.horizontal = 20, .vertical = 28},
          ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                     {ui::Text(tr("Nothing downloaded yet"), {.style = AppTypography::head(18, {.color = p.text})}),
                      ui::Gap(6),
                      ui::Text(tr("Films and episodes you download play here with no connection."),
                               {.style = style(13, 400, p.mutedText)})})));
}

ui::Ref downloadsLink(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Ref label = ui::Row({.mainAxis = ui::MainAxisAlignment::center},
                          {AppIcon(kDownload, {.size = 18, .color = p.onPrimary}), ui::Gap(8),
                           ui::Text(tr("Go to Downloads"), {.style = style(14, 600, p.onPrimary)})});
  // The hook is called inside the lambda, so the function that fills it at the time of the tap is
  // the one that runs.
  return ui::Padding({.horizontal = 16}, pill(
                                             cx, label, [] { AppShell::downloadsTabHook(); }, "offline-downloads"));
}

// Takes w as the card's width and height as the whole card's, text lines included. The key names
// both the list and its stored scroll place, so it must differ between rails on one page. The
// section ends with its own gap of 24, so build() can stack rails without spacing them.
ui::Ref rail(RailHeadingOptions heading, const std::string& key, int count, double w, double height,
             std::function<ui::Ref(ui::Context&, int)> item) {
  // Each slot is 12 wider than its card, which makes the space between cards: a 220 card sits in a
  // 232 slot. The Align lets the card keep its own width at the slot's left edge.
  ui::Ref list =
      ui::LazyList({.axis = ui::ScrollAxis::horizontal,
                    .physics = AppScrollPhysics::bouncing(),
                    .storageKey = key,
                    .itemCount = count,
                    .itemExtent = w + 12,
                    .builder = [item](ui::Context& cx,
                                      int i) { return ui::Align({.alignment = ui::Alignment::topLeft}, item(cx, i)); },
                    .padding = ui::Insets::symmetric(16, 0)});
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                    {ui::make<RailHeading>(std::move(heading)), ui::Gap(14),
                     ui::make<ArrowedRail>(height, ui::Keyed(ui::Key(key), list)), ui::Gap(24)});
}

}  // namespace

// Only a series shows its file count; a film with two files and 900 bytes reads "Film · 900 B". A
// size of zero or less is left out, so a series of three files with no size reads "3 episodes".
std::string offlineTitleMeta(const OfflineTitleItem& t) {
  std::string meta = t.isSeries ? std::to_string(t.fileCount) + " episode" + (t.fileCount == 1 ? "" : "s") : tr("Film");
  if (t.bytes >= 1) meta += " · " + updateBytes(t.bytes);
  return meta;
}

std::unique_ptr<ui::StateBase> OfflineHome::createState() const { return std::make_unique<OfflineHomeState>(); }

void OfflineHomeState::initState() {
  // The callback holds a bare this, so the subscription must not outlive the state; dispose()
  // drops it.
  _sub = ContinueWatching::instance().listen([this] {
    if (_active) read();
  });
  // This read runs even if the page is mounted hidden. As _active starts out true, the first
  // didChangeDependencies() does not add a second one.
  read();
}

// A hidden offline home ignores store changes and catches up when shown again.
void OfflineHomeState::didChangeDependencies() {
  const bool shown = ui::tickerModeOf(context());
  // Only the change from hidden to shown reads, so _active must still hold the old value here and
  // is updated afterwards.
  if (shown && !_active) read();
  _active = shown;
}

// The last read started wins, whatever order the answers come in.
void OfflineHomeState::read() {
  // With reads 1 and 2 under way the counter stands at 2; if read 1 answers last, its 1 no longer
  // matches and its shelf is dropped.
  const int generation = ++_generation;
  auto entries = ContinueWatching::instance().entries();
  // No entries still means a read with an empty list, since downloaded titles can fill the shelf
  // without any.
  std::vector<ContinueEntry> list = entries ? *entries : std::vector<ContinueEntry>{};
  // The captures live in the lambda object, not in the coroutine's frame, so that object has to
  // last until the coroutine ends.
  base::spawn(base::launch([this, alive = _alive.guard(), generation, list]() -> base::Task<> {
    auto reading = OfflineHome::readShelf(list);
    OfflineHomeShelf shelf = co_await reading;
    // The guard must be tested first: after the wait the state may be gone, and mounted() and
    // _generation are both reached through this.
    if (alive && mounted() && generation == _generation) setState([&] { _shelf = std::move(shelf); });
  }));
}

void OfflineHomeState::play(const OfflineCopy& copy, std::optional<std::string> fallbackArt) {
  // The shelf is a snapshot, so a file can vanish between the read and the tap. The new read takes
  // its card away, while the message tells the viewer why nothing played.
  if (!copy.onDisk()) {
    read();
    showAppSnackBar(context(), tr("No longer on this device"),
                    {.detail = tr("This download has been removed."), .kind = AppSnackKind::error});
    return;
  }
  // Opening goes on as a task after this method returns, so the context travels together with a
  // guard that tells whether the page still lives.
  LaunchView view(&context(), _alive.guard());
  base::spawn(openPlayer(view, localCopyArgs(copy, std::move(fallbackArt))));
}

ui::Ref OfflineHomeState::build(ui::Context& cx) {
  ui::Refs col = {ui::Gap(8), banner(cx, view().o), ui::Gap(24)};
  // No value means that no read has answered yet, which is not the same as an empty shelf. Holding
  // 160 of blank space keeps the "nothing downloaded" note from flashing up before the answer is
  // known.
  if (!_shelf) {
    col.push_back(ui::Gap(160));
  } else if (_shelf->isEmpty()) {
    col.push_back(nothingHere(cx));
  } else {
    if (!_shelf->resumes.empty()) col.push_back(resumeRail(cx));
    if (!_shelf->titles.empty()) col.push_back(titlesRail(cx));
  }
  col.push_back(downloadsLink(cx));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

ui::Ref OfflineHomeState::resumeRail(ui::Context& cx) {
  // On a 390 wide screen a card is 241.8 wide; from about 516 up it stays at 320, with a 180 high
  // picture and 46 below it, 226 in all.
  const double w = std::min(0.62 * ui::MediaQuery::of(cx).size.width, 320.0);
  // The builder runs later, as cards scroll in, when a newer read may have replaced _shelf; the
  // shared copy keeps its indexes valid.
  auto items = std::make_shared<const std::vector<OfflineResumeItem>>(_shelf->resumes);
  return rail({.title = "Continue watching", .icon = HomeIcons::clock}, "offline-continue-rail",
              static_cast<int>(items->size()), w, w / (16.0 / 9) + 46, [this, items, w](ui::Context&, int i) {
                const OfflineResumeItem& r = (*items)[static_cast<std::size_t>(i)];
                const ContinueEntry& e = r.entry;
                // For a copy matched only by its label the entry's progress belongs to another
                // file, so the bar stays at 0 and "Your download" replaces the time left.
                ContinueItem item{e.episodeLabel ? e.title + "  ·  " + displayEpisodeLabel(*e.episodeLabel) : e.title,
                                  r.exact ? e.progress() : 0, r.exact ? e.remainingLabel() : tr("Your download"),
                                  continueArtwork(e.backdrop, e.poster)};
                // The callbacks take copies of the id, copy and art, so they do not depend on the
                // list item. Removing does not touch _shelf here; the card leaves with a later
                // read.
                const std::int64_t id = e.contentId;
                OfflineCopy copy = r.copy;
                std::optional<std::string> art = e.poster ? e.poster : e.backdrop;
                return ui::make<ContinueCard>(
                    ContinueCardOptions{.item = std::move(item),
                                        .width = w,
                                        .onTap = [this, copy, art] { play(copy, art); },
                                        .onRemove = [id] { base::spawn(ContinueWatching::instance().remove(id)); }},
                    ui::Key("offline-continue-" + std::to_string(id)));
              });
}

ui::Ref OfflineHomeState::titlesRail(ui::Context& cx) {
  // A 390 wide screen gives 171.6; from 500 up the card stays at 220, with a picture 123.75 high
  // and 52 for the gaps and two text lines.
  const double w = std::min(0.44 * ui::MediaQuery::of(cx).size.width, 220.0);
  auto items = std::make_shared<const std::vector<OfflineTitleItem>>(_shelf->titles);
  return rail({.title = "On this device", .icon = kDownload}, "offline-titles-rail", static_cast<int>(items->size()), w,
              w / (16.0 / 9) + 52, [this, items, w](ui::Context& cx, int i) {
                return titleCard(cx, (*items)[static_cast<std::size_t>(i)], w);
              });
}

ui::Ref OfflineHomeState::titleCard(ui::Context& cx, const OfflineTitleItem& t, double w) {
  const AppColors& p = c(cx);
  ui::Refs tile = {ui::ColoredBox(p.card)};
  // A poster that is not a web address, such as a local path, is not asked for; the plain card
  // colour stays.
  if (t.poster && t.poster->starts_with("http")) {
    // The picture is asked for in device pixels: a 220 card at a ratio of 1.5 needs 330.
    const double pixels = std::round(w * ui::MediaQuery::of(cx).devicePixelRatio);
    tile.push_back(
        ui::Image(cdnProvider(*t.poster, CdnBucket::w320, pixels), {.fit = ui::BoxFit::cover, .fadeInMs = 200}));
  }
  tile.push_back(
      ui::Center(ui::Box({.width = 38,
                          .height = 38,
                          .decoration = {.color = ui::Color(0x99000000), .shape = ui::Shape::circle},
                          .alignment = ui::Alignment::center},
                         AppIcon(t.copy ? AppIcons::play : kFolder, {.size = 18, .color = ui::Color::white}))));
  std::function<void()> onTap;
  // A title has a copy to play only when it comes down to one file; with several, the folder sign
  // and the tap both lead to Downloads, where the viewer can choose.
  if (t.copy) {
    onTap = [this, copy = *t.copy] { play(copy); };
  } else {
    onTap = [] { AppShell::downloadsTabHook(); };
  }
  // Both lines are cut to one row, because the rail's height is fixed: after the gaps of 8 and 2,
  // the 52 under the picture leaves 42 for them.
  const ui::TextOptions line{.maxLines = 1, .softWrap = false, .overflow = ui::TextOverflow::ellipsis};
  ui::TextOptions titleLine = line, metaLine = line;
  titleLine.style = AppTypography::head(14, {.color = p.text});
  metaLine.style = style(12, 400, p.mutedText);
  return Tactile(
      {.onTap = onTap},
      ui::Sized(
          {.width = w},
          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                     {ui::ClipRRect(ui::Radius(14), ui::AspectRatio(16.0 / 9, ui::Stack({.fit = ui::StackFit::expand},
                                                                                        std::move(tile)))),
                      ui::Gap(8), ui::Text(t.title, titleLine), ui::Gap(2), ui::Text(offlineTitleMeta(t), metaLine)})),
      ui::Key("offline-title-" + t.title));
}

}  // namespace bl
