#pragma once
// The sheet that deletes the viewer's account: what goes, a six-digit code
// e-mailed to the account, and the deletion as soon as the code is complete;
// then sign-out, the Home tab and a notice on the page below.
//
//   co_await showDeleteAccountSheet(cx, email);

#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace ui {
class Context;
}

namespace bl {

base::Task<> showDeleteAccountSheet(ui::Context& cx, std::string email);

// The address as the code steps show it: "ab•••@host"; whole without an "@"
// or when it starts with one.
std::string maskEmail(const std::string& email);

}  // namespace bl
