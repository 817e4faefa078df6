#include "features/content/data/my_lists.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"
#include "core/utils/pattern.h"

namespace bl {

using base::Json;

MyList MyList::fromJson(const Json& j) {
  MyList l;
  if (!j.is_object()) return l;
  l.id = numericAt(j, "id").value_or(0);
  l.name = textAt(j, "name").value_or("");
  l.itemCount = numericAt(j, "itemCount").value_or(0);
  l.visibility = textAt(j, "visibility");
  return l;
}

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
  page.total = answer->is_object() ? numericAt(*answer, "total").value_or(std::int64_t(page.items.size()))
                                   : std::int64_t(page.items.size());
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

base::Task<MyList> createList(std::string name, std::string visibility) {
  auto call = api().postJson("/api/lists", Json{{"name", trimText(name)}, {"visibility", visibility}});
  const auto answer = co_await call;
  if (!answer || !answer->is_object()) throw ApiException("The server did not return the new list.");
  co_return MyList::fromJson(*answer);
}

base::Task<> addListItem(std::int64_t listId, std::int64_t contentId) {
  auto call = api().postJson("/api/lists/" + std::to_string(listId) + "/items", Json{{"contentId", contentId}});
  co_await call;
}

base::Task<> removeListItem(std::int64_t listId, std::int64_t contentId) {
  auto call = api().del("/api/lists/" + std::to_string(listId) + "/items/" + std::to_string(contentId));
  co_await call;
}

}  // namespace bl
