#pragma once
// The sheet that finds one title of the catalogue by typing; it answers the chosen title.

#include <optional>
#include <string>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

struct PickTitleOptions {
  std::optional<std::string> hint;       // a line under the title
  std::optional<std::string> emptyHint;  // shown before anything is typed
};

base::Task<std::optional<ApiContent>> showPickTitleSheet(ui::Context& cx, std::string title,
                                                         PickTitleOptions o = {});

}  // namespace bl
