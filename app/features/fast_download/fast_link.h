#pragma once
// FastLink: an expiring fast-download address and the choice it was made
// from, so that the download queue can ask for a fresh one. Its JSON lives in
// the stored download queue and must stay readable across runs.
//
//   FastLink link = FastLink::fromJson(stored);
//   std::string url = co_await link.current(/*force=*/attempts > 0);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct FastLink {
  static constexpr std::int64_t kFreshMs = 30 * 60 * 1000;

  std::string url;
  std::int64_t expiresAtMs = 0;
  std::int64_t contentId = 0;
  std::optional<std::int64_t> season;
  std::optional<std::int64_t> episode;
  std::int64_t quality = 0;
  std::string audio;
  std::vector<std::string> subtitles;

  base::Json toJson() const;
  // Strict: a missing or mistyped key throws JsonTypeError.
  static FastLink fromJson(const base::Json& j);

  // More than 30 minutes left at that wall time.
  bool freshAt(std::int64_t wallMs) const { return expiresAtMs - wallMs > kFreshMs; }
  // An address to download from now: the stored one while fresh (unless forced), else a renewed one.
  base::Task<std::string> current(bool force) const;
};

// The address of a stored link now (its JSON as the download queue keeps it).
base::Task<std::string> currentFastLink(base::Json stored, bool force);

}  // namespace bl
