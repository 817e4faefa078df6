/*
 * Draws one episode as a card: a still with its overlays, a heading, a line of facts, a download
 * button and, unless the season goes without, a scrolling synopsis. Guide data is preferred over
 * what the episode itself carries, and each text or picture falls back on its own when the guide
 * has none. The card keeps no state about watching or picking; it shows the values it is given and
 * calls their handlers. Only the download button and the hover frame hold state, and a download
 * passes through the hooks in order: on the device already, allowed on this network, then start.
 */
#include "features/player/sheets/episode_card.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/async/alive.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/blurhash_box.h"
#include "core/widgets/tactile.h"
#include "core/widgets/watched_toggle.h"
#include "features/download/data/episode_label.h"
#include "features/player/data/stream_option.h"
#include "features/player/sheets/episode_browser.h"
#include "platform/images/network_image.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {
const ui::Color kWhite(0xFFFFFFFF);
// A 16:9 picture 78 high is about 138.67 wide. The layout, the requested picture size and the
// decode width all use this value, so they stay in step.
constexpr double kStillWidth = 78.0 * 16 / 9;
}  // namespace

// Takes the first usable name: guide title, the episode's own title, its label, then the file
// name. Titles are trimmed before the test, so one made of blanks does not win and leave an empty
// heading.
std::string episodeCardTitle(const StreamEpisode& e, const std::optional<EpisodeMeta>& meta) {
  if (meta && meta->title && !trimText(*meta->title).empty()) return trimText(*meta->title);
  if (e.title && !trimText(*e.title).empty()) return trimText(*e.title);
  if (!e.label.empty()) return e.displayLabel();
  return e.name;
}

// Running time is preferred, and the file size stands in when the guide has none. The separator
// appears only when there is something on both sides of it.
std::string episodeCardSub(const StreamEpisode& e, const std::optional<EpisodeMeta>& meta,
                           const std::optional<std::string>& audio) {
  std::optional<std::string> first = meta ? meta->runtimeLabel() : std::nullopt;
  if (!first) first = formatSize(e.sizeBytes);
  if (!first) return audio.value_or("");
  return audio ? *first + " · " + *audio : *first;
}

namespace {

// The download of one episode: busy while it starts, done once it has an id.
class DownloadButton : public ui::StatefulView {
 public:
  DownloadButton(StreamEpisode e, std::int64_t contentId, std::string seriesTitle, std::optional<std::string> still)
      : episode(std::move(e)), contentId(contentId), seriesTitle(std::move(seriesTitle)), still(std::move(still)) {}
  const StreamEpisode episode;
  const std::int64_t contentId;
  const std::string seriesTitle;
  const std::optional<std::string> still;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class DownloadButtonState : public ui::State<DownloadButton> {
 public:
  // Busy is tested first, then done; the flags are not set together, as tap() clears _busy in the
  // same setState() that sets _done.
  ui::Ref build(ui::Context&) override {
    ui::Ref face = _busy   ? ui::CircularProgress({.size = 22, .color = kWhite, .strokeWidth = 2})
                   : _done ? AppIcon(AppIcons::check, {.size = 22, .color = kWhite})
                           : AppIcon(AppIcons::downloadTray, {.size = 22, .color = kWhite});
    return Tactile({.onTap = [this] { base::spawn(tap()); }, .semanticLabel = tr("Download")},
                   ui::Box({.width = 26, .height = 26, .alignment = ui::Alignment::center}, face),
                   ui::Key("episode-download-" + view().episode.name));
  }

 private:
  base::Task<> tap() {
    // A finished or running download ignores further taps. _busy is set before the first wait, so
    // a quick second tap is caught here too.
    if (_busy || _done) co_return;
    auto alive = _alive.guard();
    // The values are copied because the view can be replaced by a rebuild while the hooks are
    // awaited, and the request should describe the episode that was tapped.
    const StreamEpisode e = view().episode;
    const std::int64_t contentId = view().contentId;
    const std::string series = view().seriesTitle;
    const std::optional<std::string> still = view().still;
    setState([&] { _busy = true; });
    auto asking = EpisodeBrowserHooks::isOnDevice(e.name, e.sizeBytes, series);
    const bool here = co_await asking;
    // Repeated after each wait: the card can scroll away or the page close meanwhile, and
    // setState() and context() need a mounted state.
    if (!alive || !mounted()) co_return;
    // A file already on the device is not fetched a second time.
    if (here) {
      setState([&] {
        _busy = false;
        _done = true;
      });
      co_return;
    }
    auto guard = _alive.guard();
    // Lets the confirmation hook find out, while it is still asking, whether this button exists.
    // It holds a guard and not the state itself.
    std::function<bool()> stillShown = [guard] { return bool(guard); };
    auto confirming = EpisodeBrowserHooks::confirmMeteredStart(&context(), stillShown, e.sizeBytes);
    const bool go = co_await confirming;
    if (!alive || !mounted()) co_return;
    // A refusal returns the button to its idle face, so the viewer can tap again later.
    if (!go) {
      setState([&] { _busy = false; });
      co_return;
    }
    // The label is tried first and the file name second. If neither yields an episode label, the
    // request goes out without one.
    std::optional<std::string> label = episodeLabelOf(e.label);
    if (!label) label = episodeLabelOf(e.name);
    EpisodeDownloadAsk ask{.file = {.channelId = e.channelId,
                                    .messageId = e.messageId,
                                    .fileName = e.name,
                                    .size = e.sizeBytes},
                           .contentId = contentId,
                           .posterUrl = still,
                           .seriesTitle = series,
                           .episodeLabel = label};
    auto starting = EpisodeBrowserHooks::start(std::move(ask));
    const EpisodeDownloadAnswer answer = co_await starting;
    if (!alive || !mounted()) co_return;
    // An id is what counts as a started download. Without one the button becomes tappable again
    // and the answer's message is shown, or a general text if there is none.
    setState([&] {
      _busy = false;
      _done = answer.id.has_value();
    });
    if (!answer.id)
      showAppSnackBar(context(), tr("Couldn't download that"),
                      {.detail = answer.message.value_or(tr("Something went wrong.")), .kind = AppSnackKind::error});
  }

  bool _busy = false, _done = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> DownloadButton::createState() const { return std::make_unique<DownloadButtonState>(); }

// The grid's frame of a card, brighter under the pointer.
class CardFrame : public ui::StatefulView {
 public:
  explicit CardFrame(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CardFrameState : public ui::State<CardFrame> {
 public:
  // A hover change rebuilds just this frame. The card inside is a view that was built beforehand
  // and is passed through as it is.
  ui::Ref build(ui::Context&) override {
    return ui::MouseRegion(
        {.cursor = ui::MouseCursor::click,
         .onEnter = [this](const ui::PointerDetails&) { setState([&] { _hover = true; }); },
         .onExit = [this](const ui::PointerDetails&) { setState([&] { _hover = false; }); }},
        ui::AnimatedContainer({.padding = ui::Insets::all(12),
                               .decoration = {.color = kWhite.withOpacity(_hover ? 0.085 : 0.05),
                                              .radius = 10,
                                              .border = ui::Border::all(kWhite.withOpacity(_hover ? 0.2 : 0.09), 1)}},
                              {.durationMs = 120}, view().child));
  }

 private:
  bool _hover = false;
};

std::unique_ptr<ui::StateBase> CardFrame::createState() const { return std::make_unique<CardFrameState>(); }

// Chooses one source for the picture: the guide if it has a still, with its thumbnail ahead of the
// full picture, otherwise the episode. The result also goes to the download button, which sends it
// as the poster.
std::optional<std::string> stillAddress(const EpisodeCardValues& v) {
  std::optional<std::string> address;
  if (v.meta && v.meta->hasStill())
    address = v.meta->stillThumb && !v.meta->stillThumb->empty() ? v.meta->stillThumb : v.meta->still;
  else
    address = v.episode.still;
  // An empty address counts as no picture, so still() draws the plain colour and the download gets
  // no poster.
  if (!address || address->empty()) return std::nullopt;
  return cdnImage(*address, 320);
}

// Stacks the picture, play mark, progress bar and watched toggle in that order, later layers lying
// on top. The playing episode gets neither play mark nor toggle.
ui::Ref still(ui::Context& cx, const EpisodeCardValues& v) {
  const AppColors& p = c(cx);
  const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
  // Picks the hash by the same test as stillAddress(), so that the blur shown while loading
  // belongs to the picture that follows.
  const std::optional<std::string> hash =
      v.meta && v.meta->hasStill() ? v.meta->stillBlurhash : v.episode.stillBlurhash;
  std::optional<std::string> address = stillAddress(v);
  // Only a still that has a hash is asked for in a size fitted to the screen. At a pixel ratio of
  // 2 that is about 277 pixels, the same width the image is decoded to.
  if (address && hash) address = hdStill(*address, dpr * kStillWidth);
  ui::Ref plain = ui::ColoredBox(p.muted);
  // The blur is used only while loading. A picture that fails to load falls back to the plain
  // colour.
  ui::Ref waiting = hash ? ui::Ref(ui::make<BlurHashBox>(*hash, kBlurHashWidth, kBlurHashHeight)) : plain;
  ui::Refs layers = {
      ui::PositionedFill(address ? ui::Image(platform::networkImage(*address),
                                             {.fit = ui::BoxFit::cover,
                                              .decodeWidth = static_cast<int>(std::lround(dpr * kStillWidth)),
                                              .fadeInMs = 180,
                                              .placeholder = [waiting](ui::Context&) { return waiting; },
                                              .error = [plain](ui::Context&, const std::string&) { return plain; }})
                                 : plain)};
  if (!v.playing)
    layers.push_back(ui::Center(ui::Box({.width = 36,
                                         .height = 36,
                                         .decoration = {.color = ui::Color(0x4D000000),
                                                        .shape = ui::Shape::circle,
                                                        .border = ui::Border::all(kWhite, 2)},
                                         .alignment = ui::Alignment::center},
                                        AppIcon(AppIcons::play, {.size = 14, .color = kWhite}))));
  if (v.progress) {
    // The fraction becomes a width factor, so it is kept within 0 and 1. At 0.25 the red part
    // covers about 35 of the 138.67.
    const double f = std::clamp(*v.progress, 0.0, 1.0);
    layers.push_back(
        ui::Positioned({.left = 0, .right = 0, .bottom = 0, .height = 4},
                       ui::ColoredBox(ui::Color(0x8C000000),
                                      ui::Align({.alignment = ui::Alignment::centerLeft},
                                                ui::FractionallySized({.widthFactor = f, .heightFactor = 1.0},
                                                                      ui::ColoredBox(ui::Color(0xFFE00006)))))));
  }
  // An empty handler means there is no account to save to, so the toggle is left out instead of
  // being drawn dead.
  if (v.onToggleWatched && !v.playing)
    layers.push_back(
        ui::Positioned({.top = 4, .right = 4}, WatchedToggle({.watched = v.watched, .onTap = v.onToggleWatched})));
  // Clipping cuts the picture and the progress bar to the rounded corners, since they reach the
  // edges of the box.
  return ui::Box({.width = kStillWidth, .height = 78, .decoration = {.radius = 6}, .clip = true}, ui::Stack(layers));
}

}  // namespace

// The builder keeps its own copy of the values, because it runs after this function has returned
// and may run again.
ui::Ref EpisodeCard(EpisodeCardValues v) {
  return ui::Builder([v](ui::Context& cx) {
    const AppColors& p = c(cx);
    const std::string title = episodeCardTitle(v.episode, v.meta);
    // The heading joins number and chosen title, so a title that merely repeats "Episode 3" is not
    // numbered twice.
    const std::string heading = episodeHeading(v.number, title);
    ui::Ref headLine = ui::Row(
        {.crossAxis = ui::CrossAxisAlignment::start},
        {ui::Expanded(ui::Text(heading, {.style = AppTypography::head(15, {.color = v.playing ? p.ring : kWhite}),
                                         .maxLines = 2,
                                         .overflow = ui::TextOverflow::ellipsis})),
         ui::Gap(6), ui::make<DownloadButton>(v.episode, v.contentId, v.seriesTitle, stillAddress(v))});
    ui::Ref top =
        ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                {still(cx, v), ui::Gap(12),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 5},
                     {headLine, ui::Text(episodeCardSub(v.episode, v.meta, v.audio),
                                         {.style = AppTypography::body(12, {.color = kWhite.withOpacity(0.55)}),
                                          .maxLines = 1,
                                          .overflow = ui::TextOverflow::ellipsis})}))});
    ui::Refs parts = {top};
    // Without a synopsis both the divider and the text go, which is what the low frame height of
    // 104 counts on. With one, the text takes the height left over and scrolls inside it, so a
    // long synopsis does not stretch the card.
    if (!v.synopsisFree) {
      std::string overview = trimText(v.meta && v.meta->overview ? *v.meta->overview : v.episode.overview.value_or(""));
      parts.push_back(
          ui::Padding({.vertical = 10}, ui::Box({.height = 1, .decoration = {.color = kWhite.withOpacity(0.18)}})));
      parts.push_back(ui::Expanded(ui::ScrollView(
          {}, ui::Text(overview,
                       {.style = AppTypography::body(12.5, {.color = kWhite.withOpacity(0.8), .height = 1.45})}))));
    }
    ui::Ref card = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, parts);
    // The key carries the printed number, not the list index: the first card is "episode-card-1"
    // unless the episode brings its own number.
    ui::Ref tappable = Tactile({.onTap = v.onTap}, card, ui::Key("episode-card-" + std::to_string(v.number)));
    // Only grid cards get the frame with its padding and hover effect; in the row the card stands
    // bare.
    return v.grid ? ui::make<CardFrame>(tappable) : tappable;
  });
}

}  // namespace bl
