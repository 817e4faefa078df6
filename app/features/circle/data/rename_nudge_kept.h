#pragma once
// The circles whose owner kept the first film's name, so the rename nudge
// never shows for them again. Every chat open at once writes through here, and
// each write merges with the stored list, so no chat drops another's ids.

#include <cstdint>
#include <set>

namespace bl {

class RenameNudgeKept {
 public:
  static constexpr const char* kKey = "circle_rename_nudge_kept";
  // The stored ids; an absent key or an unavailable store counts as none.
  static std::set<std::int64_t> read();
  // Adds the id to what is stored now; nothing is written without a store.
  static void keep(std::int64_t circleId);
};

}  // namespace bl
