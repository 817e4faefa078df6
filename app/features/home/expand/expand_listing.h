#pragma once
// The rules of a rail's full listing: the service query of a watch-type
// listing, and the filtering and sorting done on the device otherwise.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/api/api_content.h"
#include "features/collection/data/collection_filters.h"
#include "features/home/data/home_api.h"

namespace bl {

// Keys in the service's order; the pairs keep it.
using ListingQuery = std::vector<std::pair<std::string, std::string>>;

ListingQuery expandListingQuery(const CollectionFilterState& filters, const std::vector<ApiGenre>& genres = {});
using ListingParams = std::map<std::string, std::string>;
ListingParams paramsOf(const ListingQuery& query);
// One text per query, so two queries compare equal exactly when they ask the same.
std::string queryText(const ListingQuery& query);

// The titles that pass the filters, in their order.
std::vector<ApiContent> clientFiltered(const std::vector<ApiContent>& titles, const CollectionFilterState& filters);
// A copy sorted by the filters' sort ("Default" and unknown sorts: unchanged).
std::vector<ApiContent> clientSorted(std::vector<ApiContent> titles, const std::string& sort);

// "MOVIE" -> "Movie", ...; empty for a type with no label.
std::string pillFor(const std::string& contentType);

}  // namespace bl
