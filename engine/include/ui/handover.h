#pragma once
// Shows one child; a child replaced by one of another type or key stays mounted, neither laid
// out, painted, hit nor read, until an idle turn unmounts it, so a frame that swaps a big subtree
// neither disposes nor frees the one that went. One brought back before then is kept as it was.
//
//   ui::Handover(tab == MeTab::stats ? statsTab() : libraryTab())

#include "ui/view.h"

namespace ui {

Ref Handover(Ref child);

}  // namespace ui
