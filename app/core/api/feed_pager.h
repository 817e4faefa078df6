#pragma once
// FeedPager reads a paged feed one page at a time: it follows each page's
// cursor, runs one read at a time, ends after too many pages or too many
// empty pages, waits out a cool-down after a failure, and drops pages that
// arrive after a restart. drainFeed reads a whole feed at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "core/api/api_content.h"

namespace bl {

template <typename T>
class FeedPager {
 public:
  using Fetch = std::function<base::Task<FeedPage<T>>(std::int64_t cursor)>;
  struct Options {
    std::int64_t cooldownMs = 0;
    int maxEmptyRun = 3;
    int maxPages = 50;
  };

  explicit FeedPager(Fetch fetch, Options o = {}) : _fetch(std::move(fetch)), _o(o) {}

  bool ready() const {
    if (_busy || !_from || _pages >= _o.maxPages || _emptyRun >= _o.maxEmptyRun) return false;
    return !_failedAt || base::clock().nowMs() - *_failedAt >= _o.cooldownMs;
  }

  // The next page, or none when nothing was read (also when the pager went while it read).
  base::Task<std::optional<FeedPage<T>>> next() {
    if (!_from || !ready()) co_return std::nullopt;
    auto alive = _alive.guard();
    const std::int64_t generation = _generation;
    const std::int64_t cursor = *_from;
    _busy = true;
    std::optional<FeedPage<T>> page;
    try {
      auto read = _fetch(cursor);
      page = co_await read;
    } catch (...) {
      if (!alive || generation != _generation) co_return std::nullopt;
      _failedAt = base::clock().nowMs();
      _busy = false;
      throw;
    }
    if (!alive || generation != _generation) co_return std::nullopt;
    ++_pages;
    _failedAt.reset();
    _emptyRun = page->items.empty() ? _emptyRun + 1 : 0;
    // A cursor that does not move forward ends the feed.
    if (!page->next || *page->next <= cursor) {
      _from.reset();
    } else {
      _from = page->next;
    }
    _busy = false;
    co_return page;
  }

  void restart(std::optional<Fetch> fetch = std::nullopt, std::optional<std::int64_t> from = 0, int pages = 0) {
    ++_generation;
    if (fetch) _fetch = std::move(*fetch);
    _from = from;
    _pages = pages;
    _emptyRun = 0;
    _busy = false;
    _failedAt.reset();
  }
  void stop() { restart(std::nullopt, std::nullopt); }

  const std::optional<std::int64_t>& from() const { return _from; }
  int pages() const { return _pages; }
  int emptyRun() const { return _emptyRun; }
  bool busy() const { return _busy; }

 private:
  base::AliveFlag _alive;
  Fetch _fetch;
  Options _o;
  std::int64_t _generation = 0;
  std::optional<std::int64_t> _from = 0;
  int _pages = 0;
  int _emptyRun = 0;
  bool _busy = false;
  std::optional<std::int64_t> _failedAt;
};

// Every item of a feed, in order; items whose key was seen before are dropped
// (a key of none is never a duplicate), and a page that adds nothing ends it.
template <typename T, typename K>
base::Task<std::vector<T>> drainFeed(typename FeedPager<T>::Fetch fetch,
                                     std::function<std::optional<K>(const T&)> key) {
  FeedPager<T> pager(std::move(fetch), {.maxEmptyRun = 1, .maxPages = 30});
  std::vector<T> out;
  std::set<K> seen;
  while (pager.from() && pager.pages() < 30) {
    auto read = pager.next();
    std::optional<FeedPage<T>> page = co_await read;
    if (!page || page->items.empty()) break;
    bool added = false;
    for (auto& item : page->items) {
      std::optional<K> k = key(item);
      if (k) {
        if (seen.count(*k)) continue;
        seen.insert(*k);
      }
      out.push_back(std::move(item));
      added = true;
    }
    if (!added) break;
  }
  co_return out;
}

}  // namespace bl
