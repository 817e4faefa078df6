#pragma once
// What a Canvas does beyond plain paints: layers laid down with an opacity and a blend mode,
// fills blended by plus or destination-in or blurred at their edge, images drawn with a fit
// and a filter quality, and the lines of a laid-out paragraph.
//
//   ui::saveLayer(c, 0.8, ui::BlendMode::plus);
//   ui::fillPath(c, disc, {.color = shade}, {.blurSigma = 14});
//   ui::restoreLayer(c);

#include <vector>

#include "ui/canvas.h"
#include "ui/layout.h"

namespace ui {

// How a paint lands on what lies under it: over it, added to it (plus), or keeping what lies
// under only as far as the paint's alpha reaches (destination-in, limited to the shape).
enum class BlendMode { srcOver, plus, dstIn };
// How an image is sampled when scaled: none is nearest, high the best (and slowest).
enum class FilterQuality { none, low, medium, high };

struct FillEffect {
  BlendMode blend = BlendMode::srcOver;
  // The shape's coverage blurred by a normal blur of this sigma (logical pixels) when above 0;
  // not offered with destination-in.
  double blurSigma = 0;
};

// The path filled with the paint's colour or gradient (its style is ignored), with the effect.
void fillPath(Canvas& c, const Path& path, const Paint& paint, FillEffect effect);
void fillRect(Canvas& c, const Rect& rect, const Paint& paint, FillEffect effect);
void fillCircle(Canvas& c, Offset centre, double radius, const Paint& paint, FillEffect effect);

// The image fitted into dst as fit says (centred), sampled at quality.
void drawImageFit(Canvas& c, cairo_surface_t* image, const Rect& dst, BoxFit fit,
                  FilterQuality quality = FilterQuality::low, double opacity = 1);

// Paints after this go into a layer, until restoreLayer lays it down at opacity with blend.
// Layers nest; each saveLayer has its restoreLayer on the same canvas.
void saveLayer(Canvas& c, double opacity = 1, BlendMode blend = BlendMode::srcOver);
void restoreLayer(Canvas& c);

// Each laid-out line of a paragraph: where its box starts and how wide it is, its ascent,
// descent and height, and its baseline from the paragraph's top (logical pixels).
struct ParagraphLine {
  double left = 0, width = 0, ascent = 0, descent = 0, height = 0, baseline = 0;
};
std::vector<ParagraphLine> paragraphLines(const Paragraph& paragraph);

}  // namespace ui
