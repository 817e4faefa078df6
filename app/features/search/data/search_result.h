#pragma once
// One row of the search panel and the rules that make rows of a page of
// titles: the category sent with a query, the query key and the key that
// keeps a title from showing twice.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/api/api_content.h"

namespace bl {

enum class SearchCategory { all, movie, series, anime, asian };

inline constexpr SearchCategory kSearchCategories[] = {
    SearchCategory::all, SearchCategory::movie, SearchCategory::series, SearchCategory::anime, SearchCategory::asian};

const char* categoryLabel(SearchCategory c);
const char* categoryName(SearchCategory c);
std::optional<std::string> categoryContentType(SearchCategory c);

struct SearchResult {
  std::optional<std::string> franchiseSlug;
  std::string title;
  std::string kindLabel;
  int year = 0;
  std::string rating;
  std::string plot;
  std::string poster;
  std::int64_t contentId = 0;
  std::optional<int> runtimeMinutes;
  std::string contentType;

  static SearchResult of(const ApiContent& item);
};

// "movie:dune": the category's name and the trimmed query.
std::string searchQueryKey(SearchCategory c, const std::string& query);
// "f:" and the slug, else "c:" and a non-zero id, else none.
std::optional<std::string> searchDedupKey(const std::optional<std::string>& slug, std::int64_t contentId);
// The rows of a page that are not among the rows shown (keyless items always pass).
std::vector<SearchResult> searchRows(const std::vector<ApiContent>& items, const std::vector<SearchResult>& shown);

}  // namespace bl
