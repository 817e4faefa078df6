#pragma once
// The Me screen's Library tab: the recently watched rail, the three mark sets
// with their counts, the saved pages, the request page and the viewer's own
// lists (the Created section, growing by five, and MyListsScreen, paging by
// scroll). Stateless but for the lists; the Me screen feeds it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/collection/data/list_item.h"
#include "features/content/data/interactions_store.h"
#include "features/content/data/my_lists.h"
#include "features/me/data/me_api.h"
#include "ui/view.h"

namespace bl {

struct LibraryInputs {
  std::optional<MeStats> stats;
  std::shared_ptr<const MyListsPage> lists;
  std::optional<std::vector<ApiContent>> recent;
  std::map<Interaction, int> deltas;
};
ui::Ref MeLibraryTab(LibraryInputs in);

// A list of the viewer's as the collection's card shows it.
ListItem myListItem(const MyList& list);
// Opens the list's page as the owner's; onDeleted runs when it was deleted there.
ui::Ref myListCard(const MyList& list, std::function<void()> onDeleted = {});
// " list" for one, " lists" otherwise, after the number.
std::string listCountText(std::int64_t n);

// The Created section: the first page handed in, five shown, five more at a time.
class MyListsSection : public ui::StatefulView {
 public:
  explicit MyListsSection(std::shared_ptr<const MyListsPage> page)
      : StatefulView(ui::Key("me-my-lists")), page(std::move(page)) {}
  const std::shared_ptr<const MyListsPage> page;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class MyListsSectionState : public ui::State<MyListsSection> {
 public:
  void initState() override { take(); }
  void didUpdateView(const MyListsSection& old) override {
    if (old.page != view().page) take();
  }
  ui::Ref build(ui::Context& cx) override;
  base::Task<> showMore();
  std::size_t shown() const { return _shown; }
  std::size_t held() const { return _lists.size(); }
  bool loading() const { return _loading; }

 private:
  void take();
  base::Task<> fetchPage();
  std::vector<MyList> _lists;
  std::int64_t _total = 0;
  bool _more = false, _loading = false;
  std::size_t _shown = 5;
  base::AliveFlag _alive;
};

// Every list of the viewer's, 24 a page as the end comes near, with Create List.
class MyListsScreen : public ui::StatefulView {
 public:
  MyListsScreen() : StatefulView(ui::Key("my-lists-screen")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class MyListsScreenState : public ui::State<MyListsScreen> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  const std::vector<MyList>& lists() const { return _lists; }
  std::int64_t total() const { return _total; }
  bool loading() const { return _loading; }
  void fetchMore();
  base::Task<> create();
  void dropped(std::int64_t id);

 private:
  base::Task<> fetchPage();
  std::vector<MyList> _lists;
  std::int64_t _total = 0;
  bool _more = true, _loading = false, _failed = false;
  base::AliveFlag _alive;
};

}  // namespace bl
