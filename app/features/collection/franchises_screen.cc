/*
 * Shows the index of franchises as a searchable, sortable grid of cards. load() fetches the cards,
 * stores them and then asks for the viewer's progress, while the saved marks are read on their
 * own; build filters and orders the stored rows anew through franchiseResults and passes them to
 * body. The featured order is a shuffle seeded by the UTC date, with pinned slugs in front. Save
 * taps change the marks at once and are undone on failure, and a read that overlaps a tap gives
 * way to it.
 */
#include "features/collection/franchises_screen.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "base/async/clock.h"
#include "core/api/catalogue_cache.h"
#include "core/api/catalogue_endpoints.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/skeleton.h"
#include "features/auth/auth_service.h"
#include "features/collection/data/collection_filters.h"
#include "features/collection/franchise_screen.h"
#include "features/collection/lists_screen.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collections_tabs.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

bool signedIn() { return AuthService::instance().user() != nullptr; }

void failedSave(ui::Context& cx) {
  showAppSnackBar(cx, "That didn't save",
                  {.detail = "Check your connection and try again.", .kind = AppSnackKind::error});
}

}  // namespace

// FNV-1a folded over UTF-16 units instead of bytes, so a character outside the basic plane counts
// as two steps. The unsigned product wraps at 32 bits, which the hash relies on. An empty text
// gives the starting value.
std::uint32_t franchiseHashSeed(const std::string& text) {
  std::uint32_t h = 0x811C9DC5u;
  for (char16_t c : utf16Of(text)) {
    h ^= static_cast<std::uint32_t>(c);
    h *= 0x01000193u;
  }
  return h;
}

// Hashes the UTC date, so times within one day share a seed in any time zone. For example,
// 86399999 ms is still 1970-01-01 and 86400000 ms is 1970-01-02.
std::uint32_t franchiseDaySeed(std::int64_t ms) {
  GDateTime* t = g_date_time_new_from_unix_utc(ms / 1000);
  gchar* day = g_date_time_format(t, "%Y-%m-%d");
  const std::string text = day;
  g_free(day);
  g_date_time_unref(t);
  return franchiseHashSeed(text);
}

// Returns the indices 0 to n-1 in an order fixed by n and the seed. It is a Fisher-Yates shuffle
// driven by a small 32-bit generator whose arithmetic must stay unsigned to wrap the same way
// everywhere.
std::vector<std::size_t> seededOrder(std::size_t n, std::uint32_t seed) {
  std::vector<std::size_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = i;
  std::uint32_t s = seed;
  // The test compares before the decrement, so n = 4 runs the body with i = 3, 2, 1, and n of 0 or
  // 1 skips it.
  for (std::size_t i = n; i-- > 1;) {
    s += 0x6D2B79F5u;
    std::uint32_t t = (s ^ (s >> 15)) * (s | 1u);
    // u is taken from t before t changes; swapping these two steps would give another sequence for
    // the same seed.
    const std::uint32_t u = (t ^ (t >> 7)) * (t | 61u);
    t ^= t + u;
    const std::uint32_t r = t ^ (t >> 14);
    // Dividing by 2^32 gives a fraction below 1, so j lies between 0 and i. With i = 3 and r =
    // 2147483648 it is 0.5 * 4 = 2.
    const auto j = static_cast<std::size_t>(std::floor(r / 4294967296.0 * static_cast<double>(i + 1)));
    std::swap(out[i], out[j]);
  }
  return out;
}

// Filters first and orders second, on copies, so the stored items keep their order. An order that
// matches none of the names returns the matches in that order.
std::vector<FranchiseRow> franchiseResults(const std::vector<FranchiseRow>& items, const std::string& query,
                                           const std::string& order, std::uint32_t seed,
                                           const std::vector<std::string>& pinnedSlugs) {
  const std::string q = lowerText(query);
  std::vector<FranchiseRow> out;
  for (const FranchiseRow& r : items) {
    // The query may match the name, the description or the title of an entry, in any letter case.
    // An empty query keeps the row here, and the loop below cannot undo that.
    bool keep =
        q.empty() || contains(lowerText(r.item.name), q) || (r.description && contains(lowerText(*r.description), q));
    for (const FranchiseEntry& e : r.item.entries) keep = keep || contains(lowerText(e.title), q);
    if (keep) out.push_back(r);
  }
  // Sorts from high to low; rows with equal keys keep their incoming order because the sort is
  // stable.
  auto by = [&](auto key) {
    std::stable_sort(out.begin(), out.end(),
                     [&](const FranchiseRow& a, const FranchiseRow& b) { return key(a) > key(b); });
  };
  if (order == "featured") {
    out = seededShuffle(out, seed);
    if (pinnedSlugs.empty()) return out;
    // The position in pinnedSlugs, or -1 for a row that is not pinned.
    auto rank = [&](const FranchiseRow& r) {
      auto it = std::find(pinnedSlugs.begin(), pinnedSlugs.end(), r.item.slug);
      return it == pinnedSlugs.end() ? -1 : static_cast<int>(it - pinnedSlugs.begin());
    };
    std::vector<FranchiseRow> pinned, rest;
    // Splitting keeps the shuffled order within rest. With pins b, a and a shuffle of c, a, d, b
    // the result is b, a, c, d.
    for (FranchiseRow& r : out) (rank(r) >= 0 ? pinned : rest).push_back(std::move(r));
    std::stable_sort(pinned.begin(), pinned.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    pinned.insert(pinned.end(), rest.begin(), rest.end());
    return pinned;
  }
  if (order == "titles") by([](const FranchiseRow& r) { return double(r.item.titleCount); });
  if (order == "votes") by([](const FranchiseRow& r) { return double(r.item.totalVotes.value_or(0)); });
  // A missing rating becomes -1 and so sorts below a real rating of 0, whereas missing votes above
  // count the same as 0.
  if (order == "rating") by([](const FranchiseRow& r) { return r.item.avgRating.value_or(-1); });
  if (order == "az")
    std::stable_sort(out.begin(), out.end(), [](const FranchiseRow& a, const FranchiseRow& b) {
      // Compares UTF-16 units, not by language rules, so capitals come first: "Zed" stands before
      // "alien".
      return utf16Of(a.item.name) < utf16Of(b.item.name);
    });
  return out;
}

std::unique_ptr<ui::StateBase> FranchisesScreen::createState() const {
  return std::make_unique<FranchisesScreenState>();
}

void FranchisesScreenState::initState() {
  base::spawn(load());
  base::spawn(loadSaved());
  // Reloads the cards when the catalogue reports a change under this one path; updates for other
  // paths are ignored.
  _catalogue = CatalogueUpdates::instance().listen([this] {
    if (CatalogueUpdates::instance().lastPath() == "/api/franchise/cards") base::spawn(load());
  });
}

// The listener captures this, so its handle is dropped along with the state.
void FranchisesScreenState::dispose() { _catalogue = {}; }

std::uint32_t FranchisesScreenState::rotationSeed() {
  // Taken once and kept, so the featured order does not jump when the date changes while the page
  // is open.
  if (!_seed) _seed = franchiseDaySeed(base::clock().wallMs());
  return *_seed;
}

std::vector<FranchiseRow> FranchisesScreenState::results() {
  if (!_items) return {};
  // The day seed is worked out just for the featured order; the other orders do not use it.
  return franchiseResults(*_items, _query, _order, _order == "featured" ? rotationSeed() : 0, view().o.pinnedSlugs);
}

base::Task<> FranchisesScreenState::load() {
  auto alive = _alive.guard();
  try {
    auto call = fetchFranchiseCards();
    std::vector<ApiFranchise> cards = co_await call;
    if (!alive || !mounted()) co_return;
    std::vector<FranchiseRow> rows;
    for (const ApiFranchise& f : cards) rows.push_back({franchiseItemOf(f), f.description});
    // The cards are shown before progress is asked for, so a slow progress answer doesn't hold
    // them back.
    setState([&] { _items = std::move(rows); });
    auto progress = loadProgress();
    co_await progress;
  } catch (...) {
    // This also catches a failure of loadProgress. By then _items is set, and body shows the error
    // text only without items, so the cards stay.
    if (alive && mounted()) setState([&] { _error = std::current_exception(); });
  }
}

base::Task<> FranchisesScreenState::loadProgress() {
  if (!signedIn() || !_items) co_return;
  std::vector<std::int64_t> ids;
  // Rows without an id cannot be asked about and are left out; if none is left, no request is
  // made.
  for (const FranchiseRow& r : *_items)
    if (r.item.id) ids.push_back(*r.item.id);
  if (ids.empty()) co_return;
  auto alive = _alive.guard();
  auto call = fetchCollectionProgress(ids, {});
  CollectionProgress got = co_await call;
  if (!alive || !mounted() || got.franchises.empty()) co_return;
  setState([&] {
    // Merges into the map, so an id missing from this answer keeps its earlier count.
    for (const auto& [id, n] : got.franchises) _progress[id] = n;
  });
}

base::Task<> FranchisesScreenState::loadSaved() {
  if (!signedIn()) co_return;
  auto alive = _alive.guard();
  // Cleared before the read starts, so that afterwards it holds the ids tapped during the wait.
  _tappedSinceRead.clear();
  auto reading = SavedApi::franchises();
  std::set<std::int64_t> ids = co_await reading;
  if (!alive || !mounted()) co_return;
  // A mark tapped since the read began keeps what the viewer chose.
  for (std::int64_t id : _tappedSinceRead) {
    // _saved still holds the marks as tapped. An id that is marked there is added to the answer,
    // and one that is not is removed from it, whatever the server said.
    if (_saved && _saved->contains(id)) {
      ids.insert(id);
    } else {
      ids.erase(id);
    }
  }
  setState([&] { _saved = std::move(ids); });
}

base::Task<> FranchisesScreenState::open(FranchiseItem f) {
  auto alive = _alive.guard();
  auto opening = openFranchise(context(), f.name, f.slug);
  co_await opening;
  // The franchise page has its own save button, so the marks are read again once it closes.
  if (alive && mounted()) base::spawn(loadSaved());
}

base::Task<> FranchisesScreenState::toggleSave(FranchiseItem f) {
  // The lock is per id: a second tap on the same card waits for no one and is dropped, while other
  // cards can still be saved.
  if (!f.id || _saving.contains(*f.id)) co_return;
  if (!signedIn()) {
    showAppSnackBar(context(), "Sign in first", {.detail = "Saved franchises live with your account."});
    co_return;
  }
  auto alive = _alive.guard();
  const std::int64_t id = *f.id;
  const bool want = !(_saved && _saved->contains(id));
  // Recorded before the request, so a read of the saved set already under way will not overwrite
  // this tap.
  _tappedSinceRead.insert(id);
  setState([&] {
    std::set<std::int64_t> next = _saved.value_or(std::set<std::int64_t>{});
    if (want) {
      next.insert(id);
    } else {
      next.erase(id);
    }
    _saved = std::move(next);
    _saving.insert(id);
  });
  try {
    auto call = want ? SavedApi::saveFranchise(id) : SavedApi::unsaveFranchise(id);
    co_await call;
    if (alive && mounted())
      showAppSnackBar(context(), want ? "Franchise saved" : "Franchise removed",
                      {.detail = f.name, .kind = AppSnackKind::success});
  } catch (...) {
    if (alive && mounted()) {
      setState([&] {
        // Starts from the current set, not from the one before the tap, so changes to other cards
        // made during the request survive.
        std::set<std::int64_t> next = _saved.value_or(std::set<std::int64_t>{});
        if (want) {
          next.erase(id);
        } else {
          next.insert(id);
        }
        _saved = std::move(next);
      });
      failedSave(context());
    }
  }
  // Frees the id after success or failure; otherwise this card would refuse further taps.
  if (alive && mounted()) setState([&] { _saving.erase(id); });
}

ui::Ref FranchisesScreenState::body(ui::Context& cx, const std::vector<FranchiseRow>& rows, double width) {
  const AppColors& p = c(cx);
  const ui::TextStyle prose = AppTypography::prose(p.mutedText, 14, {.height = 1.625});
  // Placeholders show while there are neither items nor an error. The order of these checks
  // matters: a failed reload with items at hand falls through to the cards.
  if (!_items && !_error) {
    ui::Refs blocks;
    for (int i = 0; i < 4; ++i) {
      if (i) blocks.push_back(ui::Gap(16));
      blocks.push_back(ui::make<Skeleton>(std::nullopt, 132.0, 18.4));
    }
    return ui::make<SkeletonShimmer>(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(blocks)));
  }
  if (!_items)
    return CollectionsEmptyState(
        ui::Text("Couldn't load the franchise index.", {.style = prose, .align = ui::TextAlign::center}));
  if (rows.empty()) {
    // With no query the index itself is empty; with one, the text explains what the search covers.
    if (_query.empty())
      return CollectionsEmptyState(ui::Text("No franchises yet", {.style = prose, .align = ui::TextAlign::center}));
    return CollectionsEmptyState(ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::center},
        {ui::Text(trf("No franchise here matched “{0}”.", {_query}), {.style = prose, .align = ui::TextAlign::center}),
         ui::Gap(8),
         ui::ConstrainedBox(
             ui::Constraints{.maxWidth = 448},
             ui::RichText(
                 {.style = prose,
                  .children = {{.text = "This looks at franchise names, descriptions and only the first few titles "
                                        "previewed on each card — not every title inside them. Try the franchise name "
                                        "itself, or "},
                               {.text = "search all titles for “" + _query + "”",
                                .style = {.decoration = ui::TextDecoration::underline}},
                               {.text = "."}}},
                 {.align = ui::TextAlign::center}))}));
  }
  // A column needs at least 420 plus a gap of 16. Adding 16 to the width pays for the gap that the
  // last column lacks: a width of 856 gives 872 / 436 = 2 columns of 420, and 855 gives one of
  // 855. Narrower pages still get one.
  const int columns = std::max(1, static_cast<int>((width + 16) / 436));
  const double cellWidth = (width - (columns - 1) * 16) / columns;
  ui::Refs lines;
  for (std::size_t start = 0; start < rows.size(); start += static_cast<std::size_t>(columns)) {
    ui::Refs cells;
    for (int col = 0; col < columns; ++col) {
      if (col) cells.push_back(ui::Gap(16));
      const std::size_t i = start + static_cast<std::size_t>(col);
      if (i >= rows.size()) {
        // An empty cell fills up the last line, so its cards stay as wide as those above.
        cells.push_back(ui::Expanded(ui::Gap(0)));
        continue;
      }
      const FranchiseItem f = rows[i].item;
      // Stays empty when no progress is known, which is kept apart from a count of 0.
      std::optional<std::int64_t> watched;
      if (f.id)
        if (auto it = _progress.find(*f.id); it != _progress.end()) watched = it->second;
      FranchiseCardOptions o{.franchise = f,
                             .onTap = [this, f] { base::spawn(open(f)); },
                             .width = cellWidth,
                             .watched = watched,
                             .saved = f.id && _saved && _saved->contains(*f.id)};
      // Without an id there is nothing to save under, so the card gets no save action.
      if (f.id) o.onToggleSave = [this, f] { base::spawn(toggleSave(f)); };
      cells.push_back(ui::Expanded(ui::make<FranchiseCard>(std::move(o), ui::Key("franchise-" + f.slug))));
    }
    if (!lines.empty()) lines.push_back(ui::Gap(16));
    lines.push_back(ui::Sized({.height = FranchiseCardMetrics::kHeight}, ui::Row(std::move(cells))));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(lines));
}

ui::Ref FranchisesScreenState::build(ui::Context& cx) {
  const bool showBack = view().o.showBack;
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  // With the back row a fixed margin is enough; otherwise the content must clear the dock and the
  // system inset below it.
  const double bottom = showBack ? 40 : DockMetrics::clearanceFor(cx) + m.padding.bottom;
  const std::vector<FranchiseRow> rows = results();
  std::string caption = tr("Loading…");
  // Counts the rows after the search, so the number changes with the query.
  if (_items)
    caption =
        formatThousands(static_cast<std::int64_t>(rows.size())) + (rows.size() == 1 ? " franchise" : " franchises");
  ui::Ref pill =
      ui::make<LiquidSelectPill>(LiquidSelectPillOptions{.options = {{"featured", "Featured"},
                                                                     {"votes", "Most voted"},
                                                                     {"titles", "Most titles"},
                                                                     {"rating", "Top rated"},
                                                                     {"az", "A→Z"}},
                                                         .selected = _order,
                                                         .onChanged = [this](const std::string& v) { setOrder(v); },
                                                         .spacing = 14,
                                                         .semanticLabel = tr("Order")},
                                 ui::Key("order-pill"));
  // Runs at layout, after build has returned, so rows, caption and pill are captured by copy.
  ui::Ref page = ui::LayoutBuilder([=, this](ui::Context& cx, const ui::Constraints& k) {
    ui::Refs col;
    if (showBack) col.push_back(BackRow());
    col.push_back(ui::Padding(
        {.left = 16, .top = showBack ? 20.0 : 12.0, .right = 16},
        ui::make<CollectionsTabs>(
            CollectionsTabsOptions{.mode = CollectionsMode::franchises,
                                   .onMode =
                                       [this](CollectionsMode mode) {
                                         // Choosing the tab that is already open does nothing.
                                         if (mode != CollectionsMode::lists) return;
                                         // A host that gave onLists does the switch itself.
                                         // Otherwise the lists page replaces this one, so
                                         // switching tabs does not pile up pages.
                                         if (view().o.onLists) {
                                           view().o.onLists();
                                         } else if (auto* nav = ui::Navigator::maybeOf(context())) {
                                           auto route = ui::pageRoute(
                                               {.builder = [](ui::Context&) { return ui::make<ListsScreen>(true); }});
                                           base::spawn(nav->stack().pushReplacement(std::move(route)));
                                         }
                                       },
                                   .onQuery = [this](const std::string& q) { setState([&] { _query = q; }); },
                                   .caption = caption,
                                   .controls = ui::Row({pill})},
            ui::Key("franchise-tabs"))));
    // The 32 is the left and right padding of 16 each, so body computes its columns from the width
    // the cards really get.
    col.push_back(ui::Padding({.left = 16, .top = 20, .right = 16, .bottom = bottom}, body(cx, rows, k.maxWidth - 32)));
    return ui::ScrollView({.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true}),
                           .storageKey = "franchises"},
                          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
  });
  return ui::Padding({.left = m.padding.left, .top = m.padding.top, .right = m.padding.right}, page);
}

}  // namespace bl
