#pragma once
// The parts the circle sheets share: the frame with its title and Close
// button, the one-line input box, and the wide action bar.

#include <functional>
#include <string>

#include "ui/editing/text_editing.h"
#include "ui/view.h"

namespace bl {

struct CircleSheetFrame {
  std::string title;
  std::function<void()> onClose;  // none: Close is disabled
  ui::Refs children;
  // Of the window's height; the content scrolls within it.
  double maxHeightShare = 0.88;
  // A fixed share of the window's height instead (the body fills the rest).
  bool fixedHeight = false;
  std::string closeKey = "sheet-close";
};
ui::Ref circleSheet(CircleSheetFrame f);

struct CircleFieldOptions {
  ui::TextEditingController* controller = nullptr;
  std::string hint;
  bool autofocus = false;
  bool readOnly = false;
  std::function<void()> onSubmitted;
  std::string key;
};
ui::Ref circleField(CircleFieldOptions o);

// A full-width bar, 46 high, in the brand colour at 85 % when enabled and 30 % when not.
ui::Ref circleWideButton(const std::string& label, bool enabled, bool busy, std::function<void()> onTap,
                         const std::string& key);

// The small upper-cased heading of a sheet's section.
ui::Ref circleSheetLabel(const std::string& text);

}  // namespace bl
