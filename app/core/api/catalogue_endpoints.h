/*
 * Offers the service calls for titles, lists, franchises, files and marks as tasks that yield
 * catalogue models. Search and public-list pages carry the offset of the following page in next,
 * unset at the end. A failed request throws to the caller, with three exceptions:
 * fetchCollectionProgress skips the failed batch, the id lookups of SavedApi give an empty set,
 * and fetchWholeList ends early when a page after the first fails.
 */
#pragma once
// The catalogue's endpoints: one service call each, read into the catalogue
// models. GETs go through getJson with retries (joined, cached in memory and,
// for first catalogue pages, on disk); writes drop the memory answers.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "core/api/api_download_stats.h"
#include "core/api/api_file.h"
#include "core/api/api_franchise.h"
#include "core/api/api_interactions.h"
#include "core/api/api_list.h"

namespace bl {

using TitlesByType = std::map<std::string, std::vector<ApiContent>>;

base::Task<TitlesByType> fetchTrending(std::string window, int limit = 24);
base::Task<TitlesByType> fetchLatest(int limit);
base::Task<ApiPage> fetchTopRated(int limit);
// "/api/watch-type/" with the slug as one path component.
std::string watchTypePath(const std::string& slug);
base::Task<ApiPage> fetchWatchTypePage(std::string type, int limit);
base::Task<ApiPage> fetchBrowse(std::vector<std::pair<std::string, std::string>> query);
base::Task<std::vector<std::pair<std::string, std::int64_t>>> fetchBrowseVocab(std::string kind);

// The next value of a page goes back in through offset; an offset of 0 is left out of the request.
struct SearchOptions {
  std::optional<std::string> type;
  int limit = 20;
  std::int64_t offset = 0;
};
base::Task<SearchPage> fetchSearchPage(std::string query, SearchOptions options = {});
// Returns the items of the first page only, without its cursor.
base::Task<std::vector<ApiContent>> fetchSearch(std::string query, int limit = 20,
                                                std::optional<std::string> type = std::nullopt);

base::Task<ApiInteractions> fetchInteractions();
base::Task<std::optional<ApiDownloadStats>> fetchDownloadStats(std::int64_t titleId);
base::Task<std::vector<ApiFile>> fetchFiles(std::int64_t titleId);

// Counts by id. An id the service gave no count for, or whose batch failed, is absent rather than
// 0.
struct CollectionProgress {
  std::map<std::int64_t, std::int64_t> franchises;
  std::map<std::int64_t, std::int64_t> lists;
};
base::Task<CollectionProgress> fetchCollectionProgress(std::vector<std::int64_t> franchiseIds = {},
                                                       std::vector<std::int64_t> listIds = {});

base::Task<std::vector<ApiFranchise>> fetchFranchiseCards();
// Like fetchListDetail, throws an ApiException with status 404 when the answer is not an object.
base::Task<ApiFranchiseDetail> fetchFranchiseDetail(std::string key);

// sort and type are sent even when empty; query only when it is not blank.
struct PublicListsQuery {
  std::int64_t offset = 0;
  std::string query;
  std::string sort;
  std::string type;
};
base::Task<ApiListPage> fetchPublicLists(PublicListsQuery q);
// fresh is handed on to the client's GET; offset counts titles, 100 to a page.
base::Task<ApiListDetail> fetchListDetail(std::int64_t listId, bool fresh = false, std::int64_t offset = 0);
base::Task<ApiListDetail> fetchWholeList(std::int64_t listId);

base::Task<std::int64_t> clearLikedHistory();
base::Task<std::int64_t> clearWatchedHistory();
base::Task<std::int64_t> clearWatchlistHistory();

// The viewer's saved lists and franchises.
class SavedApi {
 public:
  static base::Task<std::set<std::int64_t>> lists();
  static base::Task<std::set<std::int64_t>> franchises();
  static base::Task<std::vector<ApiList>> listCards();
  static base::Task<std::vector<ApiFranchise>> franchiseCards();
  static base::Task<void> saveList(std::int64_t id);
  static base::Task<void> unsaveList(std::int64_t id);
  static base::Task<void> saveFranchise(std::int64_t id);
  static base::Task<void> unsaveFranchise(std::int64_t id);
  static base::Task<void> voteList(std::int64_t id, int value);
};

}  // namespace bl
