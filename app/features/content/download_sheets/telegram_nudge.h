#pragma once
// The sheet that asks a Premium viewer to link Telegram to the account before
// a Telegram file opens, shown at most once a viewer in a run (the rule sits
// with the Telegram route).

#include <optional>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

enum class NudgeChoice { connect, carryOn };

class TelegramNudgeSheet : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context& cx) const override;
};

// Nothing when the viewer dismissed the sheet.
base::Task<std::optional<NudgeChoice>> showTelegramNudge(ui::Context& cx);

}  // namespace bl
