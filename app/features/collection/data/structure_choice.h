#pragma once
// The collection pages' remembered grid-or-list choice, shared with a home
// rail's full listing: restored from "bl:collection:listView:v1".

#include <optional>

#include "base/async/task.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

class StructureChoice {
 public:
  static constexpr const char* kKey = "bl:collection:listView:v1";

  static base::Task<> restore() {
    if (auto prefs = AppStorage::prefs()) slot() = prefs->getBool(kKey);
    co_return;
  }
  // List rows (true) or the grid (false); none when nothing was chosen.
  static std::optional<bool> listView() { return slot(); }
  // Keeps the choice; the preference is written without waiting.
  static void remember(bool list) {
    slot() = list;
    if (auto prefs = AppStorage::prefs()) prefs->setBool(kKey, list);
  }
  static void resetForTest() { slot().reset(); }

 private:
  static std::optional<bool>& slot() {
    static std::optional<bool> value;
    return value;
  }
};

}  // namespace bl
