#pragma once
// A studio's page: the titles it made as the generic page of titles, under a
// header of its logo and its name.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

ui::Ref StudioScreen(std::int64_t id, std::string title, std::optional<std::string> picture);
ui::Ref StudioHeader(const std::string& title, const std::optional<std::string>& picture);

}  // namespace bl
