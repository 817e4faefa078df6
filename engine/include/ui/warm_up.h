#pragma once
// First-use costs paid before the first frame that needs them: a text style's faces loaded,
// matched, shaped and drawn once, and an SVG document parsed and rastered at its size, so the
// frame that first shows them finds the caches filled; a decoration painted once, so its shadows'
// blurred masks and its curved outlines are kept. Call them on the main loop.
//
//   auto warming = ui::warmUpText({{.text = "Rail 0123", .style = bl::AppTypography::head(16)}});
//   co_await warming;
//   ui::warmUpSvg(bl::iconSvg(bl::AppIcons::star, amber), {12, 12});
//   ui::warmUpDecoration({44, 44}, bl::overlayCircleDecoration());

#include <string>
#include <vector>

#include "base/async/task.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/geometry.h"
#include "ui/text.h"

namespace ui {

// The printable ASCII characters: what a warm-up shapes for Latin titles, labels and counts.
inline constexpr char kAsciiSample[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// Lays out and paints each span at textScale, at pixelRatio, as idle work of the main loop (input,
// replies and frames go first), so the main loop's font map keeps all it matched, shaped and rasterised.
base::Task<void> warmUpText(std::vector<TextSpan> spans, double textScale = 1, double pixelRatio = 1);
// Parses document and rasters it at size (device pixels: size times pixelRatio), as drawn at
// a whole device pixel.
void warmUpSvg(const std::string& document, Size size, double pixelRatio = 1);
// Paints a box of size with decoration once at pixelRatio, at a whole device pixel as a frame
// lays it: what its shadows blur and its curved fill and border rasterise is kept.
void warmUpDecoration(Size size, const Decoration& decoration, double pixelRatio = 1);
// Rasters a painter that names a keep key (Painter::keepKey) at size, as a frame at a whole device
// pixel would, so the frame that first shows it lays down kept pixels.
void warmUpPainter(const Painter& painter, Size size, double pixelRatio = 1);

// Distinct faces asked for so far (family list, size, weight, slant): each is matched once.
int fontStylesMatched();
// SVG documents parsed so far, and rasters of them rendered (per device size and sub-pixel place).
int svgDocumentsParsed();
int svgRastersRendered();
// Pictures of kept painters (Painter::keepKey) rastered so far.
int keptPaintersRastered();

}  // namespace ui
