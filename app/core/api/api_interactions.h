#pragma once
// The viewer's marks: title ids on the watched list, the watchlist and liked.

#include <cstdint>
#include <set>

namespace bl {

struct ApiInteractions {
  std::set<std::int64_t> watched;
  std::set<std::int64_t> watchlist;
  std::set<std::int64_t> liked;
};

}  // namespace bl
