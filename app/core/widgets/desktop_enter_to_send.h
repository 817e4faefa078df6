#pragma once
// Enter-to-send for message fields on the desktop layout. `plain`: Enter
// sends, Shift+Enter breaks the line; `withModifier`: Ctrl+Enter sends, Enter
// breaks the line. A held Enter sends once; while an input method composes,
// Enter is the field's. Outside the desktop layout the field alone.
//
//   bl::DesktopEnterToSend({.controller = &draft, .onSend = send}, ui::TextField({.controller = &draft, ...}))

#include <functional>

#include "ui/editing/text_editing.h"
#include "ui/embed/input_events.h"
#include "ui/focus/focus.h"
#include "ui/view.h"

namespace bl {

enum class EnterSends { plain, withModifier };

struct DesktopEnterToSendOptions {
  ui::TextEditingController* controller = nullptr;
  std::function<void()> onSend;
  EnterSends mode = EnterSends::plain;
};

ui::Ref DesktopEnterToSend(DesktopEnterToSendOptions o, ui::Ref field);

// What the wrapper does with one key event of its field.
ui::KeyResult enterToSendKey(const DesktopEnterToSendOptions& o, const ui::KeyEvent& e);

}  // namespace bl
