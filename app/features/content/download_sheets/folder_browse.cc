/*
 * Reads a title's folder tree one listing at a time through ReleaseFilesHooks and announces each
 * step with notify(). Changing folder clears the lists and raises the generation before asking, so
 * a coroutine that resumes later compares the generation it captured and gives up when they
 * differ. A listing of files then starts a separate read of the owned episode labels. Collecting a
 * folder's missing files stays off this shared state and works on local lists.
 */
#include "features/content/download_sheets/folder_browse.h"

#include <variant>

#include "features/content/download_sheets/sheet_sources.h"
#include "features/download/data/episode_label.h"

namespace bl {

namespace {

// Bounds one missingFilesOf call to 40 node reads, so a total that is never reached cannot keep it
// going.
constexpr int kMissingPages = 40;

// Adds the page's files not met before; answers how many were new.
std::size_t appendNew(std::vector<DownloadFile>& into, std::set<std::string>& seen, const PremiumFiles& page) {
  std::size_t added = 0;
  for (const auto& f : page.files) {
    DownloadFile file = downloadFileOfNode(f);
    if (!seen.insert(pairKey(file)).second) continue;
    into.push_back(std::move(file));
    ++added;
  }
  return added;
}

// A failed read counts as nothing owned, so the callers go on with every file treated as missing
// instead of failing.
base::Task<std::set<std::string>> ownedOrNone(std::int64_t contentId) {
  try {
    auto asking = ReleaseFilesHooks::owned(contentId);
    auto labels = co_await asking;
    co_return labels;
  } catch (...) {
    co_return std::set<std::string>{};
  }
}

}  // namespace

std::string pairKey(const DownloadFile& f) {
  // An absent id counts as 0, so files lacking both ids share the key "0:0".
  return std::to_string(f.channelId.value_or(0)) + ":" + std::to_string(f.messageId.value_or(0));
}

std::vector<std::string> FolderBrowse::pathLabels() const {
  std::vector<std::string> out;
  for (const auto& n : _path) out.push_back(n.label);
  return out;
}

void FolderBrowse::_listed() {
  if (onFilesListed) onFilesListed();
  base::spawn(loadOwned());
}

base::Task<> FolderBrowse::openNode(DownloadNode node, bool push) {
  // The copied pointer outlives this object; the destructor sets the flag to false, so it must be
  // tested before any member is touched after the await.
  const std::shared_ptr<bool> alive = _alive;
  const int generation = ++_generation;
  // The folder joins the path before its answer arrives, so a folder that fails to open is still
  // the last on the path.
  if (push) _path.push_back(node);
  _folders.clear();
  _files.clear();
  _total = _nextOffset = 0;
  _loadingMore = false;
  _loading = true;
  _failed = false;
  notify();
  try {
    auto reading = ReleaseFilesHooks::node(node.buttonId, _contentId, 0);
    PremiumListing answer = co_await reading;
    if (!*alive || generation != _generation) co_return;
    _loading = false;
    const auto* files = std::get_if<PremiumFiles>(&answer);
    if (files) {
      std::set<std::string> seen;
      appendNew(_files, seen, *files);
      _total = files->total;
      // Counted from the answer's own offset and page size, not from the files kept: a page of 2
      // at offset 2 gives 4 even when one was a repeat.
      _nextOffset = files->offset + files->pageSize;
    } else {
      for (const auto& n : std::get<PremiumNodes>(answer).nodes) _folders.push_back(downloadNodeOf(n));
    }
    notify();
    if (files) _listed();
  } catch (...) {
    // The failure of a folder already left must not mark the present one as failed.
    if (!*alive || generation != _generation) co_return;
    _loading = false;
    _failed = true;
    notify();
  }
}

base::Task<> FolderBrowse::loadMore() {
  if (_loadingMore || _path.empty()) co_return;
  const std::shared_ptr<bool> alive = _alive;
  const int generation = _generation;
  _loadingMore = true;
  notify();
  try {
    auto reading = ReleaseFilesHooks::node(_path.back().buttonId, _contentId, _nextOffset);
    PremiumListing answer = co_await reading;
    if (!*alive || generation != _generation) co_return;
    _loadingMore = false;
    const auto* page = std::get_if<PremiumFiles>(&answer);
    if (page) {
      std::set<std::string> seen;
      for (const auto& f : _files) seen.insert(pairKey(f));
      appendNew(_files, seen, *page);
      _total = page->total;
      _nextOffset = page->offset + page->pageSize;
      // An empty page ends the paging, whatever total the service claims.
      if (page->files.empty()) _total = static_cast<std::int64_t>(_files.size());
    }
    notify();
    if (page) _listed();
  } catch (...) {
    if (!*alive || generation != _generation) co_return;
    // The offset and the files stay as they were, so the next call asks for the same page again.
    _loadingMore = false;
    notify();
  }
}

base::Task<> FolderBrowse::loadOwned() {
  const std::shared_ptr<bool> alive = _alive;
  const int generation = _generation;
  auto asking = ownedOrNone(_contentId);
  auto labels = co_await asking;
  if (!*alive || generation != _generation) co_return;
  _owned = std::move(labels);
  notify();
}

void FolderBrowse::browseBack() {
  if (_path.empty()) return;
  _path.pop_back();
  if (!_path.empty()) {
    base::spawn(openNode(_path.back(), false));
    return;
  }
  // Nothing is asked here, but a late answer of the folder just left would otherwise fill the
  // cleared lists.
  ++_generation;
  _folders.clear();
  _files.clear();
  _loading = _failed = false;
  notify();
}

base::Task<std::vector<DownloadFile>> FolderBrowse::missingFilesOf(DownloadNode node,
                                                                   std::optional<std::string> seasonLabel) {
  const std::int64_t contentId = _contentId;  // the call may outlive the browse
  std::vector<DownloadFile> collected;
  std::set<std::string> seen;
  std::int64_t offset = 0;
  for (int page = 0; page < kMissingPages; ++page) {
    auto reading = ReleaseFilesHooks::node(node.buttonId, contentId, offset);
    PremiumListing answer = co_await reading;
    const auto* files = std::get_if<PremiumFiles>(&answer);
    if (!files) break;
    const std::size_t added = appendNew(collected, seen, *files);
    if (added == 0 || static_cast<std::int64_t>(collected.size()) >= files->total) break;
    offset = files->offset + files->pageSize;
  }
  auto asking = ownedOrNone(contentId);
  const auto owned = co_await asking;
  std::vector<DownloadFile> missing;
  for (auto& f : collected) {
    if (!f.channelId || !f.messageId) continue;
    const auto label = episodeLabelOf(f.fileName, {.seasonLabel = seasonLabel});
    // A file whose name yields no episode label cannot be matched with the owned ones, so it stays
    // in the result.
    if (label && owned.contains(*label)) continue;
    missing.push_back(std::move(f));
  }
  co_return missing;
}

}  // namespace bl
