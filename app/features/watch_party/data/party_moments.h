#pragma once
// The moment pictures' rules: ten-second buckets, the scene schedule (60 to 85 s,
// then every 240 s), a frame's brightness, the subtitle cue, and the tally that
// finds the party's most reacted stretch of a title.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "features/watch_party/data/party_state.h"

namespace bl::party {

class PartyMoments {
 public:
  static constexpr std::size_t kMaxImageBytes = 560000;
  static constexpr std::size_t kMaxCueUnits = 200;
  static constexpr double kDarkest = 0.07;

  static std::int64_t bucketOf(double pos);
  static std::optional<std::int64_t> sceneBucket(double pos);
  // The JPEG's mean brightness (0 to 1), decoded 32 px wide on a worker; none when it does not decode.
  static base::Task<std::optional<double>> lightOf(std::string jpeg);
  // Pixels of four bytes (red, green, blue, alpha).
  static double meanLight(std::string_view rgba);
  static std::optional<std::string> cueOf(const std::vector<std::string>& lines);
  // "contentId:season:episode", the key moments are counted by.
  static std::string titleKey(const PartyItem& item);
};

class MomentTally {
 public:
  // True when this reaction makes the bucket the party's reaction moment.
  bool add(std::int64_t bucket);

 private:
  std::map<std::int64_t, int> _counts;
  std::set<std::int64_t> _chosen;
  int _best = 0;
};

}  // namespace bl::party
