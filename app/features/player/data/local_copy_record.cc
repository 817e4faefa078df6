/*
 * Asks the file system on each call; an empty path or failed lookup counts as absent.
 */
#include "features/player/data/local_copy_record.h"

#include <filesystem>
#include <system_error>

namespace bl {

bool LocalCopy::onDisk() const {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace bl
