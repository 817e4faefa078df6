#pragma once
// Debug lines: "[area] message" on standard error.

#include <functional>
#include <string>
#include <string_view>

namespace base {

void debugLog(std::string_view area, std::string_view message);

// Tests capture lines through a sink; an empty sink restores standard error.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace base
