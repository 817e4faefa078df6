#pragma once
// Editable text: the controller that holds a field's text and selection, and the clipboard.
//
//   ui::TextEditingController c("draft");
//   auto a = c.textChanges().listen([&] { save(c.text()); });     // text only
//   auto b = c.selectionChanges().listen([&] { ... });             // caret or selection only
//   c.composing()   // an input-method composition is open: Enter belongs to it

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/observe/notifier.h"

namespace ui {

// Byte offsets into UTF-8 text, always at character boundaries. base stays put while extent moves.
struct TextSelection {
  int base = 0;
  int extent = 0;
  static TextSelection collapsed(int at) { return {at, at}; }
  int start() const { return base < extent ? base : extent; }
  int end() const { return base < extent ? extent : base; }
  bool isCollapsed() const { return base == extent; }
  bool operator==(const TextSelection&) const = default;
};

class TextEditingController {
 public:
  explicit TextEditingController(std::string text = {});
  TextEditingController(const TextEditingController&) = delete;
  TextEditingController& operator=(const TextEditingController&) = delete;

  const std::string& text() const { return _text; }
  // Replaces the text; the caret goes to the end. Not an undoable edit.
  void setText(std::string text);
  const TextSelection& selection() const { return _selection; }
  void setSelection(TextSelection s);
  std::string selectedText() const;

  base::Notifier& textChanges() { return _textChanges; }
  base::Notifier& selectionChanges() { return _selectionChanges; }

  // Input-method composition shown at the caret, not yet part of the text.
  bool composing() const { return _composing; }
  const std::string& composingText() const { return _preedit; }
  int composingCursor() const { return _preeditCursor; }
  void setComposing(std::string preedit, int cursor);
  void endComposing();
  base::Notifier& compositionChanges() { return _compositionChanges; }

  // ---- edits (undoable); maxLength (in characters) limits inserted text
  void replaceSelection(const std::string& with, std::optional<int> maxLength = std::nullopt, bool typing = false);
  // The whole text and selection at once, as one edit (input filters answer whole values).
  void edit(std::string text, TextSelection sel, bool typing = false);
  void deleteBackward(bool word);
  void deleteForward(bool word);
  bool undo();
  bool redo();

  // ---- caret moves
  void moveLeft(bool word, bool extend);
  void moveRight(bool word, bool extend);
  void moveTo(int offset, bool extend);
  void selectAll();
  void selectWordAt(int offset);
  // The start and end of the line holding offset ('\n' separated).
  int lineStart(int offset) const;
  int lineEnd(int offset) const;

  // UTF-8 helpers.
  int prevChar(int offset) const;
  int nextChar(int offset) const;
  int prevWord(int offset) const;
  int nextWord(int offset) const;
  static long charCount(const std::string& s);

 private:
  struct Snapshot {
    std::string text;
    TextSelection selection;
  };
  void apply(std::string text, TextSelection sel);
  void remember(bool typing);
  std::string _text;
  TextSelection _selection;
  std::string _preedit;
  int _preeditCursor = 0;
  bool _composing = false;
  std::vector<Snapshot> _undo, _redo;
  bool _lastWasTyping = false;
  base::Notifier _textChanges, _selectionChanges, _compositionChanges;
};

// The system clipboard (GTK's CLIPBOARD selection); a memory one where no display is open.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const std::string& text) = 0;
  // Answers with the text, or none when the clipboard holds no text.
  virtual void requestText(std::function<void(std::optional<std::string>)> done) = 0;
};
Clipboard& clipboard();
// Tests replace it; nullptr restores the default.
void setClipboardForTesting(Clipboard* c);

}  // namespace ui
