#pragma once
// The application's version, sent with every request and report.

namespace bl {
inline constexpr const char* kAppVersion = "2.5.0+2656";
const char* appVersion();
}  // namespace bl
