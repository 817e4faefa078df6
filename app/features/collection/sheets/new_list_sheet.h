#pragma once
// Creates a user list or edits one (name, description, visibility), sends it
// to the service itself and answers the list as the service returned it.

#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "features/content/data/my_lists.h"
#include "ui/editing/text_editing.h"
#include "ui/view.h"

namespace bl {

// None when the sheet closed without saving.
base::Task<std::optional<MyList>> showNewListSheet(ui::Context& cx, std::optional<MyList> edit = std::nullopt);

class NewListSheet : public ui::StatefulView {
 public:
  explicit NewListSheet(std::optional<MyList> edit) : StatefulView(ui::Key("new-list-sheet")), edit(std::move(edit)) {}
  const std::optional<MyList> edit;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class NewListSheetState : public ui::State<NewListSheet> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;
  bool canSave() const;
  base::Task<> create();

 private:
  bool editing() const { return view().edit.has_value(); }
  ui::Ref form(ui::Context& cx);
  ui::Ref visibilityOption(ui::Context& cx, const std::string& value);

  std::unique_ptr<ui::TextEditingController> _name, _description;
  std::string _visibility = "private";
  bool _busy = false;
  std::optional<std::string> _error;
  base::Subscription _nameChanges;
  base::AliveFlag _alive;
};

}  // namespace bl
