/*
 * Sizes the picture-in-picture window and puts it 24 pixels inside the work area's top right
 * corner: 1920 x 1080 at the origin gives 480 x 270 at (1416, 24).
 */
#include "host/pip_geometry.h"

#include <algorithm>

namespace host {

PipPlacement pipPlacement(const Rect* wa) {
  if (!wa || wa->width <= 0 || wa->height <= 0) return {480, 270, false, 0, 0};
  const int w0 = std::min(wa->width, 528);
  const int width = w0 >= 369 ? w0 - 48 : 320;
  const int height = std::max(std::min(wa->height, 318) - 48, 180);
  return {width, height, true, wa->x + wa->width - width - 24, wa->y + 24};
}

}  // namespace host
