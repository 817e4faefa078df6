#pragma once
// A soft colour field decoded from an episode still's BlurHash text, shown
// while the still loads. Decoded pictures are shared through a process-wide
// cache of the 300 most recently used hashes and sizes.
//
//   ui::Stack({ui::make<BlurHashBox>(episode.blurHash, 32, 18), still})

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/image/raster_image.h"
#include "ui/view.h"

namespace bl {

inline constexpr int kBlurHashWidth = 32;
inline constexpr int kBlurHashHeight = 18;

// The pixels of a 32 × 18 picture as RGBA bytes (alpha 255), or none when the
// text is not a BlurHash.
std::optional<std::vector<std::uint8_t>> decodeBlurHash(std::string_view hash);

// Fills the space it is given; empty until (and unless) the hash decodes.
class BlurHashBox : public ui::StatefulView {
 public:
  BlurHashBox(std::string hash, int width, int height, ui::Key key = {})
      : ui::StatefulView(std::move(key)), hash(std::move(hash)), width(width), height(height) {}
  const std::string hash;
  const int width, height;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The decoded picture for a hash and size, through the cache (none when invalid).
ui::ImageRef blurHashImage(const std::string& hash, int width, int height);

// For tests: the cached keys, the decodes run so far, and a fresh cache.
std::size_t blurHashCacheSize();
bool blurHashCached(const std::string& hash, int width, int height);
int blurHashDecodeCount();
void resetBlurHashCacheForTest();

}  // namespace bl
