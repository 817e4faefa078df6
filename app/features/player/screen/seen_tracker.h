#pragma once
// How much of an item the viewer has seen, for the watched rule of both player
// screens: the playhead's five-second buckets, each counted once, so a seek
// back and forth adds nothing and a jump to the end is not half the title seen.
//
//   SeenTracker seen;
//   if (seen.tick(positionMs, durationMs)) markWatched();   // true once per item
//   seen.reset();                                          // another item plays

#include <cstdint>
#include <set>

#include "features/player/screen/player_screen.h"

namespace bl {

class SeenTracker {
 public:
  // True for the one tick that first meets the watched rule.
  bool tick(std::int64_t positionMs, std::int64_t durationMs) {
    if (_watched) return false;
    const std::int64_t bucket = positionMs / 5'000;
    if (bucket == _last) return false;
    _last = bucket;
    _buckets.insert(bucket);
    _watched = shouldAutoWatch(positionMs, durationMs, 5 * static_cast<std::int64_t>(_buckets.size()));
    return _watched;
  }
  bool watched() const { return _watched; }
  void reset() { *this = SeenTracker(); }

 private:
  std::set<std::int64_t> _buckets;
  std::int64_t _last = -1;
  bool _watched = false;
};

}  // namespace bl
