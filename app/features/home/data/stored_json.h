#pragma once
// Stored lists of watch progress can grow past what the loop should parse in
// one go; large texts are parsed on a worker.

#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/async/worker.h"
#include "base/json/json.h"

namespace bl::detail {

inline constexpr std::size_t kWorkerParseBytes = 65'536;

// None when the text is not JSON.
inline base::Task<std::optional<base::Json>> parseStored(std::string text) {
  if (text.size() < kWorkerParseBytes) co_return base::parseJson(text);
  auto parsing = base::onWorker([t = std::move(text)] { return base::parseJson(t); });
  co_return co_await parsing;
}

}  // namespace bl::detail
