/*
 * Reads the two range headers into numbers, converts the resume cache's records to and from JSON,
 * and plans which cached entries go. Both header parsers trim and lower-case a local copy, cut it
 * at fixed separators and hand the pieces to readCount, so one malformed piece makes the whole
 * header count as absent. The record readers fill in a default for a missing or mistyped field
 * instead of rejecting the record. planEviction touches no files: it returns keys and leaves the
 * deleting to its caller.
 */
#include "features/player/data/byte_range_cache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace bl {

namespace {

// The result is a view into the caller's text and must not outlive it. Bytes pass through unsigned
// char because std::isspace is undefined for negative values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A whole decimal number >= 0 (surrounding spaces allowed); none on overflow.
std::optional<std::int64_t> readCount(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before multiplying, since signed overflow is undefined. With v at 922337203685477580,
    // a next digit of 7 still fits and an 8 gives none.
    if (v > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A number's integer part, else the fallback (texts are not numbers here).
std::int64_t intOr(const base::Json* v, std::int64_t fallback) {
  if (!v) return fallback;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (v->is_number_float()) {
    double d = std::trunc(v->get<double>());
    // The bounds lie just inside the 64-bit range of about 9.223e18, because casting a double
    // outside that range is undefined. NaN and infinity take the fallback too.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return fallback;
    return static_cast<std::int64_t>(d);
  }
  return fallback;
}

// Sticks at the nearest limit on overflow. Only operands of the same sign can overflow, so the
// sign of b tells which limit that is.
std::int64_t addSaturated(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

}  // namespace

std::optional<ByteRangeRequest> parseRangeHeader(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string v = lowered(trim(*value));
  if (v.empty()) return std::nullopt;
  constexpr std::string_view kUnit = "bytes=";
  if (!v.starts_with(kUnit)) return std::nullopt;
  std::string_view rest = trim(std::string_view(v).substr(kUnit.size()));
  if (rest.find(',') != std::string_view::npos) return std::nullopt;
  std::size_t dash = rest.find('-');
  // A dash at the front is a suffix range such as "bytes=-500", which is refused.
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  std::optional<std::int64_t> start = readCount(rest.substr(0, dash));
  if (!start) return std::nullopt;
  std::string_view tail = trim(rest.substr(dash + 1));
  if (tail.empty()) return ByteRangeRequest{*start, std::nullopt};
  std::optional<std::int64_t> end = readCount(tail);
  if (!end || *end < *start) return std::nullopt;
  return ByteRangeRequest{*start, *end};
}

std::optional<ContentRange> parseContentRange(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string v = lowered(trim(*value));
  constexpr std::string_view kUnit = "bytes ";
  if (!v.starts_with(kUnit)) return std::nullopt;
  std::string_view rest = trim(std::string_view(v).substr(kUnit.size()));
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  std::optional<std::int64_t> total = readCount(rest.substr(slash + 1));
  if (!total || *total <= 0) return std::nullopt;
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > slash) return std::nullopt;
  std::optional<std::int64_t> start = readCount(rest.substr(0, dash));
  std::optional<std::int64_t> end = readCount(rest.substr(dash + 1, slash - dash - 1));
  // Both ends are inclusive, so the last valid end is total - 1: with a total of 1000, "0-999"
  // passes and "0-1000" does not.
  if (!start || !end || *end < *start || *end >= *total) return std::nullopt;
  return ContentRange{*start, *end, *total};
}

const char* cachedRunKindName(CachedRunKind kind) {
  switch (kind) {
    case CachedRunKind::head:
      return "head";
    case CachedRunKind::seekIndex:
      return "seekIndex";
    case CachedRunKind::window:
      return "window";
  }
  return "head";
}

CachedRun CachedRun::fromJson(const base::Json& j) {
  CachedRun run;
  if (const base::Json* k = base::member(j, "kind"); k && k->is_string()) {
    // A kind name that matches none of the three leaves the default, head.
    for (CachedRunKind kind : {CachedRunKind::head, CachedRunKind::seekIndex, CachedRunKind::window})
      if (k->get_ref<const std::string&>() == cachedRunKindName(kind)) run.kind = kind;
  }
  run.start = intOr(base::member(j, "start"), -1);
  run.length = intOr(base::member(j, "length"), -1);
  if (const base::Json* f = base::member(j, "fileName"); f && f->is_string()) run.fileName = f->get<std::string>();
  return run;
}

base::Json CachedRun::toJson() const {
  base::Json j = base::Json::object();
  j["kind"] = cachedRunKindName(kind);
  j["start"] = start;
  j["length"] = length;
  j["fileName"] = fileName;
  return j;
}

std::int64_t CacheEntry::bytesOnDisk() const {
  std::int64_t sum = 0;
  for (const CachedRun& run : runs) sum = addSaturated(sum, run.length);
  return sum;
}

CacheEntry CacheEntry::fromJson(const base::Json& j) {
  CacheEntry e;
  if (const base::Json* k = base::member(j, "fileKey"); k && k->is_string()) e.fileKey = k->get<std::string>();
  e.totalBytes = intOr(base::member(j, "totalBytes"), 0);
  if (const base::Json* runs = base::member(j, "runs"); runs && runs->is_array()) {
    for (const base::Json& r : *runs)
      if (r.is_object()) e.runs.push_back(CachedRun::fromJson(r));
  }
  e.createdAtMs = intOr(base::member(j, "createdAtMs"), 0);
  e.touchedAtMs = intOr(base::member(j, "touchedAtMs"), 0);
  // A value that is not a number leaves the field empty, so absent stays different from 0, and
  // toJson then omits the member.
  if (const base::Json* s = base::member(j, "servingSinceMs"); s && s->is_number()) e.servingSinceMs = intOr(s, 0);
  return e;
}

base::Json CacheEntry::toJson() const {
  base::Json j = base::Json::object();
  j["fileKey"] = fileKey;
  j["totalBytes"] = totalBytes;
  base::Json list = base::Json::array();
  for (const CachedRun& run : runs) list.push_back(run.toJson());
  j["runs"] = std::move(list);
  j["createdAtMs"] = createdAtMs;
  j["touchedAtMs"] = touchedAtMs;
  if (servingSinceMs) j["servingSinceMs"] = *servingSinceMs;
  return j;
}

// Works in two passes. Age comes first and ignores pins, while the entries that stay, pinned ones
// included, are summed. Only when that sum is over budget do unpinned entries go, oldest touch
// first. With a pinned 200 MiB, x at 40 and y at 40 the sum is 280; dropping x, touched before y,
// leaves 240 and ends the loop. If the pinned entries alone exceed the budget, every candidate
// goes and the sum stays over.
std::vector<std::string> planEviction(const std::vector<CacheEntry>& entries, std::int64_t nowMs,
                                      const std::set<std::string>& pinned) {
  std::vector<std::string> evict;
  std::set<std::string> chosen;
  auto add = [&](const std::string& key) {
    if (chosen.insert(key).second) evict.push_back(key);
  };
  std::int64_t sum = 0;
  for (const CacheEntry& e : entries) {
    std::int64_t age = nowMs - e.touchedAtMs;
    // A negative age means a touch time ahead of nowMs, as after the clock was set back. If kept,
    // such an entry would look freshest and outlast the others.
    if (age >= kResumeCacheMaxAgeMs || age < 0) {
      add(e.fileKey);
    } else {
      sum = addSaturated(sum, e.bytesOnDisk());
    }
  }
  if (sum <= kResumeCacheBudgetBytes) return evict;
  std::vector<const CacheEntry*> candidates;
  for (const CacheEntry& e : entries)
    if (!chosen.contains(e.fileKey) && !pinned.contains(e.fileKey)) candidates.push_back(&e);
  // The stable sort keeps entries with equal touch times in their input order, so the same input
  // gives the same plan.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const CacheEntry* a, const CacheEntry* b) { return a->touchedAtMs < b->touchedAtMs; });
  for (const CacheEntry* e : candidates) {
    if (sum <= kResumeCacheBudgetBytes) break;
    add(e->fileKey);
    sum = addSaturated(sum, -e->bytesOnDisk());
  }
  return evict;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL is refused because C file calls would end the name there and reach a different file.
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace bl
