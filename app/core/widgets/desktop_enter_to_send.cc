/*
 * Decides for one key event whether it sends, breaks the line or goes on to the field, and puts
 * that decision ahead of the field with a Focus that takes no focus itself.
 */
#include "desktop_enter_to_send.h"

#include "core/widgets/desktop_layout.h"

namespace bl {

ui::KeyResult enterToSendKey(const DesktopEnterToSendOptions& o, const ui::KeyEvent& e) {
  if (!e.down || (e.key != "Return" && e.key != "KP_Enter")) return ui::KeyResult::ignored;
  ui::TextEditingController* c = o.controller;
  // This Enter belongs to the text being composed, so sending here would cut it off.
  if (c && c->composing() && !c->composingText().empty()) return ui::KeyResult::ignored;
  auto send = [&] {
    // A repeat is still handled, or holding Enter would reach the field.
    if (!e.repeat && o.onSend) o.onSend();
    return ui::KeyResult::handled;
  };
  if (o.mode == EnterSends::plain) {
    if (!e.modifiers.shift) return send();
    if (c) c->replaceSelection("\n");
    return ui::KeyResult::handled;
  }
  if (!e.modifiers.control) return ui::KeyResult::ignored;
  return send();
}

ui::Ref DesktopEnterToSend(DesktopEnterToSendOptions o, ui::Ref field) {
  return ui::Builder([o, field](ui::Context& cx) {
    if (!desktopLayout(cx)) return field;
    return ui::Focus({.canRequestFocus = false,
                      .skipTraversal = true,
                      .onKeyPreview = [o](const ui::KeyEvent& e) { return enterToSendKey(o, e); }},
                     field);
  });
}

}  // namespace bl
