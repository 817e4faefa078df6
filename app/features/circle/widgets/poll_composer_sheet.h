#pragma once
// The sheet in which a poll is written: a question and two to six options.

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

struct PollDraft {
  std::vector<std::string> options;  // trimmed, the empty ones left out
  std::string question;              // trimmed
};

base::Task<std::optional<PollDraft>> showPollComposer(ui::Context& cx);

}  // namespace bl
