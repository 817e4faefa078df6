#pragma once
// Tonight's pick: GET "/api/home/tonight", one attempt, no answer cache.

#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

struct TonightPick {
  ApiContent pick;
  std::string reason;
  bool amharic = false;
  bool freeEpisode = false;

  static std::optional<TonightPick> fromJson(const base::Json& answer);
};

// Never fails: none on any failure.
base::Task<std::optional<TonightPick>> fetchTonightPick();

}  // namespace bl
