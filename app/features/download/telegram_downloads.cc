/*
 * Turns the calls on the viewer's Telegram history into requests on one service path and reads the
 * answers. Reading entries is strict: list hands each item to fromJson, and one that throws fails
 * the whole page. Sending is lenient: record drops its errors and remove accepts a 404. No state
 * is held here; whether a tap is sent depends on AuthService when record starts.
 */
#include "features/download/telegram_downloads.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"
#include "features/auth/auth_service.h"

namespace bl {

namespace {

// Turns the empty optional of a missing key into an error that names the key, so the optional
// fields below can use the same readers without it.
template <typename T>
T required(std::optional<T> v, const char* key) {
  if (!v) throw base::JsonTypeError(std::string("telegram download without \"") + key + "\"");
  return std::move(*v);
}

}  // namespace

TelegramDownload TelegramDownload::fromJson(const base::Json& j) {
  if (!j.is_object()) throw base::JsonTypeError("telegram download is not an object");
  // The date can fail in two ways, absent or present but unreadable, and each has its own message.
  const std::string tapped = required(textAt(j, "tappedAt"), "tappedAt");
  const auto at = parseIsoMs(tapped);
  if (!at) throw base::JsonTypeError("telegram download with a bad \"tappedAt\"");
  return {.id = required(numericAt(j, "id"), "id"),
          .contentId = required(numericAt(j, "contentId"), "contentId"),
          .link = required(textAt(j, "link"), "link"),
          .tappedAtMs = *at,
          .title = textAt(j, "title"),
          .poster = textAt(j, "poster"),
          .fileName = textAt(j, "fileName"),
          .quality = textAt(j, "quality"),
          .seasonLabel = textAt(j, "seasonLabel")};
}

base::Task<TelegramDownloadPage> TelegramDownloads::list(TelegramListOptions options) {
  GetOptions get{.fresh = true,
                 .query = QueryMap{{"offset", std::to_string(options.offset)}, {"limit", std::to_string(kPageSize)}}};
  auto asking = ApiClient::instance().getJson(kPath, std::move(get));
  const Decoded answer = co_await asking;
  if (!answer || !answer->is_object()) throw base::JsonTypeError("telegram downloads answer is not an object");
  const base::Json* items = presentMember(*answer, "items");
  if (!items || !items->is_array()) throw base::JsonTypeError("telegram downloads answer without \"items\"");
  TelegramDownloadPage page;
  for (const auto& item : *items) page.items.push_back(TelegramDownload::fromJson(item));
  // Without a total the page's own count stands in: one item at offset 50 gives 1, not 51.
  page.total = apiIntAt(*answer, "total").value_or(static_cast<std::int64_t>(page.items.size()));
  const base::Json* more = presentMember(*answer, "hasMore");
  // A hasMore of another type, such as the text "true", reads as false instead of throwing.
  page.hasMore = more && more->is_boolean() && more->get<bool>();
  co_return page;
}

// An empty file name or quality is left out like an unset one, but an empty seasonLabel is sent,
// because its presence alone marks a whole season.
base::Json TelegramDownloads::tapBody(const TelegramTap& tap, const std::string& link) {
  base::Json body{{"contentId", tap.contentId}, {"link", link}};
  if (tap.fileId) body["fileId"] = *tap.fileId;
  if (tap.fileName && !tap.fileName->empty()) body["fileName"] = *tap.fileName;
  if (tap.quality && !tap.quality->empty()) body["quality"] = *tap.quality;
  if (tap.seasonLabel) body["seasonLabel"] = *tap.seasonLabel;
  return body;
}

// Both arguments are taken by value, so they live in the coroutine while the post is pending, even
// if the caller has moved on.
base::Task<> TelegramDownloads::record(TelegramTap tap, std::string link) {
  if (!kept()) co_return;
  try {
    auto posting = ApiClient::instance().postJsonQuiet(kPath, tapBody(tap, link));
    co_await posting;
  } catch (...) {
    // The tap simply goes unrecorded.
  }
}

base::Task<> TelegramDownloads::remove(std::int64_t id) {
  try {
    auto deleting = ApiClient::instance().del(std::string(kPath) + "/" + std::to_string(id));
    co_await deleting;
  } catch (const ApiException& e) {
    if (e.status() != 404) throw;
  }
}

base::Task<std::int64_t> TelegramDownloads::clear() {
  auto deleting = ApiClient::instance().del(kPath);
  const Decoded answer = co_await deleting;
  if (!answer || !answer->is_object()) co_return 0;
  co_return apiIntAt(*answer, "removed").value_or(0);
}

// Continue watching is never keyed to a profile here, so a signed-in viewer is enough.
bool TelegramDownloads::kept() { return AuthService::instance().user() != nullptr; }

}  // namespace bl
