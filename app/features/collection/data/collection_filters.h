#pragma once
// The filter-and-sort state shared by the collection pages, the browse screens
// and a home rail's full listing. Stand-in until the collection lands: the
// record and its active count, without the facets and chips.

#include <optional>
#include <set>
#include <string>

namespace bl {

enum class WatchStatus { all, watched, toWatch };
enum class SortOrder { ascending, descending };

struct CollectionFilterState {
  std::string type = "All";
  std::set<std::string> genres;
  std::optional<int> yearFrom, yearTo;
  int minRating = 0;
  int minVotes = 0;
  int maxVotes = 0;
  std::set<std::string> countries, languages, audio, ages;
  std::string sort = "Default";
  SortOrder order = SortOrder::descending;

  // Type other than "All", genres, years (one for both), each number above 0,
  // and each non-empty set; the sort does not count.
  int activeCount() const {
    return (type != "All") + !genres.empty() + (yearFrom || yearTo) + (minRating > 0) + (minVotes > 0) +
           (maxVotes > 0) + !countries.empty() + !languages.empty() + !audio.empty() + !ages.empty();
  }
  bool operator==(const CollectionFilterState&) const = default;
};

}  // namespace bl
