/*
 * Loads the resume cache's manifest once and sweeps its folder. The first caller of _load() reads
 * the manifest on a worker, later ones wait for that read or copy the list in memory. A sweep
 * decides everything in a SweepPlan first, then hands a copy to a worker that deletes files and
 * rewrites the manifest. Sweeps go through _chain, so two of them never work on the folder at the
 * same time.
 */
#include "features/player/data/resume_cache_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/async/clock.h"
#include "base/async/worker.h"
#include "base/json/json.h"
#include "core/storage/app_storage.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<ResumeCacheStore>& slot() {
  static std::unique_ptr<ResumeCacheStore> store;
  return store;
}

// A run file that stays inside the folder: a plain name that is not a link
// (the cache never makes links, so one can only lead somewhere else).
bool staysInside(const fs::path& dir, const CachedRun& run) {
  if (run.fileName.empty()) return true;  // names nothing
  if (!isPlainFileName(run.fileName)) return false;
  std::error_code ec;
  // A file that does not exist passes, since its status is "not found" and not a link.
  return !fs::is_symlink(fs::symlink_status(dir / run.fileName, ec));
}

std::vector<CacheEntry> readManifest(const fs::path& dir) {
  std::vector<CacheEntry> entries;
  std::error_code ec;
  const fs::path file = dir / ResumeCacheStore::kManifest;
  // The status is that of the path itself, so a manifest that is a link is not read and counts as
  // empty.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return entries;
  std::ifstream in(file, std::ios::binary);
  if (!in) return entries;
  std::stringstream text;
  text << in.rdbuf();
  std::optional<base::Json> json = base::parseJson(text.str());
  if (!json || !json->is_object()) return entries;
  const base::Json* list = base::member(*json, "entries");
  if (!list || !list->is_array()) return entries;
  for (const base::Json& item : *list) {
    if (!item.is_object()) continue;
    CacheEntry e = CacheEntry::fromJson(item);
    bool inside = true;
    // One run outside the folder drops the whole entry. Files of it that do lie in the folder are
    // then referenced by no one and go in the next sweep, unless another entry names them.
    for (const CachedRun& run : e.runs) inside = inside && staysInside(dir, run);
    if (inside) entries.push_back(std::move(e));
  }
  return entries;
}

void quietDelete(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);  // a link itself, never what it points to
}

// Checks the names again before joining them to the folder, so an unsuitable name is skipped here
// too.
void deleteRuns(const fs::path& dir, const std::vector<CachedRun>& runs) {
  for (const CachedRun& run : runs)
    if (isPlainFileName(run.fileName)) quietDelete(dir / run.fileName);
}

// Writes the manifest next to its place, flushed, then renames it over.
void writeManifest(const fs::path& dir, const std::vector<CacheEntry>& entries) {
  base::Json list = base::Json::array();
  for (const CacheEntry& e : entries) list.push_back(e.toJson());
  base::Json doc = base::Json::object();
  doc["version"] = 1;
  doc["entries"] = std::move(list);
  const std::string text = base::dumpJson(doc);
  const fs::path target = dir / ResumeCacheStore::kManifest;
  // In the same folder as the target, so the rename stays within one file system and replaces the
  // old manifest in one step.
  const fs::path temp = dir / (std::string(ResumeCacheStore::kManifest) + ".tmp");
  // O_NOFOLLOW makes the open fail if the temporary name is a link; the old manifest then stays as
  // it is.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so the manifest's name does not come to point at data that is not
  // yet on disk.
  ok = ok && ::fsync(fd) == 0;
  // close() stands on the left so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, target, ec);
  // After any failure the old manifest is still in place and just the temporary file goes.
  if (!ok || ec) quietDelete(temp);
}

// referenced names the files the stray search must spare, kept is the list for the new manifest.
struct SweepPlan {
  std::vector<std::vector<CachedRun>> deleteRuns;
  std::set<std::string> referenced;
  std::vector<CacheEntry> kept;
};

void carryOut(const fs::path& dir, const SweepPlan& plan) {
  for (const auto& runs : plan.deleteRuns) deleteRuns(dir, runs);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A leftover "manifest.json.tmp" is not spared here, so it is cleared like any other stray
    // file.
    if (name == ResumeCacheStore::kManifest || plan.referenced.contains(name)) continue;
    std::error_code sec;
    fs::file_status st = it->symlink_status(sec);
    if (sec) continue;
    // Folders are left alone, and a link is deleted without touching its target.
    if (fs::is_regular_file(st) || fs::is_symlink(st)) quietDelete(it->path());
  }
  writeManifest(dir, plan.kept);
}

// Splits entries by the eviction plan; the evicted ones' runs go to `runs`.
std::vector<CacheEntry> keepAfter(std::vector<CacheEntry> entries, std::int64_t now,
                                  std::vector<std::vector<CachedRun>>& runs) {
  // The plan lists file keys; every entry with a listed key goes, and the others keep their order.
  std::vector<std::string> plan = planEviction(entries, now);
  if (plan.empty()) return entries;
  std::set<std::string> evict(plan.begin(), plan.end());
  std::vector<CacheEntry> kept;
  for (CacheEntry& e : entries) {
    if (evict.contains(e.fileKey)) {
      runs.push_back(e.runs);
    } else {
      kept.push_back(std::move(e));
    }
  }
  return kept;
}

}  // namespace

ResumeCacheStore& ResumeCacheStore::instance() {
  // The constructor is private, which std::make_unique could not call.
  auto& s = slot();
  if (!s) s.reset(new ResumeCacheStore());
  return *s;
}

void ResumeCacheStore::resetForTest() { slot().reset(); }

std::optional<fs::path> ResumeCacheStore::_directory() {
  // A folder that was not found is not remembered, so the next call asks again.
  if (!_dir) _dir = AppStorage::supportDir(kFolder);
  return _dir;
}

base::Task<std::vector<CacheEntry>> ResumeCacheStore::_load() {
  if (_entries) co_return *_entries;
  // The copied pointer keeps the event alive for this waiter after the loader clears _loading.
  if (auto loading = _loading) {
    co_await loading->wait();
    co_return _entries.value_or(std::vector<CacheEntry>{});
  }
  auto loading = std::make_shared<base::Event>();
  _loading = loading;
  std::vector<CacheEntry> found;
  try {
    if (std::optional<fs::path> dir = _directory()) {
      auto reading = base::onWorker([d = *dir] { return readManifest(d); });
      found = co_await reading;
    }
  } catch (...) {
    found.clear();
  }
  // Set before the event, so that waiters find the list when they wake. A failed read is stored as
  // an empty list too and is not tried again.
  _entries = found;
  _loading.reset();
  loading->set();
  co_return found;
}

base::Task<void> ResumeCacheStore::warm() {
  try {
    auto loading = _load();
    co_await loading;
  } catch (...) {
  }
}

base::Task<void> ResumeCacheStore::sweep() {
  auto job = _chain.run([this]() -> base::Task<void> { return _sweep(); });
  co_await job;
}

base::Task<void> ResumeCacheStore::_sweep() {
  try {
    std::optional<fs::path> dir = _directory();
    if (!dir) co_return;
    auto loading = _load();
    std::vector<CacheEntry> entries = co_await loading;
    // One reading of the clock serves both eviction passes, so they judge age by the same moment.
    const std::int64_t now = base::clock().wallMs();
    SweepPlan plan;
    std::vector<CacheEntry> kept = keepAfter(std::move(entries), now, plan.deleteRuns);
    // Collected before the second pass, so it may name files of entries evicted there; those files
    // go through plan.deleteRuns instead.
    for (const CacheEntry& e : kept)
      for (const CachedRun& run : e.runs) plan.referenced.insert(run.fileName);
    // Writing evicts against the same time once more before the list is kept.
    plan.kept = keepAfter(std::move(kept), now, plan.deleteRuns);
    // entries() shows the new list from here on, while the worker is still deleting.
    _entries = plan.kept;
    // The worker gets copies of the folder and the plan and does not touch the store's own
    // members.
    auto work = base::onWorker([d = *dir, plan] { carryOut(d, plan); });
    co_await work;
  } catch (...) {
  }
}

}  // namespace bl
