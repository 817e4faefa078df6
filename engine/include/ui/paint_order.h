#pragma once
// Children that paint in another order than they are read and focused.

#include "ui/layout.h"

namespace ui {

enum class PaintOrder { forward, backward };

// A column whose children paint last to first (each under those before it), while reading and
// focus keep their order: a backdrop blur among them then reads none of those before it.
Ref Column(FlexOptions o, PaintOrder order, Refs children);

}  // namespace ui
