/*
 * Turns service answers into catalogue models: the fetches build a path and query, await the
 * shared API client, check the shape of the decoded JSON and hand its parts to the models'
 * readers. How strict that check is differs by call: some throw on an answer that is not an
 * object, others return an empty result. Paged calls also work out the cursor of the next page and
 * leave it unset at the end. fetchWholeList drives fetchListDetail through drainFeed to join the
 * pages of one list. Nothing is kept here between calls.
 */
#include "core/api/catalogue_endpoints.h"

#include <algorithm>

#include <glib.h>

#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/feed_pager.h"
#include "core/utils/path_segment.h"

namespace bl {

namespace {

using base::Json;

// Returns a reference into d, so the caller must keep the Decoded alive while it reads the object.
const Json& mustBeObject(const Decoded& d) {
  if (!d || !d->is_object()) throw base::JsonTypeError("the answer is not an object");
  return *d;
}

base::Task<Decoded> get(std::string path, GetOptions options = {}) {
  auto call = api().getJson(std::move(path), std::move(options));
  co_return co_await call;
}

TitlesByType byType(const Decoded& d) {
  const Json& j = mustBeObject(d);
  TitlesByType out;
  const Json* groups = base::member(j, "byType");
  if (!groups) return out;
  if (!groups->is_object()) throw base::JsonTypeError("byType is not an object");
  for (auto it = groups->begin(); it != groups->end(); ++it) out[it.key()] = _contentList(&it.value());
  return out;
}

// Without a readable total the number of items stands in, so 24 items asked with a limit of 24
// leave no further page. The total may also come as text, such as "25".
ApiPage pageOf(const Json& j, const char* itemsKey) {
  ApiPage p;
  p.items = _contentList(base::member(j, itemsKey));
  p.total = apiIntAt(j, "total").value_or(std::int64_t(p.items.size()));
  return p;
}

// Ids of interactions: numbers, or objects with "content_id"; 0 never counts.
std::set<std::int64_t> contentIds(const Json* v) {
  std::set<std::int64_t> out;
  if (!v) return out;
  if (!v->is_array()) throw base::JsonTypeError("ids are not a list");
  for (const auto& item : *v) {
    if (item.is_number()) {
      out.insert(apiInt(item).value_or(0));
    } else if (item.is_object()) {
      out.insert(apiIntAt(item, "content_id").value_or(0));
    }
  }
  out.erase(0);
  return out;
}

std::string text(std::int64_t v) { return std::to_string(v); }

// kind is the last part of the path. The result is the "removed" count of the answer, or 0 when it
// has none.
base::Task<std::int64_t> clearHistory(const char* kind) {
  auto call = api().del(std::string("/api/interactions/") + kind);
  Decoded d = co_await call;
  if (!d || !d->is_object()) co_return 0;
  co_return apiIntAt(*d, "removed").value_or(0);
}

// Saved ids: "ids", "items", "lists" or "franchises" of an object, or a bare list.
std::set<std::int64_t> savedIds(const Decoded& d) {
  std::set<std::int64_t> out;
  if (!d) return out;
  const Json* list = nullptr;
  if (d->is_object()) {
    // The first key found wins, even when its value is not a list; that case throws below instead
    // of trying the next key.
    for (const char* k : {"ids", "items", "lists", "franchises"}) {
      if ((list = base::member(*d, k))) break;
    }
  } else if (d->is_array()) {
    list = &*d;
  }
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError("saved ids are not a list");
  for (const auto& item : *list) {
    if (item.is_number()) {
      out.insert(apiInt(item).value_or(0));
    } else if (item.is_object()) {
      for (const char* k : {"id", "listId", "franchiseId"}) {
        if (auto v = apiIntAt(item, k)) {
          out.insert(*v);
          break;
        }
      }
    }
  }
  return out;
}

// A failed request or a malformed answer becomes an empty set, so callers cannot tell it from a
// viewer who has saved nothing.
base::Task<std::set<std::int64_t>> savedIdsAt(std::string path) {
  try {
    auto call = get(std::move(path));
    Decoded d = co_await call;
    co_return savedIds(d);
  } catch (const std::exception&) {
    co_return std::set<std::int64_t>{};
  }
}

template <typename T>
std::vector<T> objectsOf(const Json* list) {
  std::vector<T> out;
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError("not a list");
  for (const auto& item : *list) {
    if (item.is_object()) out.push_back(T::fromJson(item));
  }
  return out;
}

}  // namespace

base::Task<TitlesByType> fetchTrending(std::string window, int limit) {
  auto call = get("/api/home/trending", {.query = QueryMap{{"window", window}, {"limit", text(limit)}}});
  Decoded d = co_await call;
  co_return byType(d);
}

base::Task<TitlesByType> fetchLatest(int limit) {
  auto call = get("/api/home/latest", {.query = QueryMap{{"limit", text(limit)}}});
  Decoded d = co_await call;
  co_return byType(d);
}

base::Task<ApiPage> fetchTopRated(int limit) {
  auto call = get("/api/home/top-rated", {.query = QueryMap{{"limit", text(limit)}}});
  Decoded d = co_await call;
  co_return pageOf(mustBeObject(d), "content");
}

// Escaping keeps the slug from adding path parts or a query: "k drama/x?y=1" ends as
// "k%20drama%2Fx%3Fy%3D1".
std::string watchTypePath(const std::string& slug) { return "/api/watch-type/" + pathSegment(slug); }

base::Task<ApiPage> fetchWatchTypePage(std::string type, int limit) {
  auto call = get(watchTypePath(type), {.query = QueryMap{{"limit", text(limit)}}});
  Decoded d = co_await call;
  ApiPage p = pageOf(mustBeObject(d), "content");
  // No offset is sent, so this is the first page and the next one starts at limit: 24 asked of 25
  // gives 24, while 24 of 24 leaves next unset.
  if (limit < p.total) p.next = limit;
  co_return p;
}

base::Task<ApiPage> fetchBrowse(std::vector<std::pair<std::string, std::string>> query) {
  auto call = get("/api/content/browse", {.query = std::move(query)});
  Decoded d = co_await call;
  const Json& j = mustBeObject(d);
  ApiPage p = pageOf(j, "items");
  if (const Json* c = base::member(j, "capped")) p.capped = c->is_boolean() && c->get<bool>();
  co_return p;
}

// kind joins the path unescaped, so it must already be a valid path part. Entries without a title
// are dropped and a missing count reads as 0.
base::Task<std::vector<std::pair<std::string, std::int64_t>>> fetchBrowseVocab(std::string kind) {
  auto call = get("/api/content/browse/" + kind);
  Decoded d = co_await call;
  std::vector<std::pair<std::string, std::int64_t>> out;
  if (!d || !d->is_object()) co_return out;
  const Json* items = base::member(*d, "items");
  if (!items || !items->is_array()) co_return out;
  for (const auto& item : *items) {
    if (!item.is_object()) continue;
    auto title = base::readString(item, "title");
    if (!title || title->empty()) continue;
    out.emplace_back(*title, apiIntAt(item, "count").value_or(0));
  }
  co_return out;
}

base::Task<SearchPage> fetchSearchPage(std::string query, SearchOptions o) {
  std::string trimmed = query;
  // For blank text this search returns npos and the whole string goes; the next one also returns
  // npos, and npos + 1 wraps to 0, a valid position in an empty string.
  trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
  trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
  if (trimmed.empty()) co_return SearchPage{};
  // The query goes out as typed, spaces included; the trimmed copy only serves the blank test.
  QueryMap q{{"q", query}, {"limit", text(o.limit)}};
  if (o.offset > 0) q.emplace_back("offset", text(o.offset));
  if (o.type) q.emplace_back("content_type", *o.type);
  auto call = get("/api/search", {.query = std::move(q)});
  Decoded d = co_await call;
  const Json& j = mustBeObject(d);
  SearchPage page;
  const Json* results = base::member(j, "results");
  page.items = _contentList(results);
  const std::size_t n = results && results->is_array() ? results->size() : 0;
  const bool hasMore = base::readBool(j, "hasMore").value_or(false);
  // Counts the raw results rather than the parsed items: offset 40 with 20 results gives 60. An
  // empty page gets no cursor even when hasMore is true, since the same offset would be asked
  // again and again.
  if (hasMore && n > 0) page.next = o.offset + std::int64_t(n);
  page.isPrivate = base::readBool(j, "private").value_or(false);
  co_return page;
}

base::Task<std::vector<ApiContent>> fetchSearch(std::string query, int limit, std::optional<std::string> type) {
  auto call = fetchSearchPage(std::move(query), {.type = std::move(type), .limit = limit});
  SearchPage page = co_await call;
  co_return std::move(page.items);
}

base::Task<ApiInteractions> fetchInteractions() {
  auto call = get("/api/interactions");
  Decoded d = co_await call;
  ApiInteractions out;
  if (!d || !d->is_object()) co_return out;
  out.watched = contentIds(base::member(*d, "watched"));
  out.watchlist = contentIds(base::member(*d, "watchlist"));
  out.liked = contentIds(base::member(*d, "liked"));
  co_return out;
}

base::Task<std::optional<ApiDownloadStats>> fetchDownloadStats(std::int64_t titleId) {
  auto call = get("/api/content/" + text(titleId) + "/download-stats");
  Decoded d = co_await call;
  if (!d || !d->is_object()) co_return std::nullopt;
  co_return ApiDownloadStats::fromJson(*d);
}

// Walks language, then resolution, then files. The first file read with an id is kept and later
// ones are dropped before sorting, so id 2 at position 5 under "1080p" beats a second id 2 at
// position 0 under "720p".
base::Task<std::vector<ApiFile>> fetchFiles(std::int64_t titleId) {
  auto call = get("/api/content/" + text(titleId) + "/files");
  Decoded d = co_await call;
  std::vector<ApiFile> files;
  if (!d || !d->is_object()) co_return files;
  std::set<std::int64_t> seen;
  for (auto lang = d->begin(); lang != d->end(); ++lang) {
    if (!lang->is_object()) continue;
    for (auto res = lang->begin(); res != lang->end(); ++res) {
      if (res->is_null()) continue;
      if (!res->is_array()) throw base::JsonTypeError("a resolution group is not a list");
      for (const auto& f : *res) {
        if (!f.is_object()) throw base::JsonTypeError("a file is not an object");
        ApiFile file = ApiFile::fromJson(f, res.key(), lang.key());
        if (seen.insert(file.id).second) files.push_back(std::move(file));
      }
    }
  }
  // Stable, so files with the same position stay in the order they were read.
  std::stable_sort(files.begin(), files.end(),
                   [](const ApiFile& a, const ApiFile& b) { return a.position < b.position; });
  co_return files;
}

// Asks in batches of up to 60 lists and 60 franchises, both walked with the same offset. 130 lists
// and 10 franchises take three requests: 60 with 10, 60 alone, 10 alone.
base::Task<CollectionProgress> fetchCollectionProgress(std::vector<std::int64_t> franchiseIds,
                                                       std::vector<std::int64_t> listIds) {
  CollectionProgress out;
  if (franchiseIds.empty() && listIds.empty()) co_return out;
  auto slice = [](const std::vector<std::int64_t>& v, std::size_t from) {
    std::vector<std::int64_t> s;
    for (std::size_t i = from; i < v.size() && i < from + 60; ++i) s.push_back(v[i]);
    return s;
  };
  auto readCounts = [](const Json* m, std::map<std::int64_t, std::int64_t>& into) {
    if (!m || !m->is_object()) return;
    for (auto it = m->begin(); it != m->end(); ++it) {
      // Keys arrive as text, so each goes through apiInt as a JSON string; one such as "x" gives
      // no id and is skipped.
      auto id = apiInt(Json(it.key()));
      if (!id || !it->is_number()) continue;
      // Adds rather than assigns, so an id counted 2 in each of three batches ends at 6. A number
      // apiInt cannot read is cut to an integer from its double.
      into[*id] += apiInt(*it).value_or(std::int64_t(it->get<double>()));
    }
  };
  for (std::size_t from = 0;; from += 60) {
    auto lists = slice(listIds, from);
    auto franchises = slice(franchiseIds, from);
    if (lists.empty() && franchises.empty()) break;
    Json body = Json::object();
    if (!lists.empty()) body["listIds"] = lists;
    if (!franchises.empty()) body["franchiseIds"] = franchises;
    try {
      auto call = api().postJsonRead("/api/interactions/collection-progress", std::move(body));
      Decoded d = co_await call;
      if (d && d->is_object()) {
        readCounts(base::member(*d, "lists"), out.lists);
        readCounts(base::member(*d, "franchises"), out.franchises);
      }
    } catch (const std::exception&) {
      // This batch is skipped; the next one is still asked.
    }
  }
  co_return out;
}

base::Task<std::vector<ApiFranchise>> fetchFranchiseCards() {
  auto call = get("/api/franchise/cards", {.query = QueryMap{{"limit", "200"}}});
  Decoded d = co_await call;
  if (!d) co_return std::vector<ApiFranchise>{};
  const Json* list = &*d;
  if (d->is_object()) {
    list = base::member(*d, "franchises");
    if (!list) list = base::member(*d, "items");
  }
  co_return objectsOf<ApiFranchise>(list);
}

base::Task<ApiFranchiseDetail> fetchFranchiseDetail(std::string key) {
  auto call = get("/api/franchise/" + pathSegment(key));
  Decoded d = co_await call;
  if (!d || !d->is_object()) throw ApiException("Franchise not found", {.status = 404});
  co_return ApiFranchiseDetail::fromJson(*d);
}

base::Task<ApiListPage> fetchPublicLists(PublicListsQuery q) {
  QueryMap query{{"type", q.type}, {"sort", q.sort}, {"limit", "24"}};
  if (q.offset > 0) query.emplace_back("offset", text(q.offset));
  std::string trimmed = q.query;
  trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
  trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
  if (!trimmed.empty()) query.emplace_back("q", trimmed);
  auto call = get("/api/lists/public", {.query = std::move(query)});
  Decoded d = co_await call;
  const Json& j = mustBeObject(d);
  ApiListPage page;
  page.items = objectsOf<ApiList>(base::member(j, "items"));
  const std::int64_t n = std::int64_t(page.items.size());
  page.total = apiIntAt(j, "total").value_or(q.offset + n);
  bool more;
  if (const Json* has = base::member(j, "hasMore")) {
    more = has->is_boolean() && has->get<bool>();
  } else {
    // From offset 24, 24 lists of 60 give a cursor of 48, while 24 lists of 48 end the listing.
    more = q.offset + n < page.total;
  }
  if (n >= 1 && more) page.next = q.offset + n;
  co_return page;
}

// The limit of 100 is the step fetchWholeList adds to its offsets, and the query at offset 0 must
// match the one it passes to servesStale; change them together.
base::Task<ApiListDetail> fetchListDetail(std::int64_t listId, bool fresh, std::int64_t offset) {
  QueryMap query{{"limit", "100"}};
  if (offset > 0) query.emplace_back("offset", text(offset));
  auto call = get("/api/lists/" + text(listId), {.fresh = fresh, .query = std::move(query)});
  Decoded d = co_await call;
  if (!d || !d->is_object()) throw ApiException("List not found", {.status = 404});
  co_return ApiListDetail::fromJson(*d);
}

base::Task<ApiListDetail> fetchWholeList(std::int64_t listId) {
  // Asked before the fetch, so that it describes the answer the fetch is about to give.
  const bool stale = api().servesStale("/api/lists/" + text(listId), QueryMap{{"limit", "100"}});
  auto first = fetchListDetail(listId);
  ApiListDetail base = co_await first;
  if (!base.hasMore || base.items.empty()) co_return base;
  auto reader = [&](std::int64_t offset) -> base::Task<FeedPage<ApiContent>> {
    // A first page that is not stale is reused, so no second request goes out for offset 0.
    if (offset == 0 && !stale) co_return FeedPage<ApiContent>{base.items, 100, std::nullopt};
    try {
      // A stale first page is asked for again with fresh set, so that the later pages are joined
      // to a current one.
      auto call = fetchListDetail(listId, offset == 0, offset);
      ApiListDetail page = co_await call;
      // Copied, since page.items is moved out below; base also supplies the details of the list
      // that is returned.
      if (offset == 0) base = page;
      std::optional<std::int64_t> next;
      if (page.hasMore && !page.items.empty()) next = offset + 100;
      co_return FeedPage<ApiContent>{std::move(page.items), next, std::nullopt};
    } catch (const std::exception& e) {
      base::debugLog("list", text(listId) + ": page at " + text(offset) + " failed, keeping what came: " + e.what());
      // The refresh failed: go on from the first page already held. A failed later page instead
      // returns no items and no cursor, which ends the drain with what came before.
      if (offset == 0) co_return FeedPage<ApiContent>{base.items, 100, std::nullopt};
      co_return FeedPage<ApiContent>{};
    }
  };
  // Titles without an id give no key, and drainFeed keeps them without looking for duplicates.
  std::function<std::optional<std::int64_t>(const ApiContent&)> key = [](const ApiContent& c) {
    return c.contentId == 0 ? std::nullopt : std::optional<std::int64_t>(c.contentId);
  };
  // drainFeed stops after 30 pages, so a list is read up to 3,000 titles.
  auto draining = drainFeed<ApiContent, std::int64_t>(reader, key);
  std::vector<ApiContent> all = co_await draining;
  co_return base.withItems(std::move(all));
}

base::Task<std::int64_t> clearLikedHistory() { return clearHistory("liked"); }
base::Task<std::int64_t> clearWatchedHistory() { return clearHistory("watched"); }
base::Task<std::int64_t> clearWatchlistHistory() { return clearHistory("watchlist"); }

base::Task<std::set<std::int64_t>> SavedApi::lists() { return savedIdsAt("/api/saved/lists"); }
base::Task<std::set<std::int64_t>> SavedApi::franchises() { return savedIdsAt("/api/saved/franchises"); }

// Reads the same address as lists(), but a failure or an answer that is not a bare list reaches
// the caller as an exception.
base::Task<std::vector<ApiList>> SavedApi::listCards() {
  auto call = get("/api/saved/lists");
  Decoded d = co_await call;
  if (!d) co_return std::vector<ApiList>{};
  if (!d->is_array()) throw base::JsonTypeError("saved lists are not a list");
  co_return objectsOf<ApiList>(&*d);
}

base::Task<std::vector<ApiFranchise>> SavedApi::franchiseCards() {
  auto call = get("/api/saved/franchises");
  Decoded d = co_await call;
  if (!d) co_return std::vector<ApiFranchise>{};
  if (!d->is_array()) throw base::JsonTypeError("saved franchises are not a list");
  co_return objectsOf<ApiFranchise>(&*d);
}

base::Task<void> SavedApi::saveList(std::int64_t id) {
  auto call = api().postJson("/api/saved/lists/" + text(id));
  co_await call;
}
base::Task<void> SavedApi::unsaveList(std::int64_t id) {
  auto call = api().del("/api/saved/lists/" + text(id));
  co_await call;
}
base::Task<void> SavedApi::saveFranchise(std::int64_t id) {
  auto call = api().postJson("/api/saved/franchises/" + text(id));
  co_await call;
}
base::Task<void> SavedApi::unsaveFranchise(std::int64_t id) {
  auto call = api().del("/api/saved/franchises/" + text(id));
  co_await call;
}
// A value of 0 takes the vote back with DELETE; another value, such as -1, is posted as given.
base::Task<void> SavedApi::voteList(std::int64_t id, int value) {
  const std::string path = "/api/lists/" + text(id) + "/vote";
  if (value == 0) {
    auto call = api().del(path);
    co_await call;
  } else {
    auto call = api().postJson(path, Json{{"value", value}});
    co_await call;
  }
}

}  // namespace bl
