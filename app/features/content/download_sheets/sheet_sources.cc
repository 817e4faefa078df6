/*
 * Turns service replies and download records into the plain file, season and label lists that the
 * download sheets show. The live loaders are coroutines held in the static hooks, so a sheet
 * reaches them through ReleaseFilesHooks and a test can swap one out. The converters between API
 * types and sheet types keep no state. Ordering by episode works on file names alone, through the
 * label found in each name.
 */
#include "features/content/download_sheets/sheet_sources.h"

#include <algorithm>

#include "base/async/quietly.h"
#include "core/api/api_exception.h"
#include "core/api/api_file.h"
#include "core/api/catalogue_endpoints.h"
#include "core/utils/pattern.h"
#include "features/content/data/content_detail.h"
#include "features/download/data/download_meta.h"
#include "features/download/data/episode_label.h"
#include "features/download/download_manager.h"

namespace bl {

namespace {

base::Task<std::vector<DownloadFile>> liveFiles(std::int64_t contentId) {
  auto fetching = fetchFiles(contentId);
  auto files = co_await fetching;
  std::vector<DownloadFile> out;
  for (const auto& f : files) out.push_back(downloadFileFromApi(f));
  co_return out;
}

// Joins two sources: the title's season buttons and, when tree is set, the first-level folders of
// the Premium tree. Buttons are read quietly, so a failure there leaves their list empty and the
// folders can still be matched.
base::Task<std::vector<DownloadSeason>> liveSeasons(std::int64_t contentId, bool tree) {
  std::vector<SeasonButton> buttons;
  if (auto got = co_await base::quietly(fetchSeasonButtons(contentId))) buttons = std::move(*got);
  std::vector<PremiumNode> nodes;
  if (tree) {
    // An ApiException with a status below 500, such as 403, leaves nodes empty and the buttons are
    // matched alone. A status such as 503, or an exception without a status, is thrown on to the
    // caller.
    try {
      auto reading = PremiumDownloadApi::forContent(contentId);
      PremiumListing top = co_await reading;
      // The listing is a variant; an answer holding another alternative than PremiumNodes adds no
      // folders.
      if (auto* listed = std::get_if<PremiumNodes>(&top)) nodes = listed->nodes;
    } catch (const ApiException& e) {
      // No tree for this viewer or title; a server fault fails the load.
      if (!e.status() || *e.status() >= 500) throw;
    }
  }
  std::vector<SeasonButtonRef> refs;
  for (const auto& b : buttons) refs.push_back({.text = b.text, .url = b.url, .token = b.token()});
  co_return matchSeasonRows(refs, seasonNodeRefs(nodes));
}

base::Task<std::set<std::string>> liveDownloading(std::int64_t contentId) {
  const auto records = DownloadMetaStore::all();
  auto listing = DownloadManager::tasks();
  const auto tasks = co_await listing;
  std::set<std::string> out;
  for (const auto& t : tasks) {
    // Only queued, running and paused transfers count as in flight; tasks in other states are
    // skipped.
    if (t.status != TransferStatus::enqueued && t.status != TransferStatus::running &&
        t.status != TransferStatus::paused)
      continue;
    if (t.fileName) out.insert(*t.fileName);
    auto r = records.find(t.id);
    if (r != records.end() && r->second.contentId == contentId && r->second.episodeLabel)
      out.insert(*r->second.episodeLabel);
  }
  co_return out;
}

// Reads season and episode as numbers, so that S10 sorts after S2, which a text comparison would
// reverse. A label S01E02 gives (1, 2). A name without a label, a label of another shape or digits
// that do not parse give none.
std::optional<std::pair<std::int64_t, std::int64_t>> seasonEpisodeOf(const std::string& name) {
  static const Pattern label(R"(^S(\d+)E(\d+)$)");
  auto l = episodeLabelOf(name);
  if (!l) return std::nullopt;
  auto m = label.find(*l);
  if (!m) return std::nullopt;
  auto s = parseIntText(*m->group(1));
  auto e = parseIntText(*m->group(2));
  if (!s || !e) return std::nullopt;
  return std::pair(*s, *e);
}

}  // namespace

DownloadFile downloadFileFromApi(const ApiFile& file) {
  std::optional<std::string> link;
  if (file.downloadUrl) link = toRudevoziVor(*file.downloadUrl);
  return DownloadFile::fromApiFile(file, link);
}

DownloadNode downloadNodeOf(const PremiumNode& n) {
  return {.buttonId = n.buttonId,
          .label = n.label,
          .fileCount = n.fileCount,
          .totalBytes = n.totalBytes,
          .isMenu = n.kind == "menu"};
}

DownloadFile downloadFileOfNode(const PremiumNodeFile& node) {
  const FileRef& f = node.file;
  DownloadFile out;
  // A file id that is not a number falls back to the message id, so the file still gets an id.
  out.id = parseIntText(node.fileId).value_or(f.messageId);
  out.fileName = f.fileName;
  out.sizeBytes = f.size;
  out.channelId = f.channelId;
  out.messageId = f.messageId;
  return out;
}

std::vector<SeasonNodeRef> seasonNodeRefs(const std::vector<PremiumNode>& nodes) {
  std::vector<SeasonNodeRef> out;
  for (const auto& n : nodes) out.push_back({.node = downloadNodeOf(n), .token = n.token});
  return out;
}

std::vector<DownloadFile> inEpisodeOrder(const std::vector<DownloadFile>& files) {
  struct Entry {
    std::size_t at;
    std::optional<std::pair<std::int64_t, std::int64_t>> se;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < files.size(); ++i) entries.push_back({i, seasonEpisodeOf(files[i].fileName)});
  // Pairs compare season first, then episode, and two files without a pair count as equal, which
  // leaves them in their given order. Names read as (1, 10), none, (1, 2) come out as (1, 2), (1,
  // 10), none.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.se.has_value() != b.se.has_value()) return a.se.has_value();
    return a.se && *a.se < *b.se;
  });
  std::vector<DownloadFile> out;
  for (const auto& e : entries) out.push_back(files[e.at]);
  return out;
}

// The hooks are static, so a replacement stays in force for later sheets until resetForTest puts
// the live calls back. The starting values here and the list there must stay the same.
std::function<base::Task<std::vector<DownloadFile>>(std::int64_t)> ReleaseFilesHooks::files = liveFiles;
std::function<base::Task<std::vector<DownloadSeason>>(std::int64_t, bool)> ReleaseFilesHooks::seasons = liveSeasons;
std::function<base::Task<PremiumListing>(std::string, std::int64_t, std::int64_t)> ReleaseFilesHooks::node =
    PremiumDownloadApi::node;
std::function<base::Task<std::set<std::string>>(std::int64_t)> ReleaseFilesHooks::owned =
    DownloadManager::downloadedEpisodeLabels;
std::function<base::Task<std::set<std::string>>(std::int64_t)> ReleaseFilesHooks::downloading = liveDownloading;

void ReleaseFilesHooks::resetForTest() {
  files = liveFiles;
  seasons = liveSeasons;
  node = PremiumDownloadApi::node;
  owned = DownloadManager::downloadedEpisodeLabels;
  downloading = liveDownloading;
}

}  // namespace bl
