#pragma once
// A tooltip: after the mouse rests on the child for a moment, a small message shows beside it, on
// the preferred side when it fits in the window, else on the other.
//
//   ui::Tooltip({.message = "Download"}, iconButton)

#include <cstdint>
#include <string>

#include "ui/view.h"

namespace ui {

enum class TooltipSide { below, above };

struct TooltipOptions {
  std::string message;
  TooltipSide preferred = TooltipSide::below;
  std::int64_t waitMs = 500;  // hover delay
  double gap = 6;
};

Ref Tooltip(TooltipOptions o, Ref child);

}  // namespace ui
