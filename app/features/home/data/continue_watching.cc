#include "features/home/data/continue_watching.h"

#include <string>

#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

base::Task<void> ContinueWatching::clearLocal() {
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) co_return;
    for (const std::string& key : prefs->keys()) {
      if (key.rfind(kPrefix, 0) == 0) prefs->remove(key);
    }
    if (prefs->containsKey(kKey) && !prefs->remove(kKey)) prefs->setString(kKey, "[]");
  } catch (const std::exception& e) {
    base::debugLog("storage", std::string("continue-watching wipe refused: ") + e.what());
  }
  co_return;
}

}  // namespace bl
