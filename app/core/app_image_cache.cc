/*
 * Prepares the disk folder and the one loader behind network pictures, sets the memory limit, and
 * removes the folder of earlier versions. installAsDefault builds the loader through manager,
 * which gets its place from folder by callback, so a folder that cannot be had shows as a failed
 * picture and not as a failed start.
 */
#include "core/app_image_cache.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/i18n/tr.h"
#include "platform/folders/folders.h"
#include "ui/image/image_cache.h"

namespace bl {

namespace fs = std::filesystem;

std::optional<fs::path> AppImageCache::folder() {
  const fs::path dir = fs::path(g_get_user_cache_dir()) / "brisalune" / "blImages";
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);
  // An existing entry passes here and is judged by lstat below, which does not follow a link, so a
  // link to a folder is refused.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    base::debugLog("storage", "image cache folder refused: " + dir.string() + " is not a folder of this user");
    return std::nullopt;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return std::nullopt;
  return dir;
}

platform::NetworkImageLoader& AppImageCache::manager() {
  // Not deleted, so it stays usable while statics are destroyed at exit.
  static platform::NetworkImageLoader* loader = new platform::NetworkImageLoader({
      .resolveFolder = [] { return folder(); },
      .noFolderMessage = tr("no cache directory for images"),
      .maxFetches = kMaxFetches,
      .maxFiles = kMaxFiles,
      .maxAgeSeconds = kMaxAgeSeconds,
      .accept = kAccept,
      .userAgent = ApiClient::userAgent,
  });
  return *loader;
}

void AppImageCache::installAsDefault() {
  ui::ImageCache::instance().setMaxBytes(kMemoryBytes);
  platform::NetworkImageLoader::setDefault(&manager());
}

std::optional<fs::path> AppImageCache::legacyFolder() {
  try {
    if (auto support = platform::folders().support()) return *support / "image_cache";
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

base::Task<void> AppImageCache::sweepLegacyCache() {
  auto old = legacyFolder();
  if (!old) co_return;
  auto sweep = base::onWorker([dir = *old] {
    std::error_code ec;
    // symlink_status looks at the link itself, so a linked folder is left alone with its contents.
    if (fs::is_directory(fs::symlink_status(dir, ec))) fs::remove_all(dir, ec);
  });
  co_await sweep;
}

}  // namespace bl
