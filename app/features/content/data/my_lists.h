#pragma once
// The viewer's own lists as the title page's list sheet uses them: a page of
// the lists, creating one, and adding or removing a title. Failures are raised.
//
//   MyListsPage page = co_await fetchMyLists({.limit = 100});
//   MyList made = co_await createList("Favourites");
//   co_await addListItem(made.id, 42);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct MyList {
  std::int64_t id = 0;
  std::string name;
  std::int64_t itemCount = 0;
  std::optional<std::string> visibility;
  std::optional<std::string> description;
  // "updatedAt", else "createdAt".
  std::optional<std::string> updatedAt;
  std::vector<std::string> previewPosters;
  bool isPrivate() const { return visibility == "private"; }
  static MyList fromJson(const base::Json& j);
};

struct MyListsPage {
  std::vector<MyList> items;
  std::int64_t total = 0;
  bool hasMore = false;
};

struct MyListsOptions {
  int limit = 12;
  int offset = 0;
};

MyListsPage parseMyListsPage(const std::optional<base::Json>& answer);
base::Task<MyListsPage> fetchMyLists(MyListsOptions options = {});
struct NewListOptions {
  // Trimmed; left out when empty or none.
  std::optional<std::string> description;
  std::string visibility = "private";
};
// A success answer that is not the list: the newest list of that name on the
// first page, as the service did make it; fails only when there is none.
base::Task<MyList> createList(std::string name, NewListOptions options = {});
// PUT of the whole list; an empty description clears it.
base::Task<MyList> updateList(std::int64_t id, std::optional<std::string> description, std::string name,
                              std::string visibility);
base::Task<> deleteList(std::int64_t id);
base::Task<> addListItem(std::int64_t listId, std::int64_t contentId);
base::Task<> removeListItem(std::int64_t listId, std::int64_t contentId);

}  // namespace bl
