#pragma once
// Readers of the service's JSON for the catalogue models: lenient numbers
// (a number or a numeric text), and typed keys that fail the whole record
// (JsonTypeError) when they hold another type. Null counts as absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"

namespace bl {

// A number truncated toward zero, or a text that reads wholly as an integer.
std::optional<std::int64_t> apiInt(const base::Json& v);
// A number, or a text that reads wholly as a real number.
std::optional<double> apiDouble(const base::Json& v);

std::optional<std::int64_t> apiIntAt(const base::Json& j, std::string_view key);
std::optional<double> apiDoubleAt(const base::Json& j, std::string_view key);

// The member, or nullptr when absent or null.
const base::Json* presentMember(const base::Json& j, std::string_view key);
// Typed reads: absent gives nullopt, another type throws JsonTypeError.
std::optional<std::int64_t> numericAt(const base::Json& j, std::string_view key);
std::optional<double> realAt(const base::Json& j, std::string_view key);
std::optional<std::string> textAt(const base::Json& j, std::string_view key);
std::optional<bool> flagAt(const base::Json& j, std::string_view key);
// A list of texts: every item must be a text; absent gives {}.
std::vector<std::string> textListAt(const base::Json& j, std::string_view key);
// Trimmed text; none when not a text or empty after trimming (never fails).
std::optional<std::string> trimmedTextAt(const base::Json& j, std::string_view key);

}  // namespace bl
