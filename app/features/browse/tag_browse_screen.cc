/*
 * Shows the titles that match the chosen tags and filters. A tap on a chip or a menu choice builds
 * a new query and hands it to set(), which drops the old results and starts a short timer; when it
 * fires, fetch() asks for page one, and more() later appends further pages. The tag vocabulary and
 * the search words load on their own, so results don't wait for them. A generation counter shared
 * by set(), fetch() and more() discards answers to an older query, and each request checks that
 * the state is still alive and mounted before it touches a field.
 */
#include "features/browse/tag_browse_screen.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/tactile.h"
#include "features/browse/browse_screen.h"
#include "features/browse/data/tag_browse.h"
#include "features/browse/tag_picker.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collection_toolbar.h"
#include "ui/decoration.h"
#include "ui/editing/text_editing.h"
#include "ui/focus/focus.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// Quiet time in milliseconds between the last change of the query and its request; set() restarts
// it on each change.
constexpr std::int64_t kDelayMs = 250;
// morePages() applies this limit in whole pages: at 30 titles a page it allows 600 / 30 = 20
// pages.
constexpr std::int64_t kMostTitles = 600;

struct TypeChip {
  TagType type;
  // Untranslated text; filters() passes it through tr() at build time, which a constexpr table
  // could not do.
  const char* label;
};
constexpr TypeChip kTypeChips[] = {{TagType::all, "All"},
                                   {TagType::movie, "Movies"},
                                   {TagType::series, "Series"},
                                   {TagType::anime, "Anime"},
                                   {TagType::asian, "Asian"}};

// Turns a menu id back into a sort. The ids written out in filters() must equal the names from
// tagSortName(), because an id that matches none gives nullopt and the menu handler then leaves
// the query as it is.
std::optional<TagSort> sortNamed(const std::string& name) {
  for (TagSort s : {TagSort::match, TagSort::popular, TagSort::rating, TagSort::newest})
    if (name == tagSortName(s)) return s;
  return std::nullopt;
}

class TagBrowseScreenState : public ui::State<TagBrowseScreen> {
 public:
  void initState() override {
    const std::vector<std::string>& preset = view().tags;
    if (!preset.empty()) {
      // The std::min keeps the end iterator inside the list: eight presets give six tags, two
      // presets give two.
      _query.tags.assign(preset.begin(), preset.begin() + std::min(preset.size(), TagQuery::kMaxTags));
      _query.sort = TagSort::match;
    }
    _search = std::make_unique<ui::TextEditingController>();
    // The two requests run side by side and fail separately: titles can show without a vocabulary,
    // and the picker without titles.
    base::spawn(loadVocab());
    base::spawn(fetch());
  }
  void dispose() override {
    // The timer's callback holds a bare this, so it must not fire after this point. Requests
    // already under way are not cancelled; they find out from their guard when they resume.
    _timer.cancel();
    _search.reset();
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> fetch();
  base::Task<> loadVocab();
  base::Task<> loadWords();
  base::Task<> more();
  base::Task<> menu(ui::GlobalKey* chip, std::vector<MenuItem> options, std::string current,
                    std::function<void(const std::string&)> pick);
  // Each change of the query goes through here. Raising the generation at once, not when the timer
  // fires, also shuts out an answer that arrives during the delay.
  void set(TagQuery next) {
    ++_generation;
    setState([&] {
      _query = std::move(next);
      // With neither titles nor an error, build() shows the skeleton, so the delay and the request
      // look like one wait.
      _titles = nullptr;
      _error = nullptr;
    });
    // Restarting the timer merges quick changes: taps at 0, 100 and 200 ms lead to one request at
    // 450 ms, carrying all three.
    _timer.cancel();
    _timer = base::Timer::once(kDelayMs, [this] { base::spawn(fetch()); });
  }
  void toggle(const std::string& slug) {
    // Choosing a tag ends the search, which brings the categories back. The field's text and
    // _searchText are separate copies, so both are emptied.
    if (!_searchText.empty()) {
      _search->setText("");
      _searchText.clear();
    }
    unfocus();
    set(_query.toggle(slug));
  }
  void retry() {
    // Titles are null whenever the error message shows, so clearing the error is enough to bring
    // the skeleton back.
    setState([&] { _error = nullptr; });
    base::spawn(fetch());
    // A vocabulary that has already loaded is kept; otherwise it is asked for again along with the
    // titles.
    if (!_vocab) {
      _vocabFailed = false;
      base::spawn(loadVocab());
    }
  }
  void unfocus() {
    if (ui::FocusNode* f = ui::focusManagerOf(context()).primaryFocus()) f->unfocus();
  }
  bool morePages() const {
    // A page size of zero or less would break the divisions below, so it counts as no further
    // pages.
    if (!_titles || _pageSize <= 0) return false;
    // Rounds up, so a last page that is only partly full counts: 61 titles at 30 a page give (61 +
    // 29) / 30 = 3 pages.
    const std::int64_t byTotal = (_total + _pageSize - 1) / _pageSize;
    // The smaller limit wins. With 1000 titles at 100 a page the total allows 10 pages but the
    // title limit 6, so paging stops after the sixth.
    return _pagesLoaded < std::min(byTotal, kMostTitles / _pageSize);
  }
  // Falls back to the slug itself while the vocabulary is not loaded or doesn't hold the tag, so a
  // preset tag has a label from the first frame.
  std::string nameOf(const std::string& slug) const {
    if (_vocab)
      for (const VocabTag& t : _vocab->tags)
        if (t.slug == slug) return t.name();
    return slug;
  }
  ui::Ref filters(ui::Context& cx);
  ui::Ref header(ui::Context& cx);
  ui::Ref footer(ui::Context& cx);

  TagQuery _query;
  std::optional<TagVocab> _vocab;
  bool _vocabFailed = false;
  // Null means no answer for the current query yet, or a failed one; an empty list means an answer
  // without titles. build() relies on the difference. The list is const and shared with the page,
  // so more() replaces it and never appends in place.
  std::shared_ptr<const std::vector<ApiContent>> _titles;
  // The number the service reports for the whole query, not the number of titles loaded.
  std::int64_t _total = 0;
  // Counts pages rather than titles, because repeats dropped by more() make the list shorter than
  // pages times page size.
  std::int64_t _pagesLoaded = 1;
  std::int64_t _pageSize = 30;
  bool _loadingMore = false;
  // From the latest first page. set() leaves them in place, so the picker keeps its previous
  // counts until the next answer.
  TagFacets _facets;
  std::exception_ptr _error;
  base::Timer _timer;
  // Raised by set() and again by fetch(). A request remembers the value it started with and may
  // store its result only while the two are equal.
  int _generation = 0;
  std::unique_ptr<ui::TextEditingController> _search;
  std::string _searchText;
  std::string _category = "all";
  TagWords _words;
  bool _wordsAsked = false;
  // Give menu() the place on screen of the chip that opened it.
  ui::GlobalKey _sortKey, _eraKey, _ratingKey;
  base::AliveFlag _alive;
};

base::Task<> TagBrowseScreenState::fetch() {
  auto alive = _alive.guard();
  // Taking a new number here also makes a fetch started by retry() outdate any earlier one.
  const int generation = ++_generation;
  try {
    auto call = fetchTagBrowse(_query, 1);
    TagPage page = co_await call;
    // alive comes first because mounted() and _generation belong to an object that may be gone
    // after the await.
    if (!alive || !mounted() || generation != _generation) co_return;
    setState([&] {
      _titles = std::make_shared<const std::vector<ApiContent>>(std::move(page.items));
      _total = page.total;
      _pageSize = page.pageSize;
      _facets = std::move(page.facets);
      _pagesLoaded = 1;
      _error = nullptr;
    });
  } catch (...) {
    // The same test as on success: a late failure of an old query must not put an error over the
    // newer one.
    if (!alive || !mounted() || generation != _generation) co_return;
    setState([&] { _error = std::current_exception(); });
  }
}

base::Task<> TagBrowseScreenState::loadVocab() {
  auto alive = _alive.guard();
  try {
    auto call = fetchTagVocab();
    TagVocab vocab = co_await call;
    if (alive && mounted()) setState([&] { _vocab = std::move(vocab); });
  } catch (...) {
    // Only ends the skeleton in header(); the titles and the filters carry on without the picker.
    if (alive && mounted()) setState([&] { _vocabFailed = true; });
  }
}

base::Task<> TagBrowseScreenState::loadWords() {
  if (_wordsAsked) co_return;
  // Set before the await, so further taps and keystrokes during the request return at once.
  _wordsAsked = true;
  auto alive = _alive.guard();
  try {
    auto call = fetchTagWords();
    TagWords words = co_await call;
    if (alive && mounted()) setState([&] { _words = std::move(words); });
  } catch (...) {
    // Silent: the next tap or keystroke asks again.
    if (alive && mounted()) _wordsAsked = false;
  }
}

base::Task<> TagBrowseScreenState::more() {
  // One extra page at a time: a second call before the first ends would ask for the same page
  // number again.
  if (!_titles || _loadingMore) co_return;
  auto alive = _alive.guard();
  // Remembered, not raised: loading a further page belongs to the current query and must not
  // outdate it.
  const int generation = _generation;
  setState([&] { _loadingMore = true; });
  try {
    auto call = fetchTagBrowse(_query, static_cast<int>(_pagesLoaded + 1));
    TagPage page = co_await call;
    if (!alive || !mounted()) co_return;
    // If the query changed during the wait, the page is dropped, but the code still goes on to
    // clear _loadingMore below.
    if (generation == _generation && _titles) {
      // Pages can overlap when the service's list shifts between requests, so titles already on
      // screen are skipped by id.
      std::set<std::int64_t> shown;
      for (const ApiContent& t : *_titles) shown.insert(t.contentId);
      auto next = std::make_shared<std::vector<ApiContent>>(*_titles);
      for (ApiContent& t : page.items)
        if (!shown.count(t.contentId)) next->push_back(std::move(t));
      _titles = std::move(next);
      // Reached only on success. After a failure the count is unchanged, so the next tap asks for
      // the same page.
      ++_pagesLoaded;
    }
  } catch (...) {
    if (!alive || !mounted()) co_return;
  }
  // Runs after success, failure and an outdated answer alike; otherwise the button would stay
  // disabled on "Loading…".
  setState([&] { _loadingMore = false; });
}

// Options, current id and callback are taken by value so that they live in the coroutine while the
// menu is open, after the tap handler has returned.
base::Task<> TagBrowseScreenState::menu(ui::GlobalKey* chip, std::vector<MenuItem> options, std::string current,
                                        std::function<void(const std::string&)> pick) {
  // A chip without a place on screen gives no rectangle, and then no menu opens.
  std::optional<ui::Rect> anchor = chip->rect();
  if (!anchor) co_return;
  unfocus();
  auto alive = _alive.guard();
  auto shown = showLiquidMenu(context(), *anchor, std::move(options), current);
  std::optional<std::string> value = co_await shown;
  // Choosing the current entry again does nothing, which spares a reload of the same results. pick
  // captures this, so it runs only after the alive check.
  if (value && alive && mounted() && *value != current) pick(*value);
}

ui::Ref TagBrowseScreenState::filters(ui::Context& cx) {
  ui::Refs row;
  // Puts space between chips but none before the first.
  auto gap = [&] {
    if (!row.empty()) row.push_back(ui::Gap(8));
  };
  for (const TypeChip& t : kTypeChips) {
    gap();
    const TagType type = t.type;
    row.push_back(ToolbarChip({.label = tr(t.label),
                               .selected = _query.type == type,
                               .onTap = [this, type] { set(_query.copyWith({.type = type})); }},
                              ui::Key(std::string("tag-type-") + tagTypeName(type))));
  }
  std::vector<MenuItem> sorts;
  // Offered only while tags are chosen, since there is nothing to match against otherwise.
  if (!_query.tags.empty()) sorts.emplace_back("match", tr("Best match"));
  sorts.emplace_back("popular", tr("Popular"));
  sorts.emplace_back("rating", tr("Top rated"));
  sorts.emplace_back("newest", tr("Newest"));
  // Looked up among the offered entries, so the chip has no text if the query's sort is not one of
  // them.
  std::string sortLabel;
  for (const MenuItem& m : sorts)
    if (m.first == tagSortName(_query.sort)) sortLabel = m.second;
  gap();
  row.push_back(ui::Keyed(_sortKey, ToolbarChip({.label = sortLabel,
                                                 .onTap =
                                                     [this, sorts] {
                                                       base::spawn(menu(&_sortKey, sorts, tagSortName(_query.sort),
                                                                        [this](const std::string& v) {
                                                                          if (auto s = sortNamed(v))
                                                                            set(_query.copyWith({.sort = *s}));
                                                                        }));
                                                     },
                                                 .trailing = AppIcons::chevronDown},
                                                ui::Key("tag-sort"))));
  std::vector<MenuItem> eras;
  // The id of an era is its index in tagEras(). Index 0 stands for no limit, which is why the chip
  // then reads "Years" and is not selected.
  for (std::size_t i = 0; i < tagEras().size(); ++i) eras.emplace_back(std::to_string(i), tr(tagEras()[i].label));
  gap();
  row.push_back(ui::Keyed(
      _eraKey,
      ToolbarChip({.label = _query.era == 0 ? tr("Years") : tr(tagEras()[static_cast<std::size_t>(_query.era)].label),
                   .selected = _query.era != 0,
                   .onTap =
                       [this, eras] {
                         base::spawn(menu(&_eraKey, eras, std::to_string(_query.era), [this](const std::string& v) {
                           set(_query.copyWith({.era = static_cast<int>(parseIntText(v).value_or(0))}));
                         }));
                       },
                   .trailing = AppIcons::chevronDown},
                  ui::Key("tag-era"))));
  const std::vector<MenuItem> ratings = {{"", tr("Any rating")}, {"6", "6+"}, {"7", "7+"}, {"8", "8+"}};
  gap();
  row.push_back(ui::Keyed(
      _ratingKey, ToolbarChip({.label = _query.minRating ? std::to_string(*_query.minRating) + "+" : tr("Rating"),
                               .selected = _query.minRating.has_value(),
                               .onTap =
                                   [this, ratings] {
                                     const std::string current =
                                         _query.minRating ? std::to_string(*_query.minRating) : "";
                                     base::spawn(menu(&_ratingKey, ratings, current, [this](const std::string& v) {
                                       // Stays empty when the id is not a number, which removes
                                       // the limit. It is handed to copyWith() inside a function
                                       // so that "no rating" can be told apart from a field left
                                       // out.
                                       std::optional<int> r;
                                       if (auto n = parseIntText(v)) r = static_cast<int>(*n);
                                       set(_query.copyWith({.minRating = [r] { return r; }}));
                                     }));
                                   },
                               .trailing = AppIcons::chevronDown},
                              ui::Key("tag-rating"))));
  return ui::Keyed("tag-filters", ui::Sized({.height = 40}, ui::ScrollView({.axis = ui::ScrollAxis::horizontal},
                                                                           ui::Row(std::move(row)))));
}

ui::Ref TagBrowseScreenState::header(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs col = {ui::Semantics({.role = ui::SemanticsRole::heading},
                                ui::Text(tr("Browse by tags"), {.style = AppTypography::head(24, {.color = p.text})})),
                  ui::Gap(4),
                  ui::Text(tr("Pick as many as you like. Every tag narrows the list."),
                           {.style = AppTypography::body(13, {.color = p.mutedText})}),
                  ui::Gap(12),
                  TagSearchField(
                      _search.get(), [this] { base::spawn(loadWords()); },
                      [this](const std::string& text) {
                        // Asked for here as well as on a press, since text can arrive without one;
                        // loadWords() returns at once when the words are already asked for.
                        base::spawn(loadWords());
                        // Trimmed, so a field holding only spaces counts as no search and the
                        // categories stay.
                        setState([&] { _searchText = trimText(text); });
                      }),
                  ui::Gap(12)};
  if (!_query.tags.empty()) {
    ui::Refs chips;
    for (const std::string& slug : _query.tags) {
      const std::string name = nameOf(slug);
      chips.push_back(ui::Semantics(
          {.label = trf("Remove {0}", {name}), .role = ui::SemanticsRole::button},
          ToolbarChip(
              {.label = name, .selected = true, .onTap = [this, slug] { toggle(slug); }, .trailing = AppIcons::close},
              ui::Key("chosen-" + slug))));
    }
    chips.push_back(Tactile({.onTap = [this] { set(_query.cleared()); }, .semanticLabel = tr("Clear")},
                            ui::Padding({.horizontal = 8, .vertical = 6},
                                        ui::Text(tr("Clear"), {.style = AppTypography::body(13, {.color = p.ring})})),
                            ui::Key("tags-clear")));
    col.push_back(
        ui::Wrap({.spacing = 8, .runSpacing = 8, .crossAxis = ui::CrossAxisAlignment::center}, std::move(chips)));
    col.push_back(ui::Gap(12));
  }
  col.push_back(filters(cx));
  col.push_back(ui::Gap(8));
  if (_vocab) {
    ui::Refs picker = tagPickerSections(
        TagPickerInputs{.vocab = *_vocab,
                        .words = _words,
                        .wordsAsked = _wordsAsked,
                        .searchText = _searchText,
                        .selected = _query.tags,
                        .facets = _facets,
                        .category = _category,
                        .toggle = [this](const std::string& s) { toggle(s); },
                        .pick = [this](const std::string& id) { setState([&] { _category = id; }); }});
    for (ui::Ref& r : picker) col.push_back(r);
  } else if (!_vocabFailed) {
    col.push_back(TagGroupSkeleton());
  }
  // Hidden while a query is pending, so an old total never stands beside new filters.
  if (_titles) {
    col.push_back(ui::Gap(12));
    col.push_back(ui::Text(_total == 1 ? tr("1 title") : trf("{0} titles", {formatThousands(_total)}),
                           {.style = AppTypography::body(13, {.color = p.mutedText, .weight = 500})}));
  }
  col.push_back(ui::Gap(12));
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch},
      {BackRow(),
       ui::Padding({.horizontal = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)))});
}

ui::Ref TagBrowseScreenState::footer(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs col;
  if (morePages()) {
    // While a page loads, the button stays in place but gets an empty handler and muted text.
    const std::string label = _loadingMore ? tr("Loading…") : tr("Show more");
    col.push_back(ui::Center(Tactile(
        {.onTap = _loadingMore ? std::function<void()>{} : std::function<void()>([this] { base::spawn(more()); }),
         .semanticLabel = label},
        ui::Box({.padding = ui::Insets::symmetric(20, 10),
                 .decoration = {.radius = 999, .border = ui::Border::all(p.line, 1)}},
                ui::Text(label, {.style = AppTypography::body(14, {.color = _loadingMore ? p.mutedText : p.text})})),
        ui::Key("tag-more"))));
  }
  // build() pads only the left, top and right edges, so the bottom inset is added here, where the
  // content can scroll through it.
  col.push_back(ui::Gap(ui::MediaQuery::of(cx).padding.bottom + 32));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

ui::Ref TagBrowseScreenState::build(ui::Context& cx) {
  const ui::Insets safe = ui::MediaQuery::of(cx).padding;
  BrowsePageOptions o{.header = header(cx), .footer = footer(cx)};
  // Four cases in order: titles to show, still waiting, failed, and answered with nothing. Only
  // the failure offers a retry, as repeating an empty query would not help.
  if (_titles && !_titles->empty()) {
    o.titles = _titles;
  } else if (!_titles && !_error) {
    o.body = BrowseSkeleton();
  } else if (!_titles) {
    o.body =
        BrowseMessage(tr("Couldn't load titles."), tr("Check your connection and try again."), [this] { retry(); });
  } else {
    o.body = BrowseMessage(tr("Nothing carries all of these."), tr("Remove a tag or a filter to see more."));
  }
  return ui::ColoredBox(c(cx).background, ui::Padding({.left = safe.left, .top = safe.top, .right = safe.right},
                                                      BrowsePage(std::move(o))));
}

}  // namespace

std::unique_ptr<ui::StateBase> TagBrowseScreen::createState() const { return std::make_unique<TagBrowseScreenState>(); }

}  // namespace bl
