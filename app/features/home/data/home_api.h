#pragma once
// The home feed's service calls: the home rows, the lists and paged listing of
// one watch type, and the genre vocabulary. Home answers are read strictly: a
// value present with another type fails the call (base::JsonTypeError).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"
#include "core/api/api_franchise.h"

namespace bl {

struct ApiBucket {
  std::string slug;
  std::string label;
};

struct ApiHomeRow {
  std::string kind;
  std::string name;
  std::optional<std::string> key;
  std::optional<std::string> slug;
  // Slice key to titles, in the answer's order.
  std::vector<std::pair<std::string, std::vector<ApiContent>>> byType;
  std::vector<ApiBucket> buckets;
  std::vector<ApiContent> content;
  std::vector<ApiFranchise> franchises;
  std::optional<std::string> defaultSlug;

  static ApiHomeRow fromJson(const base::Json& j);
  // The first non-empty by-type list, or an empty list.
  const std::vector<ApiContent>& firstSlice() const;
  // The by-type lists as a map (slice key to titles).
  std::map<std::string, std::vector<ApiContent>> byTypeMap() const;
};

struct HomeData {
  std::vector<ApiHomeRow> rows;
  const ApiHomeRow* row(const std::string& key) const;
};

struct ApiGenre {
  std::int64_t id = 0;
  std::string title;
};

base::Task<HomeData> fetchHome(bool fresh = false);
base::Task<std::vector<ApiContent>> fetchWatchType(std::string slug, int limit = 24,
                                                   std::map<std::string, std::string> params = {});
base::Task<ApiPage> fetchWatchTypeListing(std::string slug, std::map<std::string, std::string> params,
                                          std::int64_t offset = 0);
base::Task<FeedPage<ApiContent>> fetchWatchTypeFeed(std::string slug, std::int64_t offset,
                                                    std::map<std::string, std::string> params);
base::Task<std::vector<ApiGenre>> fetchGenres();

// The list without titles whose id came earlier; id 0 is always kept.
std::vector<ApiContent> uniqueById(const std::vector<ApiContent>& titles);

}  // namespace bl
