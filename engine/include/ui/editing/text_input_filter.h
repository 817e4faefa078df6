#pragma once
// Input filters of a text field: each edit the viewer makes (typing, pasting, an input
// method's commit, a reader setting the text) passes through the field's filters in order
// before it reaches the controller. A filter sees the value before the edit and the value
// it would make, and answers the value to keep.
//
//   ui::TextField({.filters = {ui::allowOnly(isCodeChar), ui::upperCase(), ui::lengthLimit(6)}})

#include <functional>
#include <vector>
#include <string>

#include "ui/editing/text_editing.h"

namespace ui {

struct TextValue {
  std::string text;
  TextSelection selection;
  bool operator==(const TextValue&) const = default;
};

using TextInputFilter = std::function<TextValue(const TextValue& before, TextValue next)>;

// Keeps only the characters (code points) for which keep answers true; the selection
// stays on the characters it was between.
TextInputFilter allowOnly(std::function<bool(char32_t)> keep);
// The whole text in upper case, the selection kept.
TextInputFilter upperCase();
// At most chars characters: a longer value is cut at its end, unless the text was already
// that long, in which case the edit is refused.
TextInputFilter lengthLimit(int chars);

TextValue applyFilters(const std::vector<TextInputFilter>& filters, const TextValue& before, TextValue next);

}  // namespace ui
