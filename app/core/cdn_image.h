#pragma once
// Addresses on the image host. A picture the service names by its source
// address becomes the address of a rendition no wider than the view needs: a
// ready-made ("baked") WebP under "/d/" where the host keeps one for that kind
// of picture, else one resized on request under "/cdn-cgi/image/". Every
// rendition has a cache key that does not depend on the address form.
//
//   std::string url = bl::cdnImage(content.poster, 300);   // .../d/320/poster/abc.webp

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/image/image_provider.h"

namespace bl {

enum class CdnBucket { w160, w200, w320, w640, w1280 };

int widthOf(CdnBucket bucket);

struct CdnBuckets {
  // The first bucket whose width times the next bucket's width reaches the
  // square of the wanted pixels, else w1280.
  static CdnBucket forPixels(double pixels);
};

// What a view loads: the address, the cache key (none off the image host) and
// the width to decode at.
struct CdnRef {
  int decodeWidth = 0;
  std::optional<std::string> key;
  std::string url;
  bool operator==(const CdnRef&) const = default;
};

// The image host ("host" or "host:port"): BL_CDN_ORIGIN's when set.
std::string cdnHost();

// The bucket's width, or the painted width rounded, at least 1 and at most the bucket's width.
int cdnDecodeWidth(CdnBucket bucket, std::optional<double> paintedPixels = std::nullopt);
// Remembered: at most 512 answers, the oldest dropped first.
CdnRef cdnRef(std::string_view address, CdnBucket bucket, std::optional<double> paintedPixels = std::nullopt);
std::string cdnImage(std::string_view address, double pixels);
// The picture of cdnRef for views: loaded from its address, kept under its cache
// key (the address without one) and decoded at its decode width. Remembered: at
// most 256, the oldest dropped first, so one picture keeps one provider.
ui::ImageSource cdnProvider(std::string_view address, CdnBucket bucket,
                            std::optional<double> paintedPixels = std::nullopt);
// A baked still or episode frame at 320, 640 or 960 to suit the painted width.
std::string hdStill(std::string_view address, std::optional<double> paintedWidth);
// A hero backdrop resized to 3840 (large) or 2560 wide.
std::string heroImage(std::string_view address, bool large);

// The remembered references (tests).
std::size_t cdnRefMemoSize();
bool cdnRefRemembered(std::string_view address, CdnBucket bucket, std::optional<double> paintedPixels = std::nullopt);
std::size_t cdnProviderMemoSize();
void resetCdnMemoForTest();

}  // namespace bl
