#pragma once
// Stream sessions of premium titles: claim one for a file, renew it before it
// expires, close it with a reason. The playback launcher may claim early
// (prewarm) so that the player's own claim takes that one over.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct StreamSession {
  std::string url;
  std::string sessionToken;
  std::int64_t expiresAtMs = 0;  // wall clock, ms since 1970

  // Missing or unreadable "expiresAt": 300 s after now.
  static StreamSession fromJson(const base::Json& j);
  // Until 60 s before expiry; 20 s when that has passed.
  std::int64_t renewInMs() const;
};

struct StreamFile {
  std::int64_t channelId = 0;
  std::optional<std::int64_t> contentId;
  std::int64_t messageId = 0;
  std::int64_t sizeBytes = 0;
  std::string title;
};

class StreamApi {
 public:
  // Takes over a pending early claim of the same file, else claims anew (no retries).
  static base::Task<StreamSession> claim(StreamFile file);
  // None on any failure.
  static base::Task<std::optional<StreamSession>> renew(std::string sessionToken);
  // Every failure is swallowed.
  static base::Task<void> close(std::string sessionToken, std::string reason);
  static void prewarm(StreamFile file);
  // Closes early claims no player will use.
  static base::Task<void> dropPrewarm();

  static void resetForTest();
};

}  // namespace bl
