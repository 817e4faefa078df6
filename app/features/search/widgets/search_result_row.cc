/*
 * Builds the views of one search result: the row, its unfolded part, its loading placeholder and
 * the idle warm-up of its text and icons. SearchResultRow keeps no state: being unfolded or
 * highlighted comes in through its Options, and taps go out through onToggle, onOpen and onAction.
 * What lasts between builds lives in two state objects, one that scrolls a newly highlighted row
 * into view and one that remembers a stream is starting. Both start work that ends later, so both
 * test an alive guard before touching themselves.
 */
#include "features/search/widgets/search_result_row.h"

#include <cmath>
#include <optional>

#include "base/async/alive.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/content_card.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/search/widgets/search_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl {
namespace {

constexpr ui::Color kAmber{0xFFF5B301};

// Scrolls the row into view each time it becomes active, once the frame is laid out.
class KeepInView : public ui::StatefulView {
 public:
  KeepInView(bool active, ui::Ref child) : active(active), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  const bool active;
  const ui::Ref child;
};

class KeepInViewState : public ui::State<KeepInView> {
 public:
  void initState() override {
    if (view().active) bringIntoView();
  }
  void didUpdateView(const KeepInView& old) override {
    // Only the change from inactive to active scrolls. A rebuild of a row that is already
    // highlighted leaves the list where the user has put it.
    if (view().active && !old.active) bringIntoView();
  }
  ui::Ref build(ui::Context&) override { return view().child; }

 private:
  void bringIntoView() {
    context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      // The frame may end after the row is gone, so the guard is tested first: mounted() itself
      // reads this object.
      if (!alive || !mounted()) return;
      ui::ensureVisible(context(), 120, 1.0);
      ui::ensureVisible(context(), 120, 0.0);
    });
  }
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> KeepInView::createState() const { return std::make_unique<KeepInViewState>(); }

// A busy button swaps its icon for a spinner but keeps onTap, so the caller has to turn away
// repeated taps itself, as stream() does.
ui::Ref actionButton(ui::Context& cx, const IconData& icon, const std::string& label, ui::Color bg, ui::Color fg,
                     int weight, bool busy, std::function<void()> onTap, const std::string& key) {
  ui::Ref mark = busy ? ui::CircularProgress({.size = 14, .color = fg, .strokeWidth = 2})
                      : AppIcon(icon, {.size = 15, .color = fg});
  return Tactile(
      {.onTap = std::move(onTap), .scale = 0.955, .semanticLabel = label},
      ui::Box({.height = 34,
               .padding = ui::Insets::symmetric(14, 0),
               .decoration = {.color = bg, .radius = 999},
               .alignment = ui::Alignment::center},
              ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                      {mark, ui::Gap(6),
                       ui::Text(label, {.style = AppTypography::body(13, {.color = fg, .weight = weight})})})),
      ui::Key(key));
}

// The unfolded part: the plot and the actions; Stream stays busy until its launch settles.
class ExpandedPart : public ui::StatefulView {
 public:
  explicit ExpandedPart(SearchResultRow::Options o) : o(std::move(o)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  const SearchResultRow::Options o;
};

class ExpandedPartState : public ui::State<ExpandedPart> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const SearchResult& r = view().o.result;
    const std::string id = std::to_string(r.contentId);
    ui::Refs actions;
    if (r.franchiseSlug) {
      actions.push_back(actionButton(cx, SearchIcons::folder, tr("Open franchise"), p.brand, p.onPrimary, 600, false,
                                     view().o.onOpen, "search-open-franchise"));
    } else {
      actions.push_back(actionButton(
          cx, AppIcons::play, tr(_starting ? "Loading" : "Stream"), p.brand, p.onPrimary, 600, _starting,
          [this] { base::spawn(stream()); }, "search-stream-" + id));
      actions.push_back(actionButton(
          cx, AppIcons::downloadTray, tr("Download"), p.secondary, p.text, 500, false, [this] { download(); },
          "search-download-" + id));
      actions.push_back(actionButton(cx, SearchIcons::list, tr("See more"), p.secondary, p.text, 500, false,
                                     view().o.onOpen, "search-see-more-" + id));
    }
    return ui::Padding({.left = 8, .top = 10, .right = 8, .bottom = 6},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                  {ui::Text(r.plot, {.style = AppTypography::body(13, {.color = p.mutedText}),
                                                     .maxLines = 3,
                                                     .overflow = ui::TextOverflow::ellipsis}),
                                   ui::Gap(12), ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(actions))}));
  }

 private:
  base::Task<> stream() {
    if (_starting) co_return;
    auto alive = _alive.guard();
    // A copy, so that the launch describes the tapped row whatever onAction does to the view.
    const SearchResult r = view().o.result;
    if (view().o.onAction) view().o.onAction();
    setState([&] { _starting = true; });
    // May run twice, once when startStream calls it and again after the await. The _starting test
    // makes the second run do nothing, and the guard covers a row that was folded or removed in
    // the meantime.
    auto settled = [this, alive] {
      if (alive && mounted() && _starting) setState([&] { _starting = false; });
    };
    PosterStreamRequest req{.contentId = r.contentId,
                            .posterUrl = r.poster.empty() ? std::nullopt : std::optional<std::string>(r.poster),
                            .title = r.title,
                            .runtimeMinutes = r.runtimeMinutes};
    auto launch = PosterHooks::startStream(context(), alive, req, settled);
    co_await launch;
    settled();
  }
  void download() {
    const SearchResult& r = view().o.result;
    if (view().o.onAction) view().o.onAction();
    // Any content type other than MOVIE is passed on as a series, and an empty poster address as
    // no value.
    PosterHooks::showDownloadSheet(
        context(),
        PosterDownloadRequest{.contentId = r.contentId,
                              .isSeries = r.contentType != "MOVIE",
                              .posterUrl = r.poster.empty() ? std::nullopt : std::optional<std::string>(r.poster),
                              .runtimeMinutes = r.runtimeMinutes,
                              .title = r.title});
  }
  bool _starting = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> ExpandedPart::createState() const { return std::make_unique<ExpandedPartState>(); }

// Asks for as many pixels as the 64 wide box covers on this screen: 96 at a ratio of 1.5, 128 at
// 2. Without a poster address the child is null and the muted box keeps its full size, so the text
// beside it stays in line with the other rows.
ui::Ref poster(ui::Context& cx, const SearchResult& r) {
  const AppColors& p = c(cx);
  const int w = int(std::lround(64 * ui::MediaQuery::of(cx).devicePixelRatio));
  ui::Ref image = r.poster.empty()
                      ? nullptr
                      : ui::Image(cdnProvider(r.poster, CdnBuckets::forPixels(w), w), {.fit = ui::BoxFit::cover});
  return ui::ClipPath(cornerCutPath, ui::Box({.width = 64, .height = 80, .decoration = {.color = p.muted}}, image));
}

ui::Ref summary(ui::Context& cx, const SearchResultRow::Options& o) {
  const AppColors& p = c(cx);
  const SearchResult& r = o.result;
  ui::Ref chevron = Tactile(
      {.onTap = o.onToggle, .scale = 0.955, .semanticLabel = tr(o.expanded ? "Fold" : "Unfold"), .toggled = o.expanded},
      ui::AnimatedRotation(o.expanded ? 0.5 : 0, {.durationMs = 180},
                           AppIcon(AppIcons::chevronDown, {.size = 18, .color = p.mutedText})));
  ui::Refs facts = {
      ui::Box({.padding = ui::Insets::symmetric(8, 2), .decoration = {.color = p.secondary, .radius = 999}},
              ui::Text(tr(r.kindLabel), {.style = AppTypography::body(11, {.color = p.text, .weight = 500})})),
      ui::Text(std::to_string(r.year), {.style = AppTypography::body(12, {.color = p.mutedText})})};
  if (searchRated(r.rating))
    facts.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                            {AppIcon(AppIcons::star, {.size = 12, .color = kAmber}), ui::Gap(4),
                             ui::Text(r.rating, {.style = AppTypography::body(12, {.color = p.mutedText})})}));
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch},
      {ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
               {ui::Expanded(ui::Text(r.title, {.style = AppTypography::head(15, {.color = p.text}),
                                                .maxLines = 1,
                                                .overflow = ui::TextOverflow::ellipsis})),
                chevron}),
       ui::Gap(4),
       ui::Wrap({.spacing = 8, .runSpacing = 4, .crossAxis = ui::CrossAxisAlignment::center}, std::move(facts))});
}

}  // namespace

ui::Ref SearchResultRow::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  // Unfolded wins over highlighted, so an open row keeps its card colour when the highlight
  // reaches it.
  const ui::Color bg = o.expanded ? p.card : o.highlighted ? p.text.withOpacity(0.05) : ui::Color::transparent;
  // The border stays 1 wide and only turns transparent, so unfolding changes its colour and not
  // its width.
  const ui::Color edge = o.expanded ? p.line : ui::Color::transparent;
  ui::Ref line =
      Tactile({.onTap = o.onToggle, .scale = 0.99, .semanticLabel = o.result.title, .selected = o.highlighted},
              ui::AnimatedContainer({.padding = ui::Insets::all(8),
                                     .decoration = {.color = bg, .radius = 14, .border = ui::Border::all(edge, 1)}},
                                    {.durationMs = 150},
                                    ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                                            {poster(cx, o.result), ui::Gap(12), ui::Expanded(summary(cx, o))})));
  ui::Refs column = {line};
  // Folding takes this part out of the tree and its state with it, so a row unfolded again during
  // a launch starts with a button that is not busy.
  if (o.expanded) column.push_back(ui::make<ExpandedPart>(o));
  // The wrapper is there for rows without the highlight too, because it has to see the earlier
  // inactive value to notice the change. It holds the whole column, so the unfolded part is
  // scrolled into view along with the line.
  return ui::make<KeepInView>(o.highlighted,
                              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(column)));
}

// The padding of 8, the 64 by 80 poster and the gap of 12 match the real row, so the text column
// does not shift sideways when rows replace the placeholders.
ui::Ref SearchResultRowSkeleton() {
  ui::Ref pill = ui::make<Skeleton>(48, 16, 999);
  return ui::make<SkeletonShimmer>(ui::Padding(
      ui::Edges::from(ui::Insets::all(8)),
      ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
              {ui::make<Skeleton>(64, 80, 10), ui::Gap(12),
               ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                       {ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.7, .height = 14}),
                                        ui::Gap(8), ui::Row({pill, ui::Gap(6), pill, ui::Gap(6), pill})}))})));
}

// The three styles and two icons have to equal what summary() draws, size and colour included, or
// the first row shown still pays for the one that differs. The colours are taken by value, so they
// stay valid in the coroutine across the wait.
base::Task<void> warmUpSearchRows(AppColors c, double textScale, double pixelRatio) {
  std::vector<ui::TextSpan> spans;
  for (const ui::TextStyle& style :
       {AppTypography::head(15, {.color = c.text}), AppTypography::body(11, {.color = c.text, .weight = 500}),
        AppTypography::body(12, {.color = c.mutedText})})
    spans.push_back({.text = ui::kAsciiSample, .style = style});
  auto warming = ui::warmUpText(std::move(spans), textScale, pixelRatio);
  co_await warming;
  ui::warmUpSvg(iconSvg(AppIcons::chevronDown, c.mutedText), {18, 18}, pixelRatio);
  ui::warmUpSvg(iconSvg(AppIcons::star, kAmber), {12, 12}, pixelRatio);
}

bool searchRated(const std::string& rating) {
  const std::string t = trimText(rating);
  if (t.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // strtod stops at the first character it cannot use. For "N/A" that is the start and for "7/10"
  // the slash, so both show as they are. "7.4" and "0.0" are read to the end and the value
  // decides: the first shows, the second does not.
  if (end != t.c_str() + t.size()) return true;
  return v > 0;
}

// Runs clockwise. In a 64 by 80 box it goes from (10, 0) to (54, 0), rounds to (64, 10), drops to
// (64, 70) and cuts straight to (54, 80), then rounds the two left corners on the way back. Both
// sides must be at least 20, or the corner points pass each other.
ui::Path cornerCutPath(ui::Size s) {
  constexpr double r = 10;
  ui::Path path;
  path.moveTo(r, 0)
      .lineTo(s.width - r, 0)
      .arcToPoint(s.width, r, r)
      .lineTo(s.width, s.height - r)
      .lineTo(s.width - r, s.height)
      .lineTo(r, s.height)
      .arcToPoint(0, s.height - r, r)
      .lineTo(0, r)
      .arcToPoint(r, 0, r)
      .close();
  return path;
}

}  // namespace bl
