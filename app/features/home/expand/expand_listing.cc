/*
 * Turns a filter state into query parameters for the service, and can apply the same limits and
 * sort orders to titles already held. Both ways translate type labels through one table, which
 * pillFor reads backwards. An empty, zero or unknown choice means no limit and adds no parameter.
 */
#include "features/home/expand/expand_listing.h"

#include <algorithm>
#include <map>

#include "core/utils/pattern.h"

namespace bl {
namespace {

const std::vector<std::pair<std::string, std::string>>& typeTable() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"Movie", "MOVIE"}, {"TV Show", "SERIES"}, {"Anime", "ANIME"}, {"Asian", "ASIAN"}};
  return table;
}

// An unknown label gives an empty string, which callers take as no type filter.
std::string serviceType(const std::string& label) {
  for (const auto& [l, type] : typeTable())
    if (l == label) return type;
  return {};
}

std::string sortKey(const std::string& sort) {
  static const std::map<std::string, std::string> table = {
      {"Rating", "rating"}, {"Year", "year"}, {"Votes", "votes"}, {"Title", "title"}, {"Runtime", "runtime"}};
  auto it = table.find(sort);
  return it == table.end() ? std::string() : it->second;
}

}  // namespace

ListingQuery expandListingQuery(const CollectionFilterState& f, const std::vector<ApiGenre>& genres) {
  ListingQuery q;
  if (std::string type = serviceType(f.type); !type.empty()) q.emplace_back("content_type", type);
  std::string ids;
  // Walking the service's genres rather than the chosen titles puts the ids in that list's order
  // and leaves out a chosen title it lacks. Genres with ids 3 and 7 give "3,7".
  for (const ApiGenre& g : genres) {
    if (!f.genres.count(g.title)) continue;
    if (!ids.empty()) ids += ",";
    ids += std::to_string(g.id);
  }
  if (!ids.empty()) q.emplace_back("genres", ids);
  if (f.yearFrom) q.emplace_back("year_from", std::to_string(*f.yearFrom));
  if (f.yearTo) q.emplace_back("year_to", std::to_string(*f.yearTo));
  if (f.minRating > 0) q.emplace_back("min_rating", std::to_string(f.minRating));
  if (f.minVotes > 0) q.emplace_back("min_votes", std::to_string(f.minVotes));
  if (f.maxVotes > 0) q.emplace_back("max_votes", std::to_string(f.maxVotes));
  if (std::string sort = sortKey(f.sort); !sort.empty()) {
    q.emplace_back("sort_by", sort);
    // Titles run from A up, the other sorts from the highest down; clientSorted uses the same
    // directions.
    q.emplace_back("sort_order", f.sort == "Title" ? "asc" : "desc");
  }
  return q;
}

ListingParams paramsOf(const ListingQuery& query) { return ListingParams(query.begin(), query.end()); }

std::string queryText(const ListingQuery& query) {
  std::string out;
  // Each pair ends in "&", the last one too: "sort_by=year&sort_order=desc&".
  for (const auto& [k, v] : query) out += k + "=" + v + "&";
  return out;
}

std::vector<ApiContent> clientFiltered(const std::vector<ApiContent>& titles, const CollectionFilterState& f) {
  const std::string type = serviceType(f.type);
  std::vector<ApiContent> out;
  for (const ApiContent& t : titles) {
    if (!type.empty() && t.contentType != type) continue;
    // One shared genre is enough to pass; a title without genres fails as soon as one is chosen.
    if (!f.genres.empty() &&
        std::none_of(t.genres.begin(), t.genres.end(), [&](const std::string& g) { return f.genres.count(g) > 0; }))
      continue;
    if (f.yearFrom && t.year() < *f.yearFrom) continue;
    if (f.yearTo && t.year() > *f.yearTo) continue;
    if (f.minRating > 0 && t.meanRating.value_or(0) < f.minRating) continue;
    // A missing count is taken as 0, so such a title fails any minimum but passes a maximum.
    const std::int64_t votes = t.totalVotes.value_or(0);
    if (f.minVotes > 0 && votes < f.minVotes) continue;
    if (f.maxVotes > 0 && votes > f.maxVotes) continue;
    out.push_back(t);
  }
  return out;
}

std::vector<ApiContent> clientSorted(std::vector<ApiContent> titles, const std::string& sort) {
  auto by = [&](auto key, bool ascending) {
    std::stable_sort(titles.begin(), titles.end(), [&](const ApiContent& a, const ApiContent& b) {
      // Descending order swaps the operands instead of negating the result, since std::stable_sort
      // needs a strict ordering. Titles with equal keys keep the order they came in.
      return ascending ? key(a) < key(b) : key(b) < key(a);
    });
  };
  if (sort == "Rating") by([](const ApiContent& t) { return t.meanRating.value_or(0); }, false);
  if (sort == "Year") by([](const ApiContent& t) { return t.year(); }, false);
  if (sort == "Votes") by([](const ApiContent& t) { return t.totalVotes.value_or(0); }, false);
  if (sort == "Title") by([](const ApiContent& t) { return lowerText(t.title); }, true);
  if (sort == "Runtime") by([](const ApiContent& t) { return t.runtimeMinutes.value_or(0); }, false);
  // A sort name matching none of the above leaves the list as it was.
  return titles;
}

std::string pillFor(const std::string& contentType) {
  for (const auto& [label, type] : typeTable())
    if (type == contentType) return label;
  return {};
}

}  // namespace bl
