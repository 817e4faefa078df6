#pragma once
// Cutting a long text to what a view of a few lines can show, before it is laid out:
//
//   ui::Text(ui::cutToLines(plot, style, 3, width), {.style = style, .maxLines = 3, ...})

#include <string>
#include <string_view>

#include "ui/text.h"

namespace ui {

// The start of text (at a character boundary) that more than fills `lines` lines of
// `width` in style: a long text cut with it costs only what its lines show, and still
// overflows them when the whole text did. Unbounded widths keep the whole text.
std::string cutToLines(std::string_view text, const TextStyle& style, int lines, double width, double textScale = 1);

}  // namespace ui
