#pragma once
// Painting a picture into a box: how it is fitted (ui::BoxFit: cover,
// contain, ...) and where it sits (alignment from -1 to 1 on each axis).

#include <cairo.h>

#include "ui/decoration.h"
#include "ui/image/raster_image.h"
#include "ui/layout.h"

namespace ui {

struct FitRects {
  // The part of the picture that shows, in picture pixels.
  double srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  // Where it lands, relative to the box's top-left corner.
  double dstX = 0, dstY = 0, dstW = 0, dstH = 0;
};

// The picture's part and its place for a picture of imageW x imageH in a box of boxW x boxH.
FitRects fitRects(BoxFit fit, double imageW, double imageH, double boxW, double boxH, double alignX = 0,
                  double alignY = 0);

struct ImagePaint {
  BoxFit fit = BoxFit::contain;
  Alignment alignment = Alignment::center;
  double opacity = 1;
  // Smooth filtering when scaled; false keeps hard pixel edges.
  bool smooth = true;
  // A picture decoded for the box's device size (within a pixel of it) is laid down unscaled at
  // whole device pixels: its own pixels, not resampled, at most half a pixel from where a scaled
  // draw would put them.
  bool wholePixels = false;
};

// Paints the picture into box on cr (clipped to the box).
void paintImage(cairo_t* cr, const RasterImage& image, const Rect& box, const ImagePaint& paint = {});

// A decorated box's picture: ui::Box({.decoration = {.image = ui::imageDecoration(img, {.fit = ui::BoxFit::cover})}})
std::shared_ptr<const DecorationImage> imageDecoration(ImageRef image, ImagePaint paint = {});

}  // namespace ui
