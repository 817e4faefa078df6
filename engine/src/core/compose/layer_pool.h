#pragma once
// Pixel buffers for repaint-boundary layers. Layers of items that scroll out are taken again by
// the items that scroll in, so their pixels are not given back to the system and faulted in again
// on every row; and once a size has come back (a list's rows), one more of it is made ready on a
// worker kept for the pool's life, so the next row that scrolls in does not pay for fresh memory
// on the frame either. A layer of a size none of the free ones has takes the pixels of one that
// holds it (a panel that grew), whose pages are in memory already, instead of fresh ones that the
// first paint would fault in page by page.
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace ui::detail {

// The pixels under a surface the pool made, and how many bytes they have room for.
struct LayerBuffer {
  unsigned char* data = nullptr;
  std::size_t capacity = 0;
};

class LayerPool {
 public:
  static LayerPool& instance();

  LayerPool();
  ~LayerPool();
  LayerPool(const LayerPool&) = delete;
  LayerPool& operator=(const LayerPool&) = delete;

  // An ARGB32 surface of w×h device pixels, owned by the caller until given back. One made fresh
  // or ahead is clear (*clear set true): it needs no clearing before it is painted; one given back
  // before holds what was left in it.
  cairo_surface_t* take(int w, int h, bool* clear = nullptr);
  void give(cairo_surface_t* s);
  // A clear one made ahead, if one is ready (null otherwise); prepareClear makes one ready on a
  // worker unless one is there already.
  cairo_surface_t* takeClear(int w, int h);
  void prepareClear(int w, int h);

  // For tests: waits for the layer being made ready, if any.
  void waitForSpare();
  std::size_t freeCount() const { return _free.size(); }

 private:
  struct Spares;  // shared with the worker
  void adoptSpares();
  // The pixels of a free surface with room for so many bytes (and not much more), taken out of it;
  // null when none has.
  LayerBuffer* takeBuffer(std::size_t bytes);
  void prepareSpare(int w, int h);
  static void work(std::shared_ptr<Spares> spares);
  void trim();

  std::vector<cairo_surface_t*> _free;
  std::size_t _bytes = 0;
  // Sizes seen asked for before: only a size asked for again is worth a spare.
  std::vector<std::pair<int, int>> _seen;
  std::shared_ptr<Spares> _spares;
};

}  // namespace ui::detail
