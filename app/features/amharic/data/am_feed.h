#pragma once
// The edition's own home and browse line-ups: per type tab ("all", "movie",
// "series", ...) the hero titles and the rows, each row with its id, title,
// style word and titles. GET "/api/am/home" and "/api/am/browse".

#include <map>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

struct AmRow {
  std::string id, title, style;
  std::vector<ApiContent> items;
};

struct AmTab {
  std::vector<ApiContent> hero;
  std::vector<AmRow> rows;
};

struct AmFeed {
  std::map<std::string, AmTab> tabs;
  // Rows without an id or without titles are left out.
  static AmFeed fromJson(const base::Json& j);
  // The tab of that key, else "all", else an empty one.
  const AmTab& tab(const std::string& key) const;
};

base::Task<AmFeed> fetchAmFeed(std::string path, bool fresh = false);

}  // namespace bl
