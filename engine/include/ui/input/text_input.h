#pragma once
// Where typed text goes: the focused text field registers itself as the stage's client; the
// window's input method (GtkIMContext) sends compositions and commits to it.

#include <optional>
#include <string>

#include "ui/geometry.h"

namespace ui {

class TextInputClient {
 public:
  virtual ~TextInputClient() = default;
  // The composition being typed (empty when it closed without a commit); cursor in bytes, -1 at the end.
  virtual void imPreedit(const std::string& text, int cursor) = 0;
  // Final text from the input method; it ends any composition.
  virtual void imCommit(const std::string& text) = 0;
  // Replaces the whole text (tests, and restoring an edit).
  virtual void replaceAll(const std::string& text) = 0;
  // Where the caret is, in window coordinates, for the input method's window.
  virtual std::optional<Rect> caretRect() const = 0;
};

}  // namespace ui
