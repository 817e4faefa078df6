#pragma once
// Pictures of painters that name what their pixels depend on (Painter::keepKey): rastered once
// per key, size and position within a device pixel, then laid down from the kept pixels. Main
// loop only.
#include <cairo.h>

#include <string>

#include "ui/canvas.h"

namespace ui::detail {

// Lays down painter's picture at size in cr's current space, from kept pixels (rastering them the
// first time); false when cr's space is turned or skewed, or the picture is too big to keep: the
// caller paints it itself.
bool drawKeptPicture(cairo_t* cr, const Painter& painter, const std::string& key, Size size);
// Pictures rastered so far (tests).
int keptPicturesRastered();
void clearKeptPictures();

}  // namespace ui::detail
