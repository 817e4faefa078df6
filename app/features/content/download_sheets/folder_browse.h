#pragma once
// Walking a title's Premium file tree inside the files sheet: the open path,
// the open folder's sub-folders and files page by page, the episodes already
// on the device, and a folder's files that are still missing. Every change of
// folder raises a generation, so answers of a folder left behind are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "features/content/data/download_file.h"

namespace bl {

// A listed file's channel id and message id joined by ":", what tells repeated files apart.
std::string pairKey(const DownloadFile& f);

class FolderBrowse : public base::Notifier {
 public:
  explicit FolderBrowse(std::int64_t contentId) : _contentId(contentId) {}
  ~FolderBrowse() override { *_alive = false; }

  // Reads the folder's first page; push: the folder joins the path.
  base::Task<> openNode(DownloadNode node, bool push = true);
  // Appends the open folder's next page; ignored while one is being read.
  base::Task<> loadMore();
  base::Task<> loadOwned();
  // Reopens the parent folder, or leaves browsing from the first one.
  void browseBack();
  // Every file of the folder, across its pages, whose episode is not on the device. A failed page fails the call.
  base::Task<std::vector<DownloadFile>> missingFilesOf(DownloadNode node, std::optional<std::string> seasonLabel);

  bool browsing() const { return !_path.empty(); }
  const std::vector<DownloadNode>& path() const { return _path; }
  std::vector<std::string> pathLabels() const;
  const std::vector<DownloadNode>& folders() const { return _folders; }
  const std::vector<DownloadFile>& files() const { return _files; }
  const std::set<std::string>& owned() const { return _owned; }
  std::int64_t total() const { return _total; }
  bool hasMore() const { return !_files.empty() && static_cast<std::int64_t>(_files.size()) < _total; }
  bool loading() const { return _loading; }
  bool loadingMore() const { return _loadingMore; }
  bool failed() const { return _failed; }
  int generation() const { return _generation; }

  // Heard after each file listing (the sheet then reads the listed episodes' subtitles).
  std::function<void()> onFilesListed;

 private:
  void _listed();

  std::int64_t _contentId;
  std::vector<DownloadNode> _path, _folders;
  std::vector<DownloadFile> _files;
  std::set<std::string> _owned;
  std::int64_t _total = 0, _nextOffset = 0;
  bool _loading = false, _loadingMore = false, _failed = false;
  int _generation = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace bl
