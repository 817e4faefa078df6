/*
 * Turns the titles of an answer into rows of the search panel and makes the strings by which
 * queries and rows are told apart. A category has three forms: a label for the viewer, a fixed
 * name for keys and menu values, and the content type. searchRows drops a title whose key is
 * already shown or came earlier in the same page, and builds the rest through SearchResult::of.
 */
#include "features/search/data/search_result.h"

#include <set>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

const char* categoryLabel(SearchCategory c) {
  switch (c) {
    case SearchCategory::all:
      return "All";
    case SearchCategory::movie:
      return "Movie";
    case SearchCategory::series:
      return "TV Show";
    case SearchCategory::anime:
      return "Anime";
    case SearchCategory::asian:
      return "Asian";
  }
  return "All";
}

// The menu hands this name back as the viewer's choice, so the names must stay distinct and
// untranslated.
const char* categoryName(SearchCategory c) {
  switch (c) {
    case SearchCategory::all:
      return "all";
    case SearchCategory::movie:
      return "movie";
    case SearchCategory::series:
      return "series";
    case SearchCategory::anime:
      return "anime";
    case SearchCategory::asian:
      return "asian";
  }
  return "all";
}

// "All" has no single type and answers none.
std::optional<std::string> categoryContentType(SearchCategory c) {
  switch (c) {
    case SearchCategory::all:
      return std::nullopt;
    case SearchCategory::movie:
      return "MOVIE";
    case SearchCategory::series:
      return "SERIES";
    case SearchCategory::anime:
      return "ANIME";
    case SearchCategory::asian:
      return "ASIAN";
  }
  return std::nullopt;
}

SearchResult SearchResult::of(const ApiContent& item) {
  // Either sign makes a franchise. An item of that type without a slug gets the label, yet is
  // keyed and opened by its content id.
  const bool franchise = item.contentType == "FRANCHISE" || item.franchiseSlug.has_value();
  return SearchResult{
      .franchiseSlug = item.franchiseSlug,
      .title = item.title,
      .kindLabel = franchise ? tr("Franchise") : item.typeLabel(),
      .year = item.year(),
      .rating = item.rating(),
      .plot = item.plotSummary.value_or(""),
      .poster = item.poster,
      .contentId = item.contentId,
      .runtimeMinutes = item.runtimeMinutes ? std::optional<int>(int(*item.runtimeMinutes)) : std::nullopt,
      .contentType = item.contentType,
  };
}

// Only the ends are trimmed: " dune " and "dune" share a key, "Dune" has its own.
std::string searchQueryKey(SearchCategory c, const std::string& query) {
  return std::string(categoryName(c)) + ":" + trimText(query);
}

// The prefixes keep a slug "12" apart from the id 12.
std::optional<std::string> searchDedupKey(const std::optional<std::string>& slug, std::int64_t contentId) {
  if (slug) return "f:" + *slug;
  if (contentId != 0) return "c:" + std::to_string(contentId);
  return std::nullopt;
}

std::vector<SearchResult> searchRows(const std::vector<ApiContent>& items, const std::vector<SearchResult>& shown) {
  std::set<std::string> seen;
  for (const SearchResult& r : shown)
    if (auto k = searchDedupKey(r.franchiseSlug, r.contentId)) seen.insert(*k);
  std::vector<SearchResult> out;
  for (const ApiContent& item : items) {
    if (auto k = searchDedupKey(item.franchiseSlug, item.contentId)) {
      // insert() reports false for a key already present. With id 5 shown, a page of 5, 6, 6 gives
      // one row, for 6.
      if (!seen.insert(*k).second) continue;
    }
    out.push_back(SearchResult::of(item));
  }
  return out;
}

}  // namespace bl
