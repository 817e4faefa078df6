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
base::Task<MyList> createList(std::string name, std::string visibility = "private");
base::Task<> addListItem(std::int64_t listId, std::int64_t contentId);
base::Task<> removeListItem(std::int64_t listId, std::int64_t contentId);

}  // namespace bl
