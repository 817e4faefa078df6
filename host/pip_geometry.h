#pragma once
// Where and how big the picture-in-picture window is on a monitor's work area.

#include "host/window_geometry.h"

namespace host {

// The window's rectangle for a work area; an empty area gives 480 x 270 and no move
// (moveTo is false).
struct PipPlacement {
  int width = 0, height = 0;
  bool move = false;
  int x = 0, y = 0;
  bool operator==(const PipPlacement&) const = default;
};

PipPlacement pipPlacement(const Rect* workArea);

}  // namespace host
