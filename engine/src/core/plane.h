#pragma once
// The stage's video plane: an opaque picture shown pixel for pixel (a texture view's frame) with
// what paints over it kept apart, premultiplied, so a new picture is laid under the unchanged
// overlay in one pass straight into the stage's surface instead of being copied there and having
// the overlay painted over it again.
//
// The overlay is kept with a map of short row spans (tiles): a clear tile is a plain copy of the
// picture, an opaque one a copy of the overlay, a tile of one colour (a row of a vertical shade) a
// scale of the picture fused with the copy; only mixed tiles are blended pixel by pixel.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace ui {
class RenderBox;
}

namespace ui::detail {

// Lets fn read the current picture (null before the first) under the producer's lock.
using PlaneReader = std::function<void(const std::function<void(cairo_surface_t*)>&)>;

class Plane {
 public:
  Plane(RenderBox* box, const cairo_rectangle_int_t& rect, PlaneReader reader);
  ~Plane();
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;

  RenderBox* box() const { return _box; }
  // Where the picture lands, in the stage's device pixels.
  const cairo_rectangle_int_t& rect() const { return _rect; }
  void setReader(PlaneReader reader) { _reader = std::move(reader); }
  // The picture moved at the same size: the next paint, over all of it, is kept as the overlay.
  void moveTo(int x, int y);

  // After a paint over the clear plane within `painted` (null: none), the current picture goes
  // under what was painted there, or under all of the plane when the picture changed. What was
  // painted is kept as the overlay, unless it covers most of the plane and this frame is not
  // catching up: an overlay that changes as a whole (a fade) is blended in place, and the places
  // it was not kept are repainted on the next new picture (repaintStale).
  void update(cairo_surface_t* stage, const cairo_region_t* painted, bool pictureChanged);
  // Before a frame with a new picture: where the overlay was blended in place it is out of date,
  // and joins paintRegion (true then); when the frame paints little else of the plane, what it
  // paints there is kept from then on.
  bool repaintStale(cairo_region_t* paintRegion);

 private:
  enum class Kind : std::uint8_t { clear, uniform, opaque, mixed };
  struct Tile {
    Kind kind = Kind::clear;
    std::uint32_t value = 0;  // the colour of a uniform tile
  };
  static void blend(const Tile& tile, const std::uint32_t* over, const std::uint32_t* picture, std::uint32_t* out,
                    int n);
  static Tile tileOf(const std::uint32_t* over, int n);
  void classify(int row, int x0, int x1);
  void composeSpan(int row, int x0, int x1, const std::uint32_t* picture, std::uint32_t* out) const;
  static void composeInPlace(int x0, int x1, const std::uint32_t* picture, std::uint32_t* out);

  RenderBox* _box;
  cairo_rectangle_int_t _rect;
  PlaneReader _reader;
  cairo_surface_t* _overlay;
  int _tilesPerRow;
  std::vector<Tile> _tiles;
  cairo_region_t* _stale;
  bool _catchingUp;  // a new plane keeps what its first paint puts over it
};

}  // namespace ui::detail
