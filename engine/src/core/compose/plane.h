#pragma once
// The stage's video plane: an opaque picture shown pixel for pixel (a texture view's frame) with
// what paints over it kept apart, premultiplied, so a new picture is laid under the unchanged
// overlay in one pass straight into the stage's surface instead of being copied there and having
// the overlay painted over it again.
//
// While the overlay is known over all of the plane, a new picture is not laid into the stage's
// surface at all: the stage's composite lays it, under the overlay, straight into the window's
// surface (deferred), and anything else that reads the stage's pixels settles it there first.
// An overlay painted as a whole (a fade) is not copied out: it stays in the stage's pixels, read
// from there by the composite, until a frame that paints little takes it into the kept overlay.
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
  // The stage has not cleared the rect for this paint yet: a layer that stands for all of the
  // overlay needs no clear, and anything else that paints there clears it first.
  bool clearPending = false;
  // Where the picture lands, in the stage's device pixels.
  const cairo_rectangle_int_t& rect() const { return _rect; }
  void setReader(PlaneReader reader) { _reader = std::move(reader); }
  // The picture moved at the same size: the next paint, over all of it, is kept as the overlay.
  void moveTo(int x, int y);

  // After a paint over the clear plane within `painted` (null: none), the current picture goes
  // under what was painted there, or under all of the plane when the picture changed. What was
  // painted is kept as the overlay, unless it covers most of the plane and this frame is not
  // catching up: an overlay that changes as a whole (a fade) is left where it was painted, and
  // where it is blended in place (the picture laid into the stage's pixels) it is repainted on
  // the next new picture (repaintStale).
  // The picture is then left out of the stage's surface when the overlay is kept everywhere.
  void update(cairo_surface_t* stage, const cairo_region_t* painted, bool pictureChanged);
  // The stage's surface lacks the picture (and the overlay) in the plane's rect.
  bool deferred() const { return _deferred; }
  // Lays the picture under the overlay into `out` (rows of 4-byte pixels, `stride` bytes apart,
  // whose (0, 0) is the stage's device pixel (x0, y0)) within region (the stage's device pixels).
  void composeInto(cairo_surface_t* stage, std::uint8_t* out, int stride, int x0, int y0,
                   const cairo_region_t* region) const;
  // Lays a deferred picture into the stage's surface, but for `except` (null: nowhere).
  void settle(cairo_surface_t* stage, const cairo_region_t* except);
  // What a frame painted over all of the plane is one layer laid with an opacity (a fade): the
  // layer's pixels there become the overlay, faded by alpha (0..255) where the picture is laid
  // under it. A layer adopted before and not painted since is not copied again: only its alpha
  // changes, and the stage's pixels over the plane are left as they were (cleared).
  // A layer repainted only within some rects (the layer's pixels) is copied only there.
  void adoptLayer(cairo_surface_t* layer, int x, int y, std::uint8_t alpha, bool repainted,
                  const std::vector<cairo_rectangle_int_t>* within = nullptr);
  // Nothing was painted over any of the plane: the overlay is clear, and the picture is left to
  // the composite.
  void clearOverlay();
  // The overlay holds all that was painted over the plane, unfaded, as painted last.
  bool overlayStands() const;
  // The overlay (a new reference) to stand as a fresh layer's pixels, adopted as that layer: the
  // plane copies it before writing into it again while the layer holds it.
  cairo_surface_t* lendOverlay();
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
  // With `stream`, out is written past the caches (a compose far bigger than they are).
  static void blend(const Tile& tile, const std::uint32_t* over, const std::uint32_t* picture, std::uint32_t* out,
                    int n, bool stream);
  static Tile tileOf(const std::uint32_t* over, int n);
  void classify(int row, int x0, int x1);
  void composeSpan(int row, int x0, int x1, const std::uint32_t* picture, std::uint32_t* out, bool stream) const;
  void knownEverywhere();
  // The overlay lent to a layer is copied before the plane writes into it.
  void ownOverlay();
  // The overlay, cleared: its own pixels zeroed, or a fresh one while it is lent.
  void ownOverlayClear();
  // Back from a faded overlay: what was not painted again (outside `kept`) takes in its alpha.
  void bakeAlpha(const cairo_region_t* kept);
  static void composeFrom(int x0, int x1, const std::uint32_t* over, const std::uint32_t* picture, std::uint32_t* out,
                          bool stream);

  RenderBox* _box;
  cairo_rectangle_int_t _rect;
  PlaneReader _reader;
  cairo_surface_t* _overlay;
  int _tilesPerRow;
  std::vector<Tile> _tiles;
  cairo_region_t* _stale;
  // Where the overlay was left in the stage's pixels (painted as a whole, as a fade is), unclassified.
  cairo_region_t* _inStage;
  bool _catchingUp;                // a new plane keeps what its first paint puts over it
  std::uint8_t _alpha = 255;       // the kept overlay's opacity (a layer fading over the picture)
  const void* _adopted = nullptr;  // the layer the kept overlay was copied from, while it stays so
  bool _deferred = false;
};

}  // namespace ui::detail
