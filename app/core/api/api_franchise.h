#pragma once
// Franchises: the card of a rail and the page with its titles.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

struct ApiFranchiseEntry {
  std::string title;
  std::string poster;
};

struct ApiFranchise {
  std::int64_t id = 0;
  std::string name;
  std::string slug;
  std::optional<std::string> description;
  std::int64_t titleCount = 0;
  std::optional<std::int64_t> startYear;
  std::optional<std::int64_t> endYear;
  std::optional<double> avgRating;
  std::optional<std::int64_t> totalVotes;
  std::vector<ApiFranchiseEntry> entries;

  static ApiFranchise fromJson(const base::Json& j);
};

struct ApiFranchiseDetail {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> description;
  std::vector<ApiContent> items;

  static ApiFranchiseDetail fromJson(const base::Json& j);
};

}  // namespace bl
