#pragma once
// Strict readers of the title page's answers beside those of core/api: a value
// of another JSON type throws base::JsonTypeError; absent or null reads as empty.

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"

namespace bl {

// The objects of a list (absent: none); a non-list, or an entry that is not an object, throws.
std::vector<const base::Json*> objectsAt(const base::Json& j, std::string_view key);
// A list of names: an object gives its "title", else its "name", else ""; any other entry its text form.
std::vector<std::string> namesAt(const base::Json& j, std::string_view key);

}  // namespace bl
