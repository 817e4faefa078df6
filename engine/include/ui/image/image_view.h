#pragma once
// Image views.
//
//   ui::Image(ui::fileImage(path), {.width = 160, .height = 90, .fit = ui::BoxFit::cover})
//   ui::Image(poster, {.fit = ui::BoxFit::cover, .decodeWidth = 307, .fadeInMs = 200,
//                      .placeholder = [&](ui::Context&) { return ui::ColoredBox(c.muted); },
//                      .error = [&](ui::Context&, const std::string&) { return brokenImage(); }})
//   ui::RawImage(img, {.fit = ui::BoxFit::contain})
//
// A picture the memory cache holds shows in the first frame, without a fade;
// one that has to load shows the placeholder, then fades in (no fade with
// reduced motion). Loads run on workers; their results come back on the main loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/animation/curves.h"
#include "ui/image/image_provider.h"
#include "ui/image/paint_image.h"
#include "ui/view.h"

namespace ui {

struct RawImageOptions {
  // The box; absent sides follow the picture's own size (one pixel, one logical pixel) within the constraints.
  std::optional<double> width, height;
  BoxFit fit = BoxFit::contain;
  Alignment alignment = Alignment::center;
  double opacity = 1;
  bool smooth = true;
  // Laid down unscaled at whole device pixels when decoded for the box (ui::ImagePaint::wholePixels).
  bool wholePixels = false;
};
// Shows a picture already in memory (nullptr shows nothing, sized as told).
Ref RawImage(ImageRef image, RawImageOptions o = {});

struct ImageOptions {
  std::optional<double> width, height;
  BoxFit fit = BoxFit::contain;
  Alignment alignment = Alignment::center;
  double opacity = 1;
  bool smooth = true;
  bool wholePixels = false;
  // Pixel width to decode at. Absent: the box's width times the pixel ratio when
  // a width is given, else the picture's own size.
  std::optional<int> decodeWidth;
  std::optional<int> decodeHeight;
  // Fade-in after a load; 0 shows it at once.
  std::int64_t fadeInMs = 0;
  Curve fadeInCurve = Curves::easeOut;
  // Shown while loading (else an empty box of the given size).
  std::function<Ref(Context&)> placeholder;
  // Shown when loading failed (else the placeholder, else an empty box).
  std::function<Ref(Context&, const std::string& error)> error;
  // The memory cache to go through (the process's when absent).
  ImageCache* cache = nullptr;
  // What a screen reader calls the picture; none: it is decoration and not read.
  std::string semanticLabel;
};
// A picture from a source (memory, file, asset, network), loaded through the memory cache.
Ref Image(ImageSource source, ImageOptions o = {});

}  // namespace ui
