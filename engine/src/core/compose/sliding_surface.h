#pragma once
// The stage's pixels, kept in a ring of rows mapped twice in a row of address space: any window of
// the ring's rows is one plain image surface, so moving a scrolled page's content up or down is a
// new start row instead of a copy of every pixel (a full 1080p copy costs more than a frame's budget
// on a busy machine). Rows outside the moving band are copied back into place. Where the double
// mapping is not to be had, it is a plain image surface and slides are left to the caller.
#include <cairo.h>

#include <cstddef>
#include <vector>

namespace ui::detail {

class SlidingSurface {
 public:
  SlidingSurface(int width, int height);
  ~SlidingSurface();
  SlidingSurface(const SlidingSurface&) = delete;
  SlidingSurface& operator=(const SlidingSurface&) = delete;

  // Changes when the content slides: ask again after slideRows.
  cairo_surface_t* surface() const { return _surface; }
  // Moves the pixels of rows top..top+height-1 by dy rows over the whole width (rows that come in
  // hold stale pixels to be painted over); the other rows keep theirs. False when it cannot do so
  // cheaply (no ring, or the band is the smaller part): nothing changed then.
  bool slideRows(int dy, int top, int height);

 private:
  void remake();

  int _width, _height, _stride = 0;
  int _rows = 0;  // rows in the ring (at least _height)
  unsigned char* _map = nullptr;
  std::size_t _bytes = 0;  // one copy of the ring
  int _start = 0;          // the ring row shown at the top
  cairo_surface_t* _surface = nullptr;
  std::vector<unsigned char> _keep;  // the rows that stay while the band slides
};

}  // namespace ui::detail
