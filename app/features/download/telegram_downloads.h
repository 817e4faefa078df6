#pragma once
// The viewer's Telegram download history, kept by the service: each time a
// file is taken "on Telegram" instead of downloaded here, the tap is recorded;
// the Downloads screen lists the history and the settings clear it.
//
//   TelegramDownloadPage page = co_await TelegramDownloads::list({.offset = held});
//   base::spawn(TelegramDownloads::record(tap, link));   // never fails

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct TelegramDownload {
  std::int64_t id = 0;
  std::int64_t contentId = 0;
  std::string link;
  std::int64_t tappedAtMs = 0;  // since the epoch; shown in local time
  std::optional<std::string> title;
  std::optional<std::string> poster;
  std::optional<std::string> fileName;
  std::optional<std::string> quality;
  std::optional<std::string> seasonLabel;

  // Throws JsonTypeError when a required key is missing or a key has another type.
  static TelegramDownload fromJson(const base::Json& j);
};

struct TelegramDownloadPage {
  std::vector<TelegramDownload> items;
  std::int64_t total = 0;
  bool hasMore = false;
};

// One tap on a file's (or a season's) Telegram link.
struct TelegramTap {
  std::int64_t contentId = 0;
  std::optional<std::int64_t> fileId;
  std::optional<std::string> fileName;
  std::optional<std::string> quality;
  std::optional<std::string> seasonLabel;  // a whole season; sent even when empty
};

struct TelegramListOptions {
  std::int64_t offset = 0;
};

class TelegramDownloads {
 public:
  static constexpr const char* kPath = "/api/me/telegram-downloads";
  static constexpr int kPageSize = 50;

  // One page, asked afresh. Service failures come through as ApiException.
  static base::Task<TelegramDownloadPage> list(TelegramListOptions options = {});
  // Reports a tap when the history is kept; failures are swallowed.
  static base::Task<> record(TelegramTap tap, std::string link);
  // An entry the service no longer has (404) counts as removed.
  static base::Task<> remove(std::int64_t id);
  // The number of entries removed (0 when the answer does not say).
  static base::Task<std::int64_t> clear();
  // Taps are recorded only for a signed-in viewer.
  static bool kept();

  static base::Json tapBody(const TelegramTap& tap, const std::string& link);
};

}  // namespace bl
