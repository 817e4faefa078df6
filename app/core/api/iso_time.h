#pragma once
// ISO-8601 date and time texts as milliseconds since 1970. A text without a
// zone designator or offset is read as UTC.

#include <cstdint>
#include <optional>
#include <string_view>

namespace bl {

std::optional<std::int64_t> parseIsoMs(std::string_view text);

}  // namespace bl
