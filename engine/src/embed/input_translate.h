#pragma once
// GTK events to engine input events.

#include <gtk/gtk.h>

#include <optional>
#include <set>

#include "ui/embed/input_events.h"

namespace ui {

Modifiers modifiersOf(guint state);
PointerEvent translateButton(const GdkEventButton* e);
PointerEvent translateMotion(const GdkEventMotion* e);
PointerEvent translateCrossing(const GdkEventCrossing* e);
// None for the wheel steps X emulates beside smooth scrolling, and for empty ones.
std::optional<PointerEvent> translateScroll(const GdkEventScroll* e);
// keysDown: the keys held, to tell a repeat from a press.
KeyEvent translateKey(const GdkEventKey* e, std::set<unsigned>& keysDown);

}  // namespace ui
