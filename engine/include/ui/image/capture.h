#pragma once
// Reading a part of the screen back as pixels (recap cards saved as PNG).
//
//   ui::GlobalKey card;
//   ui::CaptureBoundary(card, ui::make<RecapCard>(...))
//   ui::ImageRef img = co_await ui::captureAfterFrame(card);   // the next painted frame
//   ui::writePng(*img, path);
//
// The picture is what the painted frame shows in the boundary's rectangle, at
// the window's pixel ratio: whatever lies over the boundary, or outside the
// window, is in it (or missing) just as on screen.

#include "base/async/task.h"
#include "ui/image/raster_image.h"
#include "ui/key.h"
#include "ui/view.h"

namespace ui {

// A repaint boundary that the key reaches.
Ref CaptureBoundary(GlobalKey key, Ref child);

// The boundary's pixels from the last painted frame; nullptr when the key is
// not mounted or not laid out. Call it when no frame is pending (else the
// pixels may be a frame old): captureAfterFrame waits for one.
ImageRef captureImage(const GlobalKey& key);

// Asks for a frame and captures once it is painted.
base::Task<ImageRef> captureAfterFrame(GlobalKey key);

// The keyed subtree painted afresh off screen at its own laid-out size, pixelRatio pixels per
// logical pixel, whatever the window shows over it or cuts off of it (a saved card at its full
// size). nullptr when the key is not mounted or not laid out.
ImageRef renderOffscreen(const GlobalKey& key, double pixelRatio);

}  // namespace ui
