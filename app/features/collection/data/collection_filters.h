#pragma once
// The filter-and-sort state shared by the collection pages, the browse screens
// and a home rail's full listing, with its pure rules: matching, sorting by a
// folded title key, the counts behind the choices, and the removable chips.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/api_content.h"

namespace bl {

enum class WatchStatus { all, watched, toWatch };
enum class SortOrder { asc, desc };

// A set of texts that keeps the order they were added in.
class TextSet {
 public:
  TextSet() = default;
  TextSet(std::initializer_list<std::string> items) {
    for (const std::string& s : items) add(s);
  }
  bool contains(const std::string& s) const;
  std::size_t count(const std::string& s) const { return contains(s) ? 1 : 0; }
  bool empty() const { return _items.empty(); }
  std::size_t size() const { return _items.size(); }
  auto begin() const { return _items.begin(); }
  auto end() const { return _items.end(); }
  void add(const std::string& s) {
    if (!contains(s)) _items.push_back(s);
  }
  void erase(const std::string& s);
  TextSet without(const std::string& s) const {
    TextSet out = *this;
    out.erase(s);
    return out;
  }
  // Removes it when held, else adds it at the end.
  TextSet toggled(const std::string& s) const;
  bool operator==(const TextSet&) const = default;

 private:
  std::vector<std::string> _items;
};

// Not given (outer none) apart from given as absent (inner none).
using YearChange = std::optional<std::optional<int>>;
inline constexpr std::optional<int> kNoYear{};

struct CollectionFilterState;
struct CollectionFilterChanges {
  std::optional<std::string> type;
  std::optional<TextSet> genres;
  YearChange yearFrom;
  YearChange yearTo;
  bool clearYears = false;
  std::optional<int> minRating;
  std::optional<int> minVotes;
  std::optional<int> maxVotes;
  std::optional<TextSet> countries, languages, audio, ages;
  std::optional<std::string> sort;
  std::optional<SortOrder> order;
};

struct CollectionChip;

struct CollectionFilterState {
  std::string type = "All";
  TextSet genres;
  std::optional<int> yearFrom, yearTo;
  int minRating = 0;
  int minVotes = 0;
  int maxVotes = 0;
  TextSet countries, languages, audio, ages;
  std::string sort = "Default";
  SortOrder order = SortOrder::desc;

  static const CollectionFilterState& defaults();

  CollectionFilterState copyWith(const CollectionFilterChanges& c) const;
  // Type other than "All", genres, years (one for both), each number above 0,
  // and each non-empty set; the sort does not count.
  int activeCount() const;
  bool hasAny() const { return activeCount() > 0; }
  bool sorted() const { return sort != "Default"; }
  std::vector<CollectionChip> chips() const;
  bool operator==(const CollectionFilterState&) const = default;
};

// A removable chip: its label and the state without that one filter.
struct CollectionChip {
  std::string label;
  CollectionFilterState state;
};

using CollectionFilterFn =
    std::function<std::vector<ApiContent>(const std::vector<ApiContent>&, const CollectionFilterState&)>;

// The titles that match, sorted by the state's sort; the input is left as it is.
std::vector<ApiContent> applyCollectionFilters(const std::vector<ApiContent>& items, const CollectionFilterState& s);
// Each title's collectionSortKey and its place among them (equal keys, equal places), made once by
// a caller that sorts the same titles again and again: a sort then compares numbers.
struct CollectionSortKeys {
  std::vector<std::u16string> keys;
  std::vector<std::uint32_t> rank;
};
CollectionSortKeys collectionSortKeys(const std::vector<ApiContent>& items);
// What the local filters read of each title (type, genres, year, rating, votes) in one flat table,
// made once by a caller that filters the same titles again and again: a tap then tests numbers
// close together instead of each title's texts.
struct CollectionTitleFacts {
  struct Title {
    std::uint64_t genres = 0;  // a bit for each genre it names, by its place in genreNames
    std::uint32_t type = 0;    // its typeLabel's place in types
    int year = 0;
    double rating = 0;
    std::int64_t votes = 0;
  };
  std::vector<std::string> genreNames, types;  // in the order first named
  std::vector<Title> titles;
};
CollectionTitleFacts collectionTitleFacts(const std::vector<ApiContent>& items);
// The same as places in items, without copying a title; keys, when given, are the titles' own.
// sorted, when given, is every title's place under the state's sort (collectionSortedPlaces):
// the titles that match keep that order, and nothing is sorted again. facts, when given, are the
// titles' own (collectionTitleFacts).
std::vector<std::uint32_t> collectionFilterOrder(const std::vector<ApiContent>& items, const CollectionFilterState& s,
                                                 const CollectionSortKeys* keys = nullptr,
                                                 const std::vector<std::uint32_t>* sorted = nullptr,
                                                 const CollectionTitleFacts* facts = nullptr);
// Every title's place under the state's sort and order (its filters left out), made ahead of a
// sort by a caller that filters the same titles again and again.
std::vector<std::uint32_t> collectionSortedPlaces(const std::vector<ApiContent>& items, const CollectionFilterState& s,
                                                  const CollectionSortKeys* keys = nullptr);
// Whether a title passes the state's filters (the sets of the browse query drop nothing here).
bool matchesCollectionFilters(const ApiContent& item, const CollectionFilterState& s);

// UTF-16 code units of a UTF-8 text (empty when it is not UTF-8), for comparing as the service does.
std::u16string utf16Of(std::string_view text);
// The folded, lower-case key a title sorts by, in UTF-16 code units.
std::u16string collectionSortKey(const std::string& title);

struct CollectionFacets {
  std::map<std::string, int> genres;
  std::map<std::string, int> types;  // always holds "All"
};
struct FacetOptions {
  CollectionFilterFn apply;  // none: applyCollectionFilters
  std::function<std::optional<std::string>(const ApiContent&)> typeOf;
  // Titles it answers false for are not counted (none: all are).
  std::function<bool(const ApiContent&)> include;
  // The halves to count: a caller that keeps them apart counts again only the one a change moves.
  bool genres = true, types = true;
  // The titles' facts (collectionTitleFacts), read in place of the titles (not with apply or typeOf).
  const CollectionTitleFacts* facts = nullptr;
};
CollectionFacets collectionFacets(const std::vector<ApiContent>& items, const CollectionFilterState& s,
                                  const FacetOptions& o = {});

std::vector<std::string> offeredTypes(const CollectionFacets& f, const CollectionFilterState& s);
std::vector<std::string> offeredGenres(const std::vector<std::string>& all, const CollectionFacets& f,
                                       const CollectionFilterState& s);

// 1000 -> "1K+", 10000 -> "10K+", 50000 -> "50K+", 100000 -> "100K+"; else the plain number.
std::string voteStepLabel(int votes);

}  // namespace bl
