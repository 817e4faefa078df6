#pragma once
// Shows one child; a child replaced by one of another type or key stays mounted, neither laid
// out, painted, hit nor read, until an idle turn unmounts it, so a frame that swaps a big subtree
// neither disposes nor frees the one that went. One brought back before then is kept as it was.
// A keyboard focus in the one that goes moves to the node of the one shown at the same keys below
// it (or to its first Tab stop), once that one shows.
//
//   ui::Handover(tab == MeTab::stats ? statsTab() : libraryTab())

#include "ui/view.h"

namespace ui {

Ref Handover(Ref child);

// Handover, but a child of another type or key comes in unseen: it is built and laid out in an
// idle turn, painted ahead into a layer once the idle work settles, and shown once that settles
// too, by a frame that lays the layer down. Meanwhile the one before shows, and keeps the
// pointer, the keys and the semantics; the one coming takes none. A child that matches the shown
// one again drops the one coming, so the last choice wins.
//
//   ui::HandoverWhenReady(ui::Keyed(ui::Key(rows ? "rows" : "grid"), body))
Ref HandoverWhenReady(Ref child);

}  // namespace ui
