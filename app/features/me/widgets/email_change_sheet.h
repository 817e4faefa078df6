#pragma once
// The sheet that changes the account's e-mail address in three steps: a code
// sent to the current address, the new address, and a code sent there. The
// new address goes to onChanged.
//
//   co_await showEmailChangeSheet(cx, email, [&](std::string next) { shown = next; });

#include <functional>
#include <string>

#include "base/async/task.h"

namespace ui {
class Context;
}

namespace bl {

base::Task<> showEmailChangeSheet(ui::Context& cx, std::string email, std::function<void(std::string)> onChanged);

}  // namespace bl
