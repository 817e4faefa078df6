#pragma once
// A box rounded up to whole device pixels.
//
//   ui::Column({ui::WholePixels(header), ui::Expanded(list)})

#include "ui/view.h"

namespace ui {

// As big as its child rounded up to whole device pixels (the child at its start): what follows it in
// a row or column starts on a whole pixel, so a list there can scroll by moving its pixels.
Ref WholePixels(Ref child);

}  // namespace ui
