#include "sliding_surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <numeric>

namespace ui::detail {

namespace {

// Two views of one memory file, one after the other; null when the system will not. Both views'
// pages are mapped at once: each page is otherwise faulted in once through each view, the second
// time by the frames that first slide the content across it.
unsigned char* mapTwice(std::size_t bytes) {
  const int fd = memfd_create("bl-stage", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* area = MAP_FAILED;
  if (ftruncate(fd, off_t(bytes)) == 0) area = mmap(nullptr, 2 * bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  bool ok = area != MAP_FAILED;
  auto* base = static_cast<unsigned char*>(area);
  for (int half = 0; ok && half < 2; ++half) {
    ok = mmap(base + half * bytes, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd, 0) !=
         MAP_FAILED;
  }
  close(fd);
  if (!ok && area != MAP_FAILED) munmap(area, 2 * bytes);
  return ok ? base : nullptr;
}

}  // namespace

SlidingSurface::SlidingSurface(int width, int height) : _width(width), _height(height) {
  // A ring of whole pages: rows as long as a plain surface's, unless that would take many spare rows.
  _stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  const long page = sysconf(_SC_PAGESIZE);
  long step = page / std::gcd(long(_stride), page);
  if (step > 16) {
    _stride = (_stride + 255) / 256 * 256;
    step = page / std::gcd(long(_stride), page);
  }
  _rows = int((height + step - 1) / step * step);
  _bytes = std::size_t(_rows) * std::size_t(_stride);
  _map = mapTwice(_bytes);
  // Room for the rows a slide keeps (at most half of them), made at once and kept: a buffer made in
  // the frame that slides costs its pages' faults and clearing, and the allocator a sweep of its
  // freed blocks.
  if (_map) _keep.resize(std::size_t(height / 2 + 1) * std::size_t(_stride));
  if (!_map) {
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    return;
  }
  remake();
}

SlidingSurface::~SlidingSurface() {
  cairo_surface_destroy(_surface);
  if (_map) munmap(_map, 2 * _bytes);
}

void SlidingSurface::remake() {
  if (_surface) {
    cairo_surface_finish(_surface);
    cairo_surface_destroy(_surface);
  }
  _surface = cairo_image_surface_create_for_data(_map + std::size_t(_start) * std::size_t(_stride), CAIRO_FORMAT_ARGB32,
                                                 _width, _height, _stride);
}

bool SlidingSurface::slideRows(int dy, int top, int height) {
  if (!_map || height <= 0 || top < 0 || top + height > _height) return false;
  const int kept = _height - height;
  if (kept > height) return false;
  if (dy == 0) return true;
  cairo_surface_flush(_surface);
  const std::size_t stride = std::size_t(_stride);
  const int from = _start;
  // Pixels at row y now come from row y - dy.
  _start = ((_start - dy) % _rows + _rows) % _rows;
  remake();
  auto ringRow = [&](int start, int y) { return _map + std::size_t((start + y) % _rows) * stride; };
  if ((top == 0 || top + height == _height) && std::abs(dy) < height) {
    // The rows that stay lie on one side: each is copied once, straight to its new ring row, in
    // the order that reads every row before another is written over it (the band's own pixels
    // stay in their ring rows).
    const int first = top == 0 ? height : 0, last = top == 0 ? _height : top;
    for (int i = 0; i < last - first; ++i) {
      const int y = dy > 0 ? first + i : last - 1 - i;
      std::memcpy(ringRow(_start, y), ringRow(from, y), stride);
    }
  } else {
    // On both sides: taken out before the start moves and put back after.
    unsigned char* keep = _keep.data();
    for (int y = 0, k = 0; y < _height; ++y) {
      if (y < top || y >= top + height) std::memcpy(keep + std::size_t(k++) * stride, ringRow(from, y), stride);
    }
    for (int y = 0, k = 0; y < _height; ++y) {
      if (y < top || y >= top + height) std::memcpy(ringRow(_start, y), keep + std::size_t(k++) * stride, stride);
    }
  }
  cairo_surface_mark_dirty(_surface);
  return true;
}

}  // namespace ui::detail
