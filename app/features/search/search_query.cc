/*
 * Turns the text of the search field into pages of rows and tells the view through hooks when
 * something changed. Typing drops the old rows and arms a debounce timer; when it fires, a title
 * link opens the request panel and other text goes to search(), which restarts the pager and
 * awaits its first page. loadMore() then appends further pages to the same rows. Answers can
 * arrive after the text or category has moved on, so the coroutines compare the key they started
 * with, and loads also the generation, before they touch shared state.
 */
#include "features/search/search_query.h"

#include <algorithm>

#include "core/api/catalogue_endpoints.h"
#include "core/edition.h"
#include "core/utils/pattern.h"
#include "features/amharic/data/am_catalog.h"
#include "features/amharic/data/am_stats.h"

namespace bl {
namespace {

// The pager takes a fetch function at construction, before there is a query; this one fills the
// place until search() restarts the pager with a real one.
base::Task<FeedPage<ApiContent>> emptyPage(std::int64_t) { co_return FeedPage<ApiContent>{}; }

// The rows the edition's catalogue holds in some translated form.
int translatedCount(const std::vector<SearchResult>& rows) {
  int n = 0;
  for (const SearchResult& r : rows) {
    const AmState s = AmCatalog::instance().stateOf(r.contentId);
    n += s == AmState::full || s == AmState::season || s == AmState::partial;
  }
  return n;
}

}  // namespace

SearchQuery::SearchQuery(Hooks hooks)
    : _hooks(std::move(hooks)),
      _pager(emptyPage, {.cooldownMs = 3000, .maxEmptyRun = kMaxEmptyRun, .maxPages = kMaxPages}) {
  _pager.stop();
}

// The timer's callback holds a bare this, so it must not outlive the object. Running coroutines
// are covered by the _alive guard instead.
SearchQuery::~SearchQuery() { _debounce.cancel(); }

std::string SearchQuery::query() const { return trimText(_lastText); }

void SearchQuery::changed() {
  if (_hooks.changed) _hooks.changed();
}

bool SearchQuery::linkHere(const std::string& text) const {
  return !AppEdition::amharic && _hooks.isTitleLink && _hooks.isTitleLink(text);
}

bool SearchQuery::canLoadMore() const {
  return _pager.from().has_value() && _pager.pages() < kMaxPages && _pager.emptyRun() < kMaxEmptyRun;
}

// Text equal to the last is ignored, so a repeated event neither drops rows nor restarts the
// debounce. The comparison is on the raw text: a trailing space counts as a change here, though
// query() trims it.
void SearchQuery::onTyped(const std::string& text) {
  if (text == _lastText) return;
  _lastText = text;
  _pager.stop();
  ++_generation;
  _results.reset();
  _expanded.reset();
  _highlight.reset();
  _failed = false;
  _loadingMore = false;
  _debounce.cancel();
  const std::string trimmed = trimText(text);
  if (linkHere(trimmed)) {
    // _requesting is left as it was until the timer fires; only ordinary text closes the request
    // panel at once.
    _debounce = base::Timer::once(kDebounceMs, [this, trimmed] { openLink(trimmed); });
  } else {
    _requesting = false;
    armSearch();
  }
  changed();
}

void SearchQuery::armSearch() {
  _debounce = base::Timer::once(kDebounceMs, [this] { base::spawn(search()); });
}

void SearchQuery::openLink(const std::string& link) {
  _requesting = true;
  _requestLink = link;
  _requestQuery.clear();
  _highlight.reset();
  changed();
}

base::Task<> SearchQuery::search() {
  auto alive = _alive.guard();
  const std::string q = query();
  if (q.empty()) {
    _pager.stop();
    ++_generation;
    _results.reset();
    changed();
    co_return;
  }
  const std::string key = searchQueryKey(_category, q);
  // Rows already shown for this category and text are kept. After a failure, or once the rows were
  // dropped, the same key is fetched again.
  if (key == _lastKey && _results && !_failed) co_return;
  _lastKey = key;
  _private = false;
  const std::optional<std::string> type = categoryContentType(_category);
  _pager.restart([this, alive, q, type](std::int64_t cursor) -> base::Task<FeedPage<ApiContent>> {
    auto read = fetchSearchPage(q, SearchOptions{.type = type, .offset = cursor});
    SearchPage page = co_await read;
    // Runs for later pages too, possibly after the object is gone, hence the guard. The flag is
    // read before the cast below, which passes on only the FeedPage part.
    if (page.isPrivate && alive) {
      _private = true;
      if (_hooks.markPrivate) _hooks.markPrivate(q);
    }
    co_return static_cast<FeedPage<ApiContent>&&>(std::move(page));
  });
  ++_generation;
  if (_failed || _loadingMore) {
    _failed = false;
    _loadingMore = false;
    changed();
  }
  try {
    auto next = _pager.next();
    std::optional<FeedPage<ApiContent>> page = co_await next;
    // A slower answer to an earlier query ends here without replacing newer rows.
    if (!alive || _lastKey != key || !page) co_return;
    _results = searchRows(page->items, {});
    changed();
    if (AppEdition::amharic && !_private) AmStats::search(q, translatedCount(*_results));
  } catch (...) {
    if (!alive || _lastKey != key) co_return;
    _failed = true;
    changed();
  }
}

void SearchQuery::loadMore() {
  if (!_results || _failed || !_pager.ready()) return;
  base::spawn(loadMoreTask());
}

base::Task<> SearchQuery::loadMoreTask() {
  auto alive = _alive.guard();
  const std::string key = _lastKey;
  const std::int64_t generation = _generation;
  _loadingMore = true;
  changed();
  std::optional<FeedPage<ApiContent>> page;
  try {
    auto next = _pager.next();
    page = co_await next;
  } catch (...) {
    // The pager keeps the time of the failure and waits out its cool-down.
  }
  if (!alive) co_return;
  // If the generation has moved on, the flag belongs to the newer query and this load leaves it
  // alone.
  if (generation == _generation) _loadingMore = _pager.busy();
  bool addedNone = false;
  if (page && _lastKey == key && _results) {
    std::vector<SearchResult> fresh = searchRows(page->items, *_results);
    addedNone = fresh.empty();
    _results->insert(_results->end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  }
  changed();
  // A page of repeats only: the next one is fetched without waiting for the view.
  if (addedNone && canLoadMore()) loadMore();
}

void SearchQuery::submit() {
  if (_requesting) return;
  const std::string trimmed = query();
  if (linkHere(trimmed)) {
    _debounce.cancel();
    _pager.stop();
    ++_generation;
    openLink(trimmed);
    return;
  }
  remember();
  _debounce.cancel();
  base::spawn(search());
}

void SearchQuery::enter() {
  if (_requesting) return;
  // The highlight is checked against the current row count; without a valid one, Enter submits the
  // text.
  if (_highlight && _results && *_highlight < int(_results->size())) {
    openResult((*_results)[std::size_t(*_highlight)]);
    return;
  }
  submit();
}

void SearchQuery::setCategory(std::optional<SearchCategory> choice) {
  const bool change = choice && *choice != _category;
  if (!change) return;
  _pager.stop();
  ++_generation;
  _category = *choice;
  _results.reset();
  _expanded.reset();
  _highlight.reset();
  _loadingMore = false;
  changed();
  if (!query().empty()) {
    _debounce.cancel();
    base::spawn(search());
  }
}

void SearchQuery::retry() {
  _failed = false;
  // Without rows, search() cannot take its early return for an unchanged key.
  _results.reset();
  changed();
  base::spawn(search());
}

void SearchQuery::toggle(int index) {
  _expanded = _expanded == index ? std::nullopt : std::optional<int>(index);
  changed();
}

void SearchQuery::moveHighlight(int delta) {
  if (_requesting || !_results || _results->empty()) return;
  const int last = int(_results->size()) - 1;
  if (!_highlight) {
    _highlight = delta > 0 ? 0 : last;
  } else {
    // Stops at the ends without wrapping: with 5 rows, 3 moved by 2 gives 4, and 0 moved by -1
    // stays 0.
    _highlight = std::clamp(*_highlight + delta, 0, last);
  }
  changed();
}

void SearchQuery::hover(int index) {
  if (_highlight == index) return;
  _highlight = index;
  changed();
}

void SearchQuery::openResult(const SearchResult& row) {
  remember();
  if (_hooks.open) _hooks.open(row);
}

void SearchQuery::openRequest() {
  _debounce.cancel();
  _requesting = true;
  _requestLink.clear();
  _requestQuery = query();
  _highlight.reset();
  changed();
}

// The rows are left untouched, so a panel opened from them returns to the same list. The result
// tells the caller whether the field still holds a title link.
bool SearchQuery::backToSearch() {
  const bool link = linkHere(query());
  _requesting = false;
  _requestLink.clear();
  changed();
  return link;
}

void SearchQuery::remember() {
  if (_hooks.record) _hooks.record(_lastText);
}

}  // namespace bl
