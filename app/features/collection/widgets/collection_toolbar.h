#pragma once
// The filter and sort bar above a collection: Filter and Sort buttons (and a
// clear button when anything is set), removable chips for the filters in
// force, and one of two panels under the buttons. It keeps no filter of its
// own: every control hands a whole new state to the owner's callback. Also the
// small shared controls the browse and Me screens use: the chip, the button,
// the year picker and its years.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kept_views.h"
#include "features/collection/data/collection_filters.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

struct FilterOptions {
  // 2026 down to 1950, newest first.
  static std::vector<int> years();
};

struct ToolbarChipOptions {
  std::string label;
  bool selected = false;
  std::function<void()> onTap;
  std::optional<IconData> leading, trailing;
  bool dimmed = false;
};
ui::Ref ToolbarChip(ToolbarChipOptions o, ui::Key key = {});

struct ToolbarButtonOptions {
  IconData icon;
  std::string label;
  bool active = false;
  std::function<void()> onTap;
  std::optional<std::string> badge;
  std::optional<IconData> trailing;
};
ui::Ref ToolbarButton(ToolbarButtonOptions o, ui::Key key = {});

class YearSelect : public ui::StatefulView {
 public:
  YearSelect(std::optional<int> year, std::function<void(std::optional<int>)> onChanged, ui::Key key = {})
      : StatefulView(std::move(key)), year(year), onChanged(std::move(onChanged)) {}
  const std::optional<int> year;
  const std::function<void(std::optional<int>)> onChanged;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class YearSelectState : public ui::State<YearSelect> {
 public:
  ui::Ref build(ui::Context& cx) override;
  base::Task<> openMenu();

 private:
  ui::GlobalKey _anchor;
  bool _open = false;
  base::AliveFlag _alive;
};

struct CollectionToolbarOptions {
  CollectionFilterState filters;
  std::function<void(CollectionFilterState)> onChanged;
  // Empty: no genre section.
  std::vector<std::string> genres;
  // None: all five types.
  std::optional<std::vector<std::string>> types;
};

class CollectionToolbarView : public ui::StatefulView {
 public:
  explicit CollectionToolbarView(CollectionToolbarOptions o, ui::Key key = {})
      : StatefulView(std::move(key)), o(std::move(o)) {}
  const CollectionToolbarOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref CollectionToolbar(CollectionToolbarOptions o, ui::Key key = {});

class CollectionToolbarState : public ui::State<CollectionToolbarView> {
 public:
  void didChangeDependencies() override;
  ui::Ref build(ui::Context& cx) override;
  bool filterOpen() const { return _filterOpen; }
  bool sortOpen() const { return _sortOpen; }

 private:
  void change(const CollectionFilterChanges& c);
  ui::Ref buttonRow(ui::Context& cx);
  ui::Ref chipRow(ui::Context& cx);
  // The chip at place i, shown with label, removes its filter from the filters of the moment.
  void removeChip(std::size_t i, const std::string& label);
  ui::Ref kept(const std::string& name, const std::string& look, std::function<ui::Ref(ui::Context&)> make);
  ui::Ref typeRow();
  ui::Ref genreRow();
  ui::Ref yearRow(ui::Context& cx);
  ui::Ref ratingRow();
  ui::Ref filterPanel(ui::Context& cx);
  ui::Ref sortPanel(ui::Context& cx);
  ui::Ref panel(bool open, const std::string& key, const std::function<ui::Ref()>& face);
  void toggle(bool& open, bool& other);
  ui::Ref voteRow(ui::Context& cx, int value, const std::string& hint, std::function<void(int)> set,
                  const std::string& key);

  bool _filterOpen = false;
  bool _sortOpen = false;
  bool _warmed = false;
  bool _panelsAhead = false;
  int _filterOpenings = 0;
  base::Subscription _ahead;
  // The panels' chips and pickers: a tap rebuilds the ones it changes.
  KeptViews _kept;
};

}  // namespace bl
