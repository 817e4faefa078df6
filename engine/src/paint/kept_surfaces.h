#pragma once
// Surfaces drawn once and reused between frames, the most recently used first, within a bound on
// their bytes or their count. Main loop only.
#include <cairo.h>

#include <cstddef>
#include <list>
#include <utility>

namespace ui::detail {

// Lays pixels down 1:1 with their top left at device pixel (x, y), whatever cr's space: over
// the clip, or with fillPath within cr's path (kept in device space).
inline void layDownAtDevicePixel(cairo_t* cr, cairo_surface_t* pixels, double x, double y, bool fillPath = false) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, pixels, x, y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  if (fillPath) {
    cairo_fill(cr);
  } else {
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

template <class Key>
class KeptSurfaces {
 public:
  struct Bound {
    std::size_t maxBytes = 0;  // 0: no bound on bytes
    std::size_t maxCount = 0;  // 0: no bound on count
  };
  explicit KeptSurfaces(Bound bound) : _bound(bound) {}
  KeptSurfaces(const KeptSurfaces&) = delete;
  KeptSurfaces& operator=(const KeptSurfaces&) = delete;
  ~KeptSurfaces() { clear(); }

  // The surface kept for key (now the most recently used), or none.
  cairo_surface_t* find(const Key& key) {
    for (auto it = _items.begin(); it != _items.end(); ++it) {
      if (it->first == key) {
        _items.splice(_items.begin(), _items, it);
        return it->second;
      }
    }
    return nullptr;
  }

  // The surface kept for key, else the one draw() makes, kept from now on (the oldest go when the
  // bound is passed, never the one just made).
  template <class Draw>
  cairo_surface_t* get(const Key& key, Draw&& draw) {
    if (cairo_surface_t* kept = find(key)) return kept;
    cairo_surface_t* s = std::forward<Draw>(draw)();
    _items.emplace_front(key, s);
    _bytes += bytesOf(s);
    while (_items.size() > 1 &&
           ((_bound.maxBytes && _bytes > _bound.maxBytes) || (_bound.maxCount && _items.size() > _bound.maxCount))) {
      _bytes -= bytesOf(_items.back().second);
      cairo_surface_destroy(_items.back().second);
      _items.pop_back();
    }
    return s;
  }

  // Drops what is kept for key, if anything.
  void erase(const Key& key) {
    for (auto it = _items.begin(); it != _items.end(); ++it) {
      if (it->first == key) {
        _bytes -= bytesOf(it->second);
        cairo_surface_destroy(it->second);
        _items.erase(it);
        return;
      }
    }
  }

  void clear() {
    for (auto& item : _items) cairo_surface_destroy(item.second);
    _items.clear();
    _bytes = 0;
  }

 private:
  static std::size_t bytesOf(cairo_surface_t* s) {
    return std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s));
  }
  Bound _bound;
  std::list<std::pair<Key, cairo_surface_t*>> _items;
  std::size_t _bytes = 0;
};

}  // namespace ui::detail
