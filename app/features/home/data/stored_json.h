#pragma once
// Stored lists of watch progress can grow past what the loop should parse in
// one go; large texts are parsed on a worker.

#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/async/worker.h"
#include "base/json/json.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl::detail {

inline constexpr std::size_t kWorkerParseBytes = 65'536;

// None when the text is not JSON.
inline base::Task<std::optional<base::Json>> parseStored(std::string text) {
  if (text.size() < kWorkerParseBytes) co_return base::parseJson(text);
  auto parsing = base::onWorker([t = std::move(text)] { return base::parseJson(t); });
  co_return co_await parsing;
}

// What reading a stored list found.
struct StoredList {
  // False when the preferences could not be read: what is held must not overwrite them.
  bool readable = true;
  // The stored list; none when nothing (or no list) was stored.
  std::optional<base::Json> list;
};

// Reads and parses the list stored under key. Touches nothing but the store, so its
// caller checks that it is still there (and still the same viewer's) afterwards.
inline base::Task<StoredList> readStoredList(const char* key) {
  std::optional<std::string> text;
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) co_return StoredList{.readable = false};
    text = prefs->getString(key);
  } catch (...) {
    co_return StoredList{.readable = false};
  }
  if (!text) co_return StoredList{};
  auto parsing = parseStored(std::move(*text));
  std::optional<base::Json> stored = co_await parsing;
  if (stored && !stored->is_array()) {
    base::debugLog("storage", std::string(key) + " holds no list");
    co_return StoredList{};
  }
  co_return StoredList{.list = std::move(stored)};
}

}  // namespace bl::detail
