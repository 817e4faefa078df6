#pragma once
// Byte ranges on the player side, and the records of the resume cache.
//
// - parseRangeHeader / parseContentRange read the "range" request header and the
//   "content-range" answer header the partial-download relay deals in; anything
//   that is not one plain range answers none.
// - CacheEntry / CachedRun are what "resume_cache/manifest.json" holds, one entry
//   per file key ("channel:message"), and planEviction decides which go.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"

namespace bl {

struct ByteRangeRequest {
  std::int64_t start = 0;
  std::optional<std::int64_t> end;  // none: up to the end of the file
  bool operator==(const ByteRangeRequest&) const = default;
};

struct ContentRange {
  std::int64_t start = 0;
  std::int64_t end = 0;  // start <= end < total
  std::int64_t total = 0;
  std::int64_t length() const { return end - start + 1; }
  bool operator==(const ContentRange&) const = default;
};

// "bytes=a-b" or "bytes=a-"; none for suffix ranges, several ranges, other units.
std::optional<ByteRangeRequest> parseRangeHeader(std::optional<std::string_view> value);
// "bytes a-b/total"; none for "bytes */total" and anything inconsistent.
std::optional<ContentRange> parseContentRange(std::optional<std::string_view> value);

enum class CachedRunKind { head, seekIndex, window };
const char* cachedRunKindName(CachedRunKind kind);

struct CachedRun {
  CachedRunKind kind = CachedRunKind::head;
  std::int64_t start = -1;
  std::int64_t length = -1;
  std::string fileName;  // a file directly inside the cache folder

  static CachedRun fromJson(const base::Json& j);
  base::Json toJson() const;
  bool operator==(const CachedRun&) const = default;
};

struct CacheEntry {
  std::string fileKey;
  std::int64_t totalBytes = 0;
  std::vector<CachedRun> runs;
  std::int64_t createdAtMs = 0;
  std::int64_t touchedAtMs = 0;
  std::optional<std::int64_t> servingSinceMs;

  std::int64_t bytesOnDisk() const;
  static CacheEntry fromJson(const base::Json& j);
  base::Json toJson() const;
  bool operator==(const CacheEntry&) const = default;
};

inline constexpr std::int64_t kResumeCacheMaxAgeMs = 5LL * 24 * 3600 * 1000;
inline constexpr std::int64_t kResumeCacheBudgetBytes = 256LL << 20;

// File keys to evict, in the order decided: first every entry 5 days old or
// more (or touched in the future), then the least recently touched unpinned
// ones until the rest fit in 256 MiB.
std::vector<std::string> planEviction(const std::vector<CacheEntry>& entries, std::int64_t nowMs,
                                      const std::set<std::string>& pinned = {});

// True for a name that stays directly inside its folder: not empty, one
// segment, not "." or "..".
bool isPlainFileName(std::string_view name);

}  // namespace bl
