/*
 * Assembles the body of a title's page from one bundle of values and one of callbacks.
 * DetailSections puts the lede in the first frame and defers the heavier groups by one to four
 * frames, each built by a helper that turns missing data into a skeleton or into nothing. Most
 * pieces are stateless builders that read colours and the desktop flag from the context when they
 * run; the title and plot block alone keeps state here, the open or closed plot. Widths for the
 * similar titles come from the same functions the skeletons use, so the real grid lands where its
 * placeholder stood.
 */
#include "features/content/detail_sections.h"

#include "core/edition.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/content_card.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/amharic/widgets/am_views.h"
#include "features/content/content_detail_screen.h"
#include "features/content/detail_hero.h"
#include "features/content/detail_icons.h"
#include "features/content/detail_skeleton.h"
#include "features/content/episodes/desktop_episode_guide.h"
#include "features/content/episodes/episode_guide_section.h"
#include "features/content/people/detail_meta.h"
#include "features/content/ratings/detail_ratings.h"
#include "features/content/reviews/reviews_block.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/text_fit.h"

namespace bl {

namespace {

ui::TextStyle plotStyle(ui::Color color) {
  return AppTypography::head(16, {.color = color, .height = 1.5, .weight = 400});
}

// The icon takes 45% of the diameter, so a 40 wide button draws an 18 wide icon. The label is used
// only as the tooltip, and leaving it out gives a button without one.
ui::Ref glassButton(const std::string& key, const IconData& icon, double size, std::function<void()> onTap,
                    std::optional<std::string> label = std::nullopt) {
  return ui::Keyed(ui::Key(key), OverlayCircleButton({.icon = icon,
                                                      .diameter = size,
                                                      .iconSize = size * 0.45,
                                                      .color = ui::Color(0xFFFFFFFF),
                                                      .onTap = std::move(onTap),
                                                      .tooltip = std::move(label)}));
}

// The dot belongs to the part it precedes, so a part that is left out takes its separator with it
// and no stray dot remains.
ui::Ref metaPart(const AppColors& p, std::string text) {
  return ui::Text("· " + text, {.style = AppTypography::body(13, {.color = p.mutedText})});
}

// Holds the single open or closed flag of the plot. The plot itself and the control below it both
// go through toggle(), so the text, the line limit, the label and the chevron change in one
// rebuild.
class TitleAndPlotState : public ui::State<TitleAndPlot> {
  static constexpr int kLines = 3;
  // An open plot shows this many lines at most.
  static constexpr int kExpandedLines = 200;

 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const TitleAndPlot& v = view();
    const ui::TextStyle style = plotStyle(p.ink.withOpacity(0.85));
    const double scale = ui::MediaQuery::of(cx).textScaleFactor;
    // Only what the lines can show is laid out: a huge plot costs what three lines do.
    const std::string shown = ui::cutToLines(v.plot, style, _expanded ? kExpandedLines : kLines, v.width, scale);
    // Measured against the three closed lines even while the plot is open; with the open limit the
    // control would vanish and the plot could not be closed again. While closed it measures the
    // already cut text, so it depends on cutToLines leaving more than three lines' worth of a long
    // plot.
    const bool overflows = proseOverflows(kLines, style, shown, scale, v.width);
    ui::Refs parts{DesktopSelectable(DesktopSelectableOptions{
        .text = v.title, .style = AppTypography::head(v.titleSize, {.color = p.ink, .height = 1.1})})};
    if (!v.plot.empty()) {
      ui::Ref plot = ui::Text(
          shown,
          {.style = style, .maxLines = _expanded ? kExpandedLines : kLines, .overflow = ui::TextOverflow::ellipsis});
      // Anchored at the top left, so the first line stays put while the height grows or shrinks
      // below it.
      plot = ui::AnimatedSize(
          {.durationMs = 300, .curve = ui::Curves::easeOutCubic, .alignment = ui::Alignment::topLeft}, plot);
      // A plot that fits gets no tap handler, since toggling it would change nothing the viewer
      // can see.
      if (overflows)
        plot = ui::Keyed(ui::Key("detail-plot"), Tactile({.onTap = [this] { toggle(); }, .scale = 1}, plot));
      parts.push_back(ui::Gap(10));
      // The same width that was used for cutting and measuring. A different one would wrap the
      // text elsewhere and make the overflow answer wrong.
      parts.push_back(ui::Sized({.width = v.width}, plot));
      if (overflows) parts.push_back(readMore(p));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  }

 private:
  void toggle() {
    setState([&] { _expanded = !_expanded; });
  }
  ui::Ref readMore(const AppColors& p) {
    ui::Ref chevron = AppIcon(AppIcons::chevronDown, {.size = 14, .color = p.ink});
    // Half a turn, in radians, makes the down chevron point up while the plot is open.
    chevron = ui::Transform({.rotation = _expanded ? 3.14159265358979 : 0}, chevron);
    return ui::Keyed(ui::Key("detail-read-more"),
                     Tactile({.onTap = [this] { toggle(); }, .scale = 0.955},
                             ui::Padding({.top = 6, .bottom = 6},
                                         ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                                 {ui::Text(_expanded ? tr("Show less") : tr("Read More"),
                                                           {.style = AppTypography::head(13, {.color = p.ink})}),
                                                  ui::Gap(4), chevron}))));
  }

  bool _expanded = false;
};

// Reviews that have not arrived show as a skeleton, while an empty list still gets the full block.
// The heading's count comes from the summary when there is one and otherwise from the number
// loaded so far: a summary of 120 with 20 loaded shows 120.
ui::Ref reviewsFrame(const DetailValues& v, const DetailActionsIn& a) {
  if (!v.reviews) return ReviewsSectionSkeleton();
  const std::int64_t count = v.summary ? v.summary->reviewCount : v.loadedReviewCount;
  // Values and callbacks are copied into the builder, which may run after the caller's references
  // are gone.
  ui::Ref block = ui::Builder([v, a](ui::Context& cx) {
    const double width = DesktopShell::of(cx) ? 576 : ui::kInfinity;
    ReviewsBlock::Args args;
    args.contentId = v.detail.contentId;
    args.title = v.detail.title;
    args.summary = v.summary;
    // The dereference holds because the early return above has already dealt with missing reviews,
    // and the builder has its own copy of them.
    args.reviews = *v.reviews;
    args.myReview = v.myReview;
    args.sort = v.reviewSort;
    args.showMore = v.showMoreReviews;
    args.loadingMore = v.loadingMoreReviews;
    args.onReload = a.onReloadReviews;
    args.onSort = a.onSortReviews;
    args.onShowMore = a.onShowMoreReviews;
    return ui::ConstrainedBox(ui::Constraints{.maxWidth = width},
                              std::make_shared<ReviewsBlock>(std::move(args), ui::Key("reviews-block")));
  });
  // Without animation the duration drops to 1 ms and the wrapper stays, so switching the flag does
  // not change the shape of the view tree around the reviews block.
  const bool animate = v.animateReviews;
  return ui::make<DetailSection>(
      tr("Reviews"), std::to_string(count),
      ui::AnimatedSize(
          {.durationMs = animate ? 300 : 1, .curve = ui::Curves::easeOutCubic, .alignment = ui::Alignment::topCenter},
          block));
}

// The desktop guide on the stage layout, the compact one otherwise.
ui::Ref episodeGuide(const DetailValues& v, const DetailActionsIn& a) {
  const ContentDetail& d = v.detail;
  if (v.stage) {
    DesktopEpisodeGuide::Args args;
    args.title = {
        .contentId = d.contentId, .title = d.title, .seasonCount = d.seasonNumber, .episodeCount = d.episodeCount};
    args.onPlay = a.onStreamEpisode;
    args.freeEpisode = v.freeEpisode;
    args.onStream = a.onStream;
    return std::make_shared<DesktopEpisodeGuide>(std::move(args));
  }
  // The compact guide receives the whole detail, where the desktop one takes only the id, title
  // and counts. The callbacks and the free episode are wired alike, so a change to one branch
  // usually belongs in the other too.
  EpisodeGuideSection::Args args;
  args.detail = d;
  args.onPlay = a.onStreamEpisode;
  args.freeEpisode = v.freeEpisode;
  args.onStream = a.onStream;
  return std::make_shared<EpisodeGuideSection>(std::move(args));
}

}  // namespace

// Empty text never overflows. The width test is written as a negation so that it turns away zero,
// negative and NaN widths alike before anything is measured.
bool proseOverflows(int lines, const ui::TextStyle& style, const std::string& text, double textScale, double width) {
  if (text.empty() || !(width > 0)) return false;
  const ui::TextMetrics m = ui::measureText({.text = text, .style = style},
                                            {.style = style, .maxLines = lines, .textScale = textScale}, width);
  return m.didExceedMaxLines;
}

std::unique_ptr<ui::StateBase> TitleAndPlot::createState() const { return std::make_unique<TitleAndPlotState>(); }

// The type chip is always present and leads the row. Each other part appears only when its value
// is known: an empty rating, a year or runtime of zero, and an empty genre list are skipped. The
// detail is copied because the builder can outlive the caller's reference.
ui::Ref MetaRow(const ContentDetail& d) {
  return ui::Builder([d](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs items{ui::Box({.padding = ui::Insets::symmetric(10, 4),
                            .decoration = {.color = p.ink.withOpacity(0.12), .radius = ui::Radius(12)}},
                           ui::Text(tr(d.typeLabel), {.style = AppTypography::head(12, {.color = p.ink})}))};
    if (!d.ratingText.empty()) {
      items.push_back(
          ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                  {AppIcon(AppIcons::star, {.size = 14, .color = p.ring}), ui::Gap(4),
                   ui::Text(oneDecimalRating(d.ratingText), {.style = AppTypography::body(13, {.color = p.ink})})}));
    }
    if (d.year > 0) items.push_back(metaPart(p, std::to_string(d.year)));
    if (d.runtimeMinutes > 0) items.push_back(metaPart(p, formatRuntime(d.runtimeMinutes)));
    if (!d.genres.empty()) {
      std::vector<std::string> first;
      // Three genres at most, in the order given, each translated before joining; a title with
      // five shows the first three and no sign of the rest.
      for (std::size_t i = 0; i < d.genres.size() && i < 3; ++i) first.push_back(tr(d.genres[i]));
      items.push_back(metaPart(p, joinText(first, ", ")));
    }
    return ui::Keyed(
        ui::Key("detail-meta"),
        ui::Wrap({.spacing = 10, .runSpacing = 8, .crossAxis = ui::CrossAxisAlignment::center}, std::move(items)));
  });
}

// The desktop bar has the back button alone; the compact one adds home and search. The tap
// handlers hold the context by reference, so they rely on it living as long as the buttons do.
ui::Ref DetailTopBar() {
  return ui::Builder([](ui::Context& cx) {
    const bool desktop = DesktopShell::of(cx);
    ui::Refs left{glassButton(
        "detail-back", AppIcons::chevronLeft, 40, [&cx] { ui::Navigator::of(cx).maybePop(); },
        desktop ? std::optional<std::string>(tr("Back (Esc)")) : std::nullopt)};
    if (!desktop) {
      left.push_back(ui::Gap(8));
      // Unwinds every route above the first one, however many titles were opened from one another,
      // where back leaves just the current page.
      left.push_back(glassButton("detail-home", DetailIcons::home, 40, [&cx] {
        ui::Navigator::of(cx).popUntil([](const ui::Route& r) { return r.isFirst(); });
      }));
    }
    // The blank box on desktop has the size of the search button, so the row still has two ends to
    // space apart and keeps its height of 44.
    ui::Ref right = desktop ? ui::Sized({.width = 44, .height = 44})
                            : glassButton("detail-search", DetailIcons::search, 44,
                                          [&cx] { base::spawn(ShellLinks::showSearchOverlay(cx)); });
    return ui::Padding({.horizontal = desktop ? 32.0 : 16.0, .vertical = 8},
                       ui::Row({.mainAxis = ui::MainAxisAlignment::spaceBetween}, {ui::Row(std::move(left)), right}));
  });
}

// Three states arrive in one optional: no value means still loading and gives the skeleton, an
// empty list gives null, and a filled list gives the grid. DetailSections tests for that null, so
// it must not become an empty view.
ui::Ref MoreLikeThis(std::optional<std::vector<SimilarItem>> similar) {
  if (!similar) return SimilarGridSkeleton();
  if (similar->empty()) return nullptr;
  return ui::LayoutBuilder([similar = *similar](ui::Context& cx, const ui::Constraints& k) {
    const AppColors& p = c(cx);
    // The width left after the gaps, shared by the columns: 1200 gives 7 columns with 6 gaps of
    // 16, so (1200 - 96) / 7, about 157.7 a card.
    const double card = similarCardWidth(k.maxWidth);
    ui::Refs cards;
    for (const SimilarItem& s : similar) {
      std::function<void()> onTap;
      // An item without an id has no page to open, so its handler stays empty and the card is
      // shown without an action.
      if (s.contentId) {
        // The id and title are copied into the handler and again into the route's builder, because
        // both run long after this loop has moved on.
        onTap = [&cx, id = *s.contentId, title = s.title] {
          auto route = ui::pageRoute({.builder = [id, title](ui::Context&) {
            return CappedColumn(ui::kInfinity, ui::make<ContentDetailScreen>(
                                                   ContentDetailScreen::Args{.contentId = id, .title = title}));
          }});
          base::spawn(ui::Navigator::of(cx).push(std::move(route)));
        };
      }
      cards.push_back(ui::make<ContentCard>(ContentCard::Fields{.title = s.title,
                                                                .poster = s.posterUrl(),
                                                                .width = card,
                                                                .contentId = s.contentId,
                                                                .contentType = s.contentType,
                                                                .rating = s.ratingText,
                                                                .year = s.year,
                                                                .onTap = std::move(onTap)},
                                            ui::Key("similar-" + std::to_string(s.contentId.value_or(0)))));
    }
    ui::Ref heading =
        ui::Row({ui::Box({.width = 4, .height = 20, .decoration = {.color = p.ring, .radius = ui::Radius(2)}}),
                 ui::Gap(10), ui::Text(tr("More like this"), {.style = AppTypography::head(20, {.color = p.ink})})});
    // The horizontal spacing of 16 must match the gap that similarCardWidth subtracts. A larger
    // one would make the last card of a full row wrap to the next line.
    return ui::Keyed(
        ui::Key("detail-similar"),
        ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 16},
                   {heading, ui::Wrap({.spacing = 16, .runSpacing = 20}, std::move(cards))}));
  });
}

// Keeps no state and does not change when retry is tapped; whoever shows it decides, in onRetry,
// what takes its place.
ui::Ref DetailError(std::function<void()> onRetry) {
  return ui::Builder([onRetry](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref retry =
        ui::Keyed(ui::Key("detail-retry"),
                  Tactile({.onTap = onRetry, .scale = 0.955},
                          // As wide as its label: an aligned box would take the whole page's width.
                          ui::Box({.height = 44,
                                   .padding = ui::Insets::symmetric(24, 0),
                                   .decoration = {.color = p.primary, .radius = ui::Radius(22)}},
                                  ui::Align({.widthFactor = 1},
                                            ui::Text(tr("Retry"),
                                                     {.style = AppTypography::head(14, {.color = p.onPrimary})})))));
    return ui::Padding({.vertical = 48},
                       ui::Center(ui::Column({.mainAxisSize = ui::MainAxisSize::min, .spacing = 10},
                                             {ui::Text(tr("Couldn't load this title."),
                                                       {.style = AppTypography::head(18, {.color = p.text})}),
                                              ui::Text(tr("Check your connection and try again."),
                                                       {.style = AppTypography::body(13, {.color = p.mutedText})}),
                                              ui::Gap(8), ui::Align({.alignment = ui::Alignment::center}, retry)})));
  });
}

// The order of the pushes is the order on the page. The deferral numbers are fixed rather than
// counted: for a film there is no guide, so frame 1 adds nothing, and the about group, reviews and
// similar titles still come in frames 2, 3 and 4.
ui::Ref DetailSections(DetailValues v, DetailActionsIn a) {
  const ActionInputs actions{.streamBusy = v.streaming,
                             .inList = v.inLists,
                             .onStream = a.onStream,
                             .streamBadge = v.freeLabel,
                             .onEditLists = a.onEditLists};
  ui::Refs parts;
  // Both ledes take the same action inputs. The stage layout gets the actions here, and it is also
  // the flag that picks the desktop episode guide.
  parts.push_back(v.stage ? LedeActions(v.detail, actions) : HeroLede(v.detail, actions));
  if (AppEdition::amharic) parts.push_back(ui::make<AmTitlePanel>(v.detail.contentId, !v.detail.isFilm()));
  // The sections below the lede come in the frames after the page's first, one group a frame.
  if (!v.detail.isFilm()) parts.push_back(ui::Deferred({.frames = 1}, ui::Padding({.top = 40}, episodeGuide(v, a))));
  ui::Refs about;
  // The explicit ui::Ref gives the braced list one element type, which the loop needs to deduce
  // it. Sections that come back null are dropped, so they leave no empty child in the column.
  for (ui::Ref section : {DetailMeta(v.detail), DetailCredits(v.detail), DetailRatings(v.detail),
                          ui::Ref(ui::make<DownloadStatsSection>(v.detail.contentId))}) {
    if (section) about.push_back(section);
  }
  parts.push_back(ui::Deferred(
      {.frames = 2},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, about)));
  parts.push_back(ui::Deferred({.frames = 3}, ui::Padding({.top = 40}, reviewsFrame(v, a))));
  // The null test comes before the padding is added. Wrapping a null view would leave a 64 high
  // gap on a page that has no similar titles.
  if (ui::Ref more = MoreLikeThis(v.similar))
    parts.push_back(ui::Deferred({.frames = 4}, ui::Padding({.top = 64}, more)));
  parts.push_back(ui::Gap(32));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    std::move(parts));
}

}  // namespace bl
