/*
 * Holds the editing model behind a text field: UTF-8 text, a selection in byte offsets, an open
 * composition kept apart from the text, and undo and redo stacks. After construction, text and
 * selection change through apply, which clamps, stores and then notifies. Undoable edits call
 * remember before apply, so the snapshot holds the state to go back to. The file also picks the
 * clipboard at run time: a test override, GTK's when there is a display, or one in memory.
 */
#include "ui/editing/text_editing.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>

namespace ui {

namespace {
bool isWordChar(const std::string& s, int offset) {
  gunichar c = g_utf8_get_char(s.c_str() + offset);
  return g_unichar_isalnum(c) || c == '_';
}
}  // namespace

TextEditingController::TextEditingController(std::string text)
    : _text(std::move(text)), _selection(TextSelection::collapsed(int(_text.size()))) {
  // The GLib UTF-8 helpers used below expect valid input, so invalid starting text is dropped and
  // the selection reset with it.
  if (!g_utf8_validate(_text.c_str(), long(_text.size()), nullptr)) _text.clear(), _selection = {};
}

long TextEditingController::charCount(const std::string& s) { return g_utf8_strlen(s.c_str(), long(s.size())); }

// Replaces the whole text as a fresh start: the history is cleared, so this cannot be undone.
// Invalid UTF-8 is refused before anything changes, which keeps the old text and its history.
void TextEditingController::setText(std::string text) {
  if (!g_utf8_validate(text.c_str(), long(text.size()), nullptr)) return;
  _undo.clear();
  _redo.clear();
  _lastWasTyping = false;
  // The caret's place is read before the text moves away.
  const int end = int(text.size());
  apply(std::move(text), TextSelection::collapsed(end));
}

// Both comparisons are made before the move, and both fields are stored before any listener runs,
// so a text listener already sees the matching selection. Offsets are clamped to the text, for
// example 9 becomes 5 in a 5-byte text, but not moved to a character boundary; callers must pass
// boundaries.
void TextEditingController::apply(std::string text, TextSelection sel) {
  const int n = int(text.size());
  sel.base = std::clamp(sel.base, 0, n);
  sel.extent = std::clamp(sel.extent, 0, n);
  const bool textChanged = text != _text;
  const bool selChanged = !(sel == _selection);
  _text = std::move(text);
  _selection = sel;
  if (textChanged) _textChanges.notify();
  if (selChanged) _selectionChanges.notify();
}

void TextEditingController::setSelection(TextSelection s) {
  _lastWasTyping = false;
  apply(_text, s);
}

std::string TextEditingController::selectedText() const {
  return _text.substr(std::size_t(_selection.start()), std::size_t(_selection.end() - _selection.start()));
}

void TextEditingController::setComposing(std::string preedit, int cursor) {
  const bool was = _composing;
  _composing = true;
  _preedit = std::move(preedit);
  // A negative cursor means the end of the preedit; other values are byte offsets capped at its
  // length.
  _preeditCursor = cursor < 0 ? int(_preedit.size()) : std::min(cursor, int(_preedit.size()));
  if (!was || true) _compositionChanges.notify();
}

void TextEditingController::endComposing() {
  if (!_composing) return;
  _composing = false;
  _preedit.clear();
  _preeditCursor = 0;
  _compositionChanges.notify();
}

// Must run before the change, since it saves the current state. Typing "a", "b", "c" in a row
// pushes one snapshot, the state before "a"; a deletion or a moveTo in between clears the flag and
// starts a new step. Past 100 snapshots the oldest is dropped. A new edit also empties the redo
// stack, whose states no longer follow from the text.
void TextEditingController::remember(bool typing) {
  // A run of typing undoes as one edit.
  if (!(typing && _lastWasTyping)) {
    _undo.push_back({_text, _selection});
    if (_undo.size() > 100) _undo.erase(_undo.begin());
  }
  _redo.clear();
  _lastWasTyping = typing;
}

void TextEditingController::replaceSelection(const std::string& with, std::optional<int> maxLength, bool typing) {
  std::string insert = with;
  if (!g_utf8_validate(insert.c_str(), long(insert.size()), nullptr)) return;
  const int s = _selection.start(), e = _selection.end();
  if (maxLength) {
    // The limit counts characters, not bytes, and the selected ones do not count because they are
    // about to go. With a limit of 5, "hello" and "ll" selected, 3 are kept, so there is room for
    // 2 and "abc" is cut to "ab". Text already over the limit gives room 0, not a negative number.
    const long kept = charCount(_text) - charCount(_text.substr(std::size_t(s), std::size_t(e - s)));
    const long room = std::max(0L, long(*maxLength) - kept);
    if (charCount(insert) > room) {
      const char* end = g_utf8_offset_to_pointer(insert.c_str(), room);
      insert.resize(std::size_t(end - insert.c_str()));
    }
  }
  // Nothing goes in and nothing goes out, so no undo step is recorded.
  if (insert.empty() && s == e) return;
  remember(typing);
  std::string next = _text.substr(0, std::size_t(s)) + insert + _text.substr(std::size_t(e));
  apply(std::move(next), TextSelection::collapsed(s + int(insert.size())));
}

void TextEditingController::edit(std::string text, TextSelection sel, bool typing) {
  if (!g_utf8_validate(text.c_str(), long(text.size()), nullptr)) return;
  // Unchanged text is only a selection change and leaves the undo and redo stacks alone.
  if (text == _text) return setSelection(sel);
  remember(typing);
  apply(std::move(text), sel);
}

void TextEditingController::deleteBackward(bool word) {
  // A selection is deleted as a whole, whether or not a word was asked for.
  if (!_selection.isCollapsed()) return replaceSelection("");
  const int at = _selection.extent;
  const int from = word ? prevWord(at) : prevChar(at);
  if (from == at) return;
  remember(false);
  apply(_text.substr(0, std::size_t(from)) + _text.substr(std::size_t(at)), TextSelection::collapsed(from));
}

void TextEditingController::deleteForward(bool word) {
  if (!_selection.isCollapsed()) return replaceSelection("");
  const int at = _selection.extent;
  const int to = word ? nextWord(at) : nextChar(at);
  if (to == at) return;
  remember(false);
  apply(_text.substr(0, std::size_t(at)) + _text.substr(std::size_t(to)), TextSelection::collapsed(at));
}

bool TextEditingController::undo() {
  if (_undo.empty()) return false;
  // The current state is pushed by hand because remember would empty the redo stack. redo mirrors
  // this with the stacks swapped.
  _redo.push_back({_text, _selection});
  Snapshot s = std::move(_undo.back());
  _undo.pop_back();
  _lastWasTyping = false;
  apply(std::move(s.text), s.selection);
  return true;
}

bool TextEditingController::redo() {
  if (_redo.empty()) return false;
  _undo.push_back({_text, _selection});
  Snapshot s = std::move(_redo.back());
  _redo.pop_back();
  _lastWasTyping = false;
  apply(std::move(s.text), s.selection);
  return true;
}

int TextEditingController::prevChar(int offset) const {
  if (offset <= 0) return 0;
  const char* p = g_utf8_find_prev_char(_text.c_str(), _text.c_str() + offset);
  return p ? int(p - _text.c_str()) : 0;
}

int TextEditingController::nextChar(int offset) const {
  if (offset >= int(_text.size())) return int(_text.size());
  return int(g_utf8_next_char(_text.c_str() + offset) - _text.c_str());
}

// Skips separators to the left, then the word before them. In "foo, bar", offset 8 goes to 5, and
// 5 goes to 0. nextWord does the same to the right and so stops at word ends: 0 goes to 3, and 3
// to 8.
int TextEditingController::prevWord(int offset) const {
  int o = offset;
  while (o > 0 && !isWordChar(_text, prevChar(o))) o = prevChar(o);
  while (o > 0 && isWordChar(_text, prevChar(o))) o = prevChar(o);
  return o;
}

int TextEditingController::nextWord(int offset) const {
  const int n = int(_text.size());
  int o = offset;
  while (o < n && !isWordChar(_text, o)) o = nextChar(o);
  while (o < n && isWordChar(_text, o)) o = nextChar(o);
  return o;
}

void TextEditingController::moveTo(int offset, bool extend) {
  _lastWasTyping = false;
  offset = std::clamp(offset, 0, int(_text.size()));
  apply(_text, extend ? TextSelection{_selection.base, offset} : TextSelection::collapsed(offset));
}

void TextEditingController::moveLeft(bool word, bool extend) {
  // Without Shift or Ctrl, a selection collapses to its left edge instead of moving by a
  // character: 3 to 7 becomes 3.
  if (!extend && !_selection.isCollapsed() && !word) return moveTo(_selection.start(), false);
  const int at = _selection.extent;
  moveTo(word ? prevWord(at) : prevChar(at), extend);
}

void TextEditingController::moveRight(bool word, bool extend) {
  if (!extend && !_selection.isCollapsed() && !word) return moveTo(_selection.end(), false);
  const int at = _selection.extent;
  moveTo(word ? nextWord(at) : nextChar(at), extend);
}

void TextEditingController::selectAll() { apply(_text, {0, int(_text.size())}); }

// Grows in both directions from a word character; elsewhere it takes the single character at the
// offset. In "foo, bar", offset 6 selects 5 to 8 and offset 3 selects 3 to 4. At the end of the
// text the selection is empty.
void TextEditingController::selectWordAt(int offset) {
  offset = std::clamp(offset, 0, int(_text.size()));
  int s = offset, e = offset;
  if (offset < int(_text.size()) && isWordChar(_text, offset)) {
    while (s > 0 && isWordChar(_text, prevChar(s))) s = prevChar(s);
    while (e < int(_text.size()) && isWordChar(_text, e)) e = nextChar(e);
  } else {
    e = nextChar(offset);
  }
  _lastWasTyping = false;
  apply(_text, {s, e});
}

int TextEditingController::lineStart(int offset) const {
  if (offset <= 0) return 0;
  // The search starts one byte earlier, so a newline right at the offset ends this line instead of
  // starting it: in "ab\ncd", offset 2 gives 0 and offset 3 gives 3.
  const std::size_t p = _text.rfind('\n', std::size_t(offset - 1));
  return p == std::string::npos ? 0 : int(p + 1);
}

int TextEditingController::lineEnd(int offset) const {
  const std::size_t p = _text.find('\n', std::size_t(std::max(0, offset)));
  return p == std::string::npos ? int(_text.size()) : int(p);
}

// ---- clipboard

namespace {

// Answers inside the requestText call itself, with nullopt until something has been set.
class MemoryClipboard final : public Clipboard {
 public:
  void setText(const std::string& text) override { _text = text; }
  void requestText(std::function<void(std::optional<std::string>)> done) override { done(_text); }

 private:
  std::optional<std::string> _text;
};

class GtkTextClipboard final : public Clipboard {
 public:
  void setText(const std::string& text) override {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), int(text.size()));
  }
  void requestText(std::function<void(std::optional<std::string>)> done) override {
    // GTK answers through a C callback that carries one pointer, possibly after this call has
    // returned, so the function is kept on the heap and the callback deletes it once it has run.
    auto* fn = new std::function<void(std::optional<std::string>)>(std::move(done));
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          auto* f = static_cast<std::function<void(std::optional<std::string>)>*>(data);
          (*f)(text ? std::optional<std::string>(text) : std::nullopt);
          delete f;
        },
        fn);
  }
};

Clipboard*& testClipboard() {
  static Clipboard* c = nullptr;
  return c;
}

}  // namespace

Clipboard& clipboard() {
  if (Clipboard* c = testClipboard()) return *c;
  if (gdk_display_get_default()) {
    static GtkTextClipboard gtk;
    return gtk;
  }
  static MemoryClipboard memory;
  return memory;
}

// The pointer is not owned: it must stay valid until it is replaced, and null brings back the
// normal choice.
void setClipboardForTesting(Clipboard* c) { testClipboard() = c; }

}  // namespace ui
