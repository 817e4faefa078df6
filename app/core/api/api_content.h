#pragma once
// The catalogue item every card, rail, list and search result shows, and the
// pages around it. Read leniently: missing keys take defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"

namespace bl {

struct ApiContent {
  std::int64_t contentId = 0;
  std::string contentType = "MOVIE";
  std::string title;
  std::string poster;
  std::optional<std::string> backdrop;
  std::optional<std::string> releaseDate;
  std::optional<double> meanRating;
  bool isAnime = false;
  bool isAsian = false;
  std::optional<std::string> updateNote;
  std::optional<std::string> plotSummary;
  std::vector<std::string> genres;
  std::optional<std::int64_t> totalVotes;
  std::optional<std::int64_t> runtimeMinutes;
  std::optional<std::string> franchiseSlug;
  std::optional<std::int64_t> entryCount;
  std::optional<std::string> asianType;
  std::optional<std::string> parentalRating;
  std::optional<std::string> pinLabel;

  // Throws base::JsonTypeError when a typed key holds another type.
  static ApiContent fromJson(const base::Json& j);

  std::string typeLabel() const;
  int year() const;
  std::string rating() const;
  bool matchesSlice(std::string_view slice) const;
};

// The list reader of titles: value must be a list or absent (else JsonTypeError);
// object items are read, others skipped; a row that fails is skipped and logged.
std::vector<ApiContent> _contentList(const base::Json* value);

struct ApiPage {
  std::vector<ApiContent> items;
  std::int64_t total = 0;
  bool capped = false;
  std::optional<std::int64_t> next;
};

struct ApiShelf {
  std::string key;
  std::string label;
  std::optional<std::string> reason;
  std::vector<ApiContent> items;
};

template <typename T>
struct FeedPage {
  std::vector<T> items;
  std::optional<std::int64_t> next;
  std::optional<std::int64_t> total;
};

struct SearchPage : FeedPage<ApiContent> {
  bool isPrivate = false;
};

}  // namespace bl
