#pragma once
// TextureView: shows a PixelBuffer that another thread keeps drawing (the
// video output renders libmpv frames into one). It repaints when the buffer's
// owner says a new frame is ready, and relays out when the frame size changes.
//
//   auto frames = ui::PixelBuffer::make();
//   ui::TextureView(frames, {.fit = ui::BoxFit::contain, .bars = ui::Color(0xFF000000)})
//   // player controls can be stacked on top

#include <optional>

#include "ui/image/paint_image.h"
#include "ui/image/pixel_buffer.h"
#include "ui/view.h"

namespace ui {

struct TextureOptions {
  // The box; absent sides follow the frame's size within the constraints.
  std::optional<double> width, height;
  BoxFit fit = BoxFit::contain;
  Alignment alignment = Alignment::center;
  bool smooth = true;
  // Paints the box where the picture is not (the bars beside a fitted picture,
  // all of it before the first frame), never under the picture.
  Color bars = Color::transparent;
};

Ref TextureView(PixelBufferRef buffer, TextureOptions o = {});

}  // namespace ui
