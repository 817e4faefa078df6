#pragma once
// Tonight's pick: GET "/api/home/tonight", one attempt, no answer cache.

#include <cstdint>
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

// What the pick's button does: a member plays it; otherwise a series with a
// free first episode plays that, and anything else opens its page.
enum class TonightAction { play, free, open };
TonightAction tonightAction(const TonightPick& pick, bool premium);
// Tells the service the pick was tapped: one attempt, not awaited, failures dropped.
void tonightPickTapped(std::int64_t contentId);

}  // namespace bl
