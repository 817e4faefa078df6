#include "features/circle/data/rename_nudge_kept.h"

#include <string>
#include <vector>

#include "core/storage/app_storage.h"
#include "core/utils/pattern.h"
#include "platform/prefs/prefs.h"

namespace bl {

std::set<std::int64_t> RenameNudgeKept::read() {
  std::set<std::int64_t> kept;
  if (auto prefs = AppStorage::prefs())
    for (const std::string& entry : prefs->getStringList(kKey).value_or(std::vector<std::string>{}))
      if (auto n = parseIntText(entry)) kept.insert(*n);
  return kept;
}

void RenameNudgeKept::keep(std::int64_t circleId) {
  auto prefs = AppStorage::prefs();
  if (!prefs) return;
  // Read again at each write: another chat may have kept a name since this one read the list.
  std::vector<std::string> stored = prefs->getStringList(kKey).value_or(std::vector<std::string>{});
  const std::string id = std::to_string(circleId);
  for (const std::string& entry : stored)
    if (parseIntText(entry) == circleId) return;
  stored.push_back(id);
  prefs->setStringList(kKey, stored);
}

}  // namespace bl
