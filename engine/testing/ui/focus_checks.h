#pragma once
// Where the keyboard focus is, for screen tests.
//
//   EXPECT_TRUE(ui::focusWithin(t, ui::find::byKey(ui::Key("task:dt_12"))));

#include "ui/focus/focus.h"
#include "ui/input/input_hub.h"
#include "ui/tester.h"

namespace ui {

// True when the node holding the focus lies within what f finds (to a pixel).
inline bool focusWithin(Tester& t, const Finder& f) {
  FocusNode* p = t.stage().input().focus().primaryFocus();
  if (!p || !p->rect() || !t.exists(f)) return false;
  const Rect r = t.rect(f), in = *p->rect();
  return in.x >= r.x - 1 && in.y >= r.y - 1 && in.right() <= r.right() + 1 && in.bottom() <= r.bottom() + 1;
}

}  // namespace ui
