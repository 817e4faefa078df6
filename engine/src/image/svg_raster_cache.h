#pragma once
// SVG documents kept as pixels: a document is rendered once per device size and sub-pixel
// position, and later draws lay those pixels down, so an icon painted on every frame (or a
// hundred times in a list) is not rendered from its vectors each time. Main loop only.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ui/geometry.h"

namespace ui::detail {

// Parsed SVG documents by their text, least recently drawn dropped first. Main loop only.
class SvgHandles {
 public:
  static SvgHandles& instance();
  // The parsed document, or null when it does not parse.
  RsvgHandle* get(const std::string& doc);
  // Documents parsed so far.
  int parsed() const { return _parsed; }

 private:
  static constexpr std::size_t kMax = 512;
  std::list<std::pair<std::string, RsvgHandle*>> _order;
  std::unordered_map<std::string, std::list<std::pair<std::string, RsvgHandle*>>::iterator> _index;
  int _parsed = 0;
};

class SvgRasterCache {
 public:
  static SvgRasterCache& instance();
  ~SvgRasterCache();

  // Draws the parsed document h (whose text is `document`) into viewport on cr from kept pixels,
  // answering whether it rendered; none when cr's transform does more than scale evenly and move
  // (the caller draws vectors).
  std::optional<bool> draw(cairo_t* cr, RsvgHandle* h, const std::string& document, const Rect& viewport);

  // Rasters rendered so far (tests).
  int rendered() const { return _rendered; }
  void clear();

 private:
  struct Entry {
    std::string key;
    cairo_surface_t* pixels = nullptr;  // null: the document did not render
    std::size_t bytes = 0;
  };
  cairo_surface_t* render(RsvgHandle* h, double w, double h2, double fx, double fy);
  void trim();

  static constexpr std::size_t kMaxBytes = 8 << 20;
  static constexpr int kMargin = 2;  // device pixels around the viewport (antialiased edges)
  std::list<Entry> _order;
  std::unordered_map<std::string, std::list<Entry>::iterator> _index;
  std::size_t _bytes = 0;
  int _rendered = 0;
};

}  // namespace ui::detail
