#pragma once
// ResumeCacheStore: the "resume_cache" folder of the application-support folder
// and its "manifest.json". Nothing here adds entries: the store loads what the
// manifest holds, evicts what is stale or over budget, deletes the run files of
// evicted entries and every other stray file, and rewrites the manifest through
// a temporary file.
//
//   base::spawn(ResumeCacheStore::instance().sweep());   // once after start-up
//
// Entries whose run files would lie outside the folder ("../x", "/abs", a
// symbolic link) are dropped when the manifest is read; the cache only ever
// names plain files directly inside its folder, so nothing else is touched.
// Every failure is swallowed: a damaged manifest reads as empty.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/chain.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "features/player/data/byte_range_cache.h"

namespace bl {

class ResumeCacheStore {
 public:
  static constexpr const char* kFolder = "resume_cache";
  static constexpr const char* kManifest = "manifest.json";

  static ResumeCacheStore& instance();

  // Loads the manifest into memory (once per process).
  base::Task<void> warm();
  // Evicts, deletes unreferenced files and rewrites the manifest; sweeps run one
  // after another.
  base::Task<void> sweep();

  // The entries in memory (empty until loaded).
  std::vector<CacheEntry> entries() const { return _entries.value_or(std::vector<CacheEntry>{}); }

  // A fresh store for the next test (nothing may be pending).
  static void resetForTest();

 private:
  ResumeCacheStore() = default;
  std::optional<std::filesystem::path> _directory();
  base::Task<std::vector<CacheEntry>> _load();
  base::Task<void> _sweep();

  std::optional<std::filesystem::path> _dir;
  std::optional<std::vector<CacheEntry>> _entries;
  std::shared_ptr<base::Event> _loading;
  base::Chain _chain;
};

}  // namespace bl
