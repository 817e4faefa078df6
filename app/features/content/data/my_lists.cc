/*
 * Wraps the list endpoints in coroutines and turns their JSON into MyList values. Reading is
 * lenient: missing or mistyped fields become defaults, so one odd entry does not spoil a page.
 * Changing calls build their body here and trim the text first. Errors from the service pass
 * through to the caller, and createList() has its own way of finding the list when the answer does
 * not contain it.
 */
#include "features/content/data/my_lists.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

using base::Json;

namespace {

// Later edit first, then the higher id.
bool newerList(const MyList& a, const MyList& b) {
  // Stamps are compared as text, and a missing one counts as empty, so it sorts after any dated
  // list.
  if (a.updatedAt != b.updatedAt) return a.updatedAt.value_or("") > b.updatedAt.value_or("");
  return a.id > b.id;
}

}  // namespace

// Anything but an object gives a default list with id 0.
MyList MyList::fromJson(const Json& j) {
  MyList l;
  if (!j.is_object()) return l;
  l.id = numericAt(j, "id").value_or(0);
  l.name = textAt(j, "name").value_or("");
  l.itemCount = numericAt(j, "itemCount").value_or(0);
  l.visibility = textAt(j, "visibility");
  l.description = textAt(j, "description");
  l.updatedAt = textAt(j, "updatedAt");
  if (!l.updatedAt) l.updatedAt = textAt(j, "createdAt");
  if (auto it = j.find("previewPosters"); it != j.end() && it->is_array())
    for (const Json& p : *it)
      if (p.is_string()) l.previewPosters.push_back(p.get<std::string>());
  return l;
}

// Accepts a bare array or an object with "items"; no answer, or another shape, gives an empty
// page.
MyListsPage parseMyListsPage(const std::optional<Json>& answer) {
  MyListsPage page;
  if (!answer) return page;
  const Json* items = answer->is_array() ? &*answer : nullptr;
  if (answer->is_object()) {
    if (auto it = answer->find("items"); it != answer->end() && it->is_array()) items = &*it;
  }
  if (items) {
    for (const Json& item : *items) page.items.push_back(MyList::fromJson(item));
  }
  // The fallback when "total" is absent or not a number: two items without a total give 2, and
  // with a total of 40 give 40.
  page.total = std::int64_t(page.items.size());
  if (const Json* total = answer->is_object() ? presentMember(*answer, "total") : nullptr)
    page.total = apiInt(*total).value_or(page.total);
  if (answer->is_object()) {
    if (auto it = answer->find("hasMore"); it != answer->end() && it->is_boolean()) page.hasMore = it->get<bool>();
  }
  return page;
}

base::Task<MyListsPage> fetchMyLists(MyListsOptions o) {
  GetOptions get{.query = QueryMap{{"limit", std::to_string(o.limit)}, {"offset", std::to_string(o.offset)}}};
  auto call = api().getJson("/api/lists", std::move(get));
  co_return parseMyListsPage(co_await call);
}

base::Task<MyList> createList(std::string name, NewListOptions o) {
  Json body{{"name", trimText(name)}};
  if (std::string d = trimText(o.description.value_or("")); !d.empty()) body["description"] = d;
  body["visibility"] = o.visibility;
  // Copied in its trimmed form before the body is moved away, since the lookup below compares it
  // with the names the service returns.
  const std::string wanted = body["name"].get<std::string>();
  auto call = api().postJson("/api/lists", std::move(body));
  const auto answer = co_await call;
  if (answer && answer->is_object()) co_return MyList::fromJson(*answer);
  // The service took the list but did not say which: a retry would make a second one.
  auto again = fetchMyLists();
  // Default options: only the first 12 lists are searched.
  const MyListsPage page = co_await again;
  // Points into page.items, so the page must live until the list is copied out.
  const MyList* newest = nullptr;
  for (const MyList& l : page.items)
    if (l.name == wanted && (!newest || newerList(l, *newest))) newest = &l;
  if (!newest) throw ApiException(tr("The server did not return the new list."));
  co_return *newest;
}

base::Task<MyList> updateList(std::int64_t id, std::optional<std::string> description, std::string name,
                              std::string visibility) {
  Json body{{"name", trimText(name)}};
  std::string d = trimText(description.value_or(""));
  // Sent as null when empty, where createList() leaves the field out: null is what clears an
  // existing description.
  body["description"] = d.empty() ? Json(nullptr) : Json(d);
  body["visibility"] = visibility;
  auto call = api().putJson("/api/lists/" + std::to_string(id), std::move(body));
  const auto answer = co_await call;
  // Unlike createList(), there is no second fetch; an answer without the list is raised as an
  // error.
  if (!answer || !answer->is_object()) throw ApiException(tr("The server did not return the list."));
  co_return MyList::fromJson(*answer);
}

base::Task<> deleteList(std::int64_t id) {
  auto call = api().del("/api/lists/" + std::to_string(id));
  co_await call;
}

// The title's id goes in the body here, but in the path when removing.
base::Task<> addListItem(std::int64_t listId, std::int64_t contentId) {
  auto call = api().postJson("/api/lists/" + std::to_string(listId) + "/items", Json{{"contentId", contentId}});
  co_await call;
}

base::Task<> removeListItem(std::int64_t listId, std::int64_t contentId) {
  auto call = api().del("/api/lists/" + std::to_string(listId) + "/items/" + std::to_string(contentId));
  co_await call;
}

}  // namespace bl
