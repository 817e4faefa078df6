#pragma once
// Process-wide key handlers: they see every key of every window (down, up and
// repeat, with its modifiers) before the window's focus tree does, and are told
// whether a text field has the focus. A handler that answers true takes the key.
//
//   base::Subscription keys = ui::addGlobalKeyHandler([](const ui::KeyEvent& e, bool typing) {
//     return !typing && e.key == "t" && (e.down ? startTalking() : stopTalking(), true);
//   });

#include <functional>

#include "base/observe/subscription.h"
#include "ui/embed/input_events.h"

namespace ui {

using GlobalKeyHandler = std::function<bool(const KeyEvent& event, bool textFieldFocused)>;

// Handlers run in the order they were added; the first that takes the key ends it.
[[nodiscard]] base::Subscription addGlobalKeyHandler(GlobalKeyHandler handler);

// The stages call it for each key first (tests may too).
bool dispatchGlobalKey(const KeyEvent& event, bool textFieldFocused);

}  // namespace ui
