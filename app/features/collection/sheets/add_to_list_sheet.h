#pragma once
// Lets a list's owner search the catalogue and add titles to the list or take
// them out, one tap a title, each sent at once; answers how many titles were
// added and removed, however the sheet closes.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "core/api/api_content.h"
#include "ui/editing/text_editing.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

struct ListEdits {
  int added = 0;
  int removed = 0;
  bool operator==(const ListEdits&) const = default;
};

base::Task<ListEdits> showAddToListSheet(ui::Context& cx, std::set<std::int64_t> initialIds, std::int64_t listId,
                                         std::string listName);

// What the service accepted so far; the opener reads it when the sheet has gone.
struct ListMembership {
  std::set<std::int64_t> initial;
  std::set<std::int64_t> inList;
  ListEdits edits() const;
};

class AddToListSheet : public ui::StatefulView {
 public:
  static constexpr std::int64_t kDebounceMs = 300;
  AddToListSheet(std::int64_t listId, std::string listName, std::shared_ptr<ListMembership> membership, bool asDialog)
      : StatefulView(ui::Key("add-to-list-sheet")),
        listId(listId),
        listName(std::move(listName)),
        membership(std::move(membership)),
        asDialog(asDialog) {}
  const std::int64_t listId;
  const std::string listName;
  const std::shared_ptr<ListMembership> membership;
  const bool asDialog;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class AddToListSheetState : public ui::State<AddToListSheet> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;
  void onChanged(const std::string& text);
  base::Task<> toggle(ApiContent title);

 private:
  base::Task<> search(std::string text);
  ui::Ref body(ui::Context& cx);
  ui::Ref resultRow(ui::Context& cx, const ApiContent& t);

  std::unique_ptr<ui::TextEditingController> _controller;
  base::Timer _debounce;
  int _searchSeq = 0;
  std::optional<std::vector<ApiContent>> _results;
  bool _searching = false;
  std::exception_ptr _searchError;
  std::set<std::int64_t> _pending;
  ui::GlobalKey _messengerKey;
  base::AliveFlag _alive;
};

}  // namespace bl
