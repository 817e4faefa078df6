#pragma once
// One finished download on this device, with what the player needs to open it.
// The downloads find these (features/download/local_copy.h); the offline home
// and continue watching play them.

#include <cstdint>
#include <optional>
#include <string>

#include "features/player/data/episode_numbering.h"

namespace bl {

struct LocalCopy {
  std::string title;
  std::string path;
  std::optional<LocalEpisodeRun> run;
  bool isSeries = false;
  std::optional<std::int64_t> expectedBytes;
  std::int64_t contentId = 0;
  std::optional<std::string> posterUrl;

  // Whether the file is still there now.
  bool onDisk() const;
};

}  // namespace bl
