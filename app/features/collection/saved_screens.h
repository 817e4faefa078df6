/*
 * Declares two independent screens with their states; each state starts its load in initState and
 * draws from its optional items, its error and the counts. The items accessors expose what is
 * loaded, with no value until a first load succeeds.
 */
#pragma once
// The viewer's saved public lists and saved franchises, each on a page of its
// own with watched counts; a saved franchise can be unsaved from its card.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/collection/data/list_item.h"
#include "features/home/widgets/franchise_card.h"
#include "ui/view.h"

namespace bl {

class SavedListsScreen : public ui::StatefulView {
 public:
  explicit SavedListsScreen(ui::Key key = ui::Key("saved-lists")) : StatefulView(std::move(key)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SavedListsScreenState : public ui::State<SavedListsScreen> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  const std::optional<std::vector<ListItem>>& items() const { return _items; }

 private:
  base::Task<> load();
  base::Task<> loadProgress();
  base::Task<> open(ListItem l);

  // No value means not loaded yet, an empty vector means nothing is saved; build shows different
  // things for the two.
  std::optional<std::vector<ListItem>> _items;
  // Set only when a load fails with no items to show.
  std::exception_ptr _error;
  // Guards taken from this tell a coroutine, after a wait, whether the state still exists.
  base::AliveFlag _alive;
};

class SavedFranchisesScreen : public ui::StatefulView {
 public:
  explicit SavedFranchisesScreen(ui::Key key = ui::Key("saved-franchises")) : StatefulView(std::move(key)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SavedFranchisesScreenState : public ui::State<SavedFranchisesScreen> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  const std::optional<std::vector<FranchiseItem>>& items() const { return _items; }
  // Does nothing for a franchise without an id or before the items are loaded.
  base::Task<> unsave(FranchiseItem f);

 private:
  base::Task<> load();
  base::Task<> loadProgress();
  base::Task<> open(FranchiseItem f);
  ui::Ref grid(ui::Context& cx, double width);

  std::optional<std::vector<FranchiseItem>> _items;
  std::exception_ptr _error;
  // Watched counts by franchise id; a missing entry means unknown, not zero.
  std::map<std::int64_t, std::int64_t> _progress;
  base::AliveFlag _alive;
};

}  // namespace bl
