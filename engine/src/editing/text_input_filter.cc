/*
 * Builds filters that take the value before an edit and the proposed one, and return the value to
 * keep. The character filters rebuild the text while carrying the selection's byte offsets along,
 * and the length limit cuts or refuses the edit. applyFilters hands each filter the previous one's
 * result, but the same earlier value.
 */
#include "ui/editing/text_input_filter.h"

#include <glib.h>

#include <algorithm>

namespace ui {

namespace {

// Rewrites the text one character at a time (map answers what a character becomes, "" to
// drop it) and moves the selection's ends with the characters around them.
TextValue mapCharacters(const TextValue& v, const std::function<std::string(gunichar)>& map) {
  TextValue out;
  const std::string& t = v.text;
  int base = -1, extent = -1;
  // Runs once more at the end of the text, so a selection end lying there is mapped too. With
  // "a1b", the caret at 2 and digits dropped, the caret becomes 1.
  for (std::size_t at = 0; at <= t.size();) {
    if (int(at) == v.selection.base) base = int(out.text.size());
    if (int(at) == v.selection.extent) extent = int(out.text.size());
    if (at == t.size()) break;
    const char* next = g_utf8_next_char(t.c_str() + at);
    out.text += map(g_utf8_get_char(t.c_str() + at));
    at = std::size_t(next - t.c_str());
  }
  // An end that met no character boundary, such as -1, goes to the end of the new text.
  const int end = int(out.text.size());
  out.selection = {base < 0 ? end : base, extent < 0 ? end : extent};
  return out;
}

std::string utf8(gunichar c) {
  char buf[8] = {};
  return std::string(buf, std::size_t(g_unichar_to_utf8(c, buf)));
}

}  // namespace

TextInputFilter allowOnly(std::function<bool(char32_t)> keep) {
  return [keep = std::move(keep)](const TextValue&, TextValue next) {
    return mapCharacters(next, [&](gunichar c) { return keep(char32_t(c)) ? utf8(c) : std::string(); });
  };
}

TextInputFilter upperCase() {
  return [](const TextValue&, TextValue next) {
    return mapCharacters(next, [](gunichar c) {
      // The result can be longer than one character: "ß" becomes "SS".
      gchar* up = g_utf8_strup(utf8(c).c_str(), -1);
      std::string s(up);
      g_free(up);
      return s;
    });
  };
}

TextInputFilter lengthLimit(int chars) {
  return [chars](const TextValue& before, TextValue next) {
    const long n = TextEditingController::charCount(next.text);
    if (n <= chars) return next;
    // A text already full refuses the edit whole, selection included. Otherwise the new text is
    // cut: with a limit of 5, "abc" becoming "abcdefg" gives "abcde".
    if (TextEditingController::charCount(before.text) >= chars) return before;
    const char* end = g_utf8_offset_to_pointer(next.text.c_str(), chars);
    next.text.resize(std::size_t(end - next.text.c_str()));
    const int size = int(next.text.size());
    next.selection = {std::min(next.selection.base, size), std::min(next.selection.extent, size)};
    return next;
  };
}

TextValue applyFilters(const std::vector<TextInputFilter>& filters, const TextValue& before, TextValue next) {
  for (const TextInputFilter& f : filters) next = f(before, std::move(next));
  return next;
}

}  // namespace ui
