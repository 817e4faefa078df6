#pragma once
// QueuedDownload: one download waiting in the queue, as stored in the queue's
// lists. Immutable; changes make copies with copyWith.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/json.h"

namespace bl {

struct QueuedDownload {
  std::string id;
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::string fileName;
  std::optional<std::int64_t> sizeBytes;
  std::optional<std::int64_t> contentId;
  std::optional<std::string> posterUrl;
  std::optional<std::string> title;
  bool isSeries = false;
  std::int64_t queuedAt = 0;
  std::optional<std::string> taskId;
  int attempts = 0;
  std::optional<std::int64_t> notBefore;
  // A fast-download link (its own JSON object), used instead of a claim.
  std::optional<base::Json> fast;
  bool held = false;

  // Throws base::JsonTypeError for a missing required key or a value of the wrong type.
  static QueuedDownload fromJson(const base::Json& j);
  base::Json toJson() const;

  struct Changes {
    std::optional<int> attempts;
    std::optional<bool> held;
    std::optional<std::int64_t> notBefore;
    std::optional<std::string> taskId;
    bool clearTaskId = false;
    bool clearNotBefore = false;
  };
  QueuedDownload copyWith(Changes c) const;

  static bool isQueuedId(std::string_view id) { return id.starts_with("q_"); }
};

}  // namespace bl
