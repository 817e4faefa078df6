#pragma once
// Text fields on Pango: single or multi-line (growing from minLines to maxLines), hint, obscured
// text, max length, caret and selection, mouse and keyboard selection, clipboard, undo, input
// methods, and submit actions. SelectableText is the read-only, selectable kind.
//
//   ui::TextEditingController query;
//   ui::TextField({.controller = &query, .hint = "Search", .action = ui::TextInputAction::search,
//                  .onSubmitted = [&](const std::string& q) { run(q); }})

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/editing/text_editing.h"
#include "ui/editing/text_input_filter.h"
#include "ui/focus/focus.h"
#include "ui/text.h"
#include "ui/view.h"

namespace ui {

enum class TextInputAction { done, search, send, go, next, newline };

struct TextFieldOptions {
  TextEditingController* controller = nullptr;  // else the field keeps its own
  FocusNode* focusNode = nullptr;
  std::string hint;
  TextStyle style;
  TextStyle hintStyle{.color = Color(0x80808080)};
  // Where the text (and the hint) lies along the field: start, center or end.
  TextAlign align = TextAlign::start;
  bool obscure = false;
  std::optional<int> maxLength;  // characters
  // Run in order on every edit of the viewer's (see text_input_filter.h).
  std::vector<TextInputFilter> filters;
  int minLines = 1;
  // None: grows without limit. 1: a single line that scrolls sideways.
  std::optional<int> maxLines = 1;
  bool autofocus = false;
  bool readOnly = false;
  TextInputAction action = TextInputAction::done;
  Color caretColor = Color(0xff0a84ff);
  Color selectionColor = Color(0x660a84ff);
  std::function<void(const std::string&)> onChanged;
  std::function<void(const std::string&)> onSubmitted;
  // Runs on Enter in place of the action's default.
  std::function<void()> onEditingComplete;
};
Ref TextField(TextFieldOptions o);

// Read-only text that the mouse and keyboard can select and copy.
Ref SelectableText(std::string text, TextStyle style = {});

}  // namespace ui
