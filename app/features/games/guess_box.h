#pragma once
// The field a guess is typed into, with catalogue suggestions under or over it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

struct GuessBoxOptions {
  bool busy = false;
  // Titles already guessed: left out of the suggestions.
  std::vector<std::int64_t> exclude;
  std::function<void(ApiContent)> onPick;
  std::string hint;
  bool below = true;
  std::function<base::Task<std::vector<ApiContent>>(std::string query, int limit)> search;
};
ui::Ref GuessBox(GuessBoxOptions o);

}  // namespace bl
