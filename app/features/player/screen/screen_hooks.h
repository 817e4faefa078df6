#pragma once
// What the full player screen asks of the downloads: the library subtitles
// kept beside a downloaded file, and keeping one there for offline viewing.

#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/player/data/catalogue_subtitles.h"

namespace bl {

class PlayerScreenHooks {
 public:
  // The copies kept beside a downloaded file ("file:" keys). Empty: none.
  static base::Slot<std::vector<CatalogueSubTrack>(std::string videoPath)> keptSubtitles;
  // Keeps a copy beside a finished download; synced when the service fitted it to that file.
  // Empty: nothing is kept.
  static base::Slot<base::Task<bool>(std::string videoPath, std::string language, std::string vtt, bool synced)>
      keepSubtitle;
};

}  // namespace bl
