#pragma once
// The sheet that puts a title into the viewer's lists: one row per list with a
// check mark that changes once the service has taken the change, and a row
// that creates a new list holding the title. It answers whether the title is
// in at least one list when closed by its button, none when dismissed.
//
//   std::optional<bool> inLists = co_await showListMembershipSheet(cx, 42);

#include <cstdint>
#include <optional>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

base::Task<std::optional<bool>> showListMembershipSheet(ui::Context& cx, std::int64_t contentId);

class ListMembershipSheet : public ui::StatefulView {
 public:
  explicit ListMembershipSheet(std::int64_t contentId) : contentId(contentId) {}
  const std::int64_t contentId;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// "1 item", "3 items".
std::string listItemCount(std::int64_t count);

}  // namespace bl
