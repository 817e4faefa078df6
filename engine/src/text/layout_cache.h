#pragma once
// Laid-out Pango layouts shared by paragraphs of equal content (text, attributes, alignment)
// under equal line settings (width, wrapping, ellipsis, height): a card's "7.5" or a heading
// measured and then shown is itemized, shaped and broken into lines once. A layout the cache
// holds is never set up again, so every paragraph holding it sees the same lines. Main loop only.

#include <pango/pango.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace ui::detail {

struct LineSettings {
  int width = -1;
  PangoWrapMode wrap = PANGO_WRAP_WORD_CHAR;
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
  int height = -1;
};

class LayoutCache {
 public:
  static LayoutCache& instance();

  // Notes what a fresh layout holds (its text, attributes and alignment set), which layouts of
  // equal content are found by.
  static void noteContent(PangoLayout* layout);
  // A layout of current's content under s: one from the cache, or else current itself set up (when
  // nothing else holds it) or a copy of it. Takes the caller's reference to current and gives
  // one on what it answers.
  PangoLayout* take(PangoLayout* current, const LineSettings& s);

  // Layouts set up and laid out, and layouts found already laid out (tests).
  int made() const { return _made; }
  int shared() const { return _shared; }
  // Off, every paragraph sets up its own layout (tests compare the two).
  void setEnabled(bool on);

 private:
  void keep(const std::string& key, PangoLayout* layout);

  static constexpr std::size_t kMax = 2048;
  bool _enabled = true;
  std::list<std::pair<std::string, PangoLayout*>> _order;
  std::unordered_map<std::string, std::list<std::pair<std::string, PangoLayout*>>::iterator> _index;
  int _made = 0;
  int _shared = 0;
};

}  // namespace ui::detail
