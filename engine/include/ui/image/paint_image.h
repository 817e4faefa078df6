#pragma once
// Painting a picture into a box: how it is fitted (cover, contain, ...) and
// where it sits (alignment from -1 to 1 on each axis, 0 the centre).

#include <cairo.h>

#include "ui/image/raster_image.h"

namespace ui {

enum class BoxFit {
  fill,       // stretched to the box, the aspect not kept
  contain,    // as large as fits whole
  cover,      // fills the box, the overflow cropped
  fitWidth,   // the box's width, cropped or letterboxed vertically
  fitHeight,  // the box's height, cropped or letterboxed horizontally
  none,       // at its own size, cropped to the box
  scaleDown,  // like contain, but never larger than its own size
};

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
  double alignX = 0;
  double alignY = 0;
  double opacity = 1;
  // Smooth filtering when scaled; false keeps hard pixel edges.
  bool smooth = true;
};

// Paints the picture into the box at (x, y) of w x h on cr (clipped to the box).
void paintImage(cairo_t* cr, const RasterImage& image, double x, double y, double w, double h,
                const ImagePaint& paint = {});

}  // namespace ui
