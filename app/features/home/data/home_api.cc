/*
 * Calls the home, watch type and genre endpoints and turns their JSON into the feed's types. Each
 * fetch awaits one GET, picks the list out of the answer and copies it into values that no longer
 * depend on the JSON. The home rows and the plain watch type list go through helpers that throw on
 * a wrong type, while the paged listing and the genres skip entries that are not objects. The feed
 * variant only repacks a listing page.
 */
#include "features/home/data/home_api.h"

#include <set>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"

namespace bl {
namespace {

using base::Json;

constexpr int kListingPage = 48;

[[noreturn]] void wrongType(const char* what) { throw base::JsonTypeError(std::string("home: ") + what); }

// An absent or null member gives a null pointer, which the readers below take as an empty list;
// only a value of another type throws.
const Json* listAt(const Json& j, const char* key) {
  const Json* m = presentMember(j, key);
  if (m && !m->is_array()) wrongType("a list was expected");
  return m;
}

// One entry that is not an object fails the whole list, so callers never get a partly read one.
std::vector<ApiContent> strictTitles(const Json* list) {
  std::vector<ApiContent> out;
  if (!list) return out;
  if (!list->is_array()) wrongType("a list of titles was expected");
  for (const Json& item : *list) {
    if (!item.is_object()) wrongType("a title was expected");
    out.push_back(ApiContent::fromJson(item));
  }
  return out;
}

template <typename T, typename F>
std::vector<T> objectsOf(const Json* list, F read) {
  std::vector<T> out;
  if (!list) return out;
  for (const Json& item : *list) {
    if (!item.is_object()) wrongType("an object was expected");
    out.push_back(read(item));
  }
  return out;
}

// The values in extra win over params of the same name, so a key is never sent twice: params with
// limit=5 and an extra limit of 80 send only limit=80. The other params come first, in key order.
QueryMap queryOf(const std::map<std::string, std::string>& params,
                 std::initializer_list<std::pair<const char*, std::string>> extra) {
  QueryMap q;
  for (const auto& [k, v] : params) {
    bool replaced = false;
    for (const auto& [ek, ev] : extra) replaced = replaced || k == ek;
    if (!replaced) q.emplace_back(k, v);
  }
  for (const auto& [k, v] : extra) q.emplace_back(k, v);
  return q;
}

}  // namespace

ApiHomeRow ApiHomeRow::fromJson(const Json& j) {
  if (!j.is_object()) wrongType("a row was expected");
  ApiHomeRow r;
  r.kind = textAt(j, "kind").value_or("");
  r.name = textAt(j, "name").value_or("");
  r.key = textAt(j, "key");
  r.slug = textAt(j, "slug");
  if (const Json* by = presentMember(j, "byType")) {
    if (!by->is_object()) wrongType("byType should be an object");
    // A slice whose value is null keeps its key with an empty list, where another non-list value
    // throws.
    for (auto it = by->begin(); it != by->end(); ++it)
      r.byType.emplace_back(it.key(), strictTitles(it.value().is_null() ? nullptr : &it.value()));
  }
  r.buckets = objectsOf<ApiBucket>(listAt(j, "buckets"), [](const Json& b) {
    return ApiBucket{textAt(b, "slug").value_or(""), textAt(b, "label").value_or("")};
  });
  r.content = strictTitles(listAt(j, "content"));
  r.franchises =
      objectsOf<ApiFranchise>(listAt(j, "franchises"), [](const Json& f) { return ApiFranchise::fromJson(f); });
  // The default goes by three names, and the first one present wins, so a row holding only
  // "defaultBucket": "x" ends up with defaultSlug "x".
  for (const char* key : {"defaultSlug", "defaultBucket", "selectedBucket"}) {
    if (auto v = textAt(j, key)) {
      r.defaultSlug = v;
      break;
    }
  }
  return r;
}

const std::vector<ApiContent>& ApiHomeRow::firstSlice() const {
  // The empty list is static because a reference is returned. Otherwise the reference points into
  // this row and must not outlive it.
  static const std::vector<ApiContent> none;
  for (const auto& [key, titles] : byType)
    if (!titles.empty()) return titles;
  return none;
}

std::map<std::string, std::vector<ApiContent>> ApiHomeRow::byTypeMap() const { return {byType.begin(), byType.end()}; }

const ApiHomeRow* HomeData::row(const std::string& key) const {
  // A row without a key never matches, and of two rows with the same key the first is found. The
  // pointer is valid only while rows is left unchanged.
  for (const ApiHomeRow& r : rows)
    if (r.key == key) return &r;
  return nullptr;
}

base::Task<HomeData> fetchHome(bool fresh) {
  GetOptions options;
  options.fresh = fresh;
  auto call = api().getJson("/api/home", options);
  Decoded d = co_await call;
  if (!d || !d->is_object()) wrongType("the home answer should be an object");
  HomeData home;
  home.rows = objectsOf<ApiHomeRow>(listAt(*d, "rows"), [](const Json& r) { return ApiHomeRow::fromJson(r); });
  co_return home;
}

base::Task<std::vector<ApiContent>> fetchWatchType(std::string slug, int limit,
                                                   std::map<std::string, std::string> params) {
  GetOptions options;
  options.query = queryOf(params, {{"limit", std::to_string(limit)}});
  auto call = api().getJson(watchTypePath(slug), options);
  Decoded d = co_await call;
  const Json* list = nullptr;
  if (d && d->is_object()) {
    // The first of these names with a non-null value is taken, even if that value is no list;
    // strictTitles then throws instead of the next name being tried.
    for (const char* key : {"content", "items", "results"}) {
      if ((list = presentMember(*d, key))) break;
    }
  } else if (d && d->is_array()) {
    list = &*d;
  }
  co_return strictTitles(list);
}

base::Task<ApiPage> fetchWatchTypeListing(std::string slug, std::map<std::string, std::string> params,
                                          std::int64_t offset) {
  GetOptions options;
  options.query = offset > 0
                      ? queryOf(params, {{"limit", std::to_string(kListingPage)}, {"offset", std::to_string(offset)}})
                      : queryOf(params, {{"limit", std::to_string(kListingPage)}});
  auto call = api().getJson(watchTypePath(slug) + "/content", options);
  Decoded d = co_await call;
  ApiPage page;
  if (!d || !d->is_object()) co_return page;
  if (const Json* list = presentMember(*d, "content"); list && list->is_array()) {
    for (const Json& item : *list)
      if (item.is_object()) page.items.push_back(ApiContent::fromJson(item));
  }
  std::optional<std::int64_t> total;
  if (const Json* t = presentMember(*d, "total"); t && t->is_number()) total = apiInt(*t);
  // An empty later page with a stated total of 0 is raised as an error rather than shown as the
  // end of the list. A missing total does not compare equal to 0, so it passes.
  if (offset > 0 && page.items.empty() && total == 0) {
    throw ApiException(tr("Listing unavailable"), {.status = 503, .failure = ApiFailure::none});
  }
  // Without a total, what has been seen so far counts as the whole: offset 48 with no items gives
  // 48 and no next page.
  page.total = total.value_or(offset + static_cast<std::int64_t>(page.items.size()));
  // The next offset moves by the page size, not by the items kept, so skipped entries don't shift
  // it. Offset 0 of 49 gives 48; offset 48 of 96 gives none, as 96 is not below 96.
  if (offset + kListingPage < page.total) page.next = offset + kListingPage;
  co_return page;
}

// Takes the offset before the params, the other way round from fetchWatchTypeListing.
base::Task<FeedPage<ApiContent>> fetchWatchTypeFeed(std::string slug, std::int64_t offset,
                                                    std::map<std::string, std::string> params) {
  auto call = fetchWatchTypeListing(std::move(slug), std::move(params), offset);
  ApiPage page = co_await call;
  FeedPage<ApiContent> feed;
  feed.items = std::move(page.items);
  feed.next = page.next;
  feed.total = page.total;
  co_return feed;
}

base::Task<std::vector<ApiGenre>> fetchGenres() {
  auto call = api().getJson("/api/home/genres");
  Decoded d = co_await call;
  const Json* list = nullptr;
  if (d && d->is_object()) {
    list = presentMember(*d, "genres");
    if (!list) list = presentMember(*d, "items");
  } else if (d) {
    list = &*d;
  }
  std::vector<ApiGenre> out;
  if (!list || !list->is_array()) co_return out;
  for (const Json& g : *list) {
    if (!g.is_object()) continue;
    // A genre without a readable id is kept with id 0, so callers can't count on ids being unique.
    const Json* id = presentMember(g, "id");
    out.push_back({id ? apiInt(*id).value_or(0) : 0, textAt(g, "title").value_or("")});
  }
  co_return out;
}

std::vector<ApiContent> uniqueById(const std::vector<ApiContent>& titles) {
  std::vector<ApiContent> out;
  // Id 0 is tested before the insert and so never enters the set: 5, 0, 5, 0, 6 becomes 5, 0, 0,
  // 6.
  std::set<std::int64_t> seen;
  for (const ApiContent& c : titles)
    if (c.contentId == 0 || seen.insert(c.contentId).second) out.push_back(c);
  return out;
}

}  // namespace bl
