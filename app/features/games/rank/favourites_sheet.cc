/*
 * Puts up a sheet where the viewer marks loved titles in a paged poster grid, and answers whether
 * to go on to the ranking. The marks live in the shared InteractionsStore, so the state here keeps
 * the titles, the paging offset and the writes under way, and redraws when the store reports a
 * change. Scrolling asks for further pages, and so does a check after each loaded one. A tap
 * starts the store writes and records an event for them; a positive answer waits for those events
 * before the sheet pops, a negative one pops at once.
 */
#include "features/games/rank/favourites_sheet.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "base/async/alive.h"
#include "base/async/event.h"
#include "base/observe/subscription.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/kept_views.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/content/data/interactions_store.h"
#include "features/games/data/rank_api.h"
#include "features/games/games_screen.h"
#include "features/games/games_ui.h"
#include "features/games/rank/rank_views.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {
namespace {

// The next page is asked for two views before the end: a fast wheel crosses a view in a few
// frames, and the page's tiles come into range, built between frames, before they come into view.
constexpr double kNearEndViews = 2;
constexpr std::size_t kPlenty = 10;
// Compared with a strict greater-than, so the sixth mark is the first that leads on to the
// ranking; with five the button still reads Done and closes with false.
constexpr std::size_t kEnough = 5;

class SheetView : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SheetState : public ui::State<SheetView> {
 public:
  void initState() override {
    // The store's own notice redraws a tapped tile: _save changes the marks but calls no setState.
    _marksChanged = _marks.listen([this] {
      if (mounted()) setState([] {});
    });
    _scrolled = _scroll.listen([this] {
      if (_nearEnd()) base::spawn(_loadPage());
    });
    base::spawn(_marks.load());
    base::spawn(_loadPage());
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const std::size_t marked = _marks.count();
    // The test against kPlenty comes first because the counts are unsigned: 7 marked gives 3 more
    // to go, while subtracting 11 from 10 would wrap round to a huge number.
    const std::string progress =
        marked >= kPlenty ? tr("Great, that's plenty to work with") : trf("{0} more to go", {std::int64_t(kPlenty - marked)});
    ui::Ref header = ui::Padding(
        {.left = 20, .top = 20, .right = 20, .bottom = 12},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 8},
                   {ui::Text(tr("Pick the ones you love"), {.style = AppTypography::head(20, {.color = c.text})}),
                    ui::Text(tr("Tap any you would happily watch again. A few is all it takes."),
                             {.style = AppTypography::body(14, {.color = c.mutedText})}),
                    ui::Align({.alignment = ui::Alignment::centerLeft},
                              GameButton({.label = tr("Search for a favourite that isn't here"),
                                          .onTap = [this] { base::spawn(_searchFavourite()); },
                                          .look = GameButtonLook::plain,
                                          .key = ui::Key("favourites-search")})),
                    rank::MarkProgress(std::int64_t(std::min(marked, kPlenty)), std::int64_t(kPlenty)),
                    ui::Text(progress, {.style = AppTypography::body(12, {.color = c.mutedText})})}));
    // This sets the label for the current build; the tap counts again, so the answer follows the
    // marks as they stand at that moment.
    const bool more = marked > kEnough;
    ui::Ref footer = ui::Padding(
        {.all = 16},
        ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = 12},
                {GameButton({.label = tr("Skip"),
                             .onTap = [this] { _answer(false); },
                             .look = GameButtonLook::plain,
                             .key = ui::Key("favourites-skip")}),
                 GameButton({.label = more ? tr("Next: rank them") : tr("Done"),
                             .onTap = [this] { _answer(_marks.count() > kEnough); },
                             .key = ui::Key("favourites-done")})}));
    const double height = ui::MediaQuery::of(cx).size.height * 0.9;
    // The sheet's own surface: the page under it shows through nowhere.
    return ui::Box({.height = height,
                    .decoration = {.color = c.sheet, .radius = sheetRadius(cx, 18), .border = ui::Border::all(c.line)}},
                   ui::make<ui::SnackBarMessenger>(
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {header, ui::Expanded(grid(cx)), footer}),
                       _messengerKey));
  }

 private:
  ui::Ref grid(ui::Context& cx) {
    if (!_firstLoad && _items.empty()) {
      return ui::Padding({.all = 20}, ui::Text(tr("Couldn't load titles right now. You can mark films any time from a "
                                                  "title's page."),
                                               {.style = AppTypography::body(14, {.color = AppColors::of(cx).mutedText})}));
    }
    // Fifteen fill whole rows at either column count, three rows of five or five of three; a later
    // page adds three after the titles on hand.
    const int skeletons = _firstLoad ? 15 : _loading ? 3 : 0;
    return ui::LayoutBuilder([this, skeletons](ui::Context&, const ui::Constraints& box) {
      // The width below takes off the grid's side padding (40) and its gaps (12 each), so these
      // numbers must change together with the grid's. A box 600 wide gives five columns of (600 -
      // 40 - 48) / 5 = 102.4; one 360 wide gives three of about 98.7.
      const int columns = box.maxWidth >= 560 ? 5 : 3;
      const int count = int(_items.size()) + skeletons;
      // Posters are decoded at the width they are painted, so a scroll paints them unscaled.
      const double tileWidth = std::max(1.0, (box.maxWidth - 40 - 12.0 * (columns - 1)) / columns);
      constexpr double kAspect = 2.0 / 3 * 0.74;  // room for a two-line title under the poster
      return ui::LazyGrid({.controller = &_scroll,
                           .itemCount = count,
                           .builder = [this, tileWidth](ui::Context&, int i) { return tile(i, tileWidth); },
                           // Four rows past each edge, built in the turns between frames while
                           // out of view, so a wheel step brings in a row already built; two let a
                           // fast wheel (three steps a frame) outrun those turns.
                           .cacheExtent = 4 * (std::ceil(tileWidth / kAspect) + 12),
                           .padding = ui::Insets::symmetric(20, 0),
                           .crossAxisCount = columns,
                           .mainAxisSpacing = 12,
                           .crossAxisSpacing = 12,
                           .childAspectRatio = kAspect,
                           .placeholder = ui::Sized({})});
    });
  }

  // A tile keeps its view while its title, mark and width stay: the grid's rebuild on each page
  // that comes then costs nothing for the tiles already there.
  ui::Ref tile(int i, double width) {
    if (i >= int(_items.size())) {
      if (!_skeleton) _skeleton = ui::make<SkeletonShimmer>(ui::make<Skeleton>(std::nullopt, std::nullopt, 12));
      return _skeleton;
    }
    const RankItem& item = _items[std::size_t(i)];
    const bool picked = _marks.has(Interaction::watched, item.contentId);
    // The look must hold whatever can change in the drawn tile; a field left out would keep an old
    // view on screen. The separator stops neighbouring fields from running together, so title "ab"
    // with poster "c" differs from "a" with "bc".
    const std::string look =
        std::string(picked ? "on" : "off") + '\x1f' + std::to_string(width) + '\x1f' + item.title + '\x1f' + item.poster;
    return _tiles.get(std::to_string(item.contentId), look, [&] {
      // The tap takes the id by value: the view is kept while _items grows or shifts, which would
      // leave a reference to the item dangling.
      return Tactile({.onTap = [this, id = item.contentId] { _toggle(id); },
                      .semanticLabel = item.title,
                      .semanticRole = ui::SemanticsRole::toggleButton,
                      .toggled = picked},
                     rank::TitleTile(item, width, picked), ui::Key("favourite-" + std::to_string(item.contentId)));
    });
  }

  // With the end at 3000, the offset at 1500 and a view 800 high, 1500 remain, less than 1600, so
  // the next page is due. Before the grid is attached there is nothing to measure and the answer
  // is false.
  bool _nearEnd() const {
    return _scroll.hasClients() &&
           std::max(0.0, _scroll.maxExtent() - _scroll.offset()) < kNearEndViews * _scroll.viewportExtent();
  }

  // Loads one page at a time: _loading turns away the repeated calls that scrolling makes. An
  // empty _nextOffset means the list has ended or a call has failed, and this sheet then asks for
  // no more.
  base::Task<void> _loadPage() {
    if (_loading || !_nextOffset) co_return;
    auto alive = _alive.guard();
    setState([&] { _loading = true; });
    try {
      FavouriteChoices page = co_await fetchFavouriteChoices(*_nextOffset);
      if (!alive) co_return;
      setState([&] {
        // The ids are collected afresh for each page, since a search may have put in a title that
        // the service suggests later. Repeats within the page are caught too.
        std::set<std::int64_t> seen;
        for (const RankItem& it : _items) seen.insert(it.contentId);
        bool added = false;
        for (RankItem& it : page.items) {
          if (!seen.insert(it.contentId).second) continue;
          _items.push_back(std::move(it));
          added = true;
        }
        // A page that adds nothing new ends the paging even if it names a next offset; otherwise
        // the check after the frame could go on asking while the grid never grows.
        _nextOffset = added ? page.nextOffset : std::nullopt;
      });
    } catch (const ApiException&) {
      if (!alive) co_return;
      setState([&] { _nextOffset.reset(); });
    }
    setState([&] {
      _loading = false;
      _firstLoad = false;
    });
    // A short page in a tall sheet: the next one comes without any scrolling.
    context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      // After the frame the extents include the new tiles. One page leads to the next until two
      // views lie ahead or the offset is gone.
      if (alive && _nearEnd()) base::spawn(_loadPage());
    });
  }

  // A title found by name goes first in the list, marked unless it already is.
  base::Task<void> _searchFavourite() {
    auto alive = _alive.guard();
    auto picking = GamesDoors::pickTitle(context(), tr("Add a favourite"), tr("Search for a favourite that isn't here."));
    std::optional<ApiContent> picked = co_await picking;
    if (!alive || !mounted() || !picked || picked->poster.empty()) co_return;
    const std::int64_t id = picked->contentId;
    setState([&] {
      // Taken out first, so a title already in the grid moves to the front and does not appear
      // twice.
      std::erase_if(_items, [&](const RankItem& it) { return it.contentId == id; });
      _items.insert(_items.begin(), RankItem{id, picked->title, picked->poster});
    });
    // A toggle on a marked title would unmark it, hence the test.
    if (!_marks.has(Interaction::watched, id)) _toggle(id);
  }

  void _toggle(std::int64_t id) {
    // The event is in _writes before the save starts, so an answer given right after the tap finds
    // it there.
    auto done = std::make_shared<base::Event>();
    _writes.push_back(done);
    base::spawn(_save(id, done));
  }

  base::Task<void> _save(std::int64_t id, std::shared_ptr<base::Event> done) {
    auto alive = _alive.guard();
    // The watched mark sets the direction, read before the toggle changes it, and the like
    // follows. Marking a title that is already liked leaves its like alone, and unmarking one
    // without a like does not create one: the second toggle is made just when like and target
    // differ.
    const bool want = !_marks.has(Interaction::watched, id);
    auto watched = _marks.toggle(Interaction::watched, id);
    std::optional<base::Task<bool>> liked;
    if (_marks.has(Interaction::liked, id) != want) liked = _marks.toggle(Interaction::liked, id);
    bool failed = false;
    try {
      co_await watched;
    } catch (const ApiException&) {
      failed = true;
    }
    if (liked) {
      try {
        co_await *liked;
      } catch (const ApiException&) {
        failed = true;
      }
    }
    // Set when the writes fail as well, and before the alive test, so a wait in _closeWhenWritten
    // is released either way.
    done->set();
    if (!alive) co_return;
    std::erase(_writes, done);
    if (failed) {
      // Above the sheet, in its own messenger.
      showAppSnackBar(context(), tr("That didn't save"),
                      {.detail = tr("Check your connection and try again."),
                       .kind = AppSnackKind::error,
                       .messenger = _messengerKey.currentState<ui::SnackBarMessengerState>()});
    }
  }

  // False pops at once and lets running saves end by themselves. True closes later, and until then
  // _closing turns away further taps, Skip included.
  void _answer(bool value) {
    if (_closing) return;
    if (!value) {
      ui::Navigator::of(context()).pop(std::any(false));
      return;
    }
    setState([&] { _closing = true; });
    base::spawn(_closeWhenWritten());
  }

  base::Task<void> _closeWhenWritten() {
    auto alive = _alive.guard();
    // A copy, because _save erases from _writes as each save ends, which would upset a loop over
    // the member itself.
    const auto writes = _writes;
    for (const auto& w : writes) co_await w->wait();
    if (alive) ui::Navigator::of(context()).pop(std::any(true));
  }

  InteractionsStore& _marks = InteractionsStore::instance();
  ui::ScrollController _scroll;
  ui::GlobalKey _messengerKey;
  base::AliveFlag _alive;
  base::Subscription _marksChanged, _scrolled;
  std::vector<RankItem> _items;
  KeptViews _tiles;  // by title
  ui::Ref _skeleton;
  std::optional<std::int64_t> _nextOffset = 0;
  bool _firstLoad = true;
  bool _loading = false;
  std::vector<std::shared_ptr<base::Event>> _writes;
  bool _closing = false;
};

std::unique_ptr<ui::StateBase> SheetView::createState() const { return std::make_unique<SheetState>(); }

}  // namespace

base::Task<bool> showFavouritesSheet(ui::Context& cx) {
  auto answer = co_await showAppSheet<bool>([](ui::Context&) { return ui::make<SheetView>(); }, cx,
                                            {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  // A sheet dismissed without an answer gives an empty optional, which counts as a skip.
  co_return answer.value_or(false);
}

}  // namespace bl
