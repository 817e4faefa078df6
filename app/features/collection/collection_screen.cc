/*
 * Loads one page of titles through the caller's loader and draws it as a poster grid or as rows
 * under a shared header. Filters, the watch lens and the watched marks never touch the loaded
 * list: shown() turns them into a list of places in it and keeps the result until something it
 * depends on changes. State therefore changes inside setState, through setItems() or changed()
 * when the titles, the lens or the marks move, and through setFilters() when only the filters do.
 * Sort orders are prepared in idle turns after each load. Coroutines take an alive guard before
 * they suspend and test it before touching the state again.
 */
#include "features/collection/collection_screen.h"

#include <algorithm>
#include <unordered_set>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/browse/data/browse_vocabulary.h"
#include "features/collection/collection_rows.h"
#include "features/collection/data/structure_choice.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collection_widgets.h"
#include "features/content/data/interactions_store.h"
#include "features/home/data/home_api.h"
#include "ui/decoration.h"
#include "ui/handover.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// Only exactly 1 takes the singular: 0 gives "0 titles", 1 gives "1 title".
std::string countText(std::int64_t n) { return std::to_string(n) + (n == 1 ? " title" : " titles"); }

// Heading and detail go through tr() here, so callers pass the plain English text.
ui::Ref message(ui::Context& cx, const std::string& heading, const std::string& detail) {
  const AppColors& p = c(cx);
  return ui::Padding(
      {.horizontal = 24, .vertical = 56},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::center},
                 {ui::Text(tr(heading), {.style = AppTypography::head(17, {.color = p.text, .weight = 600}),
                                         .align = ui::TextAlign::center}),
                  ui::Gap(6),
                  ui::Text(tr(detail), {.style = AppTypography::body(13, {.color = p.mutedText}),
                                        .align = ui::TextAlign::center})}));
}

}  // namespace

std::unique_ptr<ui::StateBase> CollectionScreen::createState() const {
  return std::make_unique<CollectionScreenState>();
}

// Starts with whatever genre titles are already at hand, so the toolbar can be drawn before any
// load ends. The genres and the page load independently, and either may finish first.
void CollectionScreenState::initState() {
  _genres = GenreVocabulary::titles();
  // A changed mark can move titles in or out of the lens and alters the watched count and both
  // facet halves, so everything derived is dropped, not just the visible list.
  _marks = InteractionsStore::instance().listen([this] {
    if (mounted()) setState([&] { changed(); });
  });
  if (view().o.filterable && _genres.empty()) base::spawn(loadGenres());
  base::spawn(fetch());
}

// Both callbacks hold a bare this, so their subscriptions are let go before the state is.
void CollectionScreenState::dispose() {
  _marks = {};
  _sorting = {};
}

// Works out one order per idle turn, ten in all: next 0 is Title descending, 1 is Title ascending,
// 2 is Rating descending, and 9 is Runtime ascending. The old orders are cleared first because
// their places index the previous list.
void CollectionScreenState::sortAhead() {
  _sortedPlaces.clear();
  _sorting = ui::IdleWork::post([this, next = std::size_t(0)]() mutable {
    static const char* const sorts[] = {"Title", "Rating", "Year", "Votes", "Runtime"};
    constexpr std::size_t n = std::size(sorts) * 2;
    if (!_items || next >= n) return false;
    const CollectionFilterState s = CollectionFilterState::defaults().copyWith(
        {.sort = sorts[next / 2], .order = next % 2 ? SortOrder::asc : SortOrder::desc});
    _sortedPlaces[{s.sort, s.order}] = collectionSortedPlaces(*_items, s, _keys.get());
    // True asks for another turn; after the tenth order next reaches 10 and the work ends.
    return ++next < n;
  });
}

// Both callers run this inside setState. Keys, facts and the repeat flag are read from items
// before it is moved into _items, and sortAhead() comes after because its work reads _items and
// _keys.
void CollectionScreenState::setItems(std::vector<ApiContent> items) {
  if (view().o.filterable) {
    _keys = std::make_shared<const CollectionSortKeys>(collectionSortKeys(items));
    _facts = std::make_shared<const CollectionTitleFacts>(collectionTitleFacts(items));
    std::unordered_set<std::int64_t> ids;
    // Id 0 stands for no id and never counts as a repeat: ids 5, 0, 0, 5 set the flag because of
    // the second 5, while 5, 0, 0 do not. On a page that is not filterable the flag stays false,
    // so shown() drops no duplicates there.
    _repeats = std::any_of(items.begin(), items.end(),
                           [&](const ApiContent& t) { return t.contentId != 0 && !ids.insert(t.contentId).second; });
  }
  _items = std::make_shared<const std::vector<ApiContent>>(std::move(items));
  if (view().o.filterable) sortAhead();
  changed();
}

base::Task<> CollectionScreenState::fetch() {
  auto alive = _alive.guard();
  try {
    auto loading = view().o.load();
    ApiPage page = co_await loading;
    // alive is tested first, since mounted() may only be called on a state that still exists.
    if (!alive || !mounted()) co_return;
    setState([&] {
      setItems(std::move(page.items));
      _total = page.total;
    });
  } catch (...) {
    if (!alive || !mounted()) co_return;
    // _items stays null, which is how body() tells a failed load from an empty collection.
    setState([&] { _error = std::current_exception(); });
  }
}

base::Task<> CollectionScreenState::loadGenres() {
  auto alive = _alive.guard();
  auto loading = GenreVocabulary::load();
  std::vector<std::string> genres = co_await loading;
  // An empty answer leaves the genres already held in place.
  if (alive && mounted() && !genres.empty()) setState([&] { _genres = std::move(genres); });
}

bool CollectionScreenState::isWatched(const ApiContent& t) const {
  return t.contentId != 0 && InteractionsStore::instance().has(Interaction::watched, t.contentId);
}

// With the lens on all everything passes; otherwise the title's mark must agree with the lens. A
// title with id 0 counts as unwatched, so the watched lens drops it.
bool CollectionScreenState::lensKeeps(const ApiContent& t) const {
  return _status == WatchStatus::all || isWatched(t) == (_status == WatchStatus::watched);
}

// Computes on the first call after a reset and then returns the kept result. The reference holds
// only until _shown is next reset, so callers that need the titles longer copy the shared pointer,
// as body() does.
const CollectionScreenState::Shown& CollectionScreenState::shown() const {
  if (_shown) return *_shown;
  auto titles = std::make_shared<CollectionShown>();
  Shown out;
  if (_items) {
    titles->items = _items;
    const std::vector<ApiContent>& items = *_items;
    const bool filtered = view().o.filterable && !neutral();
    std::vector<std::uint32_t> order;
    if (filtered) {
      // An order that the idle work has not reached yet is simply not found, and null is passed in
      // its place.
      auto sorted = _filters.sorted() ? _sortedPlaces.find({_filters.sort, _filters.order}) : _sortedPlaces.end();
      order = collectionFilterOrder(items, _filters,
                                    _keys && _keys->keys.size() == items.size() ? _keys.get() : nullptr,
                                    sorted == _sortedPlaces.end() ? nullptr : &sorted->second, _facts.get());
    } else {
      order.resize(items.size());
      for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    }
    // The first of each id stands (after the sort), as the page's filter has it.
    std::unordered_set<std::int64_t> seen;
    titles->order.reserve(order.size());
    for (std::uint32_t i : order) {
      const ApiContent& t = items[i];
      // The set is consulted only when some id repeats. Because this runs over the sorted order,
      // the copy that sorts first wins: with places 0 and 2 sharing an id, the order 2, 0, 1
      // becomes 2, 1.
      if (_repeats && t.contentId != 0 && !seen.insert(t.contentId).second) continue;
      if (lensKeeps(t)) titles->order.push_back(i);
    }
    if (view().o.filterable) {
      // Counts do not depend on the sort, so it is taken out of the filters they are keyed by;
      // changing only the sort then recounts nothing.
      const CollectionFilterState unsorted = _filters.copyWith({.sort = "Default", .order = SortOrder::desc});
      auto counts = [&](auto& kept, const CollectionFilterState& under, bool genres) -> const CollectionFacets& {
        // The key covers the filters alone. The titles, the lens and the marks are covered by
        // changed(), which empties both halves.
        if (!kept || kept->first != under)
          kept.emplace(under, collectionFacets(items, unsorted,
                                               {.include = [this](const ApiContent& t) { return lensKeeps(t); },
                                                .genres = genres,
                                                .types = !genres,
                                                .facts = _facts.get()}));
        return kept->second;
      };
      // Each half is keyed without its own choice. Picking another genre leaves the genre key
      // equal, so those counts stand and only the types are recounted; picking a type does the
      // reverse.
      out.facets.genres = counts(_genreFacets, unsorted.copyWith({.genres = TextSet{}}), true).genres;
      out.facets.types = counts(_typeFacets, unsorted.copyWith({.type = "All"}), false).types;
    }
  }
  out.titles = std::move(titles);
  _shown = std::move(out);
  return *_shown;
}

std::vector<ApiContent> CollectionScreenState::visible() const {
  const CollectionShown& s = *shown().titles;
  std::vector<ApiContent> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out.push_back(s[i]);
  return out;
}

// The remembered choice is read once per state, with the grid as the answer when there is none. A
// page that does not allow the list shows the grid whatever was remembered.
bool CollectionScreenState::listView() {
  if (!_listView) _listView = StructureChoice::listView().value_or(false);
  return view().o.allowListView && *_listView;
}

void CollectionScreenState::setListView(bool list) {
  StructureChoice::remember(list);
  // The page's own copy must be set too, since listView() does not read StructureChoice again once
  // _listView has a value.
  setState([&] { _listView = list; });
}

// Drops only the visible result. The watched count does not depend on filters, and the facet
// halves check their own keys, so changed() would throw away work that still holds.
void CollectionScreenState::setFilters(CollectionFilterState f) {
  setState([&] {
    _filters = std::move(f);
    _shown.reset();  // the counts follow the filters themselves (shown())
  });
}

// Takes the title out at once and puts it back if the caller's removal answers false. The title is
// taken by value because the caller's reference points into a list that the first edit replaces,
// while the copy is needed after the wait.
base::Task<> CollectionScreenState::remove(ApiContent title) {
  if (title.contentId == 0 || !_items || !view().o.onRemove) co_return;
  auto it =
      std::find_if(_items->begin(), _items->end(), [&](const ApiContent& t) { return t.contentId == title.contentId; });
  if (it == _items->end()) co_return;
  const std::size_t at = static_cast<std::size_t>(it - _items->begin());
  auto alive = _alive.guard();
  // The shown views may still hold the titles: a new list, not an edited one.
  auto edit = [this](const std::function<void(std::vector<ApiContent>&)>& change) {
    std::vector<ApiContent> items = _items ? *_items : std::vector<ApiContent>{};
    change(items);
    setItems(std::move(items));
  };
  setState([&] {
    // Erasing shifts every later place, so the edit goes through setItems(), which remakes the
    // keys, facts and sorted orders.
    edit([&](std::vector<ApiContent>& items) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(at)); });
    if (_total && *_total > 0) --*_total;
  });
  auto removing = view().o.onRemove(title.contentId);
  const bool gone = co_await removing;
  if (gone || !alive || !mounted()) co_return;
  setState([&] {
    edit([&](std::vector<ApiContent>& items) {
      // The list may have become shorter during the wait, so the old place is capped: a title
      // taken from place 9 goes back at the end, place 7, if only seven titles remain.
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), title);
    });
    if (_total) ++*_total;
  });
}

// Builds the header from parts kept under a name and a look string. A part is made anew when its
// look differs, so the look carries the values that change what the part draws.
ui::Ref CollectionScreenState::top(ui::Context& cx) {
  const CollectionScreenOptions& o = view().o;
  const std::int64_t count = _total.value_or(0);
  // The parts a change leaves as they are stay the same views: only what it changes is built.
  ui::Refs col = {_kept.get("back", "", [] { return BackRow(); })};
  if (o.header) col.push_back(o.header);
  ui::Ref statusBar;
  if (o.showWatchStatus && _items) {
    // The walk over all titles is done once and stands until changed() resets it.
    if (!_watched) {
      _watched = 0;
      for (const ApiContent& t : *_items) *_watched += isWatched(t);
    }
    const std::int64_t watched = *_watched;
    // With 40 titles, 12 of them watched and dimming on, the look is "40/12/", the lens number,
    // then "/dim".
    const std::string look = std::to_string(count) + "/" + std::to_string(watched) + "/" +
                             std::to_string(int(_status)) + (_dimWatched ? "/dim" : "");
    statusBar = _kept.get("status", look, [&] {
      return WatchStatusBar({.total = count,
                             .watched = watched,
                             .status = _status,
                             .dim = _dimWatched,
                             .onStatus =
                                 [this](WatchStatus s) {
                                   setState([&] {
                                     _status = s;
                                     // The facet counts include only titles the lens keeps, so a
                                     // new lens has to reset them; dimming below changes no list
                                     // or count and needs only a rebuild.
                                     changed();
                                   });
                                 },
                             .onDim = [this](bool on) { setState([&] { _dimWatched = on; }); }});
    });
  }
  const bool counted = o.showCount && _items;
  // The count is captured by value because the builders below run this after top() has returned.
  auto countLine = [count](ui::Context& cx) {
    return ui::Text(countText(count), {.style = AppTypography::body(13, {.color = c(cx).mutedText})});
  };
  ui::Refs controls;
  if (o.allowListView && _items && !_items->empty()) {
    const bool list = listView();
    controls.push_back(_kept.get("toggle", list ? "list" : "grid", [&] {
      return ui::Padding({.horizontal = 16, .vertical = 4},
                         ui::Row({ui::Spacer(), StructureToggle(list, [this](bool l) { setListView(l); })}));
    }));
  }
  if (o.filterable) {
    // Until the titles arrive the toolbar offers the whole genre list and leaves the types unset;
    // afterwards both come from the counts.
    std::vector<std::string> genres = _genres;
    std::optional<std::vector<std::string>> types;
    if (_items) {
      const CollectionFacets& facets = shown().facets;
      genres = offeredGenres(_genres, facets, _filters);
      types = offeredTypes(facets, _filters);
    }
    // Keyed outside its padding: the toggle before it comes and goes with the titles.
    controls.push_back(
        ui::Keyed(ui::Key("toolbar"),
                  ui::Padding({.horizontal = 16, .vertical = 4},
                              CollectionToolbar({.filters = _filters,
                                                 .onChanged = [this](CollectionFilterState f) { setFilters(f); },
                                                 .genres = genres,
                                                 .types = types}))));
  }
  const std::string countLook = counted ? std::to_string(count) : "";
  // The standard layout puts the controls above the status bar, with the count beside the heading.
  // The other draws no heading of its own and puts the status bar and count first.
  if (o.layout == CollectionLayout::standard) {
    col.push_back(_kept.get("heading", countLook, [&] {
      return ui::Builder([title = o.title, counted, countLine](ui::Context& cx) {
        ui::Refs heading = {
            ui::Flexible(ui::Text(title, {.style = AppTypography::head(26, {.color = c(cx).text, .weight = 700}),
                                          .maxLines = 1,
                                          .overflow = ui::TextOverflow::ellipsis}))};
        if (counted) {
          heading.push_back(ui::Gap(10));
          heading.push_back(countLine(cx));
        }
        return ui::Padding({.horizontal = 16, .vertical = 8},
                           ui::Row({.crossAxis = ui::CrossAxisAlignment::baseline}, std::move(heading)));
      });
    }));
    for (ui::Ref& r : controls) col.push_back(r);
    if (statusBar) col.push_back(statusBar);
  } else {
    if (statusBar) col.push_back(statusBar);
    if (counted)
      col.push_back(_kept.get("count", countLook, [&] {
        return ui::Builder(
            [countLine](ui::Context& cx) { return ui::Padding({.horizontal = 16, .vertical = 6}, countLine(cx)); });
      }));
    for (ui::Ref& r : controls) col.push_back(r);
  }
  col.push_back(ui::Gap(8));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

ui::Ref CollectionScreenState::body(ui::Context& cx) {
  ui::Ref head = top(cx);
  const bool list = listView();
  auto single = [&](ui::Ref only) { return CollectionLone(std::move(only), head, list); };
  // Neither titles nor an error means the load is still running.
  if (!_items && !_error) return single(list ? CollectionListSkeleton() : CollectionGridSkeleton());
  if (!_items) return single(message(cx, "Couldn't load this page.", "Check your connection and try again."));
  std::shared_ptr<const CollectionShown> shown = this->shown().titles;
  // An active lens or filter explains an empty result differently from a collection with no titles
  // at all.
  if (shown->empty())
    return single(message(cx, "Nothing here.",
                          _status != WatchStatus::all || _filters.hasAny() ? "Nothing matches that filter."
                                                                           : "This collection is empty."));
  CollectionBodyOptions o{.titles = shown,
                          .dimWatched = _dimWatched,
                          .numbered = view().o.numbered,
                          .isWatched = [this](const ApiContent& t) { return isWatched(t); },
                          .header = head,
                          .cards = _cards};
  if (view().o.onRemove) o.onRemove = [this](const ApiContent& t) { base::spawn(remove(t)); };
  // The exchange stands last in the condition, so the flag is used up only when the grid is really
  // showing on a page that allows rows; the warm-up then runs once per state.
  if (!list && view().o.allowListView && !std::exchange(_rowsWarmed, true)) warmUpCollectionRows(cx);
  return list ? CollectionRows(std::move(o)) : CollectionGrid(std::move(o));
}

ui::Ref CollectionScreenState::build(ui::Context& cx) {
  const ui::Insets safe = ui::MediaQuery::of(cx).padding;
  // The toggle's other structure is built, laid out and painted ahead unseen while this one
  // shows; the one left goes in an idle turn.
  ui::Ref shown = ui::HandoverWhenReady(ui::Keyed(ui::Key(listView() ? "rows" : "grid"), body(cx)));
  // The bottom inset is left out of the padding, so the content reaches the lower edge of the
  // screen.
  return ui::ColoredBox(c(cx).background,
                        ui::Padding({.left = safe.left, .top = safe.top, .right = safe.right}, std::move(shown)));
}

}  // namespace bl
