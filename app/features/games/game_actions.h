#pragma once
// What every game screen does the same way: sharing a result and sending a
// signed-out viewer to sign in.

#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

// Shares the text; where sharing copies it (on Linux), says "Link copied".
void shareGameText(ui::Context& cx, std::string text);

// Opens the sign-in screen over the game; answers whether a viewer is signed in once it closes.
base::Task<bool> signInFromGame(ui::Context& cx);

}  // namespace bl
