#pragma once
// The fills and borders of small curved shapes (chips, pills, round buttons) are rasterised once
// per size and place within a device pixel into coverage masks, and later laid down through them:
// working out a curved outline's coverage costs many times more than blending a mask of its size.
// A large rounded rectangle (a card) keeps the mask of one cut short by whole pixels, with the
// same corners, and lays its straight middle as runs of one coverage. Main loop only.
#include <cairo.h>

#include <functional>

#include "ui/decoration.h"

namespace ui::detail {

// How much roundedRectPath scales the corners of a w by h box down so they do not overlap.
double cornerFit(double w, double h, const Radius& r);

struct OutlinePaint {
  Color fill = Color::transparent;
  Color border = Color::transparent;
  // Fills through the mask with this pattern (placed in cr's user space) instead of the colour.
  cairo_pattern_t* fillSource = nullptr;
  // Fills (or strokes) the shape of a box at rect, user space, with cr's source.
  std::function<void(cairo_t*, const Rect&)> drawFill, drawBorder;
};

// Paints the fill, then the border, of the box at rect (user space) through kept masks, when cr
// places it by a plain scale, its outline is curved (a rounded or round shape) and it is small or
// a rounded rectangle; false (nothing painted) otherwise.
bool paintKeptOutline(cairo_t* cr, const Rect& rect, const Decoration& d, const OutlinePaint& paint);

// Masks rasterised so far, masks laid down again, dropping them, and painting every outline
// afresh instead (tests).
int keptOutlinesRendered();
int keptOutlinesReused();
void clearKeptOutlines();
void keepOutlines(bool on);

}  // namespace ui::detail
