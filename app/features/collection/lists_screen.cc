/*
 * Shows the public lists as a responsive grid of cards that grows as the viewer nears its end. A
 * change of type, order or search text goes through refetch, which clears the cards and runs load;
 * load restarts the pager with a fetch bound to the new choice. Later pages are appended by
 * loadMoreTask, which drops repeats, and watched counts arrive in a second request merged by id.
 * Votes live in a map laid over the fetched items, so shown, and not the raw items, is what build
 * draws. Each coroutine takes an alive guard before it suspends and checks it before touching the
 * state again.
 */
#include "features/collection/lists_screen.h"

#include <algorithm>
#include <set>

#include "core/api/catalogue_cache.h"
#include "core/api/catalogue_endpoints.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/create_button.h"
#include "core/widgets/near_end_listener.h"
#include "core/widgets/skeleton.h"
#include "features/auth/auth_service.h"
#include "features/collection/franchises_screen.h"
#include "features/collection/list_screen.h"
#include "features/collection/sheets/new_list_sheet.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collections_tabs.h"
#include "features/collection/widgets/list_card.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// Space between cards both across and down; the column arithmetic in build and the row padding in
// cardRow rely on the same value.
constexpr double kGap = 20;

bool signedIn() { return AuthService::instance().user() != nullptr; }

// Turns an API page into a pager page; next and total pass through untouched, so the pager sees
// the same cursor that the service gave.
FeedPage<ListItem> cardsOf(const ApiListPage& page) {
  FeedPage<ListItem> out{.next = page.next, .total = page.total};
  for (const ApiList& l : page.items) out.items.push_back(ListItem::fromApi(l));
  return out;
}

// Three placeholder cards under one shimmer. The 2:1 picture block matches the cardWidth / 2 share
// of the real cell height in build.
ui::Ref cardsSkeleton() {
  ui::Refs cards;
  for (int i = 0; i < 3; ++i) {
    if (i) cards.push_back(ui::Gap(kGap));
    cards.push_back(
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                   {ui::AspectRatio(2, ui::make<Skeleton>(std::nullopt, std::nullopt, 16)), ui::Gap(12),
                    ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.5, .height = 14}), ui::Gap(7),
                    ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.85, .height = 12}), ui::Gap(7),
                    ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.35, .height = 11})}));
  }
  return ui::make<SkeletonShimmer>(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(cards)));
}

ui::Ref note(ui::Context& cx, const std::string& text) {
  return CollectionsEmptyState(
      ui::Text(text, {.style = AppTypography::prose(c(cx).mutedText, 14), .align = ui::TextAlign::center}));
}

}  // namespace

std::unique_ptr<ui::StateBase> ListsScreen::createState() const { return std::make_unique<ListsScreenState>(); }

// The pager has to exist before load runs, because load restarts it. The fetch given here is a
// placeholder that yields an empty page, and load swaps in the real one before asking for a page.
// The limits of 3 empty pages and 50 pages are repeated in canPage and loadMoreTask, so change
// them together.
void ListsScreenState::initState() {
  _pager = std::make_unique<FeedPager<ListItem>>(
      [](std::int64_t) -> base::Task<FeedPage<ListItem>> { co_return FeedPage<ListItem>{}; },
      FeedPager<ListItem>::Options{.cooldownMs = kCooldownMs, .maxEmptyRun = 3, .maxPages = 50});
  base::spawn(load());
  _catalogue = CatalogueUpdates::instance().listen([this] {
    // A refreshed catalogue entry reloads the feed only while fewer than two pages are in. Past
    // that, a reload would replace the long list with its first page under a viewer who has
    // already scrolled.
    if (CatalogueUpdates::instance().lastPath() == "/api/lists/public" && _pager->pages() < 2) base::spawn(load());
  });
}

void ListsScreenState::dispose() {
  // Dropping the subscription first means no catalogue update can start a load on a pager that is
  // being stopped.
  _catalogue = {};
  _pager->stop();
}

// Fetches the first page for the current type, order and search text, then its watched counts. It
// does not clear the cards itself: refetch does that for a new choice, while a catalogue update or
// a newly created list reloads with the old cards still on screen.
base::Task<> ListsScreenState::load() {
  auto alive = _alive.guard();
  // Copies of the choice this load was started for. The fetch uses them for later pages too, and
  // the catch block compares them with the fields to tell whether the viewer has since moved on.
  const std::string type = _type, sort = _sort, query = _query;
  // A new generation tells any loadMoreTask still waiting that the loading flag is no longer its
  // own to change.
  ++_generation;
  ++_loads;
  // A coroutine lambda keeps its captures in the closure object, not in the coroutine frame, so
  // the closure has to outlive each fetch that is suspended inside it.
  _pager->restart(base::keeping([type, sort, query](std::int64_t offset) -> base::Task<FeedPage<ListItem>> {
    PublicListsQuery q{.offset = offset, .query = query, .sort = sort, .type = type};
    auto call = fetchPublicLists(std::move(q));
    ApiListPage page = co_await call;
    co_return cardsOf(page);
  }));
  // A next page in flight belongs to the old generation and will leave this flag alone, so it is
  // lowered here; otherwise the spinner row would stay.
  if (_loadingMore) setState([&] { _loadingMore = false; });
  try {
    auto reading = _pager->next();
    std::optional<FeedPage<ListItem>> page = co_await reading;
    // alive is tested before mounted() because mounted() reads this object, which may be gone
    // after the wait. No page means there is nothing to show, and the state stays as it was.
    if (!alive || !mounted() || !page) co_return;
    setState([&] {
      _items = page->items;
      _total = page->total;
    });
    auto progress = loadProgress(page->items);
    co_await progress;
  } catch (...) {
    if (!alive || !mounted()) co_return;
    // A failure is recorded only if the viewer still wants the same type, order and text. When
    // cards are already shown they stay, since stateNote looks at the error only when there are no
    // items.
    if (type == _type && sort == _sort && query == _query) setState([&] { _error = std::current_exception(); });
  }
}

// Fills in watched counts for lists that came without one. Nothing is requested for a signed-out
// viewer, for an empty batch, or when every list already has its count. The lists are taken by
// value, so the batch survives the wait even if the items are replaced.
base::Task<> ListsScreenState::loadProgress(std::vector<ListItem> lists) {
  if (!signedIn() || lists.empty()) co_return;
  std::vector<std::int64_t> ids;
  for (const ListItem& l : lists)
    if (!l.watchedCount) ids.push_back(l.id);
  if (ids.empty()) co_return;
  auto alive = _alive.guard();
  const std::string type = _type, sort = _sort, query = _query;
  auto call = fetchCollectionProgress({}, ids);
  CollectionProgress got = co_await call;
  // The counts are dropped if the type, order or text changed during the wait. A plain reload of
  // the same choice does not drop them, as they are matched by id.
  if (got.lists.empty() || !alive || !mounted() || type != _type || sort != _sort || query != _query) co_return;
  setState([&] {
    // Lists absent from the answer keep what they have.
    auto apply = [&](ListItem& l) {
      if (auto it = got.lists.find(l.id); it != got.lists.end()) l = l.copyWith({.watchedCount = it->second});
    };
    if (_items)
      for (ListItem& l : *_items) apply(l);
    // shown prefers the voted copy over the fetched one, so a count written only to the items
    // would not appear on a list the viewer has voted on.
    for (auto& [id, l] : _votes) apply(l);
  });
}

// Tells the near-end listener whether another page may exist: the first page is in, the pager has
// a position to read from, and neither the page limit nor the run of empty pages has been reached.
bool ListsScreenState::canPage() const {
  return _items && _pager->from() && _pager->pages() < 50 && _pager->emptyRun() < 3;
}

// May be called repeatedly while scrolling; calls made before the first page or while the pager is
// not ready do nothing.
void ListsScreenState::loadMore() {
  if (!_items || !_pager->ready()) return;
  base::spawn(loadMoreTask());
}

// Reads the next page and appends the lists not yet shown. A failed read is treated like no page:
// the cards stay, no error is recorded and the spinner is settled.
base::Task<> ListsScreenState::loadMoreTask() {
  auto alive = _alive.guard();
  // Remembered so that, after the wait, this task can tell whether a load has restarted the feed
  // and taken over the loading flag.
  const int generation = _generation;
  setState([&] { _loadingMore = true; });
  std::optional<FeedPage<ListItem>> page;
  try {
    auto reading = _pager->next();
    page = co_await reading;
  } catch (...) {
    page.reset();
  }
  if (!alive || !mounted()) co_return;
  std::vector<ListItem> fresh;
  if (page && _items) {
    // Offsets shift when lists are added or reordered between two reads, so a page can repeat
    // earlier entries. Inserting into the set also catches repeats within the page: with 1, 2, 3
    // shown, a page of 3, 4, 4 yields a single 4.
    std::set<std::int64_t> seen;
    for (const ListItem& l : *_items) seen.insert(l.id);
    for (const ListItem& l : page->items)
      if (seen.insert(l.id).second) fresh.push_back(l);
  }
  setState([&] {
    if (generation == _generation) _loadingMore = _pager->busy();
    // The items may have been cleared by refetch during the wait, in which case there is nothing
    // to append to.
    if (page && _items) {
      _items->insert(_items->end(), fresh.begin(), fresh.end());
      // A later page without a total keeps the one already known, so the caption does not fall
      // back to zero.
      if (page->total) _total = page->total;
    }
  });
  if (!page) co_return;
  // A page of repeats asks for the next one at once, while the feed may go on.
  if (fresh.empty() && _pager->from() && _pager->pages() < 50 && _pager->emptyRun() < 3) {
    loadMore();
  } else {
    auto progress = loadProgress(fresh);
    co_await progress;
  }
}

// The common path for a new type, order or search text. The change is applied before load is
// spawned, because load copies those fields at its start. Clearing the items brings back the
// skeleton and the loading caption, and votes are cleared since the new page brings its own
// scores.
void ListsScreenState::refetch(std::function<void()> change) {
  setState([&] {
    change();
    _items.reset();
    _error = nullptr;
    _votes.clear();
  });
  base::spawn(load());
}

void ListsScreenState::setType(std::string type) {
  refetch([&] { _type = type; });
}
void ListsScreenState::setSort(std::string sort) {
  refetch([&] { _sort = sort; });
}
void ListsScreenState::setQuery(const std::string& query) {
  // The same text again would only throw away the cards and fetch them anew.
  if (query == _query) return;
  refetch([&] { _query = query; });
}

// Lays the vote copies over the fetched items without changing the items themselves, which keeps
// the fetched values available if a vote is rolled back.
std::vector<ListItem> ListsScreenState::shown() const {
  std::vector<ListItem> out;
  if (!_items) return out;
  for (const ListItem& l : *_items) {
    auto it = _votes.find(l.id);
    out.push_back(it == _votes.end() ? l : it->second);
  }
  // Without local votes the service's order is kept as it came. With them, the sort moves a voted
  // card to its new place, and being stable it leaves lists of equal score in their former order.
  if (_sort == "votes" && !_votes.empty())
    std::stable_sort(out.begin(), out.end(), [](const ListItem& a, const ListItem& b) { return a.score > b.score; });
  return out;
}

// Shows the vote at once and sends it afterwards, undoing it on failure. Choosing the value
// already held withdraws the vote. With myVote 1 and score 10, reporting 1 gives vote 0 and score
// 9, while reporting -1 gives vote -1 and score 8, because the old vote is taken out before the
// new one is added.
base::Task<> ListsScreenState::vote(ListItem list, int reported) {
  auto alive = _alive.guard();
  auto known = _votes.find(list.id);
  // An earlier vote's copy wins over the argument, which may come from a card built before that
  // vote.
  const ListItem current = known == _votes.end() ? list : known->second;
  const int next = reported == current.myVote ? 0 : reported;
  // Empty when the list had no local vote, so the rollback can tell restoring an older copy from
  // removing the entry.
  const std::optional<ListItem> previous =
      known == _votes.end() ? std::nullopt : std::optional<ListItem>(known->second);
  // Numbers the votes per list, so a failed request cannot undo a newer vote on the same list.
  const int seq = ++_voteSeq[list.id];
  const int loads = _loads;
  setState(
      [&] { _votes[list.id] = current.copyWith({.myVote = next, .score = current.score + next - current.myVote}); });
  try {
    auto call = SavedApi::voteList(list.id, next);
    co_await call;
  } catch (...) {
    if (!alive || !mounted()) co_return;
    // Only the latest vote of that list, and only while no load replaced what it changed.
    if (_voteSeq[list.id] == seq && _loads == loads)
      setState([&] {
        if (previous) {
          _votes[list.id] = *previous;
        } else {
          _votes.erase(list.id);
        }
      });
    showAppSnackBar(context(), "That vote didn't register",
                    {.detail = "Check your connection and try again.", .kind = AppSnackKind::error});
  }
}

// Opens the new-list sheet; closing it without creating anything ends here without a message.
base::Task<> ListsScreenState::createList() {
  auto alive = _alive.guard();
  auto sheet = showNewListSheet(context());
  std::optional<MyList> made = co_await sheet;
  if (!made || !alive || !mounted()) co_return;
  // Only a public list can turn up in this feed, so a private one needs no reload and gets a hint
  // about where to find it instead. Calling load and not refetch keeps the current cards up
  // meanwhile.
  if (!made->isPrivate()) base::spawn(load());
  AppSnackOptions o{.kind = AppSnackKind::success};
  if (made->isPrivate()) o.detail = tr("Find it under My Lists");
  showAppSnackBar(context(), trf("Created \"{0}\"", {made->name}), std::move(o));
}

// Counts all matching lists as reported by the service, not the cards loaded so far; an absent
// total reads as 0.
std::string ListsScreenState::caption() const {
  if (!_items) return tr("Loading…");
  const std::int64_t n = _total.value_or(0);
  return formatThousands(n) + (n == 1 ? " list" : " lists");
}

// The first string of each option pair is the code kept in _type or _sort and sent with the query;
// the second is the label. The code "votes" is also compared in shown, so the two must stay equal.
ui::Ref ListsScreenState::controls(ui::Context& cx) {
  const AppColors& p = c(cx);
  return ui::Row(
      {ui::make<LiquidSelectPill>(
           LiquidSelectPillOptions{
               .options = {{"MOVIE", "Movies"}, {"SERIES", "Series"}, {"ANIME", "Anime"}, {"ASIAN", "Asian"}},
               .selected = _type,
               .onChanged = [this](const std::string& v) { setType(v); },
               .spacing = 12,
               .semanticLabel = tr("Type")},
           ui::Key("type-pill")),
       ui::Gap(8),
       ui::make<LiquidSelectPill>(LiquidSelectPillOptions{.options = {{"votes", "Top voted"},
                                                                      {"saved", "Most saved"},
                                                                      {"items", "Most titles"},
                                                                      {"new", "Newest"},
                                                                      {"az", "A–Z"}},
                                                          .selected = _sort,
                                                          .onChanged = [this](const std::string& v) { setSort(v); },
                                                          .spacing = 12,
                                                          .semanticLabel = tr("Order")},
                                  ui::Key("sort-pill")),
       ui::Spacer(),
       ui::Keyed(ui::Key("new-list"), CreateButton({.label = tr("New list"),
                                                    .onTap = [this] { base::spawn(createList()); },
                                                    .size = 40,
                                                    .fill = p.ring}))});
}

ui::Ref ListsScreenState::card(const ListItem& l) {
  // The list is captured by value, because the vector it came from is rebuilt on each build and
  // the tap comes later.
  auto open = [this, l] {
    base::spawn(openList(context(), {.id = l.id,
                                     .name = l.name,
                                     .description = l.description,
                                     .itemCount = l.itemCount,
                                     .owner = l.owner,
                                     .ownerName = l.ownerName ? l.ownerName : std::optional<std::string>(l.owner),
                                     .ownerImage = l.ownerImage}));
  };
  return ui::Keyed(ui::Key("list-" + std::to_string(l.id)),
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                              {ListCard(l, open), ListOwnerRow(l, [this, l](int v) { base::spawn(vote(l, v)); })}));
}

// One row of cards; the rows are built as they scroll into view.
ui::Ref ListsScreenState::cardRow(const std::vector<ListItem>& lists, std::size_t start, int columns,
                                  double cellHeight) {
  ui::Refs cells;
  for (int col = 0; col < columns; ++col) {
    if (col) cells.push_back(ui::Gap(kGap));
    const std::size_t i = start + static_cast<std::size_t>(col);
    // Missing cells in the last row are filled with empty expanded ones, so its cards keep the
    // column width. With 7 lists in 3 columns, the third row has one card and two blanks.
    cells.push_back(ui::Expanded(i < lists.size() ? card(lists[i]) : ui::Gap(0)));
  }
  return ui::Padding({.left = 16, .right = 16, .bottom = kGap},
                     ui::Sized({.height = cellHeight},
                               ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(cells))));
}

ui::Ref ListsScreenState::stateNote(ui::Context& cx, const std::vector<ListItem>& lists) {
  // Items are checked before the error, so a failed reload never hides cards that are already
  // loaded.
  if (!_items && !_error) return cardsSkeleton();
  if (!_items) return bl::note(cx, "Couldn't load lists. Check your connection and try again.");
  if (lists.empty()) return bl::note(cx, "No lists matched.");
  return nullptr;
}

ui::Ref ListsScreenState::build(ui::Context& cx) {
  const bool showBack = view().showBack;
  // The franchise index replaces the page inside the same state object, so the loaded lists,
  // choice and votes are still there when the viewer switches back.
  if (_showFranchises)
    return ui::make<FranchisesScreen>(
        FranchisesOptions{.showBack = showBack, .onLists = [this] { setState([&] { _showFranchises = false; }); }});
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  const double bottom = DockMetrics::clearanceFor(cx) + m.padding.bottom;
  // Shared because the layout and row builders run after build has returned; each of them holds
  // the same snapshot of the lists.
  auto lists = std::make_shared<const std::vector<ListItem>>(shown());
  ui::Ref page = ui::LayoutBuilder([this, showBack, bottom, lists](ui::Context& cx, const ui::Constraints& k) {
    ui::Refs head;
    if (showBack) head.push_back(BackRow());
    head.push_back(ui::Padding(
        {.left = 16, .top = showBack ? 20.0 : 12.0, .right = 16, .bottom = 20},
        ui::make<CollectionsTabs>(CollectionsTabsOptions{.mode = CollectionsMode::lists,
                                                         .onMode =
                                                             [this](CollectionsMode mode) {
                                                               if (mode == CollectionsMode::franchises)
                                                                 setState([&] { _showFranchises = true; });
                                                             },
                                                         .onQuery = [this](const std::string& q) { setQuery(q); },
                                                         .caption = caption(),
                                                         .controls = controls(cx)})));
    const double width = k.maxWidth - 32;
    // Each column needs 320 plus a gap of 20, and adding one gap to the width accounts for the
    // last column having none. A width of 1000 gives 1020 / 340 = 3 columns of (1000 - 40) / 3 =
    // 320, and a cell height of 160 + 182 + 44 = 386. Narrow widths still get one column.
    const int columns = std::max(1, static_cast<int>((width + kGap) / 340));
    const double cardWidth = (width - (columns - 1) * kGap) / columns;
    const double cellHeight = cardWidth / 2 + 182 + 44;
    ui::Ref shownNote = stateNote(cx, *lists);
    // Rounds up, so 7 lists in 3 columns make (7 + 2) / 3 = 3 rows. A note or skeleton takes the
    // place of all cards as a single row.
    const int rows = shownNote ? 1 : static_cast<int>((lists->size() + columns - 1) / columns);
    const bool more = _loadingMore;
    const ui::Color ring = c(cx).ring;
    ui::Ref scroll = ui::LazyList(
        {.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true}),
         .storageKey = "lists",
         .itemCount = rows + (more ? 1 : 0),
         .builder = [this, lists, shownNote, rows, columns, cellHeight, ring](ui::Context&, int i) -> ui::Ref {
           // The spinner sits one past the last row, an index that exists only while a further
           // page is loading.
           if (i == rows)
             return ui::Center(
                 ui::CircularProgress({.size = 22, .color = ring, .strokeWidth = 2}, ui::Key("loading-more")));
           if (shownNote) return ui::Padding({.horizontal = 16}, shownNote);
           return cardRow(*lists, static_cast<std::size_t>(i) * columns, columns, cellHeight);
         },
         .padding = {.bottom = bottom},
         .header = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(head))});
    return ui::make<NearEndListener>([this] { loadMore(); }, scroll, canPage());
  });
  return ui::Padding({.left = m.padding.left, .top = m.padding.top, .right = m.padding.right}, page);
}

}  // namespace bl
