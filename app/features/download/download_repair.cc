// Repairing download records left under ids nobody knows, and missing episode labels.
#include <filesystem>
#include <system_error>

#include "base/log/log.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/data/download_meta.h"
#include "features/download/data/episode_label.h"
#include "features/download/download_manager.h"
#include "features/download/download_manager_internals.h"

namespace bl {

using In = DownloadManager::Internals;

namespace {

// A download's record may sit under its engine task id or its queue id, so both go in. An item
// that already has a task adds two ids, and missing either would make a live record look orphaned
// in repairMeta.
std::set<std::string> knownIds(const std::vector<TransferTask>& tasks) {
  std::set<std::string> known;
  for (const TransferTask& t : tasks) known.insert(t.id);
  auto& q = DownloadQueue::instance();
  for (const auto& list : {q.pending(), q.failed(), q.active()})
    for (const QueuedDownload& item : list) {
      known.insert(item.id);
      if (item.taskId) known.insert(*item.taskId);
    }
  return known;
}

bool near(std::int64_t a, std::int64_t b) { return std::llabs(a - b) <= DownloadManager::kWholeSlackBytes; }

}  // namespace

base::Task<> In::repairMeta() {
  try {
    auto records = DownloadMetaStore::all();
    if (records.empty()) co_return;
    auto tasks = co_await loadEngineTasks();
    // Without a task list every stored record could pass for an orphan, so the pass ends here.
    if (!tasks || tasks->empty()) co_return;
    std::set<std::string> known = knownIds(*tasks);
    std::map<std::string, DownloadMeta> orphans;
    // Size is what orphans are matched by, so one without a positive size is left out; this also
    // lets the loops below dereference sizeBytes.
    for (const auto& [id, r] : records)
      if (!known.contains(id) && r.contentId && r.sizeBytes.value_or(0) > 0) orphans.emplace(id, r);

    std::vector<std::pair<std::string, std::int64_t>> lengths;
    for (const TransferTask& t : *tasks) {
      if (orphans.empty()) break;
      if (t.status != TransferStatus::complete || !t.fileName || records.contains(t.id)) continue;
      std::error_code ec;
      auto size = std::filesystem::file_size(std::filesystem::path(t.folder) / *t.fileName, ec);
      // A file whose size cannot be read takes no part in the matching.
      if (!ec) lengths.emplace_back(t.id, static_cast<std::int64_t>(size));
    }
    std::map<std::string, DownloadMeta> repaired;
    for (const auto& [taskId, length] : lengths) {
      std::vector<std::string> candidates;
      for (const auto& [id, r] : orphans)
        if (near(*r.sizeBytes, length)) candidates.push_back(id);
      if (candidates.size() != 1) continue;
      const DownloadMeta record = orphans.at(candidates[0]);
      int close = 0;
      // The match must be unique both ways. The count includes this task's own length, so 1 means
      // no other file is near. With two files close to one record it is 2, and neither gets the
      // record.
      for (const auto& other : lengths) close += near(*record.sizeBytes, other.second) ? 1 : 0;
      if (close != 1) continue;
      co_await DownloadMetaStore::rekey(candidates[0], taskId);
      rekeyBothSideStores(candidates[0], taskId);
      orphans.erase(candidates[0]);
      repaired.emplace(taskId, record);
    }
    for (const TransferTask& t : *tasks) {
      if (t.status != TransferStatus::complete || !t.fileName) continue;
      // The records map was read before the rekeying, so a repaired task is looked up in repaired
      // first.
      const DownloadMeta* found = nullptr;
      if (auto it = repaired.find(t.id); it != repaired.end())
        found = &it->second;
      else if (auto stored = records.find(t.id); stored != records.end())
        found = &stored->second;
      if (!found) continue;
      DownloadMeta record = *found;
      if (!record.isSeries || record.episodeLabel) continue;
      record.episodeLabel = episodeLabelOf(*t.fileName, {.seasonLabel = record.seasonLabel});
      if (record.episodeLabel) co_await DownloadMetaStore::remember(t.id, record);
    }
    // Labels filled in above do not refresh the count; moved records do.
    if (!repaired.empty()) refreshCount();
  } catch (const std::exception& e) {
    base::debugLog("download", std::string("record repair stopped: ") + QoeFault::scrub(e.what()));
  }
}

}  // namespace bl
