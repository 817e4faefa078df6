#include "features/home/data/watched_episodes.h"

#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

base::Task<void> WatchedEpisodes::clearLocal() {
  try {
    if (auto prefs = AppStorage::prefs()) prefs->remove(kKey);
  } catch (...) {
  }
  co_return;
}

}  // namespace bl
