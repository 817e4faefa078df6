#pragma once
// One user list's page: its titles through the collection page under a header
// with the name, a public marker, the owner's byline and the description; the
// owner adds, removes, edits and deletes, everyone else saves or unsaves.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/api_list.h"
#include "ui/view.h"

namespace bl {

struct ListPageInputs {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> description;
  std::int64_t itemCount = 0;
  bool owned = false;
  std::optional<std::string> owner;
  std::optional<std::string> ownerName;
  std::optional<std::string> ownerImage;
};

// Pushes the page; true when the list was deleted on it.
base::Task<std::optional<bool>> openList(ui::Context& cx, ListPageInputs inputs);

class ListScreen : public ui::StatefulView {
 public:
  explicit ListScreen(ListPageInputs in) : StatefulView(ui::Key("list-screen")), in(std::move(in)) {}
  const ListPageInputs in;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// "by Name  ·  3 items", or the count alone.
std::string listByline(const std::optional<std::string>& ownerName, std::int64_t count);
// "Added 2 titles, removed 1", "Added 1 title", "Removed 3 titles".
std::string listEditsLabel(int added, int removed);
// Whether the viewer may change a list: owned, or the same username (trimmed, lower case).
bool listEditable(bool owned, const std::optional<std::string>& owner, const std::optional<std::string>& viewer);

class ListScreenState : public ui::State<ListScreen> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;

  base::Task<> toggleSaved();
  base::Task<bool> removeTitle(std::int64_t contentId);
  base::Task<> addTitles();
  base::Task<> editList();
  base::Task<> deleteList();
  const std::optional<bool>& saved() const { return _saved; }
  int revision() const { return _revision; }

 private:
  base::Task<> loadSaved();
  base::Task<ApiPage> load();
  bool canAdd() const;
  ui::Ref header(ui::Context& cx);

  std::optional<ApiListDetail> _detail;
  std::string _name;
  std::optional<std::string> _description;
  std::int64_t _itemCount = 0;
  std::optional<std::string> _visibility;
  std::optional<bool> _saved;
  bool _saving = false;
  int _revision = 0;
  // Saved marks read while a save was on its way: the tap since the read began stands.
  int _savedTaps = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
