#pragma once
// Where the download sheets read their data: the title's release files, its
// season rows matched to the Premium file tree, a tree folder's listing and
// what is already on the device or downloading. Each hook holds the live call
// and may be replaced for a whole sheet in tests.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/content/data/download_file.h"
#include "features/content/data/download_seasons.h"
#include "features/download/data/download_api.h"

namespace bl {

struct ApiFile;

// A service file with its link rewritten to Telegram's web host.
DownloadFile downloadFileFromApi(const ApiFile& file);
DownloadNode downloadNodeOf(const PremiumNode& node);
DownloadFile downloadFileOfNode(const PremiumNodeFile& file);
// The tree's first-level folders as the season matching reads them.
std::vector<SeasonNodeRef> seasonNodeRefs(const std::vector<PremiumNode>& nodes);
// Files with a season and episode first, by season then episode; ties keep their order.
std::vector<DownloadFile> inEpisodeOrder(const std::vector<DownloadFile>& files);

class ReleaseFilesHooks {
 public:
  static std::function<base::Task<std::vector<DownloadFile>>(std::int64_t contentId)> files;
  // tree: match the Premium file tree's folders too.
  static std::function<base::Task<std::vector<DownloadSeason>>(std::int64_t contentId, bool tree)> seasons;
  static std::function<base::Task<PremiumListing>(std::string buttonId, std::int64_t contentId, std::int64_t offset)>
      node;
  // Episode labels of the title on the device.
  static std::function<base::Task<std::set<std::string>>(std::int64_t contentId)> owned;
  // File names and episode labels of the title's downloads in flight.
  static std::function<base::Task<std::set<std::string>>(std::int64_t contentId)> downloading;
  static void resetForTest();
};

}  // namespace bl
