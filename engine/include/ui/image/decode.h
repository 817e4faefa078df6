#pragma once
// Decoding encoded pictures (PNG, JPEG, WebP, GIF's first frame, ... through
// gdk-pixbuf; SVG through librsvg) straight to the size they are shown at, so a
// poster shown 320 pixels wide never holds its full-size pixels.
//
//   ui::ImageRef img = ui::decodeImage(bytes, {.width = 320});              // on a worker
//   ui::ImageRef img = co_await ui::decodeImageAsync(std::move(bytes), {.width = 320});

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/async/task.h"
#include "ui/image/raster_image.h"

namespace ui {

// The wanted pixel size. Zero means "follow the other side" (keeping the aspect)
// or, with both zero, the picture's own size. Raster pictures are not made
// larger than they are unless allowUpscaling; vector pictures always scale.
struct DecodeSize {
  int width = 0;
  int height = 0;
  bool allowUpscaling = false;

  bool operator==(const DecodeSize&) const = default;
};

// The size a picture of naturalW x naturalH decodes to.
struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};
PixelSize decodedSize(int naturalW, int naturalH, DecodeSize wanted, bool vector = false);

// True when the bytes look like an SVG document.
bool looksLikeSvg(std::span<const std::uint8_t> bytes);

// A picture's own size from its header, no pixels decoded (none for SVG or
// bytes that say none). Safe on any thread.
std::optional<PixelSize> pictureSize(std::span<const std::uint8_t> bytes);
// Throws ImageError for a picture whose own size is over what a decode takes
// (64 Mi pixels), read from its header.
void refuseOversized(std::span<const std::uint8_t> bytes);

// Throws ImageError when the bytes are not a picture, or when its own size is
// over the limit, which is read before any pixel. Safe on any thread.
ImageRef decodeImage(std::span<const std::uint8_t> bytes, DecodeSize size = {});

// decodeImage on a worker; the task resumes on the main loop.
base::Task<ImageRef> decodeImageAsync(std::vector<std::uint8_t> bytes, DecodeSize size = {});

// Runs work that decodes on a worker, a few at a time (a grid of posters does
// not start a thread per picture at once).
base::Task<ImageRef> onDecodeWorker(std::function<ImageRef()> work);
// How many decodes run at once (at least 1).
void setDecodeConcurrency(int n);

}  // namespace ui
