#pragma once
// The application's version, sent with every request and report; the update check compares the
// build number after its "+". The one place the version is said: the build and scripts/package
// read it from here.

namespace bl {
inline constexpr const char* kAppVersion = "2.5.0+2656";
const char* appVersion();
}  // namespace bl
