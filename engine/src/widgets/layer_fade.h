#pragma once
// A LayerFade for a child that came in by a fade: reaching full opacity while its layer lands on
// whole device pixels as it was painted, it keeps the layer, whose pixels are those a paint in
// place would lay, rather than paint its child again.
#include "ui/built_in_turns.h"

namespace ui {

Ref LayerFadeKeeping(double opacity, Ref child, bool layered);

}  // namespace ui
