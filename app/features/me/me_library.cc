/*
 * Builds the Library tab from data handed to it, and the two views that page through the viewer's
 * own lists. MeLibraryTab combines the counts with the mark deltas and lays out rows whose taps
 * open further pages. The Created section starts from a given page and grows by a button, while
 * the full screen fetches from the first page on. Both use the number of lists held as the next
 * offset, let _loading hold back a second fetch, and test their alive guard before touching
 * members after a co_await.
 */
#include "features/me/me_library.h"

#include "core/cdn_image.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/date_labels.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/hover_highlight.h"
#include "core/widgets/near_end_listener.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/collection/collection_screen.h"
#include "features/collection/list_screen.h"
#include "features/collection/saved_screens.h"
#include "features/collection/sheets/new_list_sheet.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collection_toolbar.h"
#include "features/collection/widgets/list_card.h"
#include "features/home/widgets/home_views.h"
#include "features/me/data/mark_deltas.h"
#include "features/me/me_doors.h"
#include "features/me/me_icons.h"
#include "features/me/me_screen.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// A page built when pushed.
void push(ui::Context& cx, std::string name, const std::function<ui::Ref()>& page) {
  // The page function runs here, before this call returns, and is not stored, so passing it by
  // reference is enough.
  openMePage(cx, std::move(name), page());
}

// The kind does three jobs: it names the page ("me-watched" for "watched"), picks the set to
// fetch, and turns the list view off when it is "watchlist". A changed spelling would therefore
// alter all three.
void openSet(ui::Context& cx, const std::string& kind, const std::string& label) {
  push(cx, "me-" + kind, [kind, label] {
    return ui::make<CollectionScreen>(CollectionScreenOptions{
        .title = label,
        .filterable = true,
        .showWatchStatus = true,
        .showCount = true,
        .allowListView = kind != "watchlist",
        .load = base::keeping([kind]() -> base::Task<ApiPage> {
          // This lambda is a coroutine, and its captured kind lives in the closure, not in the
          // coroutine frame. The closure has to outlast the task, which is why it is handed over
          // through base::keeping.
          auto call = fetchMyInteractionPage(kind);
          co_return co_await call;
        })});
  });
}

// The icon is captured by reference while the texts and the callback are copied, because the
// builder needs a context and runs after the arguments are gone. Pass only icons that live as long
// as the program, such as the namespace constants used below, never a temporary.
ui::Ref rowCard(const IconData& icon, std::string title, std::string subtitle, std::function<void()> onTap,
                std::string key) {
  return ui::Builder([&icon, title, subtitle, onTap, key](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref face = ui::Box(
        {.padding = {14, 12, 14, 12}, .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
        ui::Row({ui::Box({.width = 44,
                          .height = 44,
                          .decoration = {.color = c.muted, .radius = 12},
                          .alignment = ui::Alignment::center},
                         AppIcon(icon, {.size = 20, .color = c.text})),
                 ui::Gap(14),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start},
                     {ui::Text(title, {.style = AppTypography::body(15, {.color = c.text, .weight = 500})}),
                      ui::Gap(2),
                      ui::Text(subtitle, {.style = AppTypography::body(12, {.color = c.mutedText}),
                                          .maxLines = 1,
                                          .softWrap = false,
                                          .overflow = ui::TextOverflow::ellipsis})})),
                 AppIcon(AppIcons::chevronRight, {.size = 16, .color = c.mutedText})}));
    // The highlight's radius of 16 repeats the radius of the face, so change the two together or
    // the hover shape will no longer match the card.
    return ui::Keyed(ui::Key(key), Tactile({.onTap = onTap, .scale = 0.99},
                                           ui::make<HoverHighlight>(16, face)));
  });
}

ui::Ref railCard(const ApiContent& t) {
  return ui::Builder([t](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Physical pixels for a poster 92 wide: at a ratio of 2 this is 184, at 2.625 it is 241.5
    // rounded to 242. The same figure picks the CDN bucket and the decode width. A title with no
    // poster gets a null child and shows just the muted box.
    const double px = std::round(92 * ui::MediaQuery::of(cx).devicePixelRatio);
    ui::Ref poster = ui::Box(
        {.width = 92, .height = 138, .decoration = {.color = c.muted, .radius = 12,
                                                    .border = ui::Border::all(c.line, 0.5)},
         .clip = true},
        t.poster.empty() ? nullptr
                         : ui::Image(cdnProvider(t.poster, CdnBuckets::forPixels(px), px),
                                     {.fit = ui::BoxFit::cover, .decodeWidth = static_cast<int>(px)}));
    // Copied out so that the tap handler holds a number and not the whole title.
    const std::int64_t id = t.contentId;
    return Tactile(
        {.onTap = [&cx, id] { openContentDetail(cx, id); }, .semanticLabel = t.title},
        ui::Sized({.width = 92},
                  ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                             {poster, ui::Gap(6),
                              ui::Text(t.title, {.style = AppTypography::body(11.5, {.color = c.text}),
                                                 .maxLines = 1,
                                                 .softWrap = false,
                                                 .overflow = ui::TextOverflow::ellipsis})})));
  });
}

// The optional carries three states: no value means still loading and draws placeholders, an empty
// vector draws the message, and anything else draws the rail.
ui::Ref recentlyWatched(const std::optional<std::vector<ApiContent>>& recent) {
  return ui::Builder([recent](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Must come before the count below: an empty vector would otherwise give a rail of zero items
    // with a See all link.
    if (recent && recent->empty())
      return ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::stretch},
          {MeSectionHeading(tr("Recently watched")),
           ui::Box({.padding = {16, 28, 16, 28}, .decoration = {.radius = 20, .border = ui::Border::all(c.line, 1)}},
                   ui::Center(ui::Text(tr("Nothing watched yet."),
                                       {.style = AppTypography::body(13.5, {.color = c.mutedText})})))});
    // The rail stops at 18 titles, so 40 give 18 and 7 give 7. While loading it has 6
    // placeholders. Since n never exceeds the size of a loaded vector, the index in the builder
    // stays in range.
    const int n = recent ? static_cast<int>(std::min<std::size_t>(recent->size(), 18)) : 6;
    // Held by a shared pointer so that copies of the item builder share one vector instead of
    // copying the titles again.
    auto titles = std::make_shared<const std::vector<ApiContent>>(recent.value_or(std::vector<ApiContent>{}));
    const bool loaded = recent.has_value();
    ui::Ref list = ui::LazyList(
        {.axis = ui::ScrollAxis::horizontal,
         .physics = AppScrollPhysics::bouncing(),
         .itemCount = n,
         .itemExtent = 104,
         .builder = [titles, loaded](ui::Context&, int i) -> ui::Ref {
           // The placeholder has the poster's size and radius, 92 by 138 and 12, so the picture
           // area does not jump when the titles arrive. The vector is indexed only when loaded, as
           // it is empty before that.
           ui::Ref card = loaded ? railCard((*titles)[i])
                                 : ui::make<SkeletonShimmer>(ui::make<Skeleton>(92, 138, 12));
           // The item extent of 104 is the card's 92 plus this gap of 12. Change one and the
           // others have to follow.
           return ui::Padding({.right = 12}, ui::Align({.alignment = ui::Alignment::topLeft}, card));
         }});
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {MeSectionHeading(tr("Recently watched"), tr("See all"),
                                        [&cx] { openSet(cx, "watched", tr("Watched")); }),
                       ui::make<ArrowedRail>(172, list)});
  });
}

// Zero takes the sentence given by the caller, which is translated here, so callers pass the raw
// text and not the result of tr. Three gives "3 saved".
std::string savedLine(std::int64_t n, const char* none) {
  return n ? std::to_string(n) + " saved" : tr(none);
}

}  // namespace

std::string listCountText(std::int64_t n) { return std::to_string(n) + (n == 1 ? " list" : " lists"); }

// Maps the viewer's own list to the type the collection's card draws. A list with no update time
// gets no edited label.
ListItem myListItem(const MyList& l) {
  ListItem item;
  item.id = l.id;
  item.name = l.name;
  item.description = l.description;
  item.itemCount = l.itemCount;
  item.editedLabel = l.updatedAt ? shortDateLabel(*l.updatedAt) : std::nullopt;
  item.previewPosters = l.previewPosters;
  item.isPrivate = l.isPrivate();
  return item;
}

// The list and the callback are copied at each step down to the tap, because the card can be
// tapped long after the caller's references have ended.
ui::Ref myListCard(const MyList& l, std::function<void()> onDeleted) {
  return ui::Builder([l, onDeleted](ui::Context& cx) {
    auto open = [&cx, l, onDeleted] {
      // The list and the callback go in as parameters, not captures: parameters are copied into
      // the coroutine frame, while the closure is a temporary that ends with this statement, long
      // before the page closes. The context is still a reference and is not copied.
      base::spawn([](ui::Context& cx, MyList l, std::function<void()> onDeleted) -> base::Task<> {
        auto opening = openList(cx, {.id = l.id, .name = l.name, .description = l.description,
                                     .itemCount = l.itemCount, .owned = true});
        const std::optional<bool> deleted = co_await opening;
        // Closing the page without a result counts as not deleted, and an empty callback is
        // skipped, so callers that need no notice can leave it out.
        if (deleted.value_or(false) && onDeleted) onDeleted();
      }(cx, l, onDeleted));
    };
    return ui::Keyed(ui::Key("my-list-" + std::to_string(l.id)), ListCard(myListItem(l), open));
  });
}

// Everything is worked out from the inputs on each build, with no state kept here. Missing stats
// count as zero, so the rows can be drawn before the figures arrive.
ui::Ref MeLibraryTab(LibraryInputs in) {
  return ui::Builder([in](ui::Context& cx) {
    const std::int64_t watchlist = MarkDeltas::clamped(in.stats ? in.stats->watchlist : 0,
                                                       in.deltas.contains(Interaction::watchlist)
                                                           ? in.deltas.at(Interaction::watchlist) : 0);
    // Joins the fetched count with the change recorded for that mark, or with 0 when the map has
    // no entry. It uses find because the captured map is const here, where operator[] would not
    // compile. Saved lists and franchises have no delta and use the fetched count alone.
    auto figure = [&](Interaction kind, std::int64_t base) {
      auto it = in.deltas.find(kind);
      return MarkDeltas::clamped(base, it == in.deltas.end() ? 0 : it->second);
    };
    const std::int64_t watched = figure(Interaction::watched, in.stats ? in.stats->watched : 0);
    const std::int64_t liked = figure(Interaction::liked, in.stats ? in.stats->liked : 0);
    const std::int64_t savedLists = in.stats ? in.stats->savedLists : 0;
    const std::int64_t savedFranchises = in.stats ? in.stats->savedFranchises : 0;
    // Returns a tap handler that owns copies of the kind and label, since this call's own
    // parameters are gone by the time of the tap.
    auto set = [&cx](std::string kind, std::string label) {
      return [&cx, kind, label] { openSet(cx, kind, label); };
    };
    ui::Refs col = {
        recentlyWatched(in.recent), ui::Gap(28), MeSectionHeading(tr("Activity")),
        rowCard(MeIcons::bookmark, tr("Watchlist"), trf("{0} to watch", {watchlist}), set("watchlist", tr("Watchlist")),
                "me-row-watchlist"),
        ui::Gap(12),
        rowCard(AppIcons::eye, tr("Watched"), trf("{0} watched", {watched}), set("watched", tr("Watched")),
                "me-row-watched"),
        ui::Gap(12),
        rowCard(MeIcons::heart, tr("Liked"), trf("{0} liked", {liked}), set("liked", tr("Liked")), "me-row-liked"),
        ui::Gap(28), MeSectionHeading(tr("Saved")),
        rowCard(MeIcons::grid, tr("Saved lists"), savedLine(savedLists, "You haven't saved any lists yet"),
                [&cx] { push(cx, "saved-lists", [] { return ui::make<SavedListsScreen>(); }); }, "me-row-saved-lists"),
        ui::Gap(12),
        rowCard(MeIcons::folder, tr("Saved franchises"),
                savedLine(savedFranchises, "You haven't saved any franchises yet"),
                [&cx] { push(cx, "saved-franchises", [] { return ui::make<SavedFranchisesScreen>(); }); },
                "me-row-saved-franchises")};
    // The gap is added inside the branch, so an edition without the Requests row does not end up
    // with two gaps before Created.
    if (!AppEdition::amharic) {
      col.push_back(ui::Gap(28));
      col.push_back(rowCard(MeIcons::panel, tr("Requests"), tr("Ask for a film or show we don't have"),
                            [&cx] { MeDoors::openTitleRequests(cx); }, "me-row-requests"));
    }
    col.push_back(ui::Gap(28));
    col.push_back(MeSectionHeading(tr("Created")));
    col.push_back(ui::make<MyListsSection>(in.lists));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
  });
}

// ---- the Created section

namespace {

// The card that stands in for the lists while there are none to draw, either because they are
// loading or because the viewer has none.
ui::Ref bigCard(const std::string& title, const std::string& text) {
  return ui::Builder([title, text](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref face = ui::Box(
        {.padding = {16, 16, 16, 16}, .decoration = {.color = c.card, .radius = 24, .border = ui::Border::all(c.line, 1)}},
        ui::Row({ui::Box({.width = 52,
                          .height = 52,
                          .decoration = {.color = c.ring.withOpacity(0.14), .radius = 14},
                          .alignment = ui::Alignment::center},
                         AppIcon(MeIcons::notepad, {.size = 22, .color = c.ring})),
                 ui::Gap(14),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start},
                     {ui::Text(title, {.style = AppTypography::head(17, {.color = c.text, .weight = 600})}), ui::Gap(3),
                      ui::Text(text, {.style = AppTypography::body(12.5, {.color = c.mutedText})})})),
                 AppIcon(AppIcons::chevronRight, {.size = 16, .color = c.mutedText})}));
    return Tactile({.onTap = [] {}, .scale = 0.99, .semanticLabel = title}, ui::make<HoverHighlight>(24, face));
  });
}

// The primary look tints ink, fill and border from the ring colour, and the plain look uses the
// normal card colours. The label stays on one line and is cut with an ellipsis, as two of these
// buttons share a row.
ui::Ref moreButton(std::string label, std::function<void()> onTap, bool primary, std::string key) {
  return ui::Builder([label, onTap, primary, key](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const ui::Color ink = primary ? c.ring : c.text;
    return ui::Keyed(
        ui::Key(key),
        Tactile({.onTap = onTap, .semanticLabel = label},
                ui::Box({.height = 40, .padding = {12, 0, 12, 0}, .decoration = {.color = primary ? c.ring.withOpacity(0.14) : c.card,
                                        .radius = 999,
                                        .border = ui::Border::all(primary ? c.ring.withOpacity(0.55) : c.line, 1)}, .alignment = ui::Alignment::center},
                        ui::Text(label, {.style = AppTypography::body(13, {.color = ink, .weight = 600}),
                                         .maxLines = 1,
                                         .softWrap = false,
                                         .overflow = ui::TextOverflow::ellipsis}))));
  });
}

}  // namespace

std::unique_ptr<ui::StateBase> MyListsSection::createState() const { return std::make_unique<MyListsSectionState>(); }

// Replaces what is held with the given page, including lists fetched later by showMore, so total
// and hasMore always belong to the same page as the items. A null page changes nothing, which
// keeps the old cards up. The number shown is left alone, and build caps it to what is held.
void MyListsSectionState::take() {
  if (!view().page) return;
  _lists = view().page->items;
  _total = view().page->total;
  _more = view().page->hasMore;
}

base::Task<> MyListsSectionState::fetchPage() {
  // A call during a running fetch returns at once. Two fetches from the same size would ask for
  // the same offset and add the same lists twice.
  if (_loading || !_more) co_return;
  auto alive = _alive.guard();
  setState([&] { _loading = true; });
  try {
    auto call = fetchMyLists({.offset = static_cast<int>(_lists.size())});
    MyListsPage page = co_await call;
    // The state may have been destroyed during the wait, so alive is tested first: mounted() is a
    // member call and must not run on a dead object. The members change without setState here, and
    // the one at the end of the method redraws them.
    if (alive && mounted()) {
      _lists.insert(_lists.end(), page.items.begin(), page.items.end());
      _total = page.total;
      _more = page.hasMore;
    }
  } catch (...) {
    // The section stays as it was.
  }
  // Reached after success and failure alike, so a failed fetch does not leave the button stuck on
  // Loading and another tap can try again.
  if (alive && mounted()) setState([&] { _loading = false; });
}

base::Task<> MyListsSectionState::showMore() {
  auto alive = _alive.guard();
  // With 5 shown the target is 10. If 24 are held, no fetch is needed. If 5 are held and more
  // exist, a page is fetched from offset 5, and should it bring 3, the final min shows 8. When the
  // fetch fails, the min gives 5 again and nothing changes.
  const std::size_t target = _shown + 5;
  if (_lists.size() < target && _more) co_await fetchPage();
  if (alive && mounted()) setState([&] { _shown = std::min(target, _lists.size()); });
}

ui::Ref MyListsSectionState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  // Tested before the empty check, because the lists are empty while the page is still missing and
  // the viewer would be told they have none.
  if (!view().page) return bigCard(tr("My Lists"), tr("Loading…"));
  if (_lists.empty()) return bigCard(tr("My Lists"), tr("You haven't made a list yet"));
  ui::Refs col;
  for (std::size_t i = 0; i < std::min(_shown, _lists.size()); ++i) {
    if (i) col.push_back(ui::Gap(14));
    col.push_back(myListCard(_lists[i]));
  }
  // Compares with the total, not with the lists held, so the buttons also appear when the rest has
  // yet to be fetched: 5 shown of 12 gives both. The cast keeps the comparison signed.
  if (static_cast<std::int64_t>(_shown) < _total) {
    col.push_back(ui::Gap(14));
    col.push_back(ui::Row(
        {ui::Expanded(moreButton(_loading ? tr("Loading…") : tr("Show more"), [this] { base::spawn(showMore()); },
                                 false, "me-lists-more")),
         ui::Gap(10),
         ui::Expanded(moreButton(trf("Show all {0}", {_total}),
                                 [&cx] { push(cx, "my-lists", [] { return ui::make<MyListsScreen>(); }); }, true,
                                 "me-lists-all"))}));
  }
  col.push_back(ui::Gap(10));
  col.push_back(ui::Align({.alignment = ui::Alignment::centerRight},
                          ui::Text(listCountText(_total), {.style = AppTypography::body(12, {.color = c.mutedText})})));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// ---- MyListsScreen

std::unique_ptr<ui::StateBase> MyListsScreen::createState() const { return std::make_unique<MyListsScreenState>(); }

// The first page takes the same path as later ones, which works because _more starts out true.
void MyListsScreenState::initState() { fetchMore(); }

// The way in for every fetch: fetchPage does not test these flags itself, so calling it directly
// could start a second fetch at the same offset.
void MyListsScreenState::fetchMore() {
  if (_loading || !_more) return;
  base::spawn(fetchPage());
}

base::Task<> MyListsScreenState::fetchPage() {
  auto alive = _alive.guard();
  setState([&] { _loading = true; });
  try {
    // The offset follows the lists held, including those added or removed locally: after 24 have
    // loaded it is 24, after creating one it is 25, and after deleting one from 24 it is 23.
    auto call = fetchMyLists({.limit = 24, .offset = static_cast<int>(_lists.size())});
    MyListsPage page = co_await call;
    if (alive && mounted()) {
      _lists.insert(_lists.end(), page.items.begin(), page.items.end());
      _total = page.total;
      _more = page.hasMore;
    }
  } catch (...) {
    // Only the flag is set, and the setState below draws it. The lists and _more keep their
    // values, so a later fetchMore asks for the same offset again.
    if (alive && mounted()) _failed = true;
  }
  if (alive && mounted()) setState([&] { _loading = false; });
}

base::Task<> MyListsScreenState::create() {
  auto alive = _alive.guard();
  auto sheet = showNewListSheet(context());
  std::optional<MyList> made = co_await sheet;
  // No value means that no list was made, so nothing changes. The guard is read before mounted()
  // because the screen may have gone while the sheet was open.
  if (!made || !alive || !mounted()) co_return;
  setState([&] {
    // Put in front by hand, so the new list shows at once without a fetch. The total goes up in
    // the same setState to keep the count in the header in step.
    _lists.insert(_lists.begin(), *made);
    ++_total;
  });
}

// Runs when a list was deleted on its own page. It removes the card by id, not by position, since
// positions may have moved while that page was open, and the total is kept from going below zero.
void MyListsScreenState::dropped(std::int64_t id) {
  if (!mounted()) return;
  setState([&] {
    std::erase_if(_lists, [id](const MyList& l) { return l.id == id; });
    if (_total > 0) --_total;
  });
}

ui::Ref MyListsScreenState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  ui::Refs titles = {ui::Semantics({.role = ui::SemanticsRole::heading, .merge = true},
                                   ui::Text(tr("My Lists"), {.style = AppTypography::head(22, {.color = c.text,
                                                                                               .weight = 700})}))};
  // The count is left out while the total is 0, so the header does not say "0 lists" during the
  // first load.
  if (_total > 0) {
    titles.push_back(ui::Gap(2));
    titles.push_back(ui::Text(listCountText(_total), {.style = AppTypography::body(13, {.color = c.mutedText})}));
  }
  ui::Ref header = ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch},
      {BackRow(),
       ui::Padding({.left = 16, .top = 12, .right = 16, .bottom = 16},
                   ui::Row({ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(titles))),
                            ui::Keyed(ui::Key("create-list"),
                                      ToolbarButton({.icon = AppIcons::plus,
                                                     .label = tr("Create List"),
                                                     .active = true,
                                                     .onTap = [this] { base::spawn(create()); }}))}))});
  const bool cards = !_lists.empty() || _loading;
  // With 24 held and a fetch running there are 25 items, the last being the spinner at index 24.
  // The first load has one item, the spinner. With nothing held and no fetch running, the one item
  // is the message.
  const int n = cards ? static_cast<int>(_lists.size()) + (_loading ? 1 : 0) : 1;
  ui::Ref list = ui::LazyList(
      {.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true}),
       .storageKey = "my-lists",
       .itemCount = n,
       .builder = [this, cards](ui::Context& cx, int i) -> ui::Ref {
         // Items are built after this method has returned, so the colours are read again from the
         // item's own context and not captured from the outer reference.
         const AppColors& c = AppColors::of(cx);
         if (!cards)
           return ui::Padding({.vertical = 48},
                              ui::Center(ui::Text(_failed ? tr("Couldn't load your lists.")
                                                          : tr("You haven't made a list yet"),
                                                  {.style = AppTypography::body(14, {.color = c.mutedText})})));
         if (i == static_cast<int>(_lists.size()))
           return ui::Padding({.vertical = 16},
                              ui::Center(ui::CircularProgress({.size = 22, .color = c.ring, .strokeWidth = 2})));
         // The id is copied because a reference into the vector would break when a page is added
         // or a list is erased.
         const std::int64_t id = _lists[i].id;
         return ui::Padding({.left = 16, .right = 16, .bottom = 16},
                            myListCard(_lists[i], [this, id, alive = _alive.guard()] {
                              // The callback waits for the list's page to close, and this state
                              // may be gone by then, so it carries its own guard and tests it
                              // before using this.
                              if (alive) dropped(id);
                            }));
       },
       // Cards past the view are built and painted between frames: a wheel only moves them.
       .buildAheadExtent = 600,
       .padding = {.bottom = 24 + m.padding.bottom + DockMetrics::clearanceFor(cx)},
       .header = header});
  // The listener is told whether a fetch makes sense by the same two flags that fetchMore tests
  // again, so a late signal from the scroll cannot start a second fetch.
  return ui::Box({.decoration = {.color = c.background}},
                 ui::Padding({.left = m.padding.left, .top = m.padding.top, .right = m.padding.right},
                             ui::make<NearEndListener>([this] { fetchMore(); }, list, _more && !_loading)));
}

}  // namespace bl
