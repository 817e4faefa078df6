#pragma once
// Pictures of painters that name what their pixels depend on (Painter::keepKey): rastered once
// per key, size and position within a device pixel, then laid down from the kept pixels. Main
// loop only.
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/canvas.h"

namespace ui::detail {

// Lays down painter's picture at size in cr's current space, from kept pixels (rastering them the
// first time); false when cr's space is turned or skewed, or the picture is too big to keep: the
// caller paints it itself.
bool drawKeptPicture(cairo_t* cr, const Painter& painter, const std::string& key, Size size);

// As drawKeptPicture, for a painter with a stand-in: once this frame has rastered kept pictures
// for kKeptRasterShareMs, a missing picture is rastered in an idle turn instead, after which
// rastered() is called (to paint again), and the painter's stand-in is painted now.
enum class KeptDraw { drawn, standIn, unsupported };
KeptDraw drawKeptPictureOrStandIn(cairo_t* cr, std::shared_ptr<const Painter> painter, const std::string& key,
                                  Size size, std::function<void()> rastered);
inline constexpr double kKeptRasterShareMs = 2;
// A frame starts: its share of rastering is whole again.
void keptPicturesNewFrame();
// The share for tests (0: every missing picture waits for an idle turn).
void setKeptRasterShareForTest(double ms);
// Pictures rastered so far (tests).
int keptPicturesRastered();
void clearKeptPictures();

}  // namespace ui::detail
