#pragma once
// User lists as list cards and pages show them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

struct ApiList {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> description;
  std::int64_t itemCount = 0;
  std::string owner;
  std::optional<std::string> ownerName;
  std::optional<std::string> ownerImage;
  std::int64_t saves = 0;
  std::int64_t score = 0;
  std::optional<std::string> edited;
  std::vector<std::string> previewPosters;
  bool isPrivate = false;
  std::optional<std::int64_t> watchedCount;

  static ApiList fromJson(const base::Json& j);
  // "Mar 5, 2024", as the text states it (no time-zone conversion).
  std::optional<std::string> editedLabel() const;
};

struct ApiListPage {
  std::vector<ApiList> items;
  std::int64_t total = 0;
  std::optional<std::int64_t> next;
};

struct ApiListDetail {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> description;
  std::int64_t itemCount = 0;
  std::optional<std::string> visibility;
  std::vector<ApiContent> items;
  bool hasMore = false;

  static ApiListDetail fromJson(const base::Json& j);
  ApiListDetail withItems(std::vector<ApiContent> items) const;
};

}  // namespace bl
