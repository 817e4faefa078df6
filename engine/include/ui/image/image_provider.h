#pragma once
// Where pictures come from. A provider names its picture (the key the memory
// cache keeps it under) and fetches its encoded bytes; the engine decodes them
// on a worker at the size a view asks for. The network loader of platform/
// implements this interface with its disk cache.
//
//   auto poster = ui::fileImage("/path/poster.webp");
//   ui::ImageRef img = co_await ui::loadImage(poster, {.width = 320});

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "ui/image/decode.h"
#include "ui/image/image_cache.h"

namespace ui {

using Bytes = std::vector<std::uint8_t>;

class ImageProvider {
 public:
  virtual ~ImageProvider() = default;
  // Same key, same picture; "<kind>:<identity>" by convention.
  virtual std::string key() const = 0;
  // The encoded picture. Throws on failure (the view then shows its error builder).
  virtual base::Task<Bytes> fetch() const = 0;
  // Fetches and decodes at size. Providers that make pixels themselves override it.
  virtual base::Task<ImageRef> load(DecodeSize size) const;
  // The size it always decodes at, whatever a view asks for; none: the asked size.
  virtual std::optional<DecodeSize> fixedSize() const { return std::nullopt; }
};

using ImageSource = std::shared_ptr<const ImageProvider>;

// Pictures from bytes in memory; the key follows the content, so equal bytes share one decode.
ImageSource memoryImage(Bytes bytes);
// A picture file; read on a worker.
ImageSource fileImage(std::string path);
// A picture among the application's assets ("flags/am.svg" under the assets folder).
ImageSource assetImage(std::string name);

// source decoded at size whatever size a view asks for (one decode for every view of it).
ImageSource resizedImage(ImageSource source, DecodeSize size);

// The assets folder: by default "assets" beside the engine library's lib/ folder.
void setAssetRoot(std::string folder);
std::string assetRoot();

// The memory cache's key of a source decoded at a size.
std::string imageCacheKey(const ImageProvider& source, DecodeSize size);
// The picture if the cache holds it now, else nullptr (views show it at once, without a fade).
ImageRef cachedImage(const ImageSource& source, DecodeSize size, ImageCache& cache = ImageCache::instance());
// Through the memory cache: the kept picture, the running load, or a new load.
base::Task<ImageRef> loadImage(ImageSource source, DecodeSize size, ImageCache& cache = ImageCache::instance());

}  // namespace ui
