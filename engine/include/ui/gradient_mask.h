#pragma once
// A child kept only as far as a gradient's alpha reaches over its box, as a list whose top edge
// fades out:
//
//   ui::GradientMask(ui::Gradient::linear({transparent, black, black}, topCenter, bottomCenter,
//                                         {0, 4 / h, 18 / h}),
//                    list)

#include "ui/decoration.h"
#include "ui/view.h"

namespace ui {

Ref GradientMask(Gradient gradient, Ref child);

}  // namespace ui
