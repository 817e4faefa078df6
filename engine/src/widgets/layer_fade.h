#pragma once
// A LayerFade for a child that came in by a fade: reaching full opacity where its layer lands on
// whole device pixels, unturned and unscaled, it keeps the layer, whose pixels are those a paint
// in place would lay there, rather than paint its child again; moved off them, it paints in place.
#include "ui/built_in_turns.h"

namespace ui {

Ref LayerFadeKeeping(double opacity, Ref child, bool layered);

// A LayerFade for a child that came in by a fade, perhaps scaled: reaching full opacity on whole
// device pixels, unturned and unscaled, its layer is laid down as it stands until a frame has
// painted it there, and then given back without painting the child again.
Ref LayerFadeHandingBack(double opacity, Ref child, bool layered);

}  // namespace ui
