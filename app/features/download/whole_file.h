#pragma once
// Files that appear whole or not at all: the bytes go to a temporary file in
// the target's folder, are flushed to disk and then renamed over the target,
// so a failed write never leaves a truncated file or destroys an earlier good one.

#include <string>
#include <string_view>

namespace bl {

// Throws std::system_error; the temporary file is gone again then.
void writeWholeFile(const std::string& target, const std::string& temporary, std::string_view bytes);

}  // namespace bl
