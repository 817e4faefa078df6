// The page of a rail's full listing: back row, heading with the count, the
// sort menu and view toggle, the filters, the watch-status bar and the body.
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/content_card.h"
#include "core/widgets/near_end_listener.h"
#include "features/collection/widgets/collection_widgets.h"
#include "features/home/expand/rail_expand_screen.h"
#include "features/home/expand/rail_expand_views.h"
#include "features/home/widgets/rail_controls.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// Built on the first call and returned by reference afterwards. "Default" must keep this spelling,
// because visible() and the header's note compare the sort with it to tell whether the titles are
// sorted at all.
const std::vector<MenuItem>& sortItems() {
  static const std::vector<MenuItem> items = {{"Default", "Default"}, {"Rating", "Rating"}, {"Year", "Year"},
                                              {"Votes", "Votes"},     {"Title", "Title"},   {"Runtime", "Runtime"}};
  return items;
}

}  // namespace

// Collects the rows from top to bottom and leaves out those that do not apply to the current mode.
// build() hands the result to whichever list it picks, so the header is the same above titles,
// skeletons and notes.
ui::Ref RailExpandScreenState::header(ui::Context& cx) {
  const RailExpandOptions& o = view().o;
  const AppColors& p = c(cx);
  ui::Refs col = {BackRow()};
  ui::Refs heading = {
      ui::Flexible(ui::Text(o.title, {.style = AppTypography::head(26, {.color = p.text, .weight = 600}),
                                      .maxLines = 1,
                                      .overflow = ui::TextOverflow::ellipsis}))};
  // The test is on the loaded titles, not on the count: before anything is loaded no number
  // appears, while local filters that match none of the loaded titles do show "0 titles".
  if (!_items.empty()) {
    const std::int64_t n = shownCount();
    heading.push_back(ui::Gap(10));
    heading.push_back(ui::Text(std::to_string(n) + (n == 1 ? " title" : " titles"),
                               {.style = AppTypography::body(13, {.color = p.mutedText})}));
  }
  col.push_back(ui::Padding({.horizontal = 16, .vertical = 8},
                            ui::Row({.crossAxis = ui::CrossAxisAlignment::baseline}, std::move(heading))));
  // In service mode the toolbar stays even when the listing is empty, since a filter that matched
  // nothing must remain within reach to be undone. The other modes need loaded titles to work on.
  const bool toolbar = !firstLoad() && !_loadError && (serviceMode() || !_items.empty());
  if (toolbar) {
    ui::Refs line;
    if (sortMenuOffered())
      line.push_back(ui::make<RailDropdown>(sortItems(), _filters.sort, [this](const std::string& sort) {
        // Starts from a copy of the current filters, so that changing the sort keeps every other
        // field, and goes through onFilters() like a change from the toolbar.
        CollectionFilterState f = _filters;
        f.sort = sort;
        onFilters(f);
      }));
    line.push_back(ui::Spacer());
    line.push_back(ExpandViewToggle(_listView, [this](bool list) { setListView(list); }));
    col.push_back(ui::Padding({.horizontal = 16, .vertical = 6}, ui::Row(std::move(line))));
    // A plain listing has no filters to offer; it gets at most the sort menu above.
    if (serviceMode() || o.localFilters) {
      std::vector<std::string> genres;
      for (const ApiGenre& g : _genres) genres.push_back(g.title);
      col.push_back(CollectionToolbar(
          {.filters = _filters, .onChanged = [this](CollectionFilterState f) { onFilters(f); }, .genres = genres}));
    }
    // A device sort sees the loaded titles alone. With 48 loaded of 120 the note says so; with 3
    // of 3 the sort covers everything and the note is left out.
    if (sortMenuOffered() && _filters.sort != "Default" && static_cast<std::int64_t>(_items.size()) < shownCount())
      col.push_back(ui::Padding({.horizontal = 16, .vertical = 4},
                                ui::Text(trf("Sorted within the {0} loaded titles.", {std::to_string(_items.size())}),
                                         {.style = AppTypography::body(12, {.color = p.mutedText})})));
  }
  if (o.statusBar && !_items.empty()) {
    std::int64_t watched = 0;
    for (const ApiContent& t : _items) watched += isWatched(t);
    col.push_back(WatchStatusBar({.total = shownCount(),
                                  .watched = watched,
                                  .status = _status,
                                  .dim = _dim,
                                  .onStatus = [this](WatchStatus s) { setWatchStatus(s); },
                                  .onDim = [this](bool on) { setDimWatched(on); }}));
  }
  col.push_back(ui::Gap(8));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// Returns what stands in for the titles, or null when the titles themselves are to be shown. The
// order of the checks matters: loading comes before error, and error before empty, so a listing
// still on its way is not reported as empty.
ui::Ref RailExpandScreenState::body(ui::Context& cx, const std::vector<ApiContent>& shown) {
  (void)cx;
  // A refetch shows the skeleton too, although _items still holds the previous titles.
  if (firstLoad() || _refetching) return _listView ? ExpandListSkeleton() : ExpandGridSkeleton();
  if (_loadError) return ExpandNote(tr("Couldn't load this page."), tr("Check your connection and try again."));
  if (shown.empty()) {
    // With no active filter the emptiness comes from the listing itself or from the watch status,
    // so the advice to clear a filter would be misleading here.
    if (plainMode() || _filters.activeCount() < 1)
      return ExpandNote(tr("Nothing here."), _status == WatchStatus::all ? tr("This collection is empty.")
                                                                         : tr("Nothing matches that filter."));
    return ExpandNote(tr("Nothing matches."), tr("Try clearing a filter or two."));
  }
  return nullptr;
}

ui::Ref RailExpandScreenState::build(ui::Context& cx) {
  const RailExpandOptions& o = view().o;
  // visible() filters and copies on each call, so it runs once per build and the result is shared
  // by body() and the list.
  auto shown = std::make_shared<const std::vector<ApiContent>>(visible());
  ui::Ref top = header(cx);
  ui::Ref list;
  // A note or skeleton becomes the single item of a list, which keeps the header and the near-end
  // wrapper in the same place as with titles.
  if (ui::Ref other = body(cx, *shown)) {
    list = ui::LazyList({.itemCount = 1, .builder = [other](ui::Context&, int) { return other; }, .header = top});
  } else if (_listView) {
    list = ExpandListRows({.titles = shown,
                           .withNotes = o.withNotes,
                           .dimWatched = _dim,
                           .isWatched = [this](const ApiContent& t) { return isWatched(t); },
                           .header = top});
  } else {
    // Only the grid takes part in the card flights: it receives the hero scope and the seeded ids,
    // the rows do not. Its width is locked while the route comes in and while it goes back, but
    // snap is set on the way back alone.
    list = ExpandGrid({.titles = shown,
                       .withNotes = o.withNotes,
                       .withType = o.withType,
                       .dimWatched = _dim,
                       .isWatched = [this](const ApiContent& t) { return isWatched(t); },
                       .seededIds = _seededIds,
                       .widthLocked = _inFlight || _reversing,
                       .snap = _reversing,
                       .heroScope = _heroScope,
                       .header = top});
  }
  // moreCanLoad() is read at build time, so a change in paging reaches the listener with the next
  // build. loadMore() checks again for itself.
  ui::Refs layers = {ui::PositionedFill(ui::make<NearEndListener>([this] { loadMore(); }, list, moreCanLoad()))};
  // The spinner lies over the bottom of the list and is left out while a skeleton already shows
  // that something is loading.
  if (_loadingMore && !firstLoad() && !_refetching)
    layers.push_back(ui::Positioned(
        {.left = 0, .right = 0, .bottom = 4},
        ui::Center(ui::Keyed(ui::Key("loading-more"),
                             ui::CircularProgress({.size = 22, .color = c(cx).mutedText, .strokeWidth = 2})))));
  // The bottom inset is not applied, so the list runs down to the window's lower edge.
  const ui::Insets safe = ui::MediaQuery::of(cx).padding;
  return ui::ColoredBox(c(cx).background,
                        ui::Padding({.left = safe.left, .top = safe.top, .right = safe.right}, ui::Stack(layers)));
}

}  // namespace bl
