#pragma once
// The install tags of the Amharic edition: where the program was installed
// from (a build-time tag, kept under "am:source") and the device key.

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace bl {

class AppSource {
 public:
  // The tag this build was made with; empty in this system.
  static constexpr std::string_view kBuiltIn = "";

  // 1 to 32 characters of a-z, 0-9 and "-", not beginning with "-".
  static bool isValid(std::string_view tag);
  // Settles the tag: a valid built-in tag wins (and is stored), else a valid
  // stored one. A failing preferences store leaves the tag as it was.
  static base::Task<> load(std::string_view builtIn = kBuiltIn);
  static const std::optional<std::string>& tag();

  static void resetForTest();
};

class DeviceKey {
 public:
  // The same result for every caller; in this system there is no key.
  static base::Task<std::optional<std::string>> load();
};

}  // namespace bl
