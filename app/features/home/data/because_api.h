#pragma once
// "Because you watched" trays: GET "/api/me/because" for one home tab.

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

struct BecauseTray {
  std::string kind;
  std::string label;
  std::vector<ApiContent> items;
  std::vector<std::string> tags;

  // None unless an object with a non-empty "label" and a list "items";
  // a mistyped "kind", "key", "tags" or anchor "title" throws JsonTypeError.
  static std::optional<BecauseTray> fromJson(const base::Json& j);
};

std::vector<BecauseTray> parseBecauseTrays(const base::Json& answer);
base::Task<std::vector<BecauseTray>> fetchBecauseTrays(std::string tab);

}  // namespace bl
