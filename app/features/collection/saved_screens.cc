/*
 * Builds the two saved pages, lists and franchises, on one shared frame. Each state loads its
 * cards first and shows them, then asks for watched counts in a second request and merges them by
 * id. Opening a card waits until the opened page closes and then reloads, so changes made there
 * show up. Unsaving a franchise removes its card at once and puts it back if the request fails.
 * Coroutines check their alive guard after a wait before using the state.
 */
#include "features/collection/saved_screens.h"

#include <algorithm>
#include <string>

#include "core/api/catalogue_endpoints.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/app_snack_bar.h"
#include "features/collection/franchise_screen.h"
#include "features/collection/list_screen.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/list_card.h"
#include "features/shell/shell_navigator.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// Used for the gaps between cards, the side padding and the column arithmetic in grid.
constexpr double kGap = 16;

ui::Ref loading(ui::Context& cx) {
  return ui::Padding({.vertical = 48},
                     ui::Center(ui::CircularProgress({.size = 22, .color = c(cx).ring, .strokeWidth = 2})));
}

ui::Ref message(ui::Context& cx, const std::string& text) {
  return ui::Padding({.horizontal = 32, .vertical = 48},
                     ui::Text(text, {.style = AppTypography::body(14, {.color = c(cx).mutedText}),
                                     .align = ui::TextAlign::center}));
}

// The frame both pages share; the texts are shown as written.
ui::Ref savedPage(ui::Context& cx, const std::string& title, std::optional<std::size_t> count, ui::Ref body) {
  // The heading, the optional count and the body scroll together as one column.
  const AppColors& p = c(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  ui::Refs head = {ui::Semantics(
      {.role = ui::SemanticsRole::heading, .merge = true},
      ui::Text(title, {.style = AppTypography::head(22, {.color = p.text, .letterSpacing = -0.5, .weight = 700})}))};
  // Neither an unknown count nor a count of zero gets a line; for zero, the body's message already
  // says that nothing is saved.
  if (count && *count >= 1) {
    head.push_back(ui::Gap(2));
    head.push_back(ui::Text(std::to_string(*count) + " saved",
                            {.style = AppTypography::body(13, {.color = p.mutedText, .weight = 500})}));
  }
  ui::Ref column = ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch},
      {BackRow(),
       ui::Padding({.left = 16, .top = 20, .right = 16, .bottom = 16},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(head))),
       std::move(body), ui::Gap(DockMetrics::clearanceFor(cx) + 24 + m.padding.bottom)});
  // The side and top insets go outside the scroll view, whereas the bottom inset is part of the
  // scrolled column, so content passes behind the dock yet the last card can be scrolled clear of
  // it.
  return ui::Padding({.left = m.padding.left, .top = m.padding.top, .right = m.padding.right},
                     ui::ScrollView({.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true})},
                                    std::move(column)));
}

// Keeps "not loaded" apart from "loaded and empty": no vector gives no count, an empty one gives
// 0.
std::optional<std::size_t> shownCount(const auto& items) {
  if (!items) return std::nullopt;
  return items->size();
}

}  // namespace

// ---- saved lists

std::unique_ptr<ui::StateBase> SavedListsScreen::createState() const {
  return std::make_unique<SavedListsScreenState>();
}

void SavedListsScreenState::initState() { base::spawn(load()); }

// Runs on entry and again after each visit to a list. Items are built aside and swapped in whole,
// so the old cards stay visible until the new ones are ready.
base::Task<> SavedListsScreenState::load() {
  auto alive = _alive.guard();
  try {
    std::vector<ApiList> cards = co_await SavedApi::listCards();
    // The guard comes before mounted(), which reads this object and may only be called while it
    // still exists.
    if (!alive || !mounted()) co_return;
    std::vector<ListItem> items;
    for (const ApiList& l : cards) {
      ListItem item = ListItem::fromApi(l);
      item.watchedCount.reset();  // the progress call supplies it
      items.push_back(std::move(item));
    }
    setState([&] {
      _items = std::move(items);
      _error = nullptr;
    });
    // Awaited inside the try block, so a failed counts request also lands in the catch below. The
    // items are set by then, so the cards simply stay without counts and no error is recorded.
    co_await loadProgress();
  } catch (...) {
    // A reload that fails keeps the cards shown.
    if (alive && mounted() && !_items) setState([&] { _error = std::current_exception(); });
  }
}

// Asks for the counts of all loaded lists in one request; with nothing loaded or nothing saved, no
// request is made.
base::Task<> SavedListsScreenState::loadProgress() {
  std::vector<std::int64_t> ids;
  for (const ListItem& l : _items.value_or(std::vector<ListItem>{})) ids.push_back(l.id);
  if (ids.empty()) co_return;
  auto alive = _alive.guard();
  // The first argument is for franchise ids, the second for list ids.
  CollectionProgress got = co_await fetchCollectionProgress({}, ids);
  // The items are tested again, since the loop below dereferences them after a wait.
  if (!alive || !mounted() || got.lists.empty() || !_items) co_return;
  setState([&] {
    for (ListItem& l : *_items) {
      // Looked up by id and not by position, because a reload may have replaced or reordered the
      // items meanwhile. Lists missing from the answer keep their value.
      auto it = got.lists.find(l.id);
      if (it != got.lists.end()) l.watchedCount = it->second;
    }
  });
}

// Takes the item by value, so it stays valid in the coroutine even when the cards are rebuilt
// while the list is open.
base::Task<> SavedListsScreenState::open(ListItem l) {
  auto alive = _alive.guard();
  auto opening = openList(context(), {.id = l.id,
                                      .name = l.name,
                                      .description = l.description,
                                      .itemCount = l.itemCount,
                                      .owner = l.owner,
                                      .ownerName = l.ownerName ? l.ownerName : std::optional<std::string>(l.owner),
                                      .ownerImage = l.ownerImage});
  co_await opening;
  // The list may have been unsaved or watched further while it was open, so the cards and counts
  // are fetched again on return.
  if (alive && mounted()) base::spawn(load());
}

// Loaded items decide the view first: cards or the empty message when present, and otherwise the
// failure message or the spinner. The error is therefore visible only before a first successful
// load.
ui::Ref SavedListsScreenState::build(ui::Context& cx) {
  ui::Ref body;
  if (!_items) {
    body = _error ? message(cx, "Couldn't load your saved lists.") : loading(cx);
  } else if (_items->empty()) {
    body = message(cx, "You haven't saved any lists yet. Save a public list to find it here.");
  } else {
    ui::Refs cards;
    for (const ListItem& l : *_items) {
      if (!cards.empty()) cards.push_back(ui::Gap(kGap));
      // Keyed by list id, so a card keeps its identity when a reload changes the order.
      cards.push_back(ui::Keyed(ui::Key("list-" + std::to_string(l.id)),
                                ListCard(l, [this, l] { base::spawn(open(l)); })));
    }
    body = ui::Padding({.horizontal = kGap},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(cards)));
  }
  return savedPage(cx, "Saved lists", _error ? std::nullopt : shownCount(_items), std::move(body));
}

// ---- saved franchises

std::unique_ptr<ui::StateBase> SavedFranchisesScreen::createState() const {
  return std::make_unique<SavedFranchisesScreenState>();
}

void SavedFranchisesScreenState::initState() { base::spawn(load()); }

// Same course as for lists: swap in the cards, then fetch the counts. A failure, of the counts
// included, is recorded only while no cards are loaded.
base::Task<> SavedFranchisesScreenState::load() {
  auto alive = _alive.guard();
  try {
    std::vector<ApiFranchise> cards = co_await SavedApi::franchiseCards();
    if (!alive || !mounted()) co_return;
    std::vector<FranchiseItem> items;
    for (const ApiFranchise& f : cards) {
      FranchiseItem item = franchiseItemOf(f);
      // An id of 0 is turned into none. Such a franchise still shows and opens by its slug, but it
      // is left out of the counts request and gets no unsave control.
      if (item.id == 0) item.id.reset();
      items.push_back(std::move(item));
    }
    setState([&] {
      _items = std::move(items);
      _error = nullptr;
    });
    co_await loadProgress();
  } catch (...) {
    if (alive && mounted() && !_items) setState([&] { _error = std::current_exception(); });
  }
}

base::Task<> SavedFranchisesScreenState::loadProgress() {
  std::vector<std::int64_t> ids;
  for (const FranchiseItem& f : _items.value_or(std::vector<FranchiseItem>{}))
    if (f.id) ids.push_back(*f.id);
  if (ids.empty()) co_return;
  auto alive = _alive.guard();
  CollectionProgress got = co_await fetchCollectionProgress(ids);
  if (!alive || !mounted() || got.franchises.empty()) co_return;
  setState([&] {
    // Counts are kept apart from the items, so a reload that replaces the cards still shows the
    // last known counts until new ones arrive.
    for (const auto& [id, n] : got.franchises) _progress[id] = n;
  });
}

// Opens by name and slug, so it also works for a franchise without an id.
base::Task<> SavedFranchisesScreenState::open(FranchiseItem f) {
  auto alive = _alive.guard();
  auto opening = openFranchise(context(), f.name, f.slug);
  co_await opening;
  if (alive && mounted()) base::spawn(load());
}

// Removes the card before the service answers and restores it if the request fails. The franchise
// is taken by value because its entry in the items is erased while this copy is still needed for
// the request, the message and the restore.
base::Task<> SavedFranchisesScreenState::unsave(FranchiseItem f) {
  if (!f.id || !_items) co_return;
  const std::int64_t id = *f.id;
  std::optional<std::size_t> at;
  // The position has to be noted before the erase; it is where a failed request puts the card
  // back.
  for (std::size_t i = 0; i < _items->size(); ++i)
    if ((*_items)[i].id == id) at = i;
  setState([&] { std::erase_if(*_items, [id](const FranchiseItem& x) { return x.id == id; }); });
  auto alive = _alive.guard();
  try {
    co_await SavedApi::unsaveFranchise(id);
    if (alive && mounted())
      showAppSnackBar(context(), "Franchise removed", {.detail = f.name, .kind = AppSnackKind::success});
  } catch (...) {
    if (!alive || !mounted()) co_return;
    setState([&] {
      if (!_items) _items.emplace();
      // The items may have become fewer during the wait, so the old position is capped at the end.
      // A card from position 4 returns to position 2 if only two are left.
      const std::size_t place = std::min(at.value_or(0), _items->size());
      _items->insert(_items->begin() + static_cast<std::ptrdiff_t>(place), f);
    });
    showAppSnackBar(context(), "That didn't save",
                    {.detail = "Check your connection and try again.", .kind = AppSnackKind::error});
  }
}

ui::Ref SavedFranchisesScreenState::grid(ui::Context&, double width) {
  // A column needs 420 plus a gap of 16. A width of 856 gives 872 / 436 = 2 columns of 420 each,
  // while 855 falls just short and gives one.
  const int columns = std::max(1, static_cast<int>((width + kGap) / 436));
  ui::Refs rows;
  for (std::size_t start = 0; start < _items->size(); start += static_cast<std::size_t>(columns)) {
    ui::Refs cells;
    for (int col = 0; col < columns; ++col) {
      if (col) cells.push_back(ui::Gap(kGap));
      const std::size_t i = start + static_cast<std::size_t>(col);
      // Blank expanded cells complete the last row, so a lone card keeps its column width and does
      // not stretch across the page.
      if (i >= _items->size()) {
        cells.push_back(ui::Expanded(ui::Gap(0)));
        continue;
      }
      // Copied, since the callbacks below hold the franchise after the items may have changed.
      const FranchiseItem f = (*_items)[i];
      std::optional<std::int64_t> watched;
      if (f.id)
        if (auto it = _progress.find(*f.id); it != _progress.end()) watched = it->second;
      std::function<void()> toggle;
      // Left empty without an id, as unsave has nothing to send in that case.
      if (f.id) toggle = [this, f] { base::spawn(unsave(f)); };
      cells.push_back(ui::Expanded(ui::make<FranchiseCard>(
          FranchiseCardOptions{.franchise = f,
                               .onTap = [this, f] { base::spawn(open(f)); },
                               .watched = watched,
                               .saved = true,
                               .onToggleSave = std::move(toggle)},
          ui::Key("franchise-" + f.slug))));
    }
    if (!rows.empty()) rows.push_back(ui::Gap(kGap));
    // Rows have a fixed height, so cards side by side line up whatever their text.
    rows.push_back(ui::Sized({.height = 132}, ui::Row(std::move(cells))));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
}

ui::Ref SavedFranchisesScreenState::build(ui::Context& cx) {
  ui::Ref body;
  if (!_items) {
    body = _error ? message(cx, "Couldn't load your saved franchises.") : loading(cx);
  } else if (_items->empty()) {
    body = message(cx, "You haven't saved any franchises yet. Save one from its page to find it here.");
  } else {
    // The grid needs the width actually available to it, which is known only at layout. It
    // dereferences the items, so it is built in this branch alone.
    body = ui::Padding({.horizontal = kGap}, ui::LayoutBuilder([this](ui::Context& cx, const ui::Constraints& k) {
                         return grid(cx, k.maxWidth);
                       }));
  }
  return savedPage(cx, "Saved franchises", _error ? std::nullopt : shownCount(_items), std::move(body));
}

}  // namespace bl
