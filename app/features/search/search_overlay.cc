/*
 * Shows the search panel over the current page and draws it from the state of one SearchQuery.
 * Text typed, replayed or cleared goes into the text controller, whose listener passes it to the
 * query; the query's changed hook then rebuilds the panel as recent and popular searches,
 * placeholders, rows, a failure or the request form. The rows of a new answer are first built
 * unseen, and two idle waits let out the request link and then the rows. Opening a title pops the
 * overlay before the page is opened on the shell's navigator.
 */
#include "features/search/search_overlay.h"

#include <cmath>
#include <memory>

#include "base/async/alive.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/kept_views.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/near_end_listener.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/collection/franchise_screen.h"
#include "features/collection/widgets/collection_icons.h"
#include "features/requests/data/imdb_link.h"
#include "features/requests/request_links.h"
#include "features/search/data/popular_searches.h"
#include "features/search/data/search_history.h"
#include "features/search/search_query.h"
#include "features/search/widgets/search_icons.h"
#include "features/search/widgets/search_result_row.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "ui/animation/implicit.h"
#include "ui/animation/transitions.h"
#include "ui/built_in_turns.h"
#include "ui/decoration.h"
#include "ui/editing/text_editing.h"
#include "ui/editing/text_field.h"
#include "ui/focus/focus.h"
#include "ui/focus/shortcuts.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/idle_work.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/popup.h"
#include "ui/paint_order.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/warm_up.h"
#include "ui/whole_pixels.h"

namespace bl {
namespace {

// The column's greatest width. An 800 wide window leaves 768 inside the padding of 16 a side, so
// it is capped there too; a narrower one gives the column what it has.
constexpr double kColumn = 720;

// Fast at first and slow at the end: 0.5 gives 1 - 0.125 = 0.875.
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }

// Stands both while an answer is awaited and while its rows are being painted unseen, so passing
// from one to the other changes nothing on screen.
ui::Ref rowSkeletons() {
  return ui::Column({SearchResultRowSkeleton(), SearchResultRowSkeleton(), SearchResultRowSkeleton()});
}

// Fades in while sliding down from 3 % of its height above its place.
class SearchRoute : public ui::ModalRoute {
 public:
  explicit SearchRoute(ui::ModalRouteOptions o) : ModalRoute(std::move(o), Entrance::fade) {}
  ui::Ref buildTransition(ui::Context&, const ui::Animation<double>& animation, const ui::Animation<double>&,
                          ui::Ref page) override {
    // The barrier follows the plain value and the page the eased one. Halfway, the page is at
    // 0.875 opacity and 0.03 * 0.125 = 0.00375 of its height above its place. On the way out the
    // value runs back and the page lifts and fades.
    const double t = easeOutCubic(animation.value());
    return ui::Stack({.fit = ui::StackFit::expand},
                     {ui::PositionedFill(barrier(animation.value())),
                      ui::PositionedFill(ui::Opacity(t, ui::FractionalTranslation({0, -0.03 * (1 - t)}, page)))});
  }
};

// Carries an arrow key from the shortcuts around the field to the query: 1 for the next row down,
// -1 for the one above.
struct MoveHighlightIntent : ui::Intent {
  explicit MoveHighlightIntent(int d) : delta(d) {}
  int delta;
};

// Holds what belongs to the view: the text, the focus, the kept rows and the marks of which answer
// may be seen. What was searched and found stays in the query, so nothing here copies it and a
// rebuild reads it afresh.
class SearchOverlayState : public ui::State<SearchOverlay> {
 public:
  void initState() override {
    _controller = std::make_unique<ui::TextEditingController>();
    _focus = std::make_unique<ui::FocusNode>();
    // The two history hooks capture nothing, so a write they start does not depend on the overlay
    // staying open. The hooks that capture this must not be called after dispose(), which destroys
    // the query.
    _query = std::make_unique<SearchQuery>(SearchQuery::Hooks{
        .changed = [this] { rebuild(); },
        .record = [](const std::string& t) { base::spawn(SearchHistory::instance().record(t)); },
        .markPrivate = [](const std::string& t) { base::spawn(SearchHistory::instance().markPrivate(t)); },
        .isTitleLink = [](const std::string& t) { return isImdbLink(t); },
        .open = [this](const SearchResult& r) { leaveForResult(r); },
    });
    // The one way by which text reaches the query. The clear control, replay() and backToSearch()
    // only set the controller's text and rely on this listener, which needs the query to exist
    // already.
    _typed = _controller->textChanges().listen([this] { _query->onTyped(_controller->text()); });
    // Listens before the load below starts, so the notice of the first reading cannot be missed.
    _historyChanged = SearchHistory::instance().listen([this] { rebuild(); });
    base::spawn(SearchHistory::instance().load());
    base::spawn(loadPopular());
  }
  // What the field's clear control, the first answer's rows and the link above them draw is made
  // ready before the viewer types.
  void didChangeDependencies() override {
    // Dependencies can change many times while the overlay is open; the exchange lets only the
    // first call through.
    if (std::exchange(_warmed, true)) return;
    const ui::MediaData& m = ui::MediaQuery::of(context());
    base::spawn(warmUpSearchRows(c(context()), m.textScaleFactor, m.devicePixelRatio));
    // Size and colour must match the clear control in field(), and the film icon those of
    // requestLinkFace() on the backdrop. If one is changed there and not here, the picture made
    // ready is no longer the one drawn.
    ui::warmUpSvg(iconSvg(AppIcons::close, c(context()).mutedText), {15, 15}, m.devicePixelRatio);
    ui::warmUpSvg(iconSvg(SearchIcons::film, ui::Color::white), {15, 15}, m.devicePixelRatio);
  }
  void dispose() override {
    // The idle wait and the two subscriptions go first, so none of them can call into a query that
    // is gone. The controller and focus node go last, as the query's end may not leave a listener
    // behind on them.
    _rowsWait.reset();
    _historyChanged = {};
    _typed = {};
    _query.reset();
    _focus.reset();
    _controller.reset();
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  void rebuild() {
    // The query and the history may report a change when this state is no longer in the tree,
    // where setState has nothing to rebuild.
    if (mounted()) setState([] {});
  }
  void close() { ui::Navigator::of(context()).maybePop(); }
  // The page opens on the shell's navigator, which outlives this route: take it before the pop.
  void leaveFor(const std::function<void(ui::Context&)>& action) {
    // After the pop this state may be disposed, so the action is given the shell's context and
    // must carry its own values. Without a mounted shell the overlay closes and nothing opens.
    ui::NavigatorState* shell = ShellNavigator::of(context());
    ui::Navigator::of(context()).pop();
    if (shell && shell->mounted()) action(shell->context());
  }
  void leaveForResult(const SearchResult& r) {
    // The row is copied into the action because the reference points into the query's results,
    // which go with the overlay.
    leaveFor([r](ui::Context& target) {
      // A franchise is opened by its slug, a plain title by its content id; this is the same order
      // of preference as in searchDedupKey().
      if (r.franchiseSlug) {
        base::spawn(openFranchise(target, r.title, *r.franchiseSlug));
      } else {
        ShellLinks::openContentDetail(target, r.contentId, std::nullopt);
      }
    });
  }
  void backToSearch() {
    // When the query answers true the text is emptied, and the listener brings the panel back to
    // recent and popular searches. Otherwise the text stays as it is and the field takes the focus
    // for more typing.
    if (_query->backToSearch()) {
      _controller->setText("");
    } else {
      _focus->requestFocus();
    }
  }
  // Starts no search itself: the text is taken up as though the viewer had typed it, so it also
  // stands in the field to be edited.
  void replay(const std::string& text) { _controller->setText(text); }
  base::Task<> loadPopular();
  ui::Ref requestPanel();
  ui::Ref recent(ui::Context& cx);
  ui::Ref suggestions(ui::Context& cx);
  ui::Ref requestLink(ui::Context& cx, const std::string& label, bool onBackdrop, const std::string& key);
  // "Not here? Request it" above the panel, or the room it takes.
  ui::Ref notHereLine(ui::Context& cx);
  base::Task<> openMenu();
  ui::Ref header(ui::Context& cx);
  ui::Ref field(ui::Context& cx, bool desktop);
  ui::Ref content(ui::Context& cx, bool desktop);
  // The rows of an answer as a lazy list; any other content inside a scroll view.
  bool showsRows() const;
  // An answer's rows are held unseen, the placeholder standing, until the idle turns have built
  // and painted them: the frame that shows them lays down pixels painted ahead.
  bool rowsHeld() const { return showsRows() && _shownGeneration != _query->generation(); }
  void showWhenPainted();
  ui::Ref panelContent(ui::Context& cx, bool desktop);
  ui::Ref results(ui::Context& cx, bool desktop);
  ui::Ref resultRow(int index, bool desktop);
  ui::Ref makeRow(int index, const SearchResult& r, bool expanded, bool highlighted, bool desktop);
  ui::Ref note(ui::Context& cx, const std::string& text);

  std::unique_ptr<ui::TextEditingController> _controller;
  std::unique_ptr<ui::FocusNode> _focus;
  std::unique_ptr<SearchQuery> _query;
  base::Subscription _typed;
  base::Subscription _historyChanged;
  // No value while the terms are on their way, which shows placeholders; an empty list when there
  // are none or the call failed, which shows a hint instead.
  std::optional<std::vector<std::string>> _popular;
  // Finds the category button's place on screen, from which its menu opens.
  ui::GlobalKey _categoryKey;
  KeptViews _rows;  // by index
  bool _menuOpen = false;
  bool _warmed = false;
  // Three marks set to the query's generation one after another: held when the wait for an answer
  // starts, link when the request link may show, shown when the rows may. For generation 7 they
  // reach 7 in that order. A new answer has a new generation, so old marks stop matching and need
  // no reset.
  std::int64_t _shownGeneration = -1, _heldGeneration = -1, _linkGeneration = -1;
  // The wait now pending, for the link or for the rows. A newer answer puts its own wait here in
  // place of the old one.
  base::Subscription _rowsWait;
  // Lets a coroutine learn after a wait that this object is gone, before it touches a member.
  base::AliveFlag _alive;
};

base::Task<> SearchOverlayState::openMenu() {
  // Without a place on screen there is nothing to hang the menu on, so none is opened.
  std::optional<ui::Rect> anchor = _categoryKey.rect();
  if (!anchor) co_return;
  // Taken before the wait: the overlay can be closed while the menu is up.
  auto alive = _alive.guard();
  std::vector<MenuItem> items;
  // The value handed back is the fixed name and only the label is translated, so the choice can be
  // matched below in any language.
  for (SearchCategory cat : kSearchCategories) items.emplace_back(categoryName(cat), tr(categoryLabel(cat)));
  setState([&] { _menuOpen = true; });
  auto shown = showLiquidMenu(context(), *anchor, items, categoryName(_query->category()));
  std::optional<std::string> picked = co_await shown;
  // The guard is asked first, because mounted() itself reads this object.
  if (!alive || !mounted()) co_return;
  // Done before the choice is looked at, so the chevron turns back when the menu is dismissed
  // without one.
  setState([&] { _menuOpen = false; });
  if (!picked) co_return;
  for (SearchCategory cat : kSearchCategories)
    if (*picked == categoryName(cat)) _query->setCategory(cat);
}

ui::Ref SearchOverlayState::header(ui::Context& cx) {
  const AppColors& p = c(cx);
  const bool desktop = DesktopShell::of(cx);
  // The spoken label names the current category as well, as in "Category: Movie", since the
  // visible text gives the value alone.
  ui::Ref category = Tactile(
      {.onTap = [this] { base::spawn(openMenu()); },
       .semanticLabel = tr("Category") + ": " + tr(categoryLabel(_query->category())),
       .semanticRole = ui::SemanticsRole::button},
      ui::Box(
          {.height = 34, .padding = ui::Insets::symmetric(14, 0), .decoration = {.color = p.secondary, .radius = 999}},
          ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                  {ui::Text(tr(categoryLabel(_query->category())),
                            {.style = AppTypography::body(13, {.color = p.text, .weight = 500})}),
                   ui::Gap(6),
                   ui::AnimatedRotation(_menuOpen ? 0.5 : 0, {.durationMs = 180},
                                        AppIcon(AppIcons::chevronDown, {.size = 14, .color = p.text}))})),
      ui::Key("search-category"));
  ui::Ref closeButton =
      Tactile({.onTap = [this] { close(); }, .semanticLabel = tr("Close search")},
              ui::Box({.width = 34, .height = 34, .decoration = {.color = p.secondary, .shape = ui::Shape::circle}},
                      ui::Center(AppIcon(AppIcons::close, {.size = 16, .color = p.text}))),
              ui::Key("search-close"));
  (void)desktop;
  // The category button is wrapped in _categoryKey, which openMenu() measures; without the wrapper
  // the menu would not open.
  return ui::Padding({.bottom = 12},
                     ui::Row({ui::Expanded(ui::Text(
                                  tr("Search"), {.style = AppTypography::head(22, {.color = ui::Color(0xFFFFFFFF)})})),
                              ui::Keyed(_categoryKey, category), ui::Gap(8), closeButton}));
}

ui::Ref SearchOverlayState::field(ui::Context& cx, bool desktop) {
  const AppColors& p = c(cx);
  std::string label = categoryLabel(_query->category());
  // The Amharic edition has a whole phrase of its own for all categories. Elsewhere the label is
  // put into the sentence: series gives "Search tv show" in English, lowered to fit mid-sentence,
  // while the Amharic label is translated and left as it is.
  const std::string hint = AppEdition::amharic && _query->category() == SearchCategory::all
                               ? std::string("ፊልሞችንና ተከታታዮችን ይፈልጉ")
                               : trf("Search {0}", {AppEdition::amharic ? tr(label) : lowerText(label)});
  ui::Refs row = {AppIcon(CollectionIcons::magnifier, {.size = 18, .color = p.mutedText}), ui::Gap(10),
                  ui::Expanded(ui::Keyed(ui::Key("search-field"),
                                         ui::TextField({.controller = _controller.get(),
                                                        .focusNode = _focus.get(),
                                                        .hint = hint,
                                                        .style = AppTypography::body(15, {.color = p.text}),
                                                        .hintStyle = AppTypography::body(15, {.color = p.mutedText}),
                                                        .autofocus = true,
                                                        .action = ui::TextInputAction::search,
                                                        .caretColor = p.ring,
                                                        .onSubmitted = [this, desktop](const std::string&) {
                                                          if (desktop) {
                                                            // On the desktop Enter acts through the query's
                                                            // enter(), and the focus is asked for again so that
                                                            // typing and the arrow keys go on working. In the
                                                            // other layout the key only submits the text.
                                                            _query->enter();
                                                            _focus->requestFocus();
                                                          } else {
                                                            _query->submit();
                                                          }
                                                        }})))};
  if (!_controller->text().empty())
    row.push_back(Tactile({.onTap = [this] { _controller->setText(""); }, .scale = 0.85, .semanticLabel = tr("Clear")},
                          AppIcon(AppIcons::close, {.size = 15, .color = p.mutedText}), ui::Key("search-clear")));
  ui::Ref box = ui::Box({.height = 48,
                         .padding = ui::Insets::symmetric(16, 0),
                         .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
                        ui::Row(std::move(row)));
  // The arrow keys move a highlight that belongs to the desktop layout, so elsewhere the plain
  // field is enough.
  if (!desktop) return box;
  const auto held = [](std::string key) { return ui::Activator::of(std::move(key), ui::Modifiers{}, true); };
  // A key pressed in the field passes up through both wrappers: the shortcuts turn Down or Up into
  // an intent, and the action hands its step to the query. They must stay around the field, where
  // the focus is.
  return ui::Shortcuts(
      {{held("Down"), ui::intent<MoveHighlightIntent>(1)}, {held("Up"), ui::intent<MoveHighlightIntent>(-1)}},
      ui::Actions(
          {ui::action<MoveHighlightIntent>([this](const MoveHighlightIntent& i) { _query->moveHighlight(i.delta); })},
          box));
}

// Translates the text itself, so callers pass the English and must not translate it first.
ui::Ref SearchOverlayState::note(ui::Context& cx, const std::string& text) {
  return ui::Padding({.horizontal = 24, .vertical = 28},
                     ui::Center(ui::Text(tr(text), {.style = AppTypography::body(14, {.color = c(cx).mutedText}),
                                                    .align = ui::TextAlign::center})));
}

ui::Ref SearchOverlayState::results(ui::Context& cx, bool desktop) {
  const AppColors& p = c(cx);
  // The order of the checks matters: a failure comes first, then a missing answer, and only then
  // may the list be read. An empty list is an answer and means no match; no list means that none
  // has come.
  if (_query->failed())
    return ui::Padding(
        {.vertical = 28},
        ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::center},
            {ui::Text(tr("Couldn't reach search."), {.style = AppTypography::body(14, {.color = p.mutedText})}),
             ui::Gap(10),
             Tactile({.onTap = [this] { _query->retry(); }, .semanticLabel = tr("Try again")},
                     ui::Text(tr("Try again"), {.style = AppTypography::body(14, {.color = p.text, .weight = 600})}),
                     ui::Key("search-retry"))}));
  if (!_query->results()) return rowSkeletons();
  const std::vector<SearchResult>& rows = *_query->results();
  if (rows.empty()) {
    // The Amharic edition offers no request link here, just as notHereLine() leaves only a gap in
    // it.
    if (AppEdition::amharic) return note(cx, "Nothing matched that.");
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::center},
                      {note(cx, "Nothing matched that."),
                       requestLink(cx, "Can't find it? Request it", false, "search-request-missing")});
  }
  // Only the rows near the view are built: a long search stays cheap to show and to scroll.
  const int count = int(rows.size());
  // While more is loading the list has one extra item. With 20 rows it holds 21, and index 20
  // draws a placeholder where the next page will begin. The builder keeps the count of this build,
  // so that index cannot reach past the rows it was made for.
  return ui::LazyList(
      {.physics = ui::ScrollPhysics{.alwaysScrollable = true},
       .itemCount = count + (_query->loadingMore() ? 1 : 0),
       .builder = [this, desktop, count](
                      ui::Context&, int i) { return i < count ? resultRow(i, desktop) : SearchResultRowSkeleton(); },
       // A frame builds only the rows it shows; those past the view are built between frames,
       // ahead of the wheel (the first frame of an answer lays out no more than it paints).
       .cacheExtent = 0,
       .buildAheadExtent = 850,
       .padding = ui::Insets::all(12)});
}

ui::Ref SearchOverlayState::resultRow(int index, bool desktop) {
  // at() throws on an index outside the answer; the builder's check against its count comes before
  // this call.
  const SearchResult& r = _query->results()->at(std::size_t(index));
  // A row stays the same view while it shows the same: a hover that moves the highlight builds
  // the two rows it changes, not every row in view.
  const bool expanded = _query->expanded() == index, highlighted = _query->highlight() == index;
  // Names all that the row's look depends on: an unfolded, highlighted desktop row of generation 7
  // gives "7/open/lit/desk". Whatever else makeRow() comes to draw from must be added here, or the
  // kept view would go on showing the old state.
  const std::string look = std::to_string(_query->generation()) + (expanded ? "/open" : "") +
                           (highlighted ? "/lit" : "") + (desktop ? "/desk" : "");
  return _rows.get(std::to_string(index), look, [&] { return makeRow(index, r, expanded, highlighted, desktop); });
}

ui::Ref SearchOverlayState::makeRow(int index, const SearchResult& r, bool expanded, bool highlighted, bool desktop) {
  // Folding goes by the row's index, which holds within one generation, and a new generation makes
  // the row again. Opening carries a copy of the result and does not need the list any more.
  ui::Ref row = ui::make<SearchResultRow>(SearchResultRow::Options{.result = r,
                                                                   .expanded = expanded,
                                                                   .highlighted = highlighted,
                                                                   .onToggle = [this, index] { _query->toggle(index); },
                                                                   .onOpen = [this, r] { _query->openResult(r); },
                                                                   .onAction = [this] { _query->remember(); }},
                                          ui::Key("search-row-" + std::to_string(index)));
  // The pointer and the arrow keys move the same highlight in the query, so only one row is lit at
  // a time.
  if (desktop)
    row = ui::MouseRegion({.onEnter = [this, index](const ui::PointerDetails&) { _query->hover(index); }}, row);
  // The gap lies outside the mouse region, so a pointer resting between two rows enters neither.
  return ui::Padding({.bottom = 4}, row);
}

base::Task<> SearchOverlayState::loadPopular() {
  auto alive = _alive.guard();
  std::vector<std::string> terms;
  // Popular terms are an extra, so a failure of any kind becomes an empty list. Were it left to
  // escape, _popular would keep no value and the placeholders would stand for as long as the panel
  // is open.
  try {
    auto call = fetchPopularSearches();
    terms = co_await call;
  } catch (...) {
    terms.clear();
  }
  // The answer may come after the overlay is closed; it is then dropped.
  if (!alive || !mounted()) co_return;
  setState([&] { _popular = std::move(terms); });
}

ui::Ref requestLinkFace(const std::string& label, ui::Color ink, ui::Color icon) {
  return ui::Padding({.vertical = 6},
                     ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                             {AppIcon(SearchIcons::film, {.size = 15, .color = icon}), ui::Gap(6),
                              ui::Text(tr(label), {.style = AppTypography::body(13, {.color = ink, .weight = 500})})}));
}

// The label is passed in English and translated here and in the face. White is used over the
// darkened page, where the theme's text colour could be lost; inside the panel the theme's own
// colours serve.
ui::Ref SearchOverlayState::requestLink(ui::Context& cx, const std::string& label, bool onBackdrop,
                                        const std::string& key) {
  const AppColors& p = c(cx);
  const ui::Color ink = onBackdrop ? ui::Color::white : p.text;
  const ui::Color icon = onBackdrop ? ui::Color::white : p.ring;
  return Tactile({.onTap = [this] { _query->openRequest(); }, .scale = 0.955, .semanticLabel = tr(label)},
                 requestLinkFace(label, ink, icon), ui::Key(key));
}

// Going back stays in the overlay, while the two ways to another page leave it through leaveFor().
// The id is captured by value, since the panel is gone by the time the page opens.
ui::Ref SearchOverlayState::requestPanel() {
  return RequestLinks::titleRequestPanel(TitleRequestPanelOptions{
      .link = _query->requestLink(),
      .query = _query->requestQuery(),
      .onBack = [this] { backToSearch(); },
      .onYourRequests = [this] { leaveFor([](ui::Context& cx) { RequestLinks::openTitleRequests(cx, {}); }); },
      .onOpenTitle =
          [this](std::int64_t id) {
            leaveFor([id](ui::Context& cx) { ShellLinks::openContentDetail(cx, id, std::nullopt); });
          },
  });
}

ui::Ref SearchOverlayState::recent(ui::Context& cx) {
  const AppColors& p = c(cx);
  const auto face = AppTypography::body(14, {.color = p.text});
  // Clearing changes the history, whose notice rebuilds the panel; content() then leaves out this
  // whole section, heading included, because the list is empty.
  ui::Refs rows = {
      ui::Row({ui::Expanded(ui::Text(tr("Recent"), {.style = AppTypography::head(15, {.color = p.text})})),
               Tactile({.onTap = [] { base::spawn(SearchHistory::instance().clear()); }, .semanticLabel = tr("Clear")},
                       ui::Text(tr("Clear"), {.style = AppTypography::body(13, {.color = p.mutedText})}),
                       ui::Key("recent-clear"))}),
      ui::Gap(6)};
  const std::vector<std::string>& entries = SearchHistory::instance().entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A copy for the callbacks: removing an entry changes the history's list, and a reference into
    // it could be left dangling.
    const std::string entry = entries[i];
    ui::Ref remove = Tactile({.onTap = [entry] { base::spawn(SearchHistory::instance().remove(entry)); },
                              .scale = 0.85,
                              .semanticLabel = trf("Remove \"{0}\" from recent searches", {entry})},
                             ui::Padding({.all = 6}, AppIcon(AppIcons::close, {.size = 13, .color = p.mutedText})),
                             ui::Key("recent-remove-" + std::to_string(i)));
    // Keys go by position, so when the first entry is removed the second takes over the key
    // "recent-0".
    rows.push_back(Tactile(
        {.onTap = [this, entry] { replay(entry); }, .scale = 0.99, .semanticLabel = entry},
        ui::Padding({.vertical = 4},
                    ui::Row({AppIcon(SearchIcons::clock, {.size = 15, .color = p.mutedText}), ui::Gap(10),
                             ui::Expanded(ui::Text(
                                 entry, {.style = face, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis})),
                             remove})),
        ui::Key("recent-" + std::to_string(i))));
  }
  rows.push_back(ui::Gap(16));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
}

ui::Ref SearchOverlayState::suggestions(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs col = {ui::Text(tr("Everyone searching"), {.style = AppTypography::head(15, {.color = p.text})}),
                  ui::Gap(10)};
  // No value means that the answer is still awaited. The shimmer covers all the pills at once, and
  // their uneven widths resemble the chips that will replace them.
  if (!_popular) {
    ui::Refs pills;
    for (double w : {84.0, 120.0, 64.0, 102.0, 76.0, 132.0}) pills.push_back(ui::make<Skeleton>(w, 32.0, 999));
    col.push_back(ui::make<SkeletonShimmer>(ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(pills))));
  } else if (_popular->empty()) {
    col.push_back(note(cx, "Start typing to search across movies and shows."));
  } else {
    ui::Refs chips;
    for (std::size_t i = 0; i < _popular->size(); ++i) {
      // Copied for the tap, which outlasts this loop.
      const std::string term = (*_popular)[i];
      // The width factor of 1 makes the box as wide as its term plus padding, while the text is
      // still centred in the height of 32.
      chips.push_back(Tactile(
          {.onTap = [this, term] { replay(term); }, .semanticLabel = term},
          ui::Box({.height = 32,
                   .padding = ui::Insets::symmetric(14, 0),
                   .decoration = {.color = p.secondary, .radius = 999}},
                  ui::Align({.widthFactor = 1}, ui::Text(term, {.style = AppTypography::body(13, {.color = p.text})}))),
          ui::Key("popular-" + std::to_string(i))));
    }
    col.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// True only for an answer with rows to show. The request form, a blank query, a failure, a search
// under way and an answer without matches are all left to content().
bool SearchOverlayState::showsRows() const {
  return !_query->requesting() && !_query->query().empty() && !_query->failed() && _query->results() &&
         !_query->results()->empty();
}

void SearchOverlayState::showWhenPainted() {
  // exchange() gives back the previous mark. For generation 7 the first build finds an older mark
  // and starts the wait; later builds find 7 and return. Without this a rebuild would begin the
  // wait anew and could put the rows off again and again.
  if (std::exchange(_heldGeneration, _query->generation()) == _query->generation()) return;
  // Two waits in a row: the outer one lets the unseen rows be built and painted, the inner one
  // lets the link's frame settle. Both check mounted(), since the overlay may have left the tree
  // by then.
  _rowsWait = ui::IdleWork::whenSettled([this] {
    if (!mounted()) return;
    // The link above the rows comes in a frame of its own (the panel's blur is read again around
    // it), and the rows once that has settled too.
    setState([&] { _linkGeneration = _heldGeneration; });
    _rowsWait = ui::IdleWork::whenSettled([this] {
      // Makes rowsHeld() false at the next build, which uncovers the rows and takes the
      // placeholder away.
      if (mounted()) setState([&] { _shownGeneration = _heldGeneration; });
    });
  });
}

// The rows and what stands before them are keyed children of one stack, so neither is built
// again when the other comes or goes.
ui::Ref SearchOverlayState::panelContent(ui::Context& cx, bool desktop) {
  ui::Refs stacked;
  // Read once, so both children agree within a build. While held, the stack has the unseen rows
  // and the placeholder; after that the rows alone; without rows, only the other content.
  const bool held = rowsHeld();
  // Called from the build, but it changes no visible state here: its effects come later, from the
  // idle turns.
  if (held) showWhenPainted();
  // Held rows are also kept out of the focus order, so the keyboard cannot land on something the
  // viewer does not see.
  if (showsRows())
    stacked.push_back(
        ui::Keyed(ui::Key("search-rows"), ui::Unseen(held, ui::ExcludeFocus(results(cx, desktop), held))));
  if (!showsRows() || held)
    stacked.push_back(
        ui::Keyed(ui::Key("search-content"), ui::ScrollView({.padding = ui::Insets::all(12)}, content(cx, desktop))));
  return ui::Stack({.fit = ui::StackFit::passthrough, .clip = false}, std::move(stacked));
}

ui::Ref SearchOverlayState::content(ui::Context& cx, bool desktop) {
  // The request form is asked for first because the query's text may still be set while it is
  // open.
  if (_query->requesting()) return requestPanel();
  // Held rows are already in the stack beside this child, so only the placeholder is drawn here.
  // Otherwise results() draws the failure, the wait or the missing match.
  if (!_query->query().empty()) return rowsHeld() ? rowSkeletons() : results(cx, desktop);
  ui::Refs col;
  if (!SearchHistory::instance().entries().empty()) col.push_back(recent(cx));
  col.push_back(suggestions(cx));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// The line holds the link's room while the link is away, so the panel below never moves when it
// comes or goes (a moved panel reads and paints its whole blur again).
ui::Ref SearchOverlayState::notHereLine(ui::Context& cx) {
  constexpr const char* label = "Not here? Request it";
  if (AppEdition::amharic) return ui::Gap(12);
  // Waits for its own mark, which is set one step before that of the rows: with an answer of
  // generation 7 the link shows once _linkGeneration is 7, while the rows are still held.
  const bool shown = !_query->requesting() && _query->results() && !_query->results()->empty() &&
                     !_query->query().empty() && _linkGeneration == _query->generation();
  return ui::Align({.alignment = ui::Alignment::centerRight},
                   shown ? requestLink(cx, label, true, "search-request-not-here")
                         : ui::Visibility({.visible = false, .maintainSize = true},
                                          requestLinkFace(label, ui::Color::white, ui::Color::white)));
}

ui::Ref SearchOverlayState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const bool desktop = DesktopShell::of(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  // More is asked for only near the end of an answer that has a further page. The listener also
  // stays off while the rows are held, so a list nobody has seen yet does not load its next page.
  const bool listening =
      !_query->requesting() && _query->results() && !_query->query().empty() && _query->canLoadMore();
  // The panel's colour is kept with its blur, so a frame that scrolls its rows lays neither again.
  ui::Ref panel =
      ui::BackdropBlur(18,
                       ui::Box({.decoration = {.radius = 20, .border = ui::Border::all(p.line, 1)}},
                               ui::make<NearEndListener>([this] { _query->loadMore(); }, panelContent(cx, desktop),
                                                         listening && !rowsHeld())),
                       // The panel grows with its results: the column's room below it is blurred with it.
                       ui::Radius(20), true, p.sheet.withOpacity(0.86));
  // The panel paints first, so its blur holds only the page behind the overlay: the field's text
  // and caret above it are not read into it. It starts on a whole pixel, where its blur is laid
  // as plain boxes rather than through its rounded outline.
  ui::Refs column = {
      ui::WholePixels(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                 {header(cx), field(cx, desktop), notHereLine(cx)}))};
  // Keyed: the panel keeps its element whatever the line above it holds.
  column.push_back(ui::Keyed(ui::Key("search-panel"), ui::Flexible(panel)));
  // System insets, the on-screen keyboard and a margin of 16 add up. With a keyboard of 300 and no
  // other inset the bottom padding is 316, so the panel shrinks to stay above the keys.
  ui::Ref body = ui::Padding(
      ui::Edges::from(m.padding + ui::Insets{.bottom = m.viewInsets.bottom} + ui::Insets::all(16)),
      ui::Align({.alignment = ui::Alignment::topCenter},
                ui::ConstrainedBox({.maxWidth = kColumn}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                                                      .mainAxisSize = ui::MainAxisSize::min},
                                                                     ui::PaintOrder::backward, std::move(column)))));
  // Lies under the body, so a tap beside the column closes the overlay. It does the dimming too,
  // with black at 0x99 of 0xFF, or 60 %, which is why the route's own barrier is transparent and
  // not dismissible.
  ui::Ref backdrop = ui::GestureDetector({.onTap = [this] { close(); }},
                                         ui::BackdropBlur(12, ui::Box({}), {}, false, ui::Color(0x99000000)));
  return ui::Stack({.fit = ui::StackFit::expand}, {ui::PositionedFill(backdrop), ui::PositionedFill(body)});
}

}  // namespace

std::unique_ptr<ui::StateBase> SearchOverlay::createState() const { return std::make_unique<SearchOverlayState>(); }

// The task ends when the overlay has been popped, so a caller may wait for that or spawn it and go
// on. The context is used only before the wait and need not last as long as the overlay.
base::Task<> showSearchOverlay(ui::Context& cx) {
  auto route = std::make_shared<SearchRoute>(
      ui::ModalRouteOptions{.settings = {.title = tr("Search")},
                            .builder = [](ui::Context&) { return ui::make<SearchOverlay>(); },
                            .durations = {.forwardMs = 200, .reverseMs = 200},
                            .barrierColor = ui::Color::transparent,
                            .barrierDismissible = false,
                            .barrierLabel = tr("Close search")});
  // Pushed on the root navigator, above the shell, so the overlay covers the whole window. The
  // pages it leads to open on the shell's navigator beneath it.
  auto shown = ui::Navigator::rootOf(cx).push(route);
  co_await shown;
}

}  // namespace bl
