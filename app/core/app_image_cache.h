#pragma once
// The app's image caches: decoded pictures held in memory up to 64 MiB, and
// the disk cache behind every network picture in a folder of this user's own
// ("blImages" in the user's cache folder, mode 0700), at most 1200 files,
// fetching at most 10 at a time and asking the image host for WebP first.
// Without that folder pictures fail to load ("no cache directory for images").
// Earlier versions kept their pictures in the image loader's default folder;
// that folder is swept after the first frame. Pictures are fetched again after 30 days.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/async/task.h"
#include "platform/images/network_image.h"

namespace bl {

class AppImageCache {
 public:
  static constexpr std::size_t kMemoryBytes = 64u << 20;
  static constexpr std::size_t kMaxFiles = 1200;
  static constexpr std::size_t kMaxFetches = 10;
  // A picture fetched 30 days ago is fetched again.
  static constexpr std::int64_t kMaxAgeSeconds = 2'592'000;
  static constexpr const char* kAccept = "image/webp,image/jpeg;q=0.9,*/*;q=0.5";

  // Limits the decoded-image cache and makes manager() the loader of every network picture.
  static void installAsDefault();
  // The disk cache, made on first use.
  static platform::NetworkImageLoader& manager();
  // The per-user folder, made when missing; none when it is not a folder of this user.
  static std::optional<std::filesystem::path> folder();
  // Where earlier versions kept their pictures.
  static std::optional<std::filesystem::path> legacyFolder();
  // Deletes the legacy folder with everything in it; failures are ignored.
  static base::Task<void> sweepLegacyCache();
};

}  // namespace bl
