#pragma once
// Drawing straight into a new image of a given pixel size (a picture shrunk for a glow, read
// back as pixels):
//
//   ui::ImageRef small = ui::paintToImage(16, 9, [&](ui::Canvas& c) {
//     ui::drawImageFit(c, big->surface(), {0, 0, 16, 9}, ui::BoxFit::fill, ui::FilterQuality::medium);
//   });

#include <functional>

#include "ui/canvas.h"
#include "ui/image/raster_image.h"

namespace ui {

// width × height pixels (transparent at first) of what draw paints on a canvas of
// width / pixelRatio × height / pixelRatio units. Throws ImageError for a size below 1.
ImageRef paintToImage(int width, int height, const std::function<void(Canvas&)>& draw, double pixelRatio = 1);

}  // namespace ui
