/*
 * Builds the block of buttons and tiles under a title and carries out what they ask for. The
 * stateless view only arranges the values and callbacks it is given, while the row's state reads
 * the marks and the membership afresh on each build and supplies the callbacks. A tap on a mark
 * goes to the store, and the tile changes when the store notifies its listeners and the row
 * rebuilds, not in the tap handler itself. Work that waits holds a guard on the state, because the
 * page can close before the answer arrives.
 */
#include "features/content/detail_actions.h"

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "core/widgets/toggle_pop.h"
#include "features/auth/auth_service.h"
#include "features/content/detail_icons.h"
#include "features/content/detail_links.h"
#include "features/content/download_sheet.h"
#include "features/content/download_sheets/subtitles_sheet.h"
#include "platform/share/share.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kWatchedGreen{0xFF34D399};
constexpr ui::Color kLikeRose{0xFFFB7185};

// The label takes its ink from primary, but lead comes finished from the caller, which must colour
// it to match: onPrimary on the filled pill, text on the other. Only the unfilled pill gets a
// border, as its card colour alone would set it off less from the page.
ui::Ref pill(const std::string& key, const AppColors& p, bool primary, std::string label, ui::Ref lead,
             std::function<void()> onTap) {
  const ui::Color ink = primary ? p.onPrimary : p.text;
  ui::Decoration d{.color = primary ? p.primary : p.card, .radius = ui::Radius(26)};
  if (!primary) d.border = ui::Border::all(p.line, 1);
  return ui::Keyed(
      ui::Key(key),
      Tactile({.onTap = std::move(onTap), .scale = 0.98},
              ui::AnimatedContainer(
                  {.height = 52, .decoration = d, .alignment = ui::Alignment::center}, {.durationMs = 160},
                  ui::Row({.mainAxis = ui::MainAxisAlignment::center},
                          {lead, ui::Gap(8),
                           ui::Text(std::move(label), {.style = AppTypography::head(15, {.color = ink})})}))));
}

// Without a badge the child comes back unwrapped. With one, the tag sits 10 units above the
// child's top edge, so the stack must not clip, and it ignores pointers so that a tap on it still
// reaches the button beneath. Left and right of 0 give the tag the child's full width to be
// centred in.
ui::Ref badged(std::optional<std::string> badge, const AppColors& p, ui::Ref child) {
  if (!badge) return child;
  ui::Ref tag =
      ui::Box({.padding = ui::Insets::symmetric(10, 3), .decoration = {.color = p.ring, .radius = ui::Radius(10)}},
              ui::Text(*badge, {.style = AppTypography::head(11, {.color = p.onPrimary})}));
  return ui::Stack(
      {.clip = false},
      {child, ui::Positioned({.left = 0, .top = -10, .right = 0},
                             ui::IgnorePointer(ui::Center(ui::Keyed(ui::Key("detail-stream-badge"), tag))))});
}

// Filled by position at the call sites, so the order of the fields matters. The icon is a borrowed
// pointer that the tile's face follows on later frames too, so it must point at something lasting,
// such as the icon constants, and never at a temporary.
struct TileLook {
  std::string key, label;
  const IconData* icon;
  bool active;
  ui::Color activeColor;
  std::function<void()> onTap;
};

ui::Ref tile(const AppColors& p, TileLook t) {
  const ui::Color idle = p.text.withOpacity(0.72);
  // Captures by value because the builder runs after tile() has returned. The ink follows v: at 0
  // it is the idle colour, at 1 the active one, and in between a blend, so icon and label change
  // colour together.
  auto face = [p, t, idle](ui::Context&, double v) {
    const ui::Color ink = ui::Color::lerp(idle, t.activeColor, v);
    return ui::Column({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                      {AppIcon(*t.icon, {.size = 20, .color = ink}), ui::Gap(6),
                       ui::Text(t.label, {.style = AppTypography::body(11, {.color = ink}), .maxLines = 1})});
  };
  // Fill and border switch with the active flag, and the animated container eases between the two
  // looks over 160 ms.
  ui::Decoration d{.color = t.active ? t.activeColor.withOpacity(0.14) : p.card.withOpacity(0.5),
                   .radius = ui::Radius(16),
                   .border = ui::Border::all(t.active ? t.activeColor.withOpacity(0.6) : p.line.withOpacity(0.5), 1)};
  return ui::Keyed(ui::Key(t.key),
                   Tactile({.onTap = t.onTap, .scale = 0.95},
                           ui::AnimatedContainer({.height = 64, .decoration = d, .alignment = ui::Alignment::center},
                                                 {.durationMs = 160},
                                                 TogglePop({.on = t.active, .builder = face, .amount = 0.07}))));
}

ui::Ref subtitlesRow(const AppColors& p, std::function<void()> onTap) {
  ui::Refs flags;
  const char* codes[] = {"gb", "sa", "fr", "es"};
  for (int i = 0; i < 4; ++i) {
    // The bundle's flags are SVG; one that fails to load leaves its place empty.
    ui::Ref flag = ui::Image(ui::assetImage(std::string("flags/") + codes[i] + ".svg"),
                             {.width = 16, .height = 16, .fit = ui::BoxFit::cover});
    // Each flag starts 12 units after the one before but is 16 wide, so neighbours overlap by 4.
    // The last starts at 36 and ends at 52, which is the width reserved for the stack below;
    // another flag needs a wider box and a higher loop bound.
    flags.push_back(ui::Positioned({.left = 12.0 * i, .top = 0}, ui::ClipOval(std::move(flag))));
  }
  return ui::Keyed(
      ui::Key("detail-subtitles"),
      Tactile(
          {.onTap = std::move(onTap), .scale = 0.99},
          ui::Box({.height = 48,
                   .padding = ui::Insets::symmetric(16, 0),
                   .decoration = {.color = p.card.withOpacity(0.5),
                                  .radius = ui::Radius(14),
                                  .border = ui::Border::all(p.line.withOpacity(0.5), 1)}},
                  ui::Row({AppIcon(DetailIcons::captions, {.size = 18, .color = p.text}), ui::Gap(10),
                           ui::Text(tr("Subtitles"), {.style = AppTypography::head(14, {.color = p.text})}), ui::Gap(6),
                           ui::Flexible(ui::Text(tr("in your language"),
                                                 {.style = AppTypography::body(12, {.color = p.mutedText}),
                                                  .maxLines = 1,
                                                  .overflow = ui::TextOverflow::fade})),
                           ui::Spacer(), ui::Sized({.width = 52, .height = 16}, ui::Stack(std::move(flags))),
                           ui::Gap(10), AppIcon(AppIcons::chevronRight, {.size = 16, .color = p.mutedText})}))));
}

}  // namespace

ui::Ref DetailActions::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  ui::Ref streamLead = f.streamBusy ? ui::CircularProgress({.size = 16, .color = p.onPrimary, .strokeWidth = 2})
                                    : AppIcon(AppIcons::play, {.size = 18, .color = p.onPrimary});
  // While the stream is loading, the pill gets an empty callback, so further taps cannot start a
  // second playback; the label and the spinner change on the same flag.
  ui::Ref stream = pill("detail-stream", p, true, f.streamBusy ? tr("Loading") : tr("Stream"), streamLead,
                        f.streamBusy ? std::function<void()>() : f.onStream);
  ui::Ref download = pill("detail-download", p, false, tr("Download"),
                          AppIcon(AppIcons::downloadTray, {.size = 18, .color = p.text}), f.onDownload);
  auto onShare = f.onShare;
  // The builder gives the share tile a context of its own, so rect() measures that tile and not
  // the whole block. The callback is copied out first because the builder runs after this method
  // has returned and should not reach back into the view.
  ui::Ref share = ui::Builder([p, onShare](ui::Context& tileCx) {
    return tile(p, {"detail-share", tr("Share"), &DetailIcons::share, false, p.ring,
                    [&tileCx, onShare] { onShare(tileCx.rect()); }});
  });
  ui::Refs column{ui::Row({ui::Expanded(badged(f.streamBadge, p, stream)), ui::Gap(6), ui::Expanded(download)})};
  // The cast line and the watch-together entry may be null and are then skipped, so the column's
  // spacing leaves no double gap for them. The subtitles row is always there.
  for (const ui::Ref& extra : {f.castLine, subtitlesRow(p, f.onSubtitles), f.watchTogether}) {
    if (extra) column.push_back(extra);
  }
  // Watchlist and List swap their icon with their state, while Watched and Like keep one icon and
  // show the state by colour alone. Share is never active.
  column.push_back(ui::Row(
      {ui::Expanded(tile(
           p, {"detail-watchlist", tr("Watchlist"), f.inWatchlist ? &AppIcons::bookmarkCheck : &AppIcons::bookmarkPlus,
               f.inWatchlist, p.ring, f.onWatchlist})),
       ui::Gap(8),
       ui::Expanded(tile(p, {"detail-watched", tr("Watched"), &AppIcons::eye, f.watched, kWatchedGreen, f.onWatched})),
       ui::Gap(8),
       ui::Expanded(
           tile(p, {"detail-list", f.inList ? tr("In list") : tr("List"),
                    f.inList ? &DetailIcons::squareCheck : &DetailIcons::squarePlus, f.inList, p.ring, f.onList})),
       ui::Gap(8),
       ui::Expanded(tile(p, {"detail-like", tr("Like"), &DetailIcons::heart, f.liked, kLikeRose, f.onLike})),
       ui::Gap(8), ui::Expanded(share)}));
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
      std::move(column));
}

std::string titleShareText(const ContentDetail& d) {
  return d.title + "\n" + siteRoot() + "/content/" + std::to_string(d.contentId);
}

namespace {

class DetailActionRowState : public ui::State<DetailActionRow> {
 public:
  void initState() override {
    // The listeners carry no data: they only ask for a rebuild, and build() reads the current
    // marks and membership itself.
    _marks = InteractionsStore::instance().listen([this] { setState(); });
    _premium = PremiumStatus::instance().listen([this] { setState(); });
  }
  ui::Ref build(ui::Context& cx) override {
    const ContentDetail& d = view().detail;
    const ActionInputs& in = view().in;
    const auto& store = InteractionsStore::instance();
    // The callbacks and links get a copy of these few fields, so the subtitles callback keeps
    // working on the title it was built for.
    const DetailTitleRef ref{.contentId = d.contentId,
                             .title = d.title,
                             .poster = d.poster,
                             .isSeries = !d.isFilm(),
                             .backdropUrl = d.backdropUrl()};
    // The marks come from the store, but the list and streaming states come from the page through
    // the inputs. The cast line is asked for only when the viewer is premium.
    return ui::make<DetailActions>(DetailActions::Fields{
        .inWatchlist = store.has(Interaction::watchlist, d.contentId),
        .watched = store.has(Interaction::watched, d.contentId),
        .inList = in.inList,
        .liked = store.has(Interaction::liked, d.contentId),
        .streamBusy = in.streamBusy,
        .onStream = in.onStream,
        .streamBadge = in.streamBadge,
        .onDownload = [this] { openDownload(); },
        .castLine = PremiumStatus::instance().premium() ? DetailLinks::castTitleLine(ref) : nullptr,
        .onSubtitles =
            [this, ref] {
              base::spawn(showSubtitlesSheet(context(), {.contentId = ref.contentId,
                                                         .title = ref.title,
                                                         .isSeries = ref.isSeries,
                                                         .backdropUrl = ref.backdropUrl}));
            },
        .watchTogether = DetailLinks::watchTogether(ref),
        .onWatchlist = [this] { toggle(Interaction::watchlist); },
        .onWatched = [this] { toggle(Interaction::watched); },
        .onList = in.onEditLists,
        .onLike = [this] { toggle(Interaction::liked); },
        .onShare = [this](std::optional<ui::Rect>) { share(); },
    });
  }

 private:
  void openDownload() {
    const ContentDetail& d = view().detail;
    base::spawn(
        showDownloadSheet(context(), d.contentId, !d.isFilm(), d.poster.value_or(""), d.runtimeMinutes, d.title));
  }
  // A signed-out viewer gets a hint and nothing is sent. The content id is passed by value, so a
  // toggle under way keeps its title even if the row is given another one.
  void toggle(Interaction kind) {
    if (!AuthService::instance().user()) {
      showAppSnackBar(context(), tr("Sign in first"), {.detail = tr("Your watchlist lives with your account.")});
      return;
    }
    base::spawn(runToggle(kind, view().detail.contentId));
  }
  base::Task<> runToggle(Interaction kind, std::int64_t id) {
    // Taken before the first wait, while the state surely exists.
    auto alive = _alive.guard();
    try {
      auto toggling = InteractionsStore::instance().toggle(kind, id);
      co_await toggling;
    } catch (...) {
      // The guard has to be tested first: mounted() and context() belong to this state, which may
      // be gone once the wait ends. Success shows no message, and a failure after the page has
      // closed is dropped silently.
      if (alive && mounted())
        showAppSnackBar(context(), tr("That didn't save"),
                        {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
  }
  void share() {
    const ContentDetail& d = view().detail;
    // Only the copied outcome is reported as a success; any other one leads to the error message.
    if (platform::shareText(titleShareText(d), d.title) == platform::ShareOutcome::copied) {
      showAppSnackBar(context(), tr("Link copied"), {.detail = d.title, .kind = AppSnackKind::success});
    } else {
      showAppSnackBar(context(), tr("Couldn't copy the link"), {.kind = AppSnackKind::error});
    }
  }

  base::Subscription _marks, _premium;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> DetailActionRow::createState() const { return std::make_unique<DetailActionRowState>(); }

}  // namespace bl
